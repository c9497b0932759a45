#include "devices/CKestroMouseDevice.h"

#include "controls/CSelectPanelUI.h"
#include "devices/core/EffectTables.h"
#include "profiles/CMouseProfiledata.h"
#include "toolkit/core/CContainerUI.h"

CKestroMouseDevice::CKestroMouseDevice() : CKestroUSBDevice(kKindMouse, "KestroMouseDevice") {
  engine_.Configure({.effects = koru::MouseEffects(), .playsLightRecords = false});
}

// Stopped before the kind goes, so no pass runs on a page half taken down.
CKestroMouseDevice::~CKestroMouseDevice() { StopLightThread(); }

void CKestroMouseDevice::BuildDeviceControls() {
  CContainerUI* settings = FindContainer("mouse_device_seting_layout");
  if (settings == nullptr) return;
  for (int i = 0; i < settings->GetCount(); ++i) {
    CControlUI* child = settings->GetItemAt(i);
    if (child->GetClass() == kSelectPanelClass)
      BindPictureContainer(static_cast<CContainerUI*>(child->GetInterface(DUI_CTR_CONTAINER)), true);
  }
}

std::unique_ptr<CBasicProfiledata> CKestroMouseDevice::MakeProfile() const {
  return std::make_unique<CMouseProfiledata>();
}
