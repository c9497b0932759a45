#pragma once
// The page of a keyboard. Its picture lives in "keyboard_device_key_light".
// What goes over the wire is core/KeyboardDriver's; the page moves values
// between the driver, the profile and its controls, and acts on the
// keyboard's notifications on the user-interface thread.
#include <vector>

#include "devices/CKestroUSBDevice.h"
#include "devices/KeyboardSystemControls.h"
#include "devices/KeyboardSystemSettings.h"
#include "devices/core/KeyboardDriver.h"
#include "devices/core/KeyboardEffects.h"
#include "devices/core/KeyboardNotification.h"

class CKestroKeyboardDevice : public CKestroUSBDevice {
 public:
  static constexpr unsigned kReloadDelayMs = 50;
  // Refreshes skipped after a frame could not be streamed (the refresh runs every 50 ms).
  static constexpr int kFramesSkippedAfterFailure = 4;

  CKestroKeyboardDevice();
  ~CKestroKeyboardDevice() override;

  // The keyboard also hears the notifications of the whole window.
  void InitDevicePage() override;
  void BuildDeviceControls() override;
  void UpdatePowerStatus() override { ReadPowerIntoIndicator(true); }
  bool IsWirelessLinkUp() override { return ReceiverLinkAnswers(); }
  // Effect 1 (see koru::CKeyboardEffects).
  void StepColumnsWave();
  // The keyboard's own breathing (effect 5) and static (effect 6), and its
  // wave steps (the four wave rows move, the keys under them light). Light thread.
  int StepBreathEffect() override;
  void StepStaticEffect() override;
  void StepWaveEffect() override { effects_.StepWaveRows(); }
  void StepWaveEffect2() override { effects_.LightWaveKeys(); }
  koru::CKeyboardEffects& Effects() { return effects_; }
  // A key under `led` went down or up (a notification): the effects hear it
  // on the light thread. An LED that no key maps to is ignored.
  void OnKeyEvent(int led, bool pressed);
  // The audio companion's blocks, for effects 29 and 30 (checked and queued).
  void OnAudioSpectrum(const int32_t* levels, int count) override;
  void OnAudioPeaks(const int32_t* values, int count) override;

  // Reads the layout and the settings, loads the profile, starts the light
  // thread and the two synchronisation threads.
  void SyncWithDevice() override;
  void ReloadFromDevice() override;
  int LoadCurrentProfile() override;
  // The record of onboard profile `bank` from the profile's lighting and system values.
  int WriteDeviceSettings(int bank, int activeProfile, int flag, int screenWidth, int screenHeight) override;
  int WriteKeyAssignments(int bank, const std::vector<KeyListItem>& keys) override;
  int DownloadKeyAssignments(int bank) override;
  void CollectUsedMacros(std::vector<int>& macros) override;
  int DownloadMacros(const std::vector<int>& macros) override;
  // Keys assigned a macro the library no longer has fall back to their
  // default (in the profile in memory; nothing is saved here).
  void ValidateMacroAssignments() override;
  // The factory profile's lighting, keys and system values, saved.
  void ResetToDefaultProfile() override;
  // Effect 19 also takes the keyboard's custom colours.
  int LoadProfileToPage() override;
  // The base lists, and the macro names of the device's macro library.
  void LoadNameLists() override;
  // Effects 29 and 30 follow the sound the desktop plays.
  bool IsAudioEffectShown() const override;
  // Shows the frame; while a host-driven effect runs, also streams it.
  void RefreshLightFrame() override;

  // Effect 19: the keyboard's custom colours of the selected group become the
  // profile's (and are saved). False when the page could not be read.
  bool LoadCustomLightPage();
  // The selected group's colours of the profile, for effect 19 to show.
  void ShowCustomColours();
  // The user clicked a key while the custom colours show: it takes the static
  // colour (or goes dark, SetCustomPaintOff), in the profile and on the keyboard.
  void PaintKeyLight(int light);
  // The custom group shown and edited: into the record and the profile
  // (saved); while the custom colours show, the group's colours are read.
  void SelectCustomGroup(int group) override;
  void SetCustomPaintOff(bool off) override { customPaintOff_ = off; }
  bool IsCustomPaintOff() const { return customPaintOff_; }
  // A click on the picture paints the key while the custom colours show.
  void OnKeyClicked(int key) override;
  // Into the onboard profile the keyboard uses.
  int WriteCurrentSettings(int screenWidth, int screenHeight) override;

  // ---- The system page and the key pictures' texts.
  // Fills the system page, the key texts and the key enabling from the page's
  // state. Silent: no control tells anyone it changed.
  void RefreshControls() override;
  // Also enables the key buttons for the page shown.
  void SetFunctionPage(int mode) override;
  // A value the user set on the system page: into the page and the profile
  // (saved); what the keyboard keeps in its record is written to its active
  // onboard profile. A value out of range changes nothing (false).
  bool ApplySystemSetting(KeyboardSetting setting, int value);
  // Repeat rate and delay back to the factory profile's, shown and saved.
  void ResetKeyRepeat();
  // The key page shows the Fn layer: stored and saved, key texts and enabling redrawn.
  void SetFnKeysetFlag(bool on);
  bool GetFnKeysetFlag() const { return fnKeysetFlag_; }
  void ShowFnKeysetLayout(bool show);
  // Each key's assignment in the layer shown, on its button (tooltip and mark).
  void RefreshKeyTexts();
  // Keeps the selected key and redraws the keys' marks; the key assignment
  // panel shows the key's codes once it exists.
  void SelectKey(int key) override;
  void EnableKeyButtons();
  // ---- Keys, for the key assignment panel
  bool IsFnLayerShown() const override { return fnKeysetFlag_; }

  // What a notification asks, on the user-interface thread.
  void HandleDeviceNotification(const koru::KeyboardNotification& notification) override;

  koru::CKeyboardDriver& Driver() { return driver_; }
  const std::vector<KeyListItem>& KeyList() const { return keyList_; }
  const KeyboardSystemStages& SystemStages() const { return systemStages_; }

 protected:
  std::unique_ptr<CBasicProfiledata> MakeProfile() const override;
  std::vector<KeyListItem>* EditableKeyList() override { return &keyList_; }
  void RefreshKeyAssignmentTexts() override { RefreshKeyTexts(); }
  const char* LightThreadExitLine() const override { return "KB灯光线程设定退出"; }

 private:
  // The record into the page and the profile (which is saved).
  void ReadSettingsIntoPage();
  koru::KeyboardRecordLimits RecordLimits();
  void StoreSystemStages();

  koru::CKeyboardDriver driver_{connection_};
  koru::CKeyboardEffects effects_{engine_};
  std::vector<KeyListItem> keyList_;
  KeyboardSystemStages systemStages_;
  bool fnKeysetFlag_ = false;
  bool customPaintOff_ = false;
  uint16_t lastNotification_ = 0;
  int framesToSkip_ = 0;
  koru::CKeyboardSystemControls systemControls_{*this};
};
