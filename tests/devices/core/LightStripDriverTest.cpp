// The light state of the mouse pad and the headset: its translations both
// ways, and the record on the wire against the simulated firmware, whose
// records are 64 bytes apart but read 40 bytes apart (a stride mix-up lands
// in the wrong record).
#include "devices/core/LightStripDriver.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/CommandFrame.h"
#include "tests/transport/channel/SimulatedChannel.h"

namespace st = koru::settings::strip;
using koru::LightState;
using koru::sim::SimModel;

namespace {

// Device codes unlike the effect indexes, so a missed translation shows.
const std::vector<int> kCodes = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};

// Bytes from index 9 up get distinct values 0xA0 + i, so a translation that changes or drops the
// device's own bytes shows; the listed bytes are then written over.
LightState StateWith(std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
  LightState state{};
  for (size_t i = 9; i < state.size(); ++i) state[i] = static_cast<uint8_t>(0xA0 + i);  // the device's own
  for (const auto& [at, value] : bytes) state[at] = value;
  return state;
}

struct ReadCase {
  const char* name;
  // A zero-initialised state array from StateWith, not a copy of a real device.
  LightState record;    // as the device holds it
  LightState expected;  // the light state read from it
};

class LightStateReadTest : public ::testing::TestWithParam<ReadCase> {};

// The fallback for levels a record cannot mean: brightness 3, speed 1.
const LightState kPrevious = StateWith({{st::kBrightness, 3}, {st::kSpeed, 1}});

// First case: code 0x13 sits at index 3 in kCodes and stored speed 0 reads as 4 - 0 = 4. An
// unknown code passes through unchanged, and brightness 9 and speed 0xFF are turned down in favour
// of kPrevious.
INSTANTIATE_TEST_SUITE_P(
    Records, LightStateReadTest,
    ::testing::Values(
        ReadCase{"CodeBecomesIndexSpeedCountsUp",
                 StateWith({{0, 2}, {st::kEffect, 0x13}, {st::kBrightness, 4}, {st::kSpeed, 0}, {st::kRed, 9}}),
                 StateWith({{0, 2}, {st::kEffect, 3}, {st::kBrightness, 4}, {st::kSpeed, 4}, {st::kRed, 9}})},
        ReadCase{"UnknownCodeStaysAsRead", StateWith({{st::kEffect, 0x42}, {st::kSpeed, 4}}),
                 StateWith({{st::kEffect, 0x42}, {st::kSpeed, 0}})},
        ReadCase{"LevelsOutOfRangeKeepThePreviousOnes",
                 StateWith({{st::kEffect, 0x10}, {st::kBrightness, 9}, {st::kSpeed, 0xFF}}),
                 StateWith({{st::kEffect, 0}, {st::kBrightness, 3}, {st::kSpeed, 1}})}),
    [](const auto& info) { return info.param.name; });

TEST_P(LightStateReadTest, TranslatesTheEffectAndSpeedAndKeepsTheDevicesBytes) {
  // The record is padded to the headset's read length with 0x77, and the expected state shows that
  // none of the padding is read.
  std::vector<uint8_t> record(GetParam().record.begin(), GetParam().record.end());
  record.resize(koru::settings::kHeadset.readLength, 0x77);  // what follows the state is not kept
  EXPECT_EQ(koru::LightStateFromRecord(record, kCodes, kPrevious), GetParam().expected);
}

TEST(LightStateTest, ARecordTooShortChangesNothing) {
  // One byte short of kStateSize is enough for the reader to return kPrevious untouched.
  const std::vector<uint8_t> shortRecord(st::kStateSize - 1, 1);
  EXPECT_EQ(koru::LightStateFromRecord(shortRecord, kCodes, kPrevious), kPrevious);
}

