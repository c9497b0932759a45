#pragma once
// The page of a headset: its light zones live in "hs6533_device_key_light".
// Its lights take the frames this page computes, as plain output reports on
// the command interface (core/HeadsetLightReports); its settings record and
// notifications are those of every light strip (CLightStripDevice). The audio
// half joins LoadCurrentProfile, SyncWithDevice and RefreshControls beside
// the lighting steps.
#include "devices/CLightStripDevice.h"
#include "devices/HeadsetAudio.h"
#include "devices/core/HeadsetLightReports.h"

class CKestroHS6533Device : public CLightStripDevice {
 public:
  CKestroHS6533Device();
  ~CKestroHS6533Device() override;

  void BuildDeviceControls() override;
  // No link to check and no pause.
  void UpdatePowerStatus() override { ReadPowerIntoIndicator(false); }
  // The profile, the controls, the light thread, and the notifications of the
  // command interface (the headset has no interface of its own for them).
  void SyncWithDevice() override;
  int LoadCurrentProfile() override;
  void RefreshControls() override;
  // Shows the frame, and sends the headset the reports of it that changed.
  void RefreshLightFrame() override;
  koru::IHeadsetAudio* HeadsetAudio() override { return &audio_; }

 protected:
  std::unique_ptr<CBasicProfiledata> MakeProfile() const override;

 private:
  // The headset's notifications come in on its command interface: a second
  // handle on it feeds the synchronisation thread.
  void ListenForNotifications();

  koru::headset::CLightReportSender lightReports_;
  koru::HeadsetAudio audio_;
};
