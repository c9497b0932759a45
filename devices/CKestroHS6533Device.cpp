#include "devices/CKestroHS6533Device.h"

#include "devices/core/EffectTables.h"
#include "profiles/CHs6533Profiledata.h"

CKestroHS6533Device::CKestroHS6533Device()
    : CKestroUSBDevice(kKindHeadset, "KestroHS6533Device"),
      audio_({.page = this,
              .kind = kKindHeadset,
              .find = [this](std::string_view name) { return FindSubControl(name); },
              .profile = [this] { return IsProfileLoaded() ? static_cast<CHs6533Profiledata*>(&Profile()) : nullptr; },
              .save = [this] { SaveProfile(); }}) {
  engine_.Configure({.effects = koru::HeadsetEffects()});
}

// Stopped before the kind goes, so no pass runs on a page half taken down.
CKestroHS6533Device::~CKestroHS6533Device() { StopLightThread(); }

void CKestroHS6533Device::BuildDeviceControls() {
  BindPictureContainer(FindContainer("hs6533_device_key_light"), true);
}

void CKestroHS6533Device::SeedRippleFromTriggers() { Ripple().SeedFromTriggers(GetLightCount()); }

std::unique_ptr<CBasicProfiledata> CKestroHS6533Device::MakeProfile() const {
  return std::make_unique<CHs6533Profiledata>();
}

void CKestroHS6533Device::SyncWithDevice() {
  const InterfaceSlot& record = GetDeviceRecord();
  // The sound card sits on the same USB device as the HID interface.
  audio_.Start({record.vendorId, record.productId, Connection().Channel().CableEndpoint().GetDevicePath()});
  CKestroUSBDevice::SyncWithDevice();
}

int CKestroHS6533Device::LoadCurrentProfile() {
  const int loaded = CKestroUSBDevice::LoadCurrentProfile();
  audio_.LoadFromProfile();
  return loaded;
}

void CKestroHS6533Device::RefreshControls() { audio_.Refresh(); }
