// The keyboard on the wire against its simulated firmware, whose LED order is
// permuted: a map mistake puts a key's code or colour on another LED.
#include "devices/core/KeyboardDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devices/core/LightFrame.h"
#include "keys/DefaultKeyTable.h"
#include "protocol/CommandFrame.h"
#include "tests/transport/channel/SimulatedChannel.h"

namespace kb = koru::settings::keyboard;
using koru::CKeyboardDriver;
using koru::KeyboardPageValues;
using koru::KeyboardRecordLimits;
using koru::MacroDownload;
using koru::MacroEvent;
using koru::sim::MemoryRegion;
using koru::sim::SimModel;

namespace {

// Returns the 35 effect codes 0 to 34 in order, e.g. codes[12] == 12. The fixture hands them to
// the record limits so that every effect number used below is accepted when the settings record is
// read.
std::vector<int> KeyboardEffectCodes() {
  std::vector<int> codes(35);
  for (int i = 0; i < 35; ++i) codes[static_cast<size_t>(i)] = i;
  return codes;
}

// Runs each test twice. The parameter false drives the cable route and true drives the receiver
// route, and the instantiation below names them Cable and Receiver.
class KeyboardDriverTest : public ::testing::TestWithParam<bool> {
 protected:
  // Only the route under test is plugged, and the connection is switched to that device's path. An
  // ASSERT inside SetUp ends the test before any driver call is made on a route that failed to
  // open.
  void SetUp() override {
    receiver_ = GetParam();
    if (receiver_) {
      sim.device->PlugReceiver();
      ASSERT_TRUE(connection.SwitchTo(true, sim.PathOf(*sim.device->ReceiverId())));
    } else {
      sim.device->PlugCable();
      ASSERT_TRUE(connection.SwitchTo(false, sim.PathOf(*sim.device->CableId())));
    }
  }

  // Counts the frames the simulated firmware received whose command byte equals `command`. Refusal
  // cases use it to show that a call sent nothing.
  int Count(uint8_t command) const {
    int n = 0;
    for (const auto& frame : sim.firmware->ReceivedFrames()) n += frame[koru::frame::kCommand] == command;
    return n;
  }
  std::vector<uint8_t> Region(MemoryRegion region) const { return sim.firmware->Snapshot(region); }
  void Poke(MemoryRegion region, uint32_t address, std::vector<uint8_t> bytes) {
    ASSERT_TRUE(sim.firmware->Poke(region, address, bytes));
  }
  // The 3 bytes at LED `led` of a key table region.
  std::vector<uint8_t> EntryAt(MemoryRegion region, int led) const {
    // The entry for LED `led` starts at byte led * 3. For example, LED 5 covers bytes 15 to 17 of
    // the snapshot.
    const auto bytes = Region(region);
    return {bytes.begin() + led * 3, bytes.begin() + led * 3 + 3};
  }

