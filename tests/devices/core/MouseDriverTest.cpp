// The mouse on the wire against its simulated firmware, by cable and through
// the receiver. The simulated mouse wires forward and back the other way round
// than its picture lists them, so a map mistake swaps their assignments.
#include "devices/core/MouseDriver.h"

#include <gtest/gtest.h>

#include <vector>

#include "devices/core/KeyboardNotification.h"
#include "profiles/CMouseProfiledata.h"
#include "protocol/CommandFrame.h"
#include "protocol/CommandTable.h"
#include "tests/support/SourceDir.h"
#include "tests/transport/channel/SimulatedChannel.h"

namespace ms = koru::settings::mouse;
using koru::CMouseDriver;
using koru::DpiScale;
using koru::MacroEvent;
using koru::MouseRecordValues;
using koru::ShootDownload;
using koru::sim::FaultAction;
using koru::sim::MemoryRegion;
using koru::sim::SimModel;

namespace {

// The mouse's effects are coded as their indices plus 0x20 here, so a missing
// translation shows.
std::vector<int> MouseEffectCodes() {
  // Twelve effects coded 0x20 + i, so effect 3 goes out as 0x23.
  std::vector<int> codes(12);
  for (int i = 0; i < 12; ++i) codes[size_t(i)] = 0x20 + i;
  return codes;
}

// The factory mouse profile as a page loads it on its first start.
MouseRecordValues FactoryValues() {
  // Loads the factory template for device 0 and collects the parts of the profile that the
  // settings record carries; the template reset must succeed.
  CMouseProfiledata profile;
  profile.SetTemplatePath(koru::test::SourceDir() + "/DefaultData/mouse.Json");
  profile.SetDeviceIndex(0);
  EXPECT_TRUE(profile.ResetToTemplate());
  MouseRecordValues values;
  values.light = profile.GetLightInfo();
  values.stages = profile.GetDpiStages();
  values.activeStage = profile.GetActiveDpiStage();
  values.system = profile.GetMouseSystemStages();
  values.correct = profile.GetCorrectInfo();
  return values;
}

std::vector<KeyListItem> FactoryButtons() {
  // The template's key list, which the button tests change one entry at a time.
  CMouseProfiledata profile;
  profile.SetTemplatePath(koru::test::SourceDir() + "/DefaultData/mouse.Json");
  profile.SetDeviceIndex(0);
  EXPECT_TRUE(profile.ResetToTemplate());
  return profile.GetKeyList();
}

class MouseDriverTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the route: true plugs the receiver and switches to its path, false uses
  // the cable.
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

  int Count(uint8_t command) const {
    int n = 0;
    // Counts the frames the firmware received with the given command byte.
    for (const auto& frame : sim.firmware->ReceivedFrames()) n += frame[koru::frame::kCommand] == command;
    return n;
  }
  std::vector<uint8_t> Region(MemoryRegion region) const { return sim.firmware->Snapshot(region); }
  // The key map holds three bytes per mouse position.
  std::vector<uint8_t> EntryAt(int position) const {
    const auto bytes = Region(MemoryRegion::KeyMap);
    return {bytes.begin() + position * 3, bytes.begin() + position * 3 + 3};
  }

  koru::test::SimulatedChannel sim{SimModel::Mouse};
  koru::CDeviceConnection connection;
  // The driver works through the connection the fixture sets up in SetUp.
  CMouseDriver driver{connection};
  // Copied per test, so a test may change its codes without touching others.
  std::vector<int> codes = MouseEffectCodes();
  bool receiver_ = false;
};

