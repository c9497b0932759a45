/*
 * Defines the eleven-row interface table and the linear lookups over it and over the model table.
 * The cable and receiver rows of one keyboard or mouse point at each other through twinIndex (0
 * and 2, 1 and 3, 4 and 6, 5 and 7), while the pad and headset rows have no twin. The model table
 * lists only the cable products and the headset, so FindModelOfInterfaceRow reaches a model from a
 * receiver row by first stepping to its twin. KeyboardAndMouseProducts and IsCatalogueProduct read
 * the interface table rather than the model table, so they also see the receiver products.
 */
#include "catalogue/DeviceCatalogue.h"

#include <algorithm>

// Rows are never connected and have no path: both stay at their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const std::array<InterfaceSlot, kInterfaceRowCount> DeviceInterfaceTable{{
    {.vendorId = 0x320F,
     .productId = 0x5055,
     .interfaceNumber = 1,
     .collectionNumber = 4,
     .kind = kKindKeyboard,
     .role = kRoleCommand,
     .usagePage = 0xFF1C,
     .usage = 0x0092,
     .hasTwin = 1,
     .twinIndex = 2},
    {.vendorId = 0x320F,
     .productId = 0x5055,
     .interfaceNumber = 1,
     .collectionNumber = 3,
     .kind = kKindKeyboard,
     .role = kRoleConsumer,
     .usagePage = 0x000C,
     .usage = 0x0001,
     .hasTwin = 1,
     .twinIndex = 3},
    {.vendorId = 0x320F,
     .productId = 0x5088,
     .interfaceNumber = 1,
     .collectionNumber = 4,
     .kind = kKindKeyboardReceiver,
     .role = kRoleCommand,
     .usagePage = 0xFF1C,
     .usage = 0x0092,
     .hasTwin = 1,
     .twinIndex = 0},
    {.vendorId = 0x320F,
     .productId = 0x5088,
     .interfaceNumber = 1,
     .collectionNumber = 3,
     .kind = kKindKeyboardReceiver,
     .role = kRoleConsumer,
     .usagePage = 0x000C,
     .usage = 0x0001,
     .hasTwin = 1,
     .twinIndex = 1},
    {.vendorId = 0x320F,
     .productId = 0x50EF,
     .interfaceNumber = 1,
     .collectionNumber = 4,
     .kind = kKindMouse,
     .role = kRoleCommand,
     .usagePage = 0xFF1C,
     .usage = 0x0092,
     .hasTwin = 1,
     .twinIndex = 6},
    {.vendorId = 0x320F,
     .productId = 0x50EF,
     .interfaceNumber = 1,
     .collectionNumber = 3,
     .kind = kKindMouse,
     .role = kRoleConsumer,
     .usagePage = 0x000C,
     .usage = 0x0001,
     .hasTwin = 1,
     .twinIndex = 7},
    {.vendorId = 0x320F,
     .productId = 0x221D,
     .interfaceNumber = 1,
     .collectionNumber = 4,
     .kind = kKindMouseReceiver,
     .role = kRoleCommand,
     .usagePage = 0xFF1C,
     .usage = 0x0092,
     .hasTwin = 1,
     .twinIndex = 4},
    {.vendorId = 0x320F,
     .productId = 0x221D,
     .interfaceNumber = 1,
     .collectionNumber = 3,
     .kind = kKindMouseReceiver,
     .role = kRoleConsumer,
     .usagePage = 0x000C,
     .usage = 0x0001,
     .hasTwin = 1,
     .twinIndex = 5},
    {.vendorId = 0x320F,
     .productId = 0x1004,
     .interfaceNumber = 1,
     .collectionNumber = 4,
     .kind = kKindMousePad,
     .role = kRoleCommand,
     .usagePage = 0xFF1C,
     .usage = 0x0092,
     .hasTwin = 0,
     .twinIndex = 0},
    {.vendorId = 0x320F,
     .productId = 0x1004,
     .interfaceNumber = 1,
     .collectionNumber = 3,
     .kind = kKindMousePad,
     .role = kRoleConsumer,
     .usagePage = 0x000C,
     .usage = 0x0001,
     .hasTwin = 0,
     .twinIndex = 0},
    {.vendorId = 0x0C76,
     .productId = 0x1630,
     .interfaceNumber = 3,
     .collectionNumber = 0,
     .kind = kKindHeadset,
     .role = kRoleCommand,
     .usagePage = 0x000C,
     .usage = 0x0001,
     .hasTwin = 0,
     .twinIndex = 0},
}};
#pragma GCC diagnostic pop