  // Members are built in declaration order: the simulation first, then the connection, then the
  // driver that is handed that connection. Reordering them would give the driver a connection that
  // is not yet constructed.
  koru::test::SimulatedChannel sim{SimModel::Keyboard};
  koru::CDeviceConnection connection;
  CKeyboardDriver driver{connection};
  std::vector<int> codes = KeyboardEffectCodes();
  // Limits built from the 35 effect codes; ReadKeyboardRecord and WriteSettings take them.
  KeyboardRecordLimits limits{codes, 8};
  // Copy of GetParam() kept for the fixture: true for the receiver route.
  bool receiver_ = false;
};

INSTANTIATE_TEST_SUITE_P(Routes, KeyboardDriverTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Receiver" : "Cable"; });

// The firmware's LED order is permuted. A wrong keyToLed would therefore read another key's code
// from the key map, and a wrong keyToFrame would disagree with the KeyMapExtra byte stored at that
// LED.
TEST_P(KeyboardDriverTest, TheLayoutReadMapsEveryKeyToTheLedThatCarriesItsCode) {
  ASSERT_TRUE(driver.ReadLayout());
  const int leds = driver.LedCount();
  ASSERT_EQ(leds, koru::keys::kKeyboardKeys);
  const auto keyMap = Region(MemoryRegion::KeyMap);
  const auto extra = Region(MemoryRegion::KeyMapExtra);
  const auto table = koru::keys::DefaultKeyboardTable();
  for (int key = 0; key < koru::keys::kKeyboardRows; ++key) {
    const uint8_t led = driver.Maps().keyToLed[key];
    // Rows from kKeyboardKeys up to kKeyboardRows are placeholders and must carry kNoLed, not a
    // real LED.
    if (key >= koru::keys::kKeyboardKeys) {
      EXPECT_EQ(led, koru::kNoLed) << "placeholder " << key << " shares key 104's code and takes no LED";
      continue;
    }
    ASSERT_LT(led, leds) << key;
    // The key map holds 3 bytes per LED, so LED 10's code is bytes 30, 31 and 32, compared with
    // the default table entry for the key.
    const koru::KeyCode code{keyMap[led * 3u], keyMap[led * 3u + 1], keyMap[led * 3u + 2]};
    EXPECT_EQ(code, table[key]) << key;
    EXPECT_EQ(driver.Maps().keyToFrame[key], extra[led]) << key;
  }
}

TEST_P(KeyboardDriverTest, LayoutFaultsKeepTheMapsInsideTheFrame) {
  // An LED position at or beyond the LED count is not used.
  Poke(MemoryRegion::KeyMapExtra, 0, {200});
  ASSERT_TRUE(driver.ReadLayout());
  const auto& maps = driver.Maps();
  // Finds the key whose LED is 0. That key's frame position must come out as kNoLed, while every
  // other used position stays below LedCount.
  const auto led0 = std::find(maps.keyToLed.begin(), maps.keyToLed.end(), 0) - maps.keyToLed.begin();
  ASSERT_LT(led0, koru::keys::kKeyboardKeys);
  EXPECT_EQ(maps.keyToFrame[led0], koru::kNoLed);
  for (uint8_t position : maps.keyToFrame) {
    if (position != koru::kNoLed) {
      EXPECT_LT(position, driver.LedCount());
    }
  }

  // More LEDs than a block holds: the read stops and the maps stay.
  const auto before = maps.keyToLed;
  // A key count of 171 makes ReadLayout fail. The maps from the previous successful read must
  // survive unchanged, and the firmware session must not be left open.
  Poke(MemoryRegion::DeviceInfo, koru::info::kKeyCount, {171});
  EXPECT_FALSE(driver.ReadLayout());
  EXPECT_EQ(driver.Maps().keyToLed, before);
  EXPECT_FALSE(sim.firmware->SessionOpen()) << "a session opened is always closed";

  // No LEDs: empty maps, and no key table entry is written.
  Poke(MemoryRegion::DeviceInfo, koru::info::kKeyCount, {0});
  // A count of 0 still reads successfully but maps every key to kNoLed. WriteKeyTables then
  // answers kNoAnswer and sends no key map write at all.
  ASSERT_TRUE(driver.ReadLayout());
  EXPECT_TRUE(std::all_of(driver.Maps().keyToLed.begin(), driver.Maps().keyToLed.end(),
                          [](uint8_t led) { return led == koru::kNoLed; }));
  EXPECT_EQ(driver.WriteKeyTables(0, {}, 0), koru::result::kNoAnswer);
  EXPECT_EQ(Count(koru::cmd::kWriteKeyMap), 0);
}

TEST_P(KeyboardDriverTest, TheSettingsRecordGoesBothWaysKeepingTheBytesNotInterpreted) {
  KeyboardPageValues values;
  // No ReadSettings has happened yet, so the write is refused and no profile data frame reaches
  // the firmware.
  EXPECT_EQ(driver.WriteSettings(0, 0, values, limits), koru::result::kNoAnswer)
      << "without a record read, the uninterpreted bytes would be written as zeros";
  EXPECT_EQ(Count(koru::cmd::kWriteProfileData), 0);

  // With profile 2 active, byte 0 of the read comes back as 2.
  ASSERT_TRUE(sim.firmware->SwitchProfile(2));
  // Profile 2's record: the device's own bytes, and values the page reads.
  std::vector<uint8_t> own(39);
  // Each byte gets its own value 0xA0 + i, so a byte that is written back from the wrong place
  // shows up. The named fields are then overwritten with readable values.
  for (size_t i = 0; i < own.size(); ++i) own[i] = static_cast<uint8_t>(0xA0 + i);
  own[kb::kEffect] = 7;
  own[kb::kBrightness] = 3;
  // A stored 4 reads as speed 0, and further down speed 1 is written as 3, so the stored byte runs
  // opposite to the page's speed.
  own[kb::kSpeed] = 4;  // speed 0
  own[kb::kCustomGroup] = 5;
  own[kb::kVoiceModeSwitch] = 0;
  own[kb::kVoiceMode] = 1;
  // Profile p's record starts at p * 40 in the Settings region, so profile 2 starts at 80.
  Poke(MemoryRegion::Settings, 2 * 40, own);
  const auto read = driver.ReadSettings();
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)[0], 2) << "byte 0 is the active profile";
  koru::ReadKeyboardRecord(*read, limits, values);
  EXPECT_EQ(values.light.selectItem, 7);
  EXPECT_EQ(values.light.light, 3);
  EXPECT_EQ(values.light.speed, 0);
  EXPECT_EQ(values.light.customGroup, 5);
  EXPECT_EQ(values.stages.winFlag, own[kb::kWinFlag]);