INSTANTIATE_TEST_SUITE_P(Routes, MouseDriverTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Receiver" : "Cable"; });

TEST_P(MouseDriverTest, TheFactoryProfileIsWrittenByteForByte) {
  const MouseRecordValues values = FactoryValues();
  // The fourth argument's three values land at byte 59 and as little-endian 16-bit words at 60 and
  // 62.
  ASSERT_EQ(driver.WriteSettings(1, values, 1, {1, 2560, 1440}, codes), 1);
  const auto r = sim.firmware->SettingsRecord(1);
  // A mouse record is 128 bytes long.
  ASSERT_EQ(r.size(), 128u);
  const LightInfoData& light = values.light;
  EXPECT_EQ(r[ms::kActiveProfile], 1);
  EXPECT_EQ(r[ms::kEffect], 0x20 + light.selectItem);
  EXPECT_EQ(r[ms::kBrightness], light.light);
  // Speed is stored as 4 - speed, and the effect as its code from the table.
  EXPECT_EQ(r[ms::kSpeed], 4 - light.speed);
  EXPECT_EQ(r[ms::kDirection], light.fx);
  EXPECT_EQ(r[ms::kMultiColour], light.multiColor);
  EXPECT_EQ((std::vector<uint8_t>{r[6], r[7], r[8]}), (std::vector<uint8_t>{light.red, light.green, light.blue}));
  EXPECT_EQ(r[9], 0);
  EXPECT_EQ(r[10], 0);
  EXPECT_EQ(r[ms::kPollingRate], values.system.reportRate);
  EXPECT_EQ(r[ms::kActiveStage], values.activeStage);
  EXPECT_EQ(r[13], 0);
  ASSERT_EQ(values.stages.size(), 5u);
  // Five stages of 9 bytes from byte 14 (14 to 58): active, xyMode, dpiX and dpiY little-endian,
  // then red, green, blue.
  for (size_t i = 0; i < 5; ++i) {
    const DpiStage& s = values.stages[i];
    const size_t at = 14 + 9 * i;
    const std::vector<uint8_t> expected{
        s.active, s.xyMode, uint8_t(s.dpiX), uint8_t(s.dpiX >> 8), uint8_t(s.dpiY), uint8_t(s.dpiY >> 8),
        s.red,    s.green,  s.blue};
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + at, r.begin() + at + 9), expected) << "stage " << i;
  }
  EXPECT_EQ(r[59], 1);
  EXPECT_EQ(r[60] | r[61] << 8, 2560);
  EXPECT_EQ(r[62] | r[63] << 8, 1440);
  // No correction is chosen in the factory profile.
  EXPECT_EQ(r[64], 0);
  EXPECT_EQ(r[65], 0);
  for (size_t i = 66; i < 71; ++i) EXPECT_EQ(r[i], 0) << i;
  // Every session begun is ended.
  EXPECT_EQ(Count(koru::cmd::kBeginSession), Count(koru::cmd::kEndSession));
}

TEST_P(MouseDriverTest, MissingStagesCustomEffectsAndTheChosenCorrectionAreWrittenAsTheMouseExpects) {
  MouseRecordValues values = FactoryValues();
  // Only three stages: the bytes of stages 3 and 4 (41 to 58) must be 0.
  values.stages.resize(3);
  values.light.selectItem = 14;  // a custom effect: the mouse shows effect 0
  // The correction sent is the first whose third field is 1, with its second field at byte 64 and
  // its first at 65: 16 and 8 here, not 9 and 9.
  values.correct = {{2, 4, 0, "low"}, {8, 16, 1, "high"}, {9, 9, 1, "later"}};
  ASSERT_EQ(driver.WriteSettings(0, values, 0, {}, codes), 1);
  const auto r = sim.firmware->SettingsRecord(0);
  EXPECT_EQ(r[ms::kEffect], 0x20);
  for (size_t i = 14 + 27; i < 14 + 45; ++i) EXPECT_EQ(r[i], 0) << i;
  EXPECT_EQ(r[64], 16);
  EXPECT_EQ(r[65], 8);
}

