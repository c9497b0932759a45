#include "devices/CKestroKeyboardDevice.h"

#include "devices/core/EffectTables.h"
#include "profiles/CKeyboardProfiledata.h"
#include "toolkit/core/CPaintManagerUI.h"

CKestroKeyboardDevice::CKestroKeyboardDevice() : CKestroUSBDevice(kKindKeyboard, "KestroKeyboardDevice") {
  engine_.Configure({.effects = koru::KeyboardEffects()});
}

// Stopped before the kind goes, so no pass runs on a page half taken down.
CKestroKeyboardDevice::~CKestroKeyboardDevice() { StopLightThread(); }

void CKestroKeyboardDevice::InitDevicePage() {
  if (m_pManager != nullptr) m_pManager->AddNotifier(this);
  CKestroUSBDevice::InitDevicePage();
}

void CKestroKeyboardDevice::BuildDeviceControls() {
  BindPictureContainer(FindContainer("keyboard_device_key_light"), true);
}

std::unique_ptr<CBasicProfiledata> CKestroKeyboardDevice::MakeProfile() const {
  return std::make_unique<CKeyboardProfiledata>();
}

void CKestroKeyboardDevice::StepColumnsWave() { koru::StepColumnsWave(engine_); }