  values.light.selectItem = 12;
  values.light.speed = 1;
  values.light.red = 0x11;
  values.stages.pollingRate = 2;
  values.stages.wFlag = 1;
  ASSERT_EQ(driver.WriteSettings(2, 2, values, limits), koru::result::kSuccess);
  const auto written = sim.firmware->SettingsRecord(2);
  // These indexes are not set by the page values, so each must go back exactly as the device
  // reported it.
  for (size_t i : {9, 10, 11, 12, 13, 14, 15, 17, 23, 24, 26, 30, 35})
    EXPECT_EQ(written[i], own[i]) << "byte " << i << " goes back as read";
  // kCleared is written as 0 whatever was read there.
  EXPECT_EQ(written[kb::kCleared], 0);
  EXPECT_EQ(written[kb::kEffect], 12);
  EXPECT_EQ(written[kb::kSpeed], 3);
  EXPECT_EQ(written[kb::kRed], 0x11);
  EXPECT_EQ(written[kb::kPollingRate], 2);
  EXPECT_EQ(written[kb::kWFlag], 1);
  EXPECT_FALSE(sim.firmware->SessionOpen());

  // The host-driven effects leave the keyboard's own effect running.
  values.light.selectItem = koru::kHostEffectFirst;
  ASSERT_EQ(driver.WriteSettings(2, 2, values, limits), koru::result::kSuccess);
  EXPECT_EQ(sim.firmware->SettingsRecord(2)[kb::kEffect], kb::kKeepEffect);
}