// Because kind and role are compared, the command and consumer rows of one product never match
// each other; they also differ in collection number, usage page and usage.
bool SameInterface(const InterfaceSlot& a, const InterfaceSlot& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId && a.interfaceNumber == b.interfaceNumber &&
         a.collectionNumber == b.collectionNumber && a.kind == b.kind && a.role == b.role &&
         a.usagePage == b.usagePage && a.usage == b.usage;
}

// Returns -1 for a receiver product, since no model row carries one; a caller holding an interface
// row goes through FindModelOfInterfaceRow instead.
int FindModel(uint16_t vendorId, uint16_t productId, uint16_t kind, uint16_t variant) {
  for (size_t i = 0; i < DeviceModelTable.size(); ++i) {
    const DeviceModel& m = DeviceModelTable[i];
    if (m.vendorId == vendorId && m.productId == productId && m.kind == kind && m.variant == variant)
      return static_cast<int>(i);
  }
  return -1;
}

// Kind is compared as stored, so asking with a cable kind for a receiver product finds nothing:
// receiver rows hold kKindKeyboardReceiver or kKindMouseReceiver.
int FindInterfaceRow(uint16_t vendorId, uint16_t productId, uint16_t kind, uint16_t role) {
  for (size_t i = 0; i < DeviceInterfaceTable.size(); ++i) {
    const InterfaceSlot& r = DeviceInterfaceTable[i];
    if (r.vendorId == vendorId && r.productId == productId && r.kind == kind && r.role == role)
      return static_cast<int>(i);
  }
  return -1;
}

int FindModelOfInterfaceRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= DeviceInterfaceTable.size()) return -1;
  const InterfaceSlot* slot = &DeviceInterfaceTable[static_cast<size_t>(row)];
  // Only receiver rows are redirected; a cable row such as row 0 also has a twin but keeps its own
  // identity. Example: row 3, the receiver's consumer row, goes to row 1, whose product and
  // keyboard kind find model row 1.
  if (IsReceiverKind(slot->kind) && slot->hasTwin) {
    // A twin index outside the table yields -1 instead of a read past its end.
    if (slot->twinIndex >= DeviceInterfaceTable.size()) return -1;
    slot = &DeviceInterfaceTable[slot->twinIndex];
  }
  // Every model row has variant 0, also for the consumer-control rows.
  return FindModel(slot->vendorId, slot->productId, CableKindOf(slot->kind), kRoleCommand);
}

std::vector<std::pair<uint16_t, uint16_t>> KeyboardAndMouseProducts() {
  std::vector<std::pair<uint16_t, uint16_t>> products;
  for (const InterfaceSlot& r : DeviceInterfaceTable) {
    // Folding receivers to their cable kind lets the receiver products count too; the pad and
    // headset rows are left out.
    const uint16_t kind = CableKindOf(r.kind);
    if (kind == kKindKeyboard || kind == kKindMouse) products.emplace_back(r.vendorId, r.productId);
  }
  // Each product sits on both its command and its consumer row, and std::unique drops only
  // adjacent repeats, so sorting first leaves four pairs from eight rows.
  std::sort(products.begin(), products.end());
  products.erase(std::unique(products.begin(), products.end()), products.end());
  return products;
}

bool IsCatalogueProduct(uint16_t vendorId, uint16_t productId) {
  // Any row counts, receivers, pad and headset included.
  for (const InterfaceSlot& r : DeviceInterfaceTable)
    if (r.vendorId == vendorId && r.productId == productId) return true;
  return false;
}
