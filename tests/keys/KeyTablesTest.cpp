// The key tables: rows that line up across tables, lookups that find the
// first row, and the evdev column that Linux input goes through.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "keys/ActionTables.h"
#include "keys/DefaultKeyTable.h"
#include "keys/KeyTables.h"

namespace koru::keys {
namespace {

// Gives the key table's name for a row so that failure messages name the key, not just an index.
// It does no bounds check, so the row must lie inside KeyTable().
std::string NameOf(int row) { return KeyTable()[row].name; }

// One key written out in every encoding the tables hold: evdev number, set-1 scan code with its
// extended flag, and KeyCode. The test checks that all of them lead to the same row.
struct KnownKey {
  const char* name;
  int evdev;  // the kernel's number, written out so that a shifted row shows
  uint8_t scanCode;
  bool extended;
  KeyCode code;
};

// gtest finds this PrintTo by argument-dependent lookup and prints only the name, so a failing
// parameter shows which key it was.
void PrintTo(const KnownKey& key, std::ostream* out) { *out << key.name; }

class KnownKeyTest : public testing::TestWithParam<KnownKey> {};

// Starts from the evdev number and checks the whole round trip. The found row carries the expected
// name and maps back to the same evdev. The scan code lookup and the code lookup return that very
// row. The lookups return optional<int>, so comparing with row also fails when one finds nothing.
TEST_P(KnownKeyTest, IsFoundByEvdevScanCodeAndCode) {
  const KnownKey& key = GetParam();
  std::optional<int> row = FindEvdevRow(key.evdev);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(NameOf(*row), key.name);
  EXPECT_EQ(EvdevOfRow(*row), key.evdev);
  EXPECT_EQ(FindScanCodeRow(key.scanCode, key.extended), row);
  EXPECT_EQ(FindKeyTableRow(key.code), row);
}

// Several pairs share a scan code and differ only by the extended flag, which must keep them
// apart: LCtrl and RCtrl (0x1D), Enter and Num Enter (0x1C), Num 7 and Home (0x47), Pause and Num
// Lock (0x45). Modifier keys carry one bit in p1 with p2 zero, e.g. RCtrl 0x10 and RWin 0x80.
INSTANTIATE_TEST_SUITE_P(Keys, KnownKeyTest,
                         testing::Values(KnownKey{"keyboard_key_Esc", 1, 0x01, false, {0x20, 0x00, 0x29}},
                                         KnownKey{"keyboard_key_A", 30, 0x1E, false, {0x20, 0x00, 0x04}},
                                         KnownKey{"keyboard_key_Z", 44, 0x2C, false, {0x20, 0x00, 0x1D}},
                                         KnownKey{"keyboard_key_0", 11, 0x0B, false, {0x20, 0x00, 0x27}},
                                         KnownKey{"keyboard_key_LCtrl", 29, 0x1D, false, {0x20, 0x01, 0x00}},
                                         KnownKey{"keyboard_key_RCtrl", 97, 0x1D, true, {0x20, 0x10, 0x00}},
                                         KnownKey{"keyboard_key_RShift", 54, 0x36, true, {0x20, 0x20, 0x00}},
                                         KnownKey{"keyboard_key_RWin", 126, 0x5C, true, {0x20, 0x80, 0x00}},
                                         KnownKey{"keyboard_key_xiegang", 43, 0x2B, false, {0x20, 0x00, 0x31}},
                                         KnownKey{"keyboard_key_<", 51, 0x33, false, {0x20, 0x00, 0x36}},
                                         KnownKey{"keyboard_key_Caplk", 58, 0x3A, false, {0x20, 0x00, 0x39}},
                                         KnownKey{"keyboard_key_F11", 87, 0x57, false, {0x20, 0x00, 0x44}},
                                         KnownKey{"keyboard_key_F12", 88, 0x58, false, {0x20, 0x00, 0x45}},
                                         KnownKey{"keyboard_key_Print Scr", 99, 0x37, true, {0x20, 0x00, 0x46}},
                                         KnownKey{"keyboard_key_Pause", 119, 0x45, false, {0x20, 0x00, 0x48}},
                                         KnownKey{"keyboard_key_Num Lock", 69, 0x45, true, {0x20, 0x00, 0x53}},
                                         KnownKey{"keyboard_key_Home", 102, 0x47, true, {0x20, 0x00, 0x4A}},
                                         KnownKey{"keyboard_key_Num 7", 71, 0x47, false, {0x20, 0x00, 0x5F}},
                                         KnownKey{"keyboard_key_Up", 103, 0x48, true, {0x20, 0x00, 0x52}},
                                         KnownKey{"keyboard_key_Num Enter", 96, 0x1C, true, {0x20, 0x00, 0x58}},
                                         KnownKey{"keyboard_key_Enter", 28, 0x1C, false, {0x20, 0x00, 0x28}},
                                         KnownKey{"keyboard_key_Decimal", 83, 0x53, false, {0x20, 0x00, 0x63}},
                                         KnownKey{"keyboard_key_App", 127, 0x5D, true, {0x20, 0x00, 0x65}},
                                         KnownKey{"keyboard_key_K45", 86, 0x56, false, {0x20, 0x00, 0x64}},
                                         KnownKey{"keyboard_key_K14", 124, 0x7D, false, {0x20, 0x00, 0x89}},
                                         KnownKey{"keyboard_key_K151", 122, 0x72, false, {0x20, 0x00, 0x90}}));

// The scan code table shares row indices with the first kScanCodeRows rows of the key table. Both
// sizes are asserted first, so the loop never indexes a table of the wrong length.
TEST(KeyTables, ScanRowsLineUpWithKeyRows) {
  ASSERT_EQ(KeyTable().size(), static_cast<size_t>(kKeyTableRows));
  ASSERT_EQ(ScanCodeTable().size(), static_cast<size_t>(kScanCodeRows));
  for (int row = 0; row < kScanCodeRows; ++row) {
    EXPECT_EQ(ScanCodeTable()[row].virtualKey, KeyTable()[row].virtualKey) << NameOf(row);
    // Every key a hook reports is a keyboard key and finds its own row again.
    EXPECT_EQ(KeyTable()[row].code.type, 0x20) << NameOf(row);
    const ScanCodeRow& scan = ScanCodeTable()[row];
    // The stored flag is an integer, compared with 0 to make the bool the lookup takes. Because a
    // lookup answers with the first matching row, a later duplicate scan code and flag pair would
    // return the earlier row and fail here.
    EXPECT_EQ(FindScanCodeRow(scan.scanCode, scan.extended != 0), row) << NameOf(row);
  }
}

// The map records the first key that claimed each evdev number. emplace never overwrites, so on a
// duplicate `it` points at the earlier owner and the message names both keys. Zero is refused
// because EvdevOfRow reports 0 for keys without a number.
TEST(KeyTables, NoTwoKeysShareAnEvdevCode) {
  std::map<int, std::string> owner;
  for (int row = 0; row < kScanCodeRows; ++row) {
    const int evdev = ScanCodeTable()[row].evdev;
    ASSERT_NE(evdev, 0) << NameOf(row);
    auto [it, inserted] = owner.emplace(evdev, NameOf(row));
    EXPECT_TRUE(inserted) << NameOf(row) << " and " << it->second << " share " << evdev;
    // Below the Japanese and Korean keys evdev numbers are the plain set-1 scan
    // codes, except Pause, which arrives as Num Lock's code without the flag.
    const ScanCodeRow& scan = ScanCodeTable()[row];
    // Worked examples: A has scan code 0x1E and evdev 30, which is the same number, and Caplk has
    // 0x3A, which is 58. The limit of 0x59 and the extended flag leave out the rows whose numbers
    // differ, such as RCtrl (0x1D extended, evdev 97).
    if (scan.extended == 0 && scan.scanCode < 0x59 && NameOf(row) != "keyboard_key_Pause") {
      EXPECT_EQ(evdev, scan.scanCode) << NameOf(row);
    }
  }
}

TEST(KeyTables, KeysWithoutScanCodeHaveNoEvdevCode) {
  // These rows have no scan row, and -1 and kKeyTableRows lie outside the table. EvdevOfRow must
  // answer 0 for all of them rather than read out of range. Since keyless rows report 0,
  // FindEvdevRow(0) must still find nothing.
  for (int row : {113, 114, 131, 135, 141, -1, kKeyTableRows}) EXPECT_EQ(EvdevOfRow(row), 0) << row;
  EXPECT_FALSE(FindEvdevRow(0).has_value());
  EXPECT_FALSE(FindEvdevRow(0x2FF).has_value());  // KEY_MAX
}

// Pins name, virtual key and code of rows at fixed indices, with each name spelled exactly as it
// stands in the table. Rows 135 to 141 have virtual key 0, and from row 114 on the type is no
// longer 0x20.
TEST(KeyTables, RowsThatNeedCare) {
  struct Case {
    int row;
    const char* name;
    uint16_t virtualKey;
    KeyCode code;
  };
  const Case cases[] = {
      {53, "keyboard_key_xiegang", 0xDC, {0x20, 0x00, 0x31}},
      {57, "keyboard_key_<", 0xBC, {0x20, 0x00, 0x36}},
      {91, "keyboard_key_Num Enter", 0x101, {0x20, 0x00, 0x58}},
      {106, "keyboard_key_K14", 0xFF, {0x20, 0x00, 0x89}},
      {113, "keyboard_key_K42", 0xBF, {0x20, 0x00, 0x32}},
      {114, "keyboard_key_Launch App2", 0xB7, {0x30, 0x92, 0x01}},
      {115, "keyboard_key_Browaer Home", 0xAC, {0x30, 0x23, 0x02}},
      {124, "keyboard_key_Browser ForWard", 0xA7, {0x30, 0x25, 0x02}},
      {130, "wed_stop", 0xA9, {0x30, 0x26, 0x02}},
      {131, "keyboard_key_Launch Media Select", 0xB5, {0x30, 0x83, 0x01}},
      {134, "keyboard_key_Wakeup", 0x105, {0x40, 0x04, 0x00}},
      {135, "keyboard_key_M1", 0, {0xD0, 0xA2, 0x01}},
      {139, "keyboard_key_M5", 0, {0xD0, 0xA2, 0x05}},
      {140, "keyboard_key_FN", 0, {0xA0, 0x01, 0x00}},
      {141, "keyboard_key_GM", 0, {0xA0, 0x1B, 0x00}},
  };
  for (const Case& c : cases) {
    const KeyTableRow& row = KeyTable()[c.row];
    // Converting to std::string compares the name by content, not by pointer.
    EXPECT_EQ(std::string(row.name), c.name) << c.row;
    EXPECT_EQ(row.virtualKey, c.virtualKey) << c.row;
    EXPECT_EQ(row.code, c.code) << c.row;
  }
}

// The modifier rows carry one bit each, in bit order; every other keyboard row a distinct usage.
TEST(KeyTables, KeyboardRowsAreModifierBitsThenDistinctUsages) {
  std::set<int> usages;
  // Rows 0 to 113 are the keyboard rows; the media rows start at 114. Row n below kModifierRows
  // must carry p1 = 1 << n with p2 zero, so row 0 has 0x01 and row 3 has 0x08. set::insert returns
  // false for a usage already seen, which catches two rows with the same p2.
  for (int row = 0; row < 114; ++row) {
    const KeyCode code = KeyTable()[row].code;
    if (row < kModifierRows) {
      EXPECT_EQ(code, KeyCode::Keyboard(static_cast<uint8_t>(1 << row), 0)) << NameOf(row);
    } else {
      EXPECT_EQ(code.p1, 0) << NameOf(row);
      EXPECT_TRUE(usages.insert(code.p2).second) << NameOf(row);
    }
  }
}

// Each factory key of the keyboard has its name, except the key without a code.
TEST(KeyTables, EveryFactoryKeyIsNamed) {
  // Each factory code, indexed by physical key up to kKeyboardKeys, must resolve to some key table
  // row; the message gives the key index.
  std::span<const KeyCode> factory = DefaultKeyboardTable();
  for (int key = 0; key < kKeyboardKeys; ++key) {
    if (factory[key] == KeyCode{0x20, 0x00, 0x00}) continue;
    EXPECT_TRUE(FindKeyTableRow(factory[key]).has_value()) << key;
  }
}

// On-screen positions hold their codes directly. Some carry the empty keyboard code (104, 125),
// one carries Fn's type 0xA0 (96), and the macro keys use type 0xD0 (106, 110).
TEST(LayoutKeyTable, OnScreenKeysCarryTheirCodes) {
  ASSERT_EQ(LayoutKeyTable().size(), static_cast<size_t>(kLayoutKeys));
  const std::pair<int, KeyCode> cases[] = {
      {0, {0x20, 0x00, 0x29}},   {16, {0x20, 0x00, 0x35}},  {73, {0x20, 0x00, 0x57}},  {74, {0x20, 0x02, 0x00}},
      {96, {0xA0, 0x01, 0x00}},  {98, {0x20, 0x10, 0x00}},  {104, {0x20, 0x00, 0x00}}, {105, {0x20, 0x80, 0x00}},
      {106, {0xD0, 0xA2, 0x01}}, {110, {0xD0, 0xA2, 0x05}}, {114, {0x20, 0x00, 0x85}}, {125, {0x20, 0x00, 0x00}},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(LayoutKeyTable()[key], code) << key;
}

TEST(LayoutKeyTable, FindsTheFirstKeyOfPOneAndPTwo) {
  EXPECT_EQ(FindLayoutKey({0x20, 0x00, 0x29}), 0);
  // The type is not compared: LCtrl (91) comes before Fn (96), whose p1 and p2 are the same.
  EXPECT_EQ(FindLayoutKey({0x20, 0x01, 0x00}), 91);
  // Many on-screen keys carry no code; the first of them answers.
  EXPECT_EQ(FindLayoutKey({0x20, 0x00, 0x00}), 104);
  // Usage 0x68 is on no on-screen key, so the lookup answers nullopt rather than a nearby key.
  EXPECT_FALSE(FindLayoutKey({0x20, 0x00, 0x68}).has_value());
}

// Each case gives a table, its expected size and one row. The size is asserted first so the row
// index is in range. The name and code must match, and FindActionRow must map the code back to
// that exact row, so it must be the first row carrying that code.
TEST(ActionTables, RowsMatchTheirComboItems) {
  struct Case {
    std::span<const ActionRow> table;
    size_t rows;
    int row;
    const char* name;
    KeyCode code;
  };
  // Shortcut rows carry the RCtrl bit 0x10 in p1 and a key usage in p2.
  const Case cases[] = {
      {MouseButtonTable(), 5, 1, "mouse_key_middle", {0x10, 0x04, 0x00}},
      {MouseButtonTable(), 5, 3, "mouse_key_forward", {0x10, 0x10, 0x00}},
      {DpiActionTable(), 3, 2, "mouse_key_DPI_loop", {0x13, 0x03, 0x00}},
      {MediaActionTable(), 18, 0, "media_text", {0x30, 0x83, 0x01}},
      {MediaActionTable(), 18, 10, "wed_stop", {0x30, 0x26, 0x02}},
      {MediaActionTable(), 18, 17, "media_mail", {0x30, 0x8A, 0x01}},
      {SystemActionTable(), 3, 2, "system_wake_up", {0x40, 0x04, 0x00}},
      {ShortcutActionTable(), 11, 4, "custem_copy", {0x20, 0x10, 0x06}},
      {ShortcutActionTable(), 11, 10, "custem_magnify", {0x20, 0x10, 0x2E}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.table.size(), c.rows) << c.name;
    EXPECT_EQ(std::string(c.table[c.row].name), c.name);
    EXPECT_EQ(c.table[c.row].code, c.code) << c.name;
    EXPECT_EQ(FindActionRow(c.table, c.code), c.row) << c.name;
  }
}

// A media key of the key table and the media action of the same usage are one key.
TEST(ActionTables, MediaKeysAgreeWithTheKeyTable) {
  // Rows 114 to 131 are 18 rows, the size of MediaActionTable. For example, row 131 carries {0x30,
  // 0x83, 0x01}, which is media_text, row 0 of the media table. The found action must also carry
  // the identical code.
  for (int row = 114; row <= 131; ++row) {
    const KeyCode code = KeyTable()[row].code;
    std::optional<int> action = FindActionRow(MediaActionTable(), code);
    ASSERT_TRUE(action.has_value()) << NameOf(row);
    EXPECT_EQ(MediaActionTable()[*action].code, code) << NameOf(row);
  }
}

}  // namespace
}  // namespace koru::keys