TEST_P(KeyboardDriverTest, KeyTablesCarryMacroSlotsInTheOrderOfFirstUse) {
  ASSERT_TRUE(driver.ReadLayout());
  const auto table = koru::keys::DefaultKeyboardTable();
  std::vector<KeyListItem> keyList;
  for (int key = 0; key < 40; ++key) {  // shorter than the keyboard: the rest count as their defaults
    // Every listed key starts with its default code in all three assignments, so only the keys
    // changed below differ from the table.
    const auto d = KeyAssignment::FromPacked(uint16_t(key), table[key].Packed());
    keyList.push_back({d, d, d});
  }
  // A macro assignment has type 0x70 and the macro number in its third field. The tables, however,
  // store the slot the macro was given, not its number.
  const auto macro = [](int number) { return KeyAssignment{0, 0x70, uint8_t(number), 0}; };
  keyList[5].assignment = macro(2);
  keyList[5].fnAssignment = macro(0);
  keyList[7].assignment = macro(2);  // shares key 5's slot
  keyList[9].assignment = macro(7);  // beyond the library of 3: back to the default
  keyList[9].fnAssignment = macro(7);
  keyList[11].fnAssignment = KeyAssignment{0, 0x20, 0, 0x04};

  // The scan goes in key order with a library of 3. Key 5 uses macro 2, which takes slot 0. Key
  // 5's Fn uses macro 0, which takes slot 1. Key 7 reuses macro 2. Macro 7 is dropped because it
  // is not below 3.
  EXPECT_EQ(koru::CollectUsedMacros(driver.Maps(), keyList, 3), (std::vector<int>{2, 0}));
  ASSERT_EQ(driver.WriteKeyTables(0, keyList, 3), koru::result::kSuccess);
  const auto led = [&](int key) { return driver.Maps().keyToLed[key]; };
  using Bytes = std::vector<uint8_t>;
  // Slot 0 is macro 2, so key 5's main entry is {0x70, 0, 0} and its Fn entry (macro 0) is {0x70,
  // 1, 0}.
  EXPECT_EQ(EntryAt(MemoryRegion::KeyMap, led(5)), (Bytes{0x70, 0, 0}));
  EXPECT_EQ(EntryAt(MemoryRegion::KeyMapLayer2, led(5)), (Bytes{0x70, 1, 0}));
  EXPECT_EQ(EntryAt(MemoryRegion::KeyMap, led(7)), (Bytes{0x70, 0, 0}));
  EXPECT_EQ(EntryAt(MemoryRegion::KeyMap, led(9)), (Bytes{table[9].type, table[9].p1, table[9].p2}));
  // Key 9's out-of-range Fn macro falls back to the default, and a default Fn is written as three
  // zeros.
  EXPECT_EQ(EntryAt(MemoryRegion::KeyMapLayer2, led(9)), (Bytes{0, 0, 0}));
  // KeyAssignment{0, 0x20, 0, 0x04} is written as its last three fields.
  EXPECT_EQ(EntryAt(MemoryRegion::KeyMapLayer2, led(11)), (Bytes{0x20, 0, 0x04}));
  EXPECT_EQ(EntryAt(MemoryRegion::KeyMapLayer2, led(12)), (Bytes{0, 0, 0})) << "Fn equal to default: none";
  EXPECT_EQ(EntryAt(MemoryRegion::KeyMap, led(100)), (Bytes{table[100].type, table[100].p1, table[100].p2}))
      << "a key missing from the list keeps its default";
  EXPECT_FALSE(sim.firmware->SessionOpen());
}

