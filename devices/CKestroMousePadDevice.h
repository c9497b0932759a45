#pragma once
// The page of a lighted mouse pad: a strip of light zones in
// "mousepad_device_key_light". The pad runs its effects itself; the page
// previews them and keeps the pad's light state (CLightStripDevice). Its power
// block also tells which phone lies on its charging surface.
#include "devices/CLightStripDevice.h"

class CKestroMousePadDevice : public CLightStripDevice {
 public:
  CKestroMousePadDevice();
  ~CKestroMousePadDevice() override;

  void BuildDeviceControls() override;
  // No link to check and no pause.
  void UpdatePowerStatus() override { ReadPowerIntoIndicator(false); }
  // The information block (a pad that does not answer still gets its profile
  // and preview), the profile, the controls, the light thread, the power
  // block and the notifications.
  void SyncWithDevice() override;
  void RefreshControls() override;

 protected:
  // A notification may mean a phone was laid down or taken away.
  void OnReloaded() override { UpdatePowerStatus(); }
};
