/*
 * Builds and prepares device pages. It registers the page classes by name for markup, creates the
 * page for a device kind, and recovers a page from a generic control. SetUpDevicePage takes an
 * existing page, fills it from the catalogue rows of the interface row's model, and calls
 * InitDevicePage last.
 */
#include "devices/DevicePageFactory.h"

#include "catalogue/DeviceCatalogue.h"
#include "devices/CKestroHS6533Device.h"
#include "devices/CKestroKeyboardDevice.h"
#include "devices/CKestroMouseDevice.h"
#include "devices/CKestroMousePadDevice.h"
#include "toolkit/markup/CControlFactory.h"

void RegisterDevicePageClasses() {
  DUI_REGISTER_CONTROL("KestroUSBDevice", CKestroUSBDevice);
  DUI_REGISTER_CONTROL("KestroKeyboardDevice", CKestroKeyboardDevice);
  DUI_REGISTER_CONTROL("KestroMouseDevice", CKestroMouseDevice);
  DUI_REGISTER_CONTROL("KestroMousePadDevice", CKestroMousePadDevice);
  DUI_REGISTER_CONTROL("KestroHS6533Device", CKestroHS6533Device);
}

CKestroUSBDevice* CreateDevicePage(int kind) {
  // The kind is reduced with CableKindOf first, so only a kind that reduces to one of these four
  // cases gets a page; any other kind yields nullptr. The caller receives the only pointer to the
  // new page.
  switch (CableKindOf(static_cast<uint16_t>(kind))) {
    case kKindKeyboard:
      return new CKestroKeyboardDevice;
    case kKindMouse:
      return new CKestroMouseDevice;
    case kKindMousePad:
      return new CKestroMousePadDevice;
    case kKindHeadset:
      return new CKestroHS6533Device;
    default:
      return nullptr;
  }
}

CKestroUSBDevice* AsDevicePage(CControlUI* control) {
  // The lookup goes through GetInterface rather than a C++ cast. A null control yields nullptr
  // without any call.
  return control != nullptr ? static_cast<CKestroUSBDevice*>(control->GetInterface("KestroUSBDevice")) : nullptr;
}

bool SetUpDevicePage(CKestroUSBDevice& page, int row, HWND window, CMpDevicePowerUI* powerControl) {
  const int model = FindModelOfInterfaceRow(row);
  // When the row has no model, the function returns false and leaves the page untouched.
  if (model < 0) return false;
  InterfaceSlot identity = DeviceInterfaceTable[static_cast<size_t>(row)];
  // A receiver row with a twin takes the twin's identity, but only when twinIndex lies inside the
  // table.
  if (IsReceiverKind(identity.kind) && identity.hasTwin != 0 && identity.twinIndex < DeviceInterfaceTable.size())
    identity = DeviceInterfaceTable[identity.twinIndex];
  // The page's record always starts out not connected and with no path, whatever the table row
  // held.
  identity.connected = 0;
  identity.path.clear();

  const DeviceModel& modelRow = DeviceModelTable[static_cast<size_t>(model)];
  const DevicePage& pageRow = DevicePageTable[static_cast<size_t>(model)];
  page.SetWindowHandle(window);
  page.SetPageXml(pageRow.pageFile);
  page.SetKeyCount(pageRow.keyCount);
  page.SetLightCount(pageRow.lightZoneCount);
  page.SetCatalogueIndex(model);
  page.SetHasBattery(pageRow.wireless);
  page.SetPowerControl(powerControl);
  page.SetDeviceRecord(identity);
  page.SetDeviceFolder(modelRow.typeName);
  // default_light.json keeps one set per profile type.
  page.SetLightSetIndex(modelRow.profileType);
  page.SetLightLibraryName(pageRow.lightSettingsName);
  // This runs only after every value above has been set.
  page.InitDevicePage();
  return true;
}
