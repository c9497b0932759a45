#include "devices/CKestroMousePadDevice.h"

#include "devices/core/EffectTables.h"

CKestroMousePadDevice::CKestroMousePadDevice() : CKestroUSBDevice(kKindMousePad, "KestroMousePadDevice") {
  engine_.Configure({.effects = koru::MousePadEffects()});
}

// Stopped before the kind goes, so no pass runs on a page half taken down.
CKestroMousePadDevice::~CKestroMousePadDevice() { StopLightThread(); }

void CKestroMousePadDevice::BuildDeviceControls() {
  BindPictureContainer(FindContainer("mousepad_device_key_light"), true);
}

void CKestroMousePadDevice::SeedRippleFromTriggers() { Ripple().SeedFromTriggers(GetLightCount()); }