// Writing maps an effect index to its code and a speed s to 4 - s, on a copy of the state.
TEST(LightStateTest, WritingTranslatesACopyAndRoundTrips) {
  struct Case {
    uint8_t effect, speed;
    uint8_t code, stored;
  };
  // Effect 40 has no code, so it goes out as 40; speed 9 is beyond the top level and is stored as
  // 0.
  for (const Case c : {Case{3, 4, 0x13, 0}, Case{0, 0, 0x10, 4}, Case{40, 2, 40, 2}, Case{8, 9, 0x18, 0}}) {
    const LightState state = StateWith({{st::kEffect, c.effect}, {st::kSpeed, c.speed}, {st::kBlue, 5}});
    const LightState record = koru::RecordFromLightState(state, kCodes);
    EXPECT_EQ(record[st::kEffect], c.code) << int(c.effect);
    EXPECT_EQ(record[st::kSpeed], c.stored) << int(c.speed);
    EXPECT_EQ(record[st::kBlue], 5);
    EXPECT_EQ(record[20], state[20]) << "the device's bytes go back as read";
    EXPECT_EQ(state[st::kEffect], c.effect) << "the state itself is left alone";
    // Only an effect with a code and an in-range speed can round-trip; the other cases cannot come
    // back equal.
    if (c.effect < kCodes.size() && c.speed <= st::kMaxLevel) {
      EXPECT_EQ(koru::LightStateFromRecord(record, kCodes, {}), state);
    }
  }
}

// fx goes into the direction byte and byte 0 is kept; voiceSensitivity has no byte in the state.
TEST(LightStateTest, LightInfoGoesInWithItsDirectionAndComesBackWithTheRestKept) {
  LightInfoData info;
  info.selectItem = 6;
  info.light = 2;
  info.speed = 3;
  info.fx = 1;
  info.multiColor = 1;
  info.red = 10, info.green = 20, info.blue = 30;
  info.voiceSensitivity = 7;
  LightState state = StateWith({{0, 5}});
  koru::TakeLightInfo(state, info);
  EXPECT_EQ(state, StateWith({{0, 5},
                              {st::kEffect, 6},
                              {st::kBrightness, 2},
                              {st::kSpeed, 3},
                              {st::kDirection, 1},
                              {st::kMultiColour, 1},
                              {st::kRed, 10},
                              {st::kGreen, 20},
                              {st::kBlue, 30}}));
  // LightInfoOf takes the fields the state has from it and keeps the rest from other, here
  // voiceSensitivity 7.
  LightInfoData other;
  other.voiceSensitivity = 7;
  EXPECT_EQ(koru::LightInfoOf(state, other), info);
}

// ---- On the wire

class LightStripWireTest : public ::testing::TestWithParam<SimModel> {
 protected:
  // Each test starts with the cable plugged in and the connection switched to its path.
  void SetUp() override { ASSERT_TRUE(connection.SwitchTo(false, Plug())); }
  std::string Plug() {
    sim.device->PlugCable();
    return sim.PathOf(*sim.device->CableId());
  }
  // Filters the frames the simulated firmware received by their command byte.
  std::vector<koru::sim::CommandFrame> Sent(uint8_t command) const {
    std::vector<koru::sim::CommandFrame> frames;
    for (const auto& f : sim.firmware->ReceivedFrames())
      if (f[koru::frame::kCommand] == command) frames.push_back(f);
    return frames;
  }
  const koru::settings::RecordLayout& Layout() const {
    // The driver uses the model's layout, which sets its read length and strides.
    return GetParam() == SimModel::Headset ? koru::settings::kHeadset : koru::settings::kMousePad;
  }

  // Members are built in declaration order: the simulated channel first, then the connection, and
  // the driver last because it takes both.
  koru::test::SimulatedChannel sim{GetParam()};
  koru::CDeviceConnection connection;
  koru::CLightStripDriver driver{connection, Layout()};
};

INSTANTIATE_TEST_SUITE_P(Kinds, LightStripWireTest, ::testing::Values(SimModel::MousePad, SimModel::Headset),
                         [](const auto& info) { return info.param == SimModel::Headset ? "Headset" : "MousePad"; });

TEST_P(LightStripWireTest, ReadsTheActiveProfilesRecordFortyBytesApart) {
  // A factory reset makes the firmware's records known before the active profile is poked in.
  sim.firmware->ResetToFactory();
  const uint8_t active = 3;
  // Settings byte 0 holds the active profile.
  ASSERT_TRUE(sim.firmware->Poke(koru::sim::MemoryRegion::Settings, 0, std::vector<uint8_t>{active}));
  const auto record = driver.ReadRecord();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(driver.ActiveProfile(), active);
  const auto expected = sim.firmware->SettingsRecord(active);
  EXPECT_TRUE(std::equal(record->begin(), record->end(), expected.begin()));
  const auto reads = Sent(koru::cmd::kReadProfileData);
  ASSERT_FALSE(reads.empty());
  // The read goes to profile 3 at 3 * 40 = 120, the read stride.
  EXPECT_EQ(koru::frame::Address(reads.back().data()), active * 40);
}