TEST_P(KeyboardDriverTest, TheMacroImageIsSentWhenItFitsAndRefusedWithTheExcessWhenNot) {
  ASSERT_TRUE(driver.ReadLayout());
  const std::vector<std::vector<MacroEvent>> two = {
      {{.type = 1, .button = 0x04, .down = true, .delayMs = 300}, {.type = 1, .button = 0x04, .delayMs = 20}},
      {{.type = 2, .button = 1, .down = true, .delayMs = 0x1234}},
  };
  // Two macros fit, so the image is sent.
  ASSERT_EQ(driver.DownloadMacros(two), MacroDownload{MacroDownload::Outcome::Sent});
  // Traced from the events: 0xAA 0x55, then the total size 40 as two little-endian bytes, then the
  // count 2. The offsets are 20 (16 header bytes plus 2 × 2 offset bytes) and 32 (20 plus macro
  // 0's 4-byte head and 2 × 4 event bytes). Each event is its delay as two little-endian bytes
  // (300 becomes 0x2C 0x01), then 0x80 for down ORed with the type (0x81), then the button.
  const std::vector<uint8_t> expected = {
      0xAA, 0x55, 40, 0, 2,    0,    0,    0,    0,  0, 0,    0,    0, 0, 0, 0,  // header: 16 + 6 x 2 + 4 x 3 bytes
      20,   0,    32, 0,                                                         // offsets
      2,    0,    0,  0, 0x2C, 0x01, 0x81, 0x04, 20, 0, 0x01, 0x04,              // macro 0
      1,    0,    0,  0, 0x34, 0x12, 0x82, 0x01,                                 // macro 1
  };
  const auto macroMemory = Region(MemoryRegion::Macro);
  ASSERT_GE(macroMemory.size(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(macroMemory.begin(), macroMemory.begin() + expected.size()), expected);

  struct Case {
    const char* name;
    uint8_t units;
    size_t macros, events;
    bool open;
    MacroDownload result;
  } const cases[] = {
      {"nothing used", 4, 0, 0, true, {MacroDownload::Outcome::NothingNeeded}},
      {"514 bytes in 512", 4, 3, 40, true, {MacroDownload::Outcome::TooLarge, 1}},
      {"no macro memory", 0, 1, 1, true, {MacroDownload::Outcome::NoMemory}},
      {"closed is not a capacity problem", 0, 3, 40, false, {MacroDownload::Outcome::NotSent}},
  };
  // The cases run in order on one driver. The closed case comes last because CloseCommandEndpoints
  // stays in effect for the rest of the test.
  for (const Case& c : cases) {
    Poke(MemoryRegion::DeviceInfo, koru::info::kMacroUnits, {c.units});
    // With the command endpoints closed, the result is NotSent even though zero units would
    // otherwise give NoMemory.
    if (!c.open) connection.CloseCommandEndpoints();
    const std::vector<std::vector<MacroEvent>> macros(c.macros, std::vector<MacroEvent>(c.events));
    EXPECT_EQ(driver.DownloadMacros(macros), c.result) << c.name;
  }
}

TEST_P(KeyboardDriverTest, CustomColoursFollowTheFramePositionsOfTheirKeys) {
  ASSERT_TRUE(driver.ReadLayout());
  const int key = 64;  // "A"
  const uint8_t position = driver.Maps().keyToFrame[key];
  // Group g's page starts at g * 512 in LightPages, and a colour sits at its frame position × 3.
  // Group 3 therefore starts at 1536 + position × 3.
  Poke(MemoryRegion::LightPages, 3 * 512 + position * 3u, {0x10, 0x20, 0x30});
  const auto colours = driver.ReadCustomColours(3);
  ASSERT_TRUE(colours);
  // The read returns colours indexed by key, not by frame position.
  EXPECT_EQ((*colours)[key], (std::array<uint8_t, 3>{0x10, 0x20, 0x30}));

  auto changed = *colours;
  changed[key] = {1, 2, 3};
  ASSERT_EQ(driver.WriteCustomColours(3, changed), koru::result::kSuccess);
  const auto pages = Region(MemoryRegion::LightPages);
  // Only the blue byte, at offset +2 of the entry, is checked after the write.
  EXPECT_EQ(pages[3 * 512 + position * 3u + 2], 3);

  // Group 128 would wrap onto page 0.
  EXPECT_FALSE(driver.ReadCustomColours(koru::kMaxCustomGroups));
  EXPECT_EQ(driver.WriteCustomColours(koru::kMaxCustomGroups, changed), koru::result::kNoAnswer);
}

TEST_P(KeyboardDriverTest, StreamedFramesPutEachKeysScaledColourAtItsFramePosition) {
  ASSERT_TRUE(driver.ReadLayout());
  CLightFrame frame;
  frame.Resize(koru::keys::kKeyboardRows);
  // The results fit colour × level / 256: 200 and 100 at level 128 give 100 and 50, and 255 at
  // level 255 gives 254.
  frame.Set(64, {200, 100, 0, 128});
  frame.Set(0, {255, 255, 255, 255});
  ASSERT_EQ(driver.StreamFrame(frame), koru::result::kSuccess);
  const auto shown = sim.firmware->LightFrame().bytes;
  const size_t a = driver.Maps().keyToFrame[64] * 3u;
  EXPECT_EQ(shown[a], 100);
  EXPECT_EQ(shown[a + 1], 50);
  EXPECT_EQ(shown[a + 2], 0);
  EXPECT_EQ(shown[driver.Maps().keyToFrame[0] * 3u], 254);
  // FrameBytes holds 3 bytes per LED, sized by LedCount rather than by the number of key rows.
  EXPECT_EQ(driver.FrameBytes(frame).size(), size_t(driver.LedCount()) * 3);
}

}  // namespace