TEST_P(MouseDriverTest, TheRecordReadsBackIntoTheLightingAndTheActiveStage) {
  const std::vector<uint8_t> record{2, 0x23, 3, 1, 1, 1, 10, 20, 30};
  // Byte 0 selects profile 2, whose record starts at 2 * 128; byte 12 of it holds the active
  // stage.
  ASSERT_TRUE(sim.firmware->Poke(MemoryRegion::Settings, 0, std::vector<uint8_t>{2}));
  ASSERT_TRUE(sim.firmware->Poke(MemoryRegion::Settings, 2 * 128, record));
  ASSERT_TRUE(sim.firmware->Poke(MemoryRegion::Settings, 2 * 128 + 12, std::vector<uint8_t>{4}));
  const auto read = driver.ReadSettings();
  ASSERT_TRUE(read);
  EXPECT_EQ(driver.ActiveProfile(), 2);
  koru::MouseRecordReading values;
  // Code 0x23 reads as effect 3 and stored speed 1 as 4 - 1 = 3; stage 4 is accepted because it is
  // below the count of 5.
  koru::ReadMouseRecord(*read, codes, 5, values);
  EXPECT_EQ(values.light.selectItem, 3);
  EXPECT_EQ(values.light.light, 3);
  EXPECT_EQ(values.light.speed, 3);
  EXPECT_EQ(values.light.red, 10);
  EXPECT_EQ(values.activeStage, 4);
  // A stage beyond the profile's stages, or an unknown effect code, keeps what was there.
  koru::MouseRecordReading kept{{.selectItem = 5}, 1};
  koru::MouseRecordReading beyond = kept;
  koru::MouseRecord damaged = *read;
  damaged[ms::kEffect] = 0x99;
  // Stage 4 is not below a count of 3, and code 0x99 is not in the table, so both fields keep
  // their earlier values.
  koru::ReadMouseRecord(damaged, codes, 3, beyond);
  EXPECT_EQ(beyond.light.selectItem, 5);
  EXPECT_EQ(beyond.activeStage, 1);
}

TEST_P(MouseDriverTest, TheButtonMapFollowsTheCodesTheMouseReports) {
  ASSERT_TRUE(driver.ReadLayout());
  // The map is built from the codes the mouse reports: 11 buttons, with forward and back swapped.
  EXPECT_EQ(driver.ButtonCount(), 11);
  const koru::MouseButtonPositions& p = driver.Positions();
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[3], 4) << "forward sits where the picture has back";
  EXPECT_EQ(p[4], 3);
  EXPECT_EQ(p[10], 10);
  // Forward becomes a right click: the mouse's position 4 takes it.
  std::vector<KeyListItem> keys = FactoryButtons();
  // Packed 0x100200 goes out as bytes 0x10, 0x02, 0x00, at position 4, where p[3] sends forward.
  // Position 3 gets back's unchanged template entry.
  keys[3].assignment = KeyAssignment::FromPacked(3, 0x100200);
  ASSERT_EQ(driver.WriteButtons(0, keys, 0), 1);
  EXPECT_EQ(EntryAt(4), (std::vector<uint8_t>{0x10, 0x02, 0x00}));
  EXPECT_EQ(EntryAt(3), (std::vector<uint8_t>{0x10, 0x08, 0x00}));
  // Buttons written to bank 1 are refused with kBadBank.
  EXPECT_EQ(driver.WriteButtons(1, keys, 0), koru::result::kBadBank);
}

TEST_P(MouseDriverTest, AButtonTheMouseDoesNotReportLandsNowhere) {
  // The mouse reports no left button: its code at position 0 is something else.
  ASSERT_TRUE(sim.firmware->Poke(MemoryRegion::KeyMap, 0, std::vector<uint8_t>{0x30, 0x01, 0x00}));
  ASSERT_TRUE(driver.ReadLayout());
  EXPECT_EQ(driver.Positions()[0], koru::kNoButtonPosition);
  std::vector<KeyListItem> keys = FactoryButtons();
  keys[0].assignment = KeyAssignment::FromPacked(0, 0x100400);
  ASSERT_EQ(driver.WriteButtons(0, keys, 0), 1);
  // The left button's new assignment is dropped, and position 0 keeps the bytes poked into it.
  EXPECT_EQ(EntryAt(0), (std::vector<uint8_t>{0x30, 0x01, 0x00}));
}

