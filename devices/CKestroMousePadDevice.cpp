#include "devices/CKestroMousePadDevice.h"

#include "devices/core/EffectTables.h"

CKestroMousePadDevice::CKestroMousePadDevice()
    : CLightStripDevice(kKindMousePad, "KestroMousePadDevice", koru::settings::kMousePad) {
  engine_.Configure({.effects = koru::MousePadEffects()});
}

// Stopped before the kind goes, so no pass or notification runs on a page half taken down.
CKestroMousePadDevice::~CKestroMousePadDevice() {
  StopSyncThread();
  StopLightThread();
}

void CKestroMousePadDevice::BuildDeviceControls() {
  BindPictureContainer(FindContainer("mousepad_device_key_light"), true);
}

void CKestroMousePadDevice::SyncWithDevice() {
  ForgetDeviceRecord();
  if (IsChannelOpen()) Driver().ReadDeviceInfo();
  LoadCurrentProfile();
  RefreshControls();
  StartLightThread();
  // Nothing polls a pad's power (it has no battery): the phone shows from the start.
  UpdatePowerStatus();
  StartSyncThread();
}

void CKestroMousePadDevice::RefreshControls() { RefreshLightControls(); }
