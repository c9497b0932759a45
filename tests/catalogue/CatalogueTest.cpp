/*
 * Checks the static catalogue tables and their lookup helpers as a fixed data set. It covers the
 * twin links between cable and receiver rows, the map from each interface row to its model row,
 * and first-match lookups by vendor, product, kind and role. It also covers how the model, page
 * and firmware tables line up by index, the identity comparison in SameInterface, and the product
 * predicates. Expectations are written as row numbers, so reordering or inserting catalogue rows
 * must be mirrored in the arrays here.
 */
#include <gtest/gtest.h>

#include "catalogue/DeviceCatalogue.h"

namespace {

// The twin relation must be symmetric: following twinIndex and back lands on the starting row.
// Both rows share role and collection, sit on opposite sides of cable and receiver, and map to one
// cable kind. Every row must also rest disconnected with an empty path, so the table carries no
// live state.
TEST(CatalogueTest, TwinsPointBothWaysBetweenCableAndReceiverOfTheSameInterface) {
  for (size_t row = 0; row < DeviceInterfaceTable.size(); ++row) {
    const InterfaceSlot& r = DeviceInterfaceTable[row];
    EXPECT_EQ(r.connected, 0) << row;
    EXPECT_TRUE(r.path.empty()) << row;
    if (!r.hasTwin) continue;
    // ASSERT, not EXPECT, because the next line indexes the table with twinIndex and must not run
    // when it is out of range.
    ASSERT_LT(r.twinIndex, DeviceInterfaceTable.size()) << row;
    const InterfaceSlot& twin = DeviceInterfaceTable[r.twinIndex];
    EXPECT_EQ(twin.twinIndex, row);
    EXPECT_EQ(twin.role, r.role);
    EXPECT_EQ(twin.collectionNumber, r.collectionNumber);
    // Comparing the two booleans with NE requires exactly one row of the pair to be a receiver
    // kind.
    EXPECT_NE(IsReceiverKind(twin.kind), IsReceiverKind(r.kind)) << row;
    EXPECT_EQ(CableKindOf(twin.kind), CableKindOf(r.kind)) << row;
  }
}

TEST(CatalogueTest, EveryInterfaceRowLeadsToTheModelOfItsCableIdentity) {
  // Receivers are keyed by their twin's cable identity: rows 2, 3 are the
  // keyboard's, 6, 7 the mouse's.
  const int expected[kInterfaceRowCount] = {1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 3};
  // Rows 0 to 3 belong to model 1 and rows 4 to 7 to model 0, so the model order differs from the
  // interface order.
  for (int row = 0; row < static_cast<int>(kInterfaceRowCount); ++row)
    EXPECT_EQ(FindModelOfInterfaceRow(row), expected[row]) << row;
  // Both values just outside the table, -1 and the row count, must give -1 rather than index the
  // table.
  EXPECT_EQ(FindModelOfInterfaceRow(-1), -1);
  EXPECT_EQ(FindModelOfInterfaceRow(static_cast<int>(kInterfaceRowCount)), -1);
}

TEST(CatalogueTest, LookupsFindTheFirstMatchingRowOrMinusOne) {
  // interfaceRow is what FindInterfaceRow must return and modelRow what FindModel must return for
  // the same key. The consumer row 1 and the receiver rows 2 and 7 find an interface row but no
  // model, even though FindModelOfInterfaceRow maps them to one.
  struct Case {
    uint16_t vendor, product, kind, roleOrVariant;
    int interfaceRow, modelRow;
  };
  const Case cases[] = {
      {0x320F, 0x5055, kKindKeyboard, kRoleCommand, 0, 1},
      {0x320F, 0x5055, kKindKeyboard, kRoleConsumer, 1, -1},
      {0x320F, 0x5088, kKindKeyboardReceiver, kRoleCommand, 2, -1},
      {0x320F, 0x221D, kKindMouseReceiver, kRoleConsumer, 7, -1},
      {0x320F, 0x50EF, kKindMouse, kRoleCommand, 4, 0},
      {0x320F, 0x1004, kKindMousePad, kRoleCommand, 8, 2},
      {0x0C76, 0x1630, kKindHeadset, kRoleCommand, 10, 3},
      {0x320F, 0x5055, kKindMouse, kRoleCommand, -1, -1},  // right product, wrong kind
      {0x1234, 0x5678, kKindKeyboard, kRoleCommand, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindInterfaceRow(c.vendor, c.product, c.kind, c.roleOrVariant), c.interfaceRow)
        << std::hex << c.product << " kind " << c.kind;
    EXPECT_EQ(FindModel(c.vendor, c.product, c.kind, c.roleOrVariant), c.modelRow)
        << std::hex << c.product << " kind " << c.kind;
  }
}

TEST(CatalogueTest, ModelPageAndFirmwareRowsLineUp) {
  // The three tables are indexed alike: the page file and the firmware row
  // must belong to the model of the same row.
  const std::string_view pageOf[] = {"mousedevice", "keyboarddevice", "mousepaddevice", "hs6533device"};
  for (size_t i = 0; i < kModelRowCount; ++i) {
    // Each page file must contain its model's name fragment, e.g. row 1 must name
    // "keyboarddevice".
    EXPECT_NE(DevicePageTable[i].pageFile.find(pageOf[i]), std::string_view::npos) << i;
    const DeviceModel& m = DeviceModelTable[i];
    // Each model's variant must resolve to the same interface row as the command role, so the
    // model points at its command interface.
    EXPECT_EQ(FindInterfaceRow(m.vendorId, m.productId, m.kind, m.variant),
              FindInterfaceRow(m.vendorId, m.productId, m.kind, kRoleCommand));
  }
  // Spot checks of fixed values that other code reads by row index.
  EXPECT_EQ(DevicePageTable[1].keyCount, 170);
  EXPECT_EQ(FirmwareListTable[2].modelCode, "QT40M27C_1");
  EXPECT_EQ(FirmwareListTable[3].versionText, "V1000");
}

TEST(CatalogueTest, SameInterfaceComparesIdentityButNotConnectionTwinOrPath) {
  // live differs from base only in connected, hasTwin, twinIndex and path, which are runtime state
  // and must not affect identity.
  const InterfaceSlot base = DeviceInterfaceTable[0];
  InterfaceSlot live = base;
  live.connected = 1;
  live.hasTwin = 0;
  live.twinIndex = 9;
  live.path = "\\\\?\\hid#vid_320f&pid_5055&mi_01&col04#x#{guid}";
  EXPECT_TRUE(SameInterface(base, live));

  // Pointers to the eight identity members, so each can be changed on its own in the loop below.
  uint16_t InterfaceSlot::*const identity[] = {
      &InterfaceSlot::vendorId,         &InterfaceSlot::productId, &InterfaceSlot::interfaceNumber,
      &InterfaceSlot::collectionNumber, &InterfaceSlot::kind,      &InterfaceSlot::role,
      &InterfaceSlot::usagePage,        &InterfaceSlot::usage};
  for (auto field : identity) {
    InterfaceSlot other = base;
    // Adding one to a single field, wrapping at 0xFFFF through the cast, must be enough to make
    // the slots differ.
    other.*field = static_cast<uint16_t>(other.*field + 1);
    EXPECT_FALSE(SameInterface(base, other));
  }
}

TEST(CatalogueTest, ProductsOfTheCatalogueAreRecognised) {
  EXPECT_TRUE(IsCatalogueProduct(0x320F, 0x221D));
  EXPECT_TRUE(IsCatalogueProduct(0x0C76, 0x1630));
  // A known vendor paired with another entry's product is rejected, so vendor and product must
  // match as a pair.
  EXPECT_FALSE(IsCatalogueProduct(0x320F, 0x1630));
}

TEST(CatalogueTest, KeyboardAndMouseProductsAreTheOnlyOnesWhoseKeysMayBeRead) {
  // Keyboard and mouse, by cable and receiver; never the mouse pad or the headset.
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {
      {0x320F, 0x221D}, {0x320F, 0x5055}, {0x320F, 0x5088}, {0x320F, 0x50EF}};
  // The order of the comparison matters. The expected list is ascending by product and has no
  // duplicates, although the table lists 0x5055 on two rows and puts receivers between cables.
  EXPECT_EQ(KeyboardAndMouseProducts(), expected);
}

}  // namespace