TEST_P(MouseDriverTest, MacroButtonsCarryCompactSlotsAndMacrosBeyondTheLibraryFallBack) {
  ASSERT_TRUE(driver.ReadLayout());
  std::vector<KeyListItem> keys = FactoryButtons();
  keys[2].assignment = KeyAssignment::FromPacked(2, 0x700500);    // macro 5
  keys[4].assignment = KeyAssignment::FromPacked(4, 0x700200);    // macro 2
  keys[10].assignment = KeyAssignment::FromPacked(10, 0x700900);  // beyond the library of 6
  // Macros are collected in key order and numbered compactly, so macro 5 takes slot 0 and macro 2
  // takes slot 1; macro 9 is not in a library of 6 and is left out.
  EXPECT_EQ(koru::CollectMouseMacros(driver.Positions(), keys, 6), (std::vector<int>{5, 2}));
  ASSERT_EQ(driver.WriteButtons(0, keys, 6), 1);
  EXPECT_EQ(EntryAt(2), (std::vector<uint8_t>{0x70, 0, 0}));
  EXPECT_EQ(EntryAt(3), (std::vector<uint8_t>{0x70, 1, 0}));  // back sits at position 3
  // The macro beyond the library is not written as a macro entry.
  EXPECT_EQ(EntryAt(10), (std::vector<uint8_t>{0x14, 0x78, 0x02}));
}

TEST_P(MouseDriverTest, TheRecoilImageCarriesTheFourPatternsAndRefusesOversizedOnes) {
  std::array<std::vector<MacroEvent>, 4> patterns;
  // Patterns 1 and 3 stay empty.
  patterns[0] = {{1, 1, true, 10}, {1, 1, false, 0}, {4, 3, false, 5}};
  patterns[2] = {{5, 7, true, 30}};
  ASSERT_EQ(driver.DownloadShootPatterns(patterns), ShootDownload::Sent);
  const std::vector<uint8_t> image = koru::BuildMacroImage(patterns);
  const auto region = Region(MemoryRegion::Shoot);
  ASSERT_GE(region.size(), image.size());
  EXPECT_EQ(std::vector<uint8_t>(region.begin(), region.begin() + long(image.size())), image);
  // Byte 4 of the image counts all four patterns, the empty ones included.
  EXPECT_EQ(image[4], 4) << "four records, the empty ones too";

  const int frames = Count(koru::cmd::kWriteShootData);
  // One pattern of 181 events is refused, while 180 in each of the four patterns fits.
  patterns[1].assign(181, MacroEvent{4, 1, true, 5});
  EXPECT_EQ(driver.DownloadShootPatterns(patterns), ShootDownload::TooLong);
  EXPECT_EQ(Count(koru::cmd::kWriteShootData), frames) << "nothing is sent for a refused image";
  for (auto& p : patterns) p.assign(180, MacroEvent{4, 1, true, 5});
  EXPECT_EQ(driver.DownloadShootPatterns(patterns), ShootDownload::Sent) << "four full patterns fit";
  const std::vector<uint8_t> full = koru::BuildMacroImage(patterns);
  const auto after = Region(MemoryRegion::Shoot);
  ASSERT_GE(after.size(), full.size());
  EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + long(full.size())), full);
}

TEST_P(MouseDriverTest, ALostLinkEndsTheSequenceAndABegunSessionIsStillEnded) {
  // Only the receiver route has a wireless link to lose.
  if (!receiver_) GTEST_SKIP() << "the link is the receiver's";
  // The link answers the first check, then goes.
  sim.firmware->AddFault(
      {.action = FaultAction::LinkDown, .command = koru::cmd::kQueryWirelessLink, .skip = 2, .times = -1});
  EXPECT_FALSE(driver.ReadLayout());
  EXPECT_FALSE(driver.HasLayout());
  // A session begun before the link went down is still ended.
  EXPECT_EQ(Count(koru::cmd::kBeginSession), Count(koru::cmd::kEndSession));
  sim.firmware->ClearFaults();
  // With the link down, the write reports 0 and the read fails, and no profile data is sent.
  sim.device->SetLinkUp(false);
  EXPECT_EQ(driver.WriteSettings(0, FactoryValues(), 0, {}, codes), 0);
  EXPECT_FALSE(driver.ReadSettings());
  EXPECT_EQ(Count(koru::cmd::kWriteProfileData), 0);
}

struct DpiCase {
  const char* what;
  DpiScale scale;
  // position and value form the first pair checked; typed and typedPosition form the second.
  int position;  // shown as `value`
  int value;
  int typed;  // typed gives `typedPosition`
  int typedPosition;
};

class DpiScaleTest : public ::testing::TestWithParam<DpiCase> {};

