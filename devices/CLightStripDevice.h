#pragma once
// What the pages of the mouse pad and the headset share: both are strips of
// light zones that keep a 21-byte light state on the device (core/
// LightStripDriver), reload it when the device reports a change on its
// notification endpoint, and have no keys. The state belongs to the page, so
// two devices of one kind never share it.
#include "devices/CKestroUSBDevice.h"
#include "devices/core/LightStripDriver.h"

class CLightStripDevice : public CKestroUSBDevice {
 public:
  // Notifications arriving within this reload once.
  static constexpr unsigned kReloadDelayMs = 500;
  // Posted to the main window after a reload; wParam: the active profile.
  static constexpr unsigned kDeviceReloadedMessage = 3328;

  ~CLightStripDevice() override;

  // The profile's lighting, and the light state from it.
  int LoadProfileToPage() override;
  // The active record into the light state and the page's lighting (saved),
  // then kDeviceReloadedMessage, also when nothing could be read.
  void ReloadFromDevice() override;
  // The light state from the page's lighting, into bank `bank`. The device's
  // own bytes are read first when they never were. 0 when nothing was sent,
  // otherwise the device's result.
  int WriteDeviceSettings(int bank, int activeProfile, int flag, int screenWidth, int screenHeight) override;
  // The factory profile's lighting, shown and saved.
  void ResetToDefaultProfile() override;
  // The base lists and the macro names.
  void LoadNameLists() override;
  // Also makes the profile's first device section the one in use.
  void SetLightSetIndex(int index) override;
  // Every light, not only the first nine.
  void SeedRippleFromTriggers() override;

  const koru::LightState& LightState() const { return lightState_; }
  koru::CLightStripDriver& Driver() { return driver_; }
  bool SyncThreadRunning() const { return SyncThreadsRunning(); }
  // A reload code arms the reload timer.
  void HandleDeviceNotification(const koru::KeyboardNotification& notification) override;

 protected:
  CLightStripDevice(int kind, const char* classTag, const koru::settings::RecordLayout& layout);

  // The lighting panel's values and the lists behind them (silent).
  void RefreshLightControls();
  // Reads the (cable) notification endpoint; nothing while the page is outside a window.
  void StartSyncThread();
  void StopSyncThread() { StopSyncThreads(); }
  // A reload from the device may also have to read more than the record.
  virtual void OnReloaded() {}
  // A new connection: the device's own bytes are read again before the next write.
  void ForgetDeviceRecord() { recordRead_ = false; }

 private:
  // The record of the active profile into the light state; false when unread.
  bool ReadRecordIntoState();

  koru::CLightStripDriver driver_;
  koru::LightState lightState_{};
  bool recordRead_ = false;
};
