/*
 * Declares the adapter that presents one CKestroUSBDevice page control as the window's
 * IDevicePage. It holds the page by reference and does not own it. Every interface member is
 * overridden, and two private helpers downcast the page to its keyboard or mouse class for the
 * members only those kinds support.
 */
#pragma once
// A device page as the main window sees it: the window's page interface
// mapped onto the page control that drives the device.
#include "app/IDevicePage.h"

class CKestroKeyboardDevice;
class CKestroMouseDevice;
class CKestroUSBDevice;

class CDevicePageAdapter : public IDevicePage {
 public:
  // The page outlives the adapter: both live as long as the main window.
  explicit CDevicePageAdapter(CKestroUSBDevice& page) : page_(page) {}

  // Returns the wrapped page itself; a non-const reference comes out of a const adapter because
  // page_ is a reference member.
  CKestroUSBDevice& Page() const { return page_; }

  int PageKind() const override;
  bool IsChannelOpen() const override;
  bool IsSyncLighting() const override;
  void SetSyncLighting(bool on) override;
  void SetSyncColour(std::uint32_t packed) override;
  void SetSyncLightingOffered(bool offered) override;
  LightInfoData GetLightInfo() const override;
  void SetLightInfo(const LightInfoData& info) override;
  void SaveProfile() override;
  void LoadProfileToPage() override;
  int WriteDeviceSettings(int bank, int activeProfile, int flag, int screenWidth, int screenHeight) override;
  bool AcceptsLightEffect(int effect) const override;
  void SelectLightEffect(int effect) override;
  void ShowLightInfo(const LightInfoData& info) override;
  void SetLightingControl(bool on) override;
  void SetWindowActive(bool active) override;
  void SetPowerPolling(bool on) override;
  void OnAudioData(int kind, std::span<const std::uint8_t> data) override;
  void KeyClicked(int key) override;
  void ShowFunction(int mode) override;
  bool IsAudioEffectShown() const override;
  void LanguageChanged() override;
  void ApplyKeyboardSetting(KeyboardSetting setting, int value) override;
  void ResetKeyRepeat() override;
  void SetFnKeysetFlag(bool on) override;
  void ApplyMouseSetting(koru::MouseSetting setting, int stage, int value, int screenWidth, int screenHeight) override;
  void ApplyTypedDpi(int stage, const std::string& text, int screenWidth, int screenHeight) override;
  void ShowDpiWhileMoving(int stage, int position) override;
  void SelectMouseSettingsPage(int page) override;
  int DownloadShootPatterns() override;
  int SwitchToSelectedProfile(int screenWidth, int screenHeight) override;
  int ResetSelectedProfile(int screenWidth, int screenHeight) override;
  void RestoreDefaults(int screenWidth, int screenHeight) override;
  std::optional<std::uint32_t> DpiStageColour(int stage) const override;
  std::optional<MouseSystemStages> PointerValues() const override;
  std::vector<std::string> LightNames() const override;
  std::vector<std::string> LightEffectNames() const override;
  void ShowHostFrame(std::span<const std::uint32_t> packed) override;
  void ReleaseHostFrame() override;

 private:
  // The page when it is a keyboard's, else null.
  CKestroKeyboardDevice* Keyboard() const;
  // The page when it is a mouse's, else null; the mouse members then do nothing or give the
  // interface's empty or "not sent" answer.
  CKestroMouseDevice* Mouse() const;

  // A reference, so an adapter is always bound to one page, cannot be rebound and never deletes
  // it.
  CKestroUSBDevice& page_;
};
