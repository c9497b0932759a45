#pragma once
// The static tables of the supported devices: their HID interfaces, the page,
// tab item and indicator of each model, the page parameters, and the firmware
// list. Data only: the scanner, the pages, the udev rules and the tests all
// read these same definitions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/InterfaceSlot.h"

constexpr size_t kInterfaceRowCount = 11;
constexpr size_t kModelRowCount = 4;

// Its row index is the slot index everywhere.
extern const std::array<InterfaceSlot, kInterfaceRowCount> DeviceInterfaceTable;

// Profile types handed to the pages.
constexpr int kProfileKeyboard = 0;
constexpr int kProfileMouse = 1;
constexpr int kProfileMousePad = 2;
constexpr int kProfileHeadset = 3;

struct DeviceModel {
  std::string_view tabItemFile;
  std::string_view optionGroup;
  std::string_view powerLayout;  // tab layout that holds the power indicators
  std::string_view typeName;
  int profileType = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t kind = 0;
  uint16_t variant = 0;  // role of the command row; the pad's icon set on the tab item
};

inline constexpr std::array<DeviceModel, kModelRowCount> DeviceModelTable{{
    {.tabItemFile = "XML\\CustomControlXML\\DeviceOption.xml",
     .optionGroup = "tab_header_device",
     .powerLayout = "device_power_switch",
     .typeName = "mouse",
     .profileType = kProfileMouse,
     .vendorId = 0x320F,
     .productId = 0x50EF,
     .kind = kKindMouse,
     .variant = 0},
    {.tabItemFile = "XML\\CustomControlXML\\DeviceOption.xml",
     .optionGroup = "tab_header_device",
     .powerLayout = "device_power_switch",
     .typeName = "keyboard",
     .profileType = kProfileKeyboard,
     .vendorId = 0x320F,
     .productId = 0x5055,
     .kind = kKindKeyboard,
     .variant = 0},
    {.tabItemFile = "XML\\CustomControlXML\\DeviceOption.xml",
     .optionGroup = "tab_header_device",
     .powerLayout = "device_power_switch",
     .typeName = "MousePad",
     .profileType = kProfileMousePad,
     .vendorId = 0x320F,
     .productId = 0x1004,
     .kind = kKindMousePad,
     .variant = 0},
    {.tabItemFile = "XML\\CustomControlXML\\DeviceOption.xml",
     .optionGroup = "tab_header_device",
     .powerLayout = "device_power_switch",
     .typeName = "HD",
     .profileType = kProfileHeadset,
     .vendorId = 0x0C76,
     .productId = 0x1630,
     .kind = kKindHeadset,
     .variant = 0},
}};

// Indexed like DeviceModelTable.
struct DevicePage {
  int lightZoneCount = 0;  // "light_" controls and per-zone light tables
  int keyCount = 0;        // "key_" controls
  bool wireless = false;   // shows a battery and polls the power status
  int defaultColourIndex = -1;
  std::string_view pageFile;
  std::string_view lightSettingsName;
};

inline constexpr std::array<DevicePage, kModelRowCount> DevicePageTable{{
    {.lightZoneCount = 15,
     .keyCount = 11,
     .wireless = true,
     .defaultColourIndex = -1,
     .pageFile = "XML\\DeviceXml\\mousedevice.xml",
     .lightSettingsName = "morva_light"},
    {.lightZoneCount = 170,
     .keyCount = 170,
     .wireless = true,
     .defaultColourIndex = -1,
     .pageFile = "XML\\DeviceXml\\keyboarddevice.xml",
     .lightSettingsName = "morva_light"},
    {.lightZoneCount = 15,
     .keyCount = 0,
     .wireless = false,
     .defaultColourIndex = -1,
     .pageFile = "XML\\DeviceXml\\mousepaddevice.xml",
     .lightSettingsName = "morva_light"},
    {.lightZoneCount = 13,
     .keyCount = 0,
     .wireless = false,
     .defaultColourIndex = -1,
     .pageFile = "XML\\DeviceXml\\hs6533device.xml",
     .lightSettingsName = "morva_light"},
}};

// Indexed like DeviceModelTable, plus the application's own row last. The
// settings window works on a copy whose version numbers and path flags are filled in.
struct FirmwareListEntry {
  int updateType = 0;
  int pathFlag = 0;
  uint32_t versionNumber = 0;
  std::string_view vendorLabel;
  std::string_view modelCode;
  std::string_view displayName;
  std::string_view updateName;
  std::string_view versionText;
};

inline constexpr std::array<FirmwareListEntry, kModelRowCount> FirmwareListTable{{
    {.updateType = 1,
     .pathFlag = 1,
     .versionNumber = 0,
     .vendorLabel = "MORVA",
     .modelCode = "QT40M21C",
     .displayName = "MS",
     .updateName = "MS",
     .versionText = ""},
    {.updateType = 1,
     .pathFlag = 1,
     .versionNumber = 0,
     .vendorLabel = "MORVA",
     .modelCode = "QT40M22C",
     .displayName = "KORU7315",
     .updateName = "KORU7315",
     .versionText = ""},
    {.updateType = 2,
     .pathFlag = 1,
     .versionNumber = 0,
     .vendorLabel = "MORVA",
     .modelCode = "QT40M27C_1",
     .displayName = "R61",
     .updateName = "R61",
     .versionText = ""},
    {.updateType = 0,
     .pathFlag = 1,
     .versionNumber = 0,
     .vendorLabel = "MORVA",
     .modelCode = "ALL",
     .displayName = "KORU7315",
     .updateName = "AP",
     .versionText = "V1000"},
}};

// The model row of (vendor, product, kind, variant); first match, -1 when none.
int FindModel(uint16_t vendorId, uint16_t productId, uint16_t kind, uint16_t variant);
// The first interface row of (vendor, product, kind, role); -1 when none.
int FindInterfaceRow(uint16_t vendorId, uint16_t productId, uint16_t kind, uint16_t role);
// The model row that serves an interface row: a receiver row is looked up
// through its twin's cable identity. -1 for a bad row or no model.
int FindModelOfInterfaceRow(int row);
// True when (vendor, product) is one of the catalogue's USB devices.
bool IsCatalogueProduct(uint16_t vendorId, uint16_t productId);
// The USB (vendor, product) ids of the keyboards and mice, by cable and by
// receiver, sorted and each once: the devices whose key presses the opt-in
// evdev capture may read, and the only ones its udev rule opens.
std::vector<std::pair<uint16_t, uint16_t>> KeyboardAndMouseProducts();