TEST_P(DpiScaleTest, PositionsAndValuesMapBothWays) {
  const DpiCase& c = GetParam();
  EXPECT_EQ(c.scale.ValueAt(c.position), c.value) << c.what;
  EXPECT_EQ(c.scale.PositionFor(c.typed), c.typedPosition) << c.what;
}

// Fields as these cases use them: a code, a step, the top slider position, and the value at
// position 0. kCurved grows by 100 up to position 48 (200 + 48 * 100 = 5000) and by 200 after,
// reaching 5000 + 100 * 200 = 25000 at 148; kPlain grows by 50 all the way, 100 + 60 * 50 = 3100.
const DpiScale kCurved{0x3325, 100, 148, 200};
const DpiScale kPlain{0x1234, 50, 200, 100};

// Typed values round down to a position: 5399 gives 49, and (3149 - 100) / 50 gives 60. Values
// past either end are clamped, and a step of 0 maps every typed value to position 0.
INSTANTIATE_TEST_SUITE_P(Sensors, DpiScaleTest,
                         ::testing::Values(DpiCase{"curve start", kCurved, 48, 5000, 4900, 47},
                                           DpiCase{"first curved step", kCurved, 49, 5200, 5200, 49},
                                           DpiCase{"curved steps truncate", kCurved, 50, 5400, 5399, 49},
                                           DpiCase{"below the lowest", kCurved, 0, 200, 50, 0},
                                           DpiCase{"the curve's end", kCurved, 148, 25000, 99999, 148},
                                           DpiCase{"beyond the slider", kCurved, 500, 25000, 25000, 148},
                                           DpiCase{"plain sensor", kPlain, 60, 3100, 3149, 60},
                                           DpiCase{"plain sensor above 48", kPlain, 100, 5100, 5100, 100},
                                           DpiCase{"a step of 0 divides nothing", DpiScale{0x1234, 0, 10, 400}, 5, 400,
                                                   800, 0}));

TEST(DpiScaleTest, TheEditsMaximumIsTheValueAtTheSlidersEndAndAZeroStepCannotBeTyped) {
  // kPlain reaches 100 + 200 * 50 = 10100 at its top position.
  EXPECT_EQ(kCurved.MaxValue(), 25000);
  EXPECT_EQ(kPlain.MaxValue(), 10100);
  EXPECT_TRUE(kPlain.IsTypable());
  EXPECT_FALSE((DpiScale{0x1234, 0, 10, 400}.IsTypable()));
  std::vector<uint8_t> info(koru::info::kSize, 0);
  // Bytes 9 and 10 hold the code 0x3325 and byte 11 the step; bytes 12 and 13 give the top
  // position 0x012C = 300, and byte 14 the base.
  info[9] = 0x25, info[10] = 0x33, info[11] = 100, info[12] = 0x2C, info[13] = 0x01, info[14] = 200;
  EXPECT_EQ(DpiScale::FromDeviceInfo(info).MaxPosition(), 300) << "the maximum position is 16-bit";
}

struct NotificationCase {
  uint16_t code;
  koru::KeyboardNotification expected;
};

class MouseNotificationTest : public ::testing::TestWithParam<NotificationCase> {};

TEST_P(MouseNotificationTest, Decodes) {
  // Each code decodes to the expected notification.
  EXPECT_EQ(koru::DecodeMouseNotification(GetParam().code), GetParam().expected) << GetParam().code;
}

using NKind = koru::KeyboardNotification::Kind;
// 1025 to 1027 decode to the three plain kinds; 0x1132 switches to profile 2 with state 3, and
// 0x1003 to profile 3 without a state. 1285 and 0x2001 decode to a default notification.
INSTANTIATE_TEST_SUITE_P(
    Codes, MouseNotificationTest,
    ::testing::Values(NotificationCase{1025, {NKind::Reload}}, NotificationCase{1026, {NKind::ReloadProfile}},
                      NotificationCase{1027, {NKind::Reaction}},
                      NotificationCase{0x1132,
                                       {.kind = NKind::ProfileSwitch, .profile = 2, .hasState = true, .state = 3}},
                      NotificationCase{0x1003, {.kind = NKind::ProfileSwitch, .profile = 3}},
                      NotificationCase{1280 + 5, {}}, NotificationCase{0x2001, {}}));

}  // namespace
