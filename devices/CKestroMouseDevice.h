#pragma once
// The page of a mouse, by cable or through its receiver. Its pictures are the
// "SelectPanel" children of "mouse_device_seting_layout". What goes over the
// wire is core/MouseDriver's; the page moves values between the driver, the
// profile and its controls (DPI stages, polling rate, pointer values, the
// button list), and acts on the mouse's notifications on the user-interface
// thread.
#include <array>
#include <string>
#include <vector>

#include "devices/CKestroUSBDevice.h"
#include "devices/MouseSettings.h"
#include "devices/core/MouseDriver.h"
#include "devices/core/MouseReaction.h"

class CListUI;

class CKestroMouseDevice : public CKestroUSBDevice {
 public:
  // Notifications arriving within this reload once.
  static constexpr unsigned kReloadDelayMs = 50;
  static constexpr int kStages = koru::settings::mouse::kStages;

  CKestroMouseDevice();
  ~CKestroMouseDevice() override;

  void BuildDeviceControls() override;
  void UpdatePowerStatus() override { ReadPowerIntoIndicator(true); }
  bool IsWirelessLinkUp() override { return ReceiverLinkAnswers(); }

  // Reads the buttons and the settings, loads the profile, starts the light
  // thread and the two synchronisation threads.
  void SyncWithDevice() override;
  // The settings again (after a notification), and the controls.
  void ReloadFromDevice() override;
  int LoadCurrentProfile() override;
  // Fills the DPI, system and pointer pages and the button texts. Silent.
  void RefreshControls() override;
  void LoadNameLists() override;
  void ValidateMacroAssignments() override;
  void ResetToDefaultProfile() override;
  void CollectUsedMacros(std::vector<int>& macros) override;
  int WriteKeyAssignments(int bank, const std::vector<KeyListItem>& keys) override;
  int DownloadKeyAssignments(int bank) override;
  int DownloadMacros(const std::vector<int>& macros) override;
  // The record of onboard profile `bank` from the profile; 1 when it was sent.
  int WriteDeviceSettings(int bank, int activeProfile, int flag, int screenWidth, int screenHeight) override;
  // Into the onboard profile the mouse uses.
  int WriteCurrentSettings(int screenWidth, int screenHeight) override;
  // The second picture's lights and the logo follow the frame too.
  void RefreshLightFrame() override;

  // ---- Buttons, for the key assignment panel
  void SelectKey(int key) override;

  // ---- Mouse-only operations
  // Settings sub-page n (0 buttons and lights, 1 DPI stages); 0 when out of range.
  void SelectSettingsPage(int page);
  // The four recoil patterns of the data folder to the mouse.
  koru::ShootDownload DownloadShootPatterns();
  // A value the user set (already read from its control); stage is the DPI
  // stage for the DPI settings. Stored in the profile (saved); what the mouse
  // keeps is written to its active onboard profile with the given screen. A
  // value out of range, or a stage the profile does not have, changes nothing (false).
  bool ApplySetting(koru::MouseSetting setting, int stage, int value, int screenWidth, int screenHeight);
  // A DPI value typed into a stage's edit: mapped to its slider position and applied.
  bool ApplyTypedDpi(int stage, const std::string& text, int screenWidth, int screenHeight);
  // While a stage's slider moves: its edit shows the value, nothing is stored.
  void ShowDpiWhileMoving(int stage, int position);

  void HandleDeviceNotification(const koru::KeyboardNotification& notification) override;

  koru::CMouseDriver& Driver() { return driver_; }
  const std::vector<KeyListItem>& KeyList() const { return keyList_; }
  const std::vector<DpiStage>& DpiStages() const { return dpiStages_; }
  int ActiveStage() const { return activeStage_; }
  const MouseSystemStages& SystemStages() const { return systemStages_; }

 protected:
  std::unique_ptr<CBasicProfiledata> MakeProfile() const override;
  std::vector<KeyListItem>* EditableKeyList() override { return &keyList_; }
  void RefreshKeyAssignmentTexts() override { RefreshButtonTexts(); }

 private:
  // The record into the page and the profile (which is saved).
  void ReadSettingsIntoPage();
  koru::MouseRecordValues RecordValues();
  void StoreStages();
  void ShowDpiStages();
  void ShowSystemValues();
  void RefreshButtonTexts();
  void BindShootPanel();
  int WriteActiveSettings();

  koru::CMouseDriver driver_{connection_};
  koru::CMouseReaction reaction_{engine_};
  std::vector<KeyListItem> keyList_;
  std::vector<DpiStage> dpiStages_;
  int activeStage_ = 0;
  MouseSystemStages systemStages_;
  // The small picture's lights ("light_0_" + n) and the logo.
  std::array<CControlUI*, kMaxLights> secondLightButtons_{};
  CControlUI* logoButton_ = nullptr;
  int logoLight_ = -1;
  CListUI* buttonList_ = nullptr;
  // The screen of the last settings written, for writes the page makes itself.
  koru::MouseScreen screen_{1, 0, 0};
  uint16_t lastNotification_ = 0;
};
