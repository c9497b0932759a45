/*
 * The light-strip kind of device page keeps a lighting state beside the page's lighting record and
 * moves it to and from the device through the driver. ReloadFromDevice reads the device's record
 * into that state, shows and saves it, then posts the active profile to the main window.
 * WriteDeviceSettings needs one successful read first. A single cable-endpoint synchronisation
 * thread arms the reload timer on a reload notification.
 */
#include "devices/CLightStripDevice.h"

#include "profiles/CBasicProfiledata.h"
#include "profiles/MacroLibrary.h"
#include "protocol/DeviceLayouts.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/window/WindowRegistry.h"

CLightStripDevice::CLightStripDevice(int kind, const char* classTag, const koru::settings::RecordLayout& layout)
    : CKestroUSBDevice(kind, classTag), driver_(connection_, layout) {}

// The kinds stop the light thread; the reader goes first, so nothing is posted for a page half taken down.
CLightStripDevice::~CLightStripDevice() { StopSyncThread(); }

int CLightStripDevice::LoadProfileToPage() {
  const int loaded = CKestroUSBDevice::LoadProfileToPage();
  // The page's record goes into the state only when a profile loaded; on 0 the state keeps what
  // the device last gave.
  if (loaded != 0) koru::TakeLightInfo(lightState_, GetLightInfo());
  return loaded;
}

bool CLightStripDevice::ReadRecordIntoState() {
  const auto record = driver_.ReadRecord();
  if (!record) return false;
  if (nameLists_.effectCodes.empty()) LoadNameLists();
  lightState_ = koru::LightStateFromRecord(*record, nameLists_.effectCodes, lightState_);
  recordRead_ = true;
  return true;
}

void CLightStripDevice::ReloadFromDevice() {
  if (ReadRecordIntoState()) {
    LightInfoData info = koru::LightInfoOf(lightState_, GetLightInfo());
    // An effect the device has no name for stays in the state; the page keeps showing its own.
    if (info.selectItem >= nameLists_.effectCodes.size()) info.selectItem = GetLightInfo().selectItem;
    SetLightInfo(info);
    // TakeEffect restarts the animation only when this effect differs from the running one.
    TakeEffect(info.selectItem);
    ShowLightOnPanel();
    SaveProfile();
  }
  // These run even when the read failed, so the main window hears of every reload attempt.
  OnReloaded();
  if (GetWindowHandle() != nullptr)
    ::PostMessage(GetWindowHandle(), kDeviceReloadedMessage, WPARAM(driver_.ActiveProfile()), 0);
}

int CLightStripDevice::WriteDeviceSettings(int bank, int, int, int, int) {
  if (!IsChannelOpen()) return koru::result::kNoAnswer;
  // The bytes after the colour are the device's: never sent before they were read.
  if (!recordRead_ && !ReadRecordIntoState()) return koru::result::kNoAnswer;
  if (nameLists_.effectCodes.empty()) LoadNameLists();
  // The page's record is taken into the state first, so the bytes sent carry the panel's current
  // lighting.
  koru::TakeLightInfo(lightState_, GetLightInfo());
  return driver_.WriteRecord(bank, koru::RecordFromLightState(lightState_, nameLists_.effectCodes));
}

void CLightStripDevice::ResetToDefaultProfile() {
  // Nothing happens without a loaded profile or when the template reset fails.
  if (!IsProfileLoaded() || !Profile().ResetToTemplate()) return;
  LoadProfileToPage();
  SaveProfile();
  RefreshControls();
}

void CLightStripDevice::LoadNameLists() {
  CKestroUSBDevice::LoadNameLists();
  // Cleared first, so with no data folder the list is empty rather than stale.
  nameLists_.macroNames.clear();
  const std::string folder = GetDataFolder();
  if (folder.empty()) return;
  koru::MacroLibrary library(folder);
  library.Load();
  nameLists_.macroNames = library.Names();
}

void CLightStripDevice::SetLightSetIndex(int index) {
  CKestroUSBDevice::SetLightSetIndex(index);
  // The profile's device index stays 0 whichever set is chosen.
  Profile().SetDeviceIndex(0);
}

void CLightStripDevice::SeedRippleFromTriggers() { Ripple().SeedFromTriggers(GetLightCount()); }

void CLightStripDevice::RefreshLightControls() {
  LoadNameLists();
  CPaintManagerUI::SilentFill silent(m_pManager);
  ShowLightOnPanel();
}

void CLightStripDevice::StartSyncThread() {
  // false: only the cable endpoint is read.
  StartSyncThreads(koru::DecodeStripNotification, "MS设备同步线程设定退出", false);
}

void CLightStripDevice::HandleDeviceNotification(const koru::KeyboardNotification& notification) {
  if (notification.kind == koru::KeyboardNotification::Kind::Reload) ArmReloadTimer(kReloadDelayMs);
}
