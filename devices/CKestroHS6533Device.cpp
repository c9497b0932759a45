#include "devices/CKestroHS6533Device.h"

#include "devices/core/EffectTables.h"
#include "profiles/CHs6533Profiledata.h"

CKestroHS6533Device::CKestroHS6533Device()
    : CLightStripDevice(kKindHeadset, "KestroHS6533Device", koru::settings::kHeadset),
      audio_({.page = this,
              .kind = kKindHeadset,
              .find = [this](std::string_view name) { return FindSubControl(name); },
              .profile = [this] { return IsProfileLoaded() ? static_cast<CHs6533Profiledata*>(&Profile()) : nullptr; },
              .save = [this] { SaveProfile(); }}) {
  // The headset shows our frames: the animation runs whether or not its picture is seen.
  engine_.Configure({.effects = koru::HeadsetEffects(), .streamsFrames = true});
}

// Stopped before the kind goes, so no pass or notification runs on a page half taken down.
CKestroHS6533Device::~CKestroHS6533Device() {
  StopSyncThread();
  StopLightThread();
}

void CKestroHS6533Device::BuildDeviceControls() {
  BindPictureContainer(FindContainer("hs6533_device_key_light"), true);
}

std::unique_ptr<CBasicProfiledata> CKestroHS6533Device::MakeProfile() const {
  return std::make_unique<CHs6533Profiledata>();
}

void CKestroHS6533Device::SyncWithDevice() {
  // Plugged anew, the headset shows nothing of what it was sent before.
  lightReports_.Forget();
  ForgetDeviceRecord();
  // The sound card sits on the same USB device as the HID interface.
  const InterfaceSlot& record = GetDeviceRecord();
  audio_.Start({record.vendorId, record.productId, Connection().Channel().CableEndpoint().GetDevicePath()});
  LoadCurrentProfile();
  // The audio state is read here: after the profile, before the controls show it.
  RefreshControls();
  StartLightThread();
  ListenForNotifications();
}

int CKestroHS6533Device::LoadCurrentProfile() {
  const int loaded = CKestroUSBDevice::LoadCurrentProfile();
  audio_.LoadFromProfile();
  return loaded;
}

void CKestroHS6533Device::RefreshControls() {
  RefreshLightControls();
  audio_.Refresh();
}

void CKestroHS6533Device::ListenForNotifications() {
  // Opened anew with each connection; it closes with the command endpoint.
  if (!Connection().OpenNotifyOnCommandInterface()) return;
  StartSyncThread();
}

void CKestroHS6533Device::RefreshLightFrame() {
  CKestroUSBDevice::RefreshLightFrame();
  if (GetHostLighting() == 0 || !IsChannelOpen()) {
    // Someone else lights it meanwhile: what it shows afterwards is unknown.
    lightReports_.Forget();
    return;
  }
  // A report that fails is not retried now; the next refresh sends it again.
  lightReports_.Send(Channel().CableEndpoint(), koru::headset::BuildFrameReports(Frame()));
}