TEST_P(LightStripWireTest, WritesTheStateIntoBankZeroAndTheSameTwice) {
  LightState state = StateWith({{0, 0}, {st::kEffect, 0x13}, {st::kRed, 0x55}});
  for (int round = 0; round < 2; ++round) {
    // Clearing the log each round makes the counts below apply to a single write.
    sim.firmware->ClearLog();
    EXPECT_EQ(driver.WriteRecord(0, state), koru::result::kSuccess);
    const auto writes = Sent(koru::cmd::kWriteProfileData);
    // A write of bank 0 sends exactly one write frame, at address 0, with length kStateSize and
    // the state as its payload, and opens and closes one session around it.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(koru::frame::Address(writes[0].data()), 0);
    EXPECT_EQ(writes[0][koru::frame::kLength], st::kStateSize);
    EXPECT_TRUE(std::equal(state.begin(), state.end(), writes[0].begin() + koru::frame::kPayload)) << round;
    EXPECT_EQ(Sent(koru::cmd::kBeginSession).size(), 1u);
    EXPECT_EQ(Sent(koru::cmd::kEndSession).size(), 1u);
  }
  const auto record = sim.firmware->SettingsRecord(0);
  // The simulated firmware's record 0 holds the state afterwards.
  EXPECT_TRUE(std::equal(state.begin(), state.end(), record.begin())) << "what was written reads back";
}

TEST_P(LightStripWireTest, ALaterBankGoesSixtyFourBytesOnAndReadsBackAsThatProfile) {
  LightState state = StateWith({{0, 0}, {st::kGreen, 0x66}});
  ASSERT_EQ(driver.WriteRecord(2, state), koru::result::kSuccess);
  // Bank 2 is written at 2 * 64 = 128, the write stride.
  EXPECT_EQ(koru::frame::Address(Sent(koru::cmd::kWriteProfileData).back().data()), 2 * 64);
  EXPECT_EQ(sim.firmware->SettingsRecord(2)[st::kGreen], 0x66);
  // Record 0 keeps its own bytes.
  EXPECT_NE(sim.firmware->SettingsRecord(0)[st::kGreen], 0x66);
}

TEST_P(LightStripWireTest, NothingGoesOutWhileClosedOrForABankOutOfReach) {
  // With the endpoints closed, every call fails without sending anything.
  connection.CloseCommandEndpoints();
  sim.firmware->ClearLog();
  EXPECT_EQ(driver.WriteRecord(0, {}), koru::result::kNoAnswer);
  EXPECT_FALSE(driver.ReadRecord().has_value());
  EXPECT_FALSE(driver.ReadDeviceInfo());
  ASSERT_TRUE(connection.SwitchTo(false, sim.PathOf(*sim.device->CableId())));
  // After reopening, bank -1 and bank 1024 (address 1024 * 64 = 0x10000) are turned down before
  // any frame goes out.
  EXPECT_EQ(driver.WriteRecord(-1, {}), koru::result::kNoAnswer);
  EXPECT_EQ(driver.WriteRecord(0x10000 / 64, {}), koru::result::kNoAnswer);
  EXPECT_TRUE(sim.firmware->ReceivedFrames().empty());
}

TEST_P(LightStripWireTest, AFailedWriteIsReported) {
  // The fault makes the firmware answer the write command with a failed status, and the driver
  // passes that status back to the caller.
  sim.firmware->AddFault({.action = koru::sim::FaultAction::StatusFailed, .command = koru::cmd::kWriteProfileData});
  EXPECT_EQ(driver.WriteRecord(0, {}), koru::result::kStatusFailed);
}

TEST_P(LightStripWireTest, TheInformationBlockIsReadInsideASession) {
  ASSERT_TRUE(driver.ReadDeviceInfo());
  // Byte 2 of the information block differs between the two simulated models: 7 for the headset, 3
  // for the mouse pad.
  EXPECT_EQ(driver.DeviceInfo()[2], GetParam() == SimModel::Headset ? 7 : 3);
  EXPECT_EQ(Sent(koru::cmd::kBeginSession).size(), 1u);
  EXPECT_EQ(Sent(koru::cmd::kEndSession).size(), 1u);
  // The session is ended after the read.
  EXPECT_FALSE(sim.firmware->SessionOpen());
}

}  // namespace
