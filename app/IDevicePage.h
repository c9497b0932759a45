#pragma once
// What the main window asks of a device page. The pages themselves (keyboard,
// mouse, mouse pad, headset) implement it; the window and its threads know
// them only through this interface.
//
// Threads: everything runs on the user-interface thread except the four
// members marked "any thread", which the synchronised-lighting thread calls.
#include <cstdint>
#include <optional>
#include <span>

#include <string>
#include <vector>

#include "devices/KeyboardSystemSettings.h"
#include "devices/MouseSettings.h"
#include "profiles/ProfileRecords.h"

class IDevicePage {
 public:
  virtual ~IDevicePage() = default;

  // 1 keyboard, 2 mouse, 3 mouse pad, 7 headset (the cable kinds).
  virtual int PageKind() const = 0;

  // Any thread.
  virtual bool IsChannelOpen() const = 0;
  virtual bool IsSyncLighting() const = 0;
  virtual void SetSyncLighting(bool on) = 0;
  // Every light zone shows R | G << 8 | B << 16 | level << 24; the page's
  // periodic refresh carries it to the device.
  virtual void SetSyncColour(std::uint32_t packed) = 0;
  // Synchronised lighting is offered while more than one device tab shows;
  // the page's lighting panel shows its button only then.
  virtual void SetSyncLightingOffered(bool offered) = 0;

  // The page's lighting record and the flow that makes a change stick.
  virtual LightInfoData GetLightInfo() const = 0;
  virtual void SetLightInfo(const LightInfoData& info) = 0;
  virtual void SaveProfile() = 0;
  virtual void LoadProfileToPage() = 0;
  virtual int WriteDeviceSettings(int bank, int activeProfile, int flag, int screenWidth, int screenHeight) = 0;
  // Whether the page's kind has this light effect; other programs name effects
  // by number, and a number the device does not know must not reach it.
  virtual bool AcceptsLightEffect(int effect) const = 0;
  // The page's lighting panel: shows the effect, writes nothing.
  virtual void SelectLightEffect(int effect) = 0;
  virtual void ShowLightInfo(const LightInfoData& info) = 0;

  // Whether this program drives the device's lighting (1) or leaves it to others (0).
  virtual void SetLightingControl(bool on) = 0;
  virtual void SetWindowActive(bool active) = 0;
  // Battery polling pauses while the window is hidden.
  virtual void SetPowerPolling(bool on) = 0;
  // The keyboard's system page; the other kinds have none and ignore these.
  // A value the user set (already read from its control).
  virtual void ApplyKeyboardSetting(KeyboardSetting, int) {}
  // Repeat rate and delay back to the factory values.
  virtual void ResetKeyRepeat() {}
  // The key page edits the Fn layer (true) or the normal one.
  virtual void SetFnKeysetFlag(bool) {}
  // The mouse's DPI, system and pointer pages; the other kinds ignore these.
  // A value the user set (already read from its control); `stage` for the
  // DPI stage settings; `screen` is what the mouse's record is written with.
  virtual void ApplyMouseSetting(koru::MouseSetting, int /*stage*/, int /*value*/, int /*screenWidth*/,
                                 int /*screenHeight*/) {}
  // A DPI value the user typed into a stage's edit.
  virtual void ApplyTypedDpi(int /*stage*/, const std::string& /*text*/, int /*screenWidth*/, int /*screenHeight*/) {}
  // While a stage's slider moves.
  virtual void ShowDpiWhileMoving(int /*stage*/, int /*position*/) {}
  virtual void SelectMouseSettingsPage(int) {}
  // The recoil patterns to the mouse: 0 sent, 1 a pattern too long, 2 not sent.
  virtual int DownloadShootPatterns() { return 2; }
  // The colour of DPI stage `stage` as opaque ARGB (what the colour picker
  // starts on); nothing for a stage the page has not.
  virtual std::optional<std::uint32_t> DpiStageColour(int /*stage*/) const { return std::nullopt; }
  // The profile's pointer values ("SystemStages"); nothing for other kinds.
  virtual std::optional<MouseSystemStages> PointerValues() const { return std::nullopt; }

  // The effect shown follows the sound the desktop plays (the audio companion's).
  virtual bool IsAudioEffectShown() const { return false; }

  // The user clicked the key button "key_<key>" of the device picture.
  virtual void KeyClicked(int) {}
  // The user picked a function tab: 1 lighting, 2 keys, 3 macros, 4 system, 5 pointer, 6..8 the headset's.
  virtual void ShowFunction(int) {}

  // ---- Profiles. The profile the page's list selects (its combo) goes to
  // the device: settings, the macros the keys use, and the key tables unless
  // the macros did not fit. Answers the macro download's result (see
  // CKestroUSBDevice::DownloadMacros).
  virtual int SwitchToSelectedProfile(int /*screenWidth*/, int /*screenHeight*/) { return 0; }
  // The selected profile back to the factory template, then as a switch.
  virtual int ResetSelectedProfile(int /*screenWidth*/, int /*screenHeight*/) { return 0; }
  // The loaded profile's keys and values back to the factory's, to the device.
  virtual void RestoreDefaults(int /*screenWidth*/, int /*screenHeight*/) {}

  // ---- Lighting driven by another program (OpenRGB clients).
  // The lights in the order of the light frame, as the key tables and the
  // picture name them; the effect names by effect number.
  virtual std::vector<std::string> LightNames() const { return {}; }
  virtual std::vector<std::string> LightEffectNames() const { return {}; }
  // A frame computed elsewhere, R | G << 8 | B << 16 per light: the picture
  // and the device show it until ReleaseHostFrame.
  virtual void ShowHostFrame(std::span<const std::uint32_t> /*packed*/) {}
  virtual void ReleaseHostFrame() {}

  // The language changed: the texts the page put together itself are made again.
  virtual void LanguageChanged() {}

  // Data of the audio companion: kind 1 an audio light frame, kind 2 the
  // keyboard's 6 bytes. Already checked for size.
  virtual void OnAudioData(int kind, std::span<const std::uint8_t> data) = 0;
};
