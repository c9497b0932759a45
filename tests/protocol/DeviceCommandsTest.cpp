/*
 * Runs the DeviceCommands wrappers over a SimulatedChannel, by cable or through the receiver. Each
 * test checks the frames the firmware got, via ChunksOf, and the memory it holds afterwards, via
 * Snapshot. Chunks seen are 56 bytes by cable and 24 through the receiver, with some commands kept
 * to fixed sizes. Faults are injected per command and frame index to check status mapping, partial
 * writes and untouched buffers; bank refusal, a closed channel, a broken link and a busy channel
 * are covered too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/CommandFrame.h"
#include "protocol/DeviceCommands.h"
#include "protocol/DeviceLayouts.h"
#include "tests/transport/channel/SimulatedChannel.h"

using koru::sim::FaultAction;
using koru::sim::MemoryRegion;
using koru::sim::SimModel;
namespace result = koru::result;
namespace cmd = koru::cmd;

namespace {

using Chunk = std::pair<int, int>;  // length, address

// Takes (length, address) for each received frame of this command, in order; byte 4 is the length
// and bytes 5–6 the address.
std::vector<Chunk> ChunksOf(const koru::sim::DeviceFirmware& firmware, uint8_t command) {
  std::vector<Chunk> chunks;
  for (const auto& f : firmware.ReceivedFrames())
    if (f[3] == command) chunks.emplace_back(f[4], f[5] | f[6] << 8);
  return chunks;
}

// n bytes counting up from seed, wrapping after 255.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), seed);
  return bytes;
}

class DeviceCommandsTest : public testing::Test {
 protected:
  koru::test::SimulatedChannel sim;
};

TEST_F(DeviceCommandsTest, SessionCommandsSendOneEmptyFrameEach) {
  ASSERT_TRUE(sim.ConnectCable());
  EXPECT_EQ(BeginSession(sim.channel), result::kSuccess);
  EXPECT_TRUE(sim.firmware->SessionOpen());
  EXPECT_EQ(TakeLightControl(sim.channel), result::kSuccess);
  EXPECT_TRUE(sim.firmware->HostLightControl());
  EXPECT_EQ(EndSession(sim.channel), result::kSuccess);
  EXPECT_FALSE(sim.firmware->SessionOpen());
  const auto frames = sim.firmware->ReceivedFrames();
  // Each session call sends exactly one frame, in the order called.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0][3], cmd::kBeginSession);
  EXPECT_EQ(frames[1][3], cmd::kTakeLightControl);
  EXPECT_EQ(frames[2][3], cmd::kEndSession);
  // With no length, address or payload the checksum's low byte is the command code alone.
  EXPECT_EQ(frames[2][1], 0x02);
}

TEST_F(DeviceCommandsTest, StatusBytesBecomeResultCodes) {
  ASSERT_TRUE(sim.ConnectCable());
  sim.firmware->AddFault({FaultAction::StatusFailed, cmd::kBeginSession});
  sim.firmware->AddFault({FaultAction::StatusBusy, cmd::kEndSession});
  EXPECT_EQ(BeginSession(sim.channel), result::kStatusFailed);
  EXPECT_EQ(EndSession(sim.channel), result::kStatusBusy);
}

TEST_F(DeviceCommandsTest, DeviceInfoIsReadInChunksOfTheMode) {
  struct Case {
    bool receiver;
    std::vector<Chunk> chunks;
  };
  // Through the receiver 34 bytes go as 24 at 0 and then 10 at 24; by cable they go as one frame
  // of 34.
  for (const Case& c : {Case{true, {{24, 0}, {10, 24}}}, Case{false, {{34, 0}}}}) {
    koru::test::SimulatedChannel s;
    ASSERT_TRUE(c.receiver ? s.ConnectReceiver() : s.ConnectCable());
    uint8_t info[34] = {};
    ASSERT_EQ(ReadDeviceInfo(s.channel, info), result::kSuccess);
    EXPECT_EQ(ChunksOf(*s.firmware, cmd::kReadDeviceInfo), c.chunks);
    EXPECT_EQ(std::vector<uint8_t>(info, info + 34), s.firmware->Snapshot(MemoryRegion::DeviceInfo));
  }
}

TEST_F(DeviceCommandsTest, DeviceInfoIsLeftUntouchedWhenALaterChunkFails) {
  ASSERT_TRUE(sim.ConnectReceiver());
  // The fault hits frame index 1 of this command, the second chunk.
  sim.firmware->AddFault({FaultAction::StatusFailed, cmd::kReadDeviceInfo, 1});
  uint8_t info[34];
  std::fill(std::begin(info), std::end(info), 0xEE);
  EXPECT_EQ(ReadDeviceInfo(sim.channel, info), result::kStatusFailed);
  // info is filled only once every chunk has arrived, so a late failure leaves the 0xEE fill.
  for (uint8_t b : info) EXPECT_EQ(b, 0xEE);
}

TEST_F(DeviceCommandsTest, BlockOfThreeHundredGoesAsFiveFullChunksAndOneOfTwenty) {
  ASSERT_TRUE(sim.ConnectCable());
  ASSERT_TRUE(sim.channel.SetBlockSize(300));
  const auto table = Pattern(300, 1);
  ASSERT_EQ(WriteKeyMap(sim.channel, table.data(), 0), result::kSuccess);
  // 300 = 5 × 56 + 20, with addresses stepping by 56.
  EXPECT_EQ(ChunksOf(*sim.firmware, cmd::kWriteKeyMap),
            (std::vector<Chunk>{{56, 0}, {56, 56}, {56, 112}, {56, 168}, {56, 224}, {20, 280}}));
  const auto stored = sim.firmware->Snapshot(MemoryRegion::KeyMap);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), stored.begin()));

  std::vector<uint8_t> extra(100, 0xEE);
  ASSERT_EQ(ReadKeyMapExtra(sim.channel, extra.data()), result::kSuccess);
  // The extra table is read as 100 bytes whatever the block size: 56 + 44.
  EXPECT_EQ(ChunksOf(*sim.firmware, cmd::kReadKeyMapExtra), (std::vector<Chunk>{{56, 0}, {44, 56}}));
  const auto stock = sim.firmware->Snapshot(MemoryRegion::KeyMapExtra);
  EXPECT_TRUE(std::equal(extra.begin(), extra.end(), stock.begin()));
}

TEST_F(DeviceCommandsTest, KeyTableWritesRefuseBankOneWithoutSending) {
  ASSERT_TRUE(sim.ConnectCable());
  const std::vector<uint8_t> table(512, 1);
  for (auto write : {&WriteKeyMap, &WriteKeyMapLayer2, &WriteKeyMapLayer3})
    EXPECT_EQ(write(sim.channel, table.data(), 1), result::kBadBank);
  // Bank 1 is refused before any frame is sent.
  EXPECT_EQ(sim.firmware->FrameCount(), 0u);
}

TEST_F(DeviceCommandsTest, KeyTableLayersLandInTheirOwnTables) {
  ASSERT_TRUE(sim.ConnectReceiver());
  // 378 = 126 × 3; through the receiver that is 15 chunks of 24 and one of 18.
  ASSERT_TRUE(sim.channel.SetBlockSize(126 * 3));
  const auto two = Pattern(378, 2);
  const auto three = Pattern(378, 3);
  ASSERT_EQ(WriteKeyMapLayer2(sim.channel, two.data(), 0), result::kSuccess);
  ASSERT_EQ(WriteKeyMapLayer3(sim.channel, three.data(), 0), result::kSuccess);
  EXPECT_TRUE(std::equal(two.begin(), two.end(), sim.firmware->Snapshot(MemoryRegion::KeyMapLayer2).begin()));
  EXPECT_TRUE(std::equal(three.begin(), three.end(), sim.firmware->Snapshot(MemoryRegion::KeyMapLayer3).begin()));
  EXPECT_EQ(ChunksOf(*sim.firmware, cmd::kWriteKeyMapLayer2).size(), 16u);  // 15 x 24 + 18
}

// The first chunk stays written: there is no roll-back on the device.
TEST_F(DeviceCommandsTest, BusyStatusInSecondChunkEndsTheWriteAfterTheFirst) {
  ASSERT_TRUE(sim.ConnectCable());
  ASSERT_TRUE(sim.channel.SetBlockSize(126 * 3));
  const auto before = sim.firmware->Snapshot(MemoryRegion::KeyMap);
  sim.firmware->AddFault({FaultAction::StatusBusy, cmd::kWriteKeyMap, 1});
  const std::vector<uint8_t> table(378, 0x5A);
  EXPECT_EQ(WriteKeyMap(sim.channel, table.data(), 0), result::kStatusBusy);
  // The first frame and the busy one are sent; nothing follows the busy status.
  EXPECT_EQ(ChunksOf(*sim.firmware, cmd::kWriteKeyMap).size(), 2u);
  const auto after = sim.firmware->Snapshot(MemoryRegion::KeyMap);
  EXPECT_TRUE(std::all_of(after.begin(), after.begin() + 56, [](uint8_t b) { return b == 0x5A; }));
  // Only the first 56 bytes changed; the rest of the key map is as before.
  EXPECT_TRUE(std::equal(after.begin() + 56, after.end(), before.begin() + 56));
}

TEST_F(DeviceCommandsTest, SettingsRecordsRoundTripAtTheirBase) {
  ASSERT_TRUE(sim.ConnectReceiver());
  const auto record = Pattern(39, 7);
  // Record 2 lies at base 2 × 40 = 80; its 39 bytes go as 24 at 80 and 15 at 104 through the
  // receiver.
  ASSERT_EQ(WriteProfileData(sim.channel, record.data(), record.size(), 2 * 40), result::kSuccess);
  EXPECT_EQ(ChunksOf(*sim.firmware, cmd::kWriteProfileData), (std::vector<Chunk>{{24, 80}, {15, 104}}));
  std::vector<uint8_t> back(39);
  ASSERT_EQ(ReadProfileData(sim.channel, back.data(), back.size(), 2 * 40), result::kSuccess);
  EXPECT_EQ(back, record);
  uint8_t active = 0xFF;
  // A one-byte read at address 0 gives 0 from the simulated memory.
  ASSERT_EQ(ReadProfileData(sim.channel, &active, 1, 0), result::kSuccess);
  EXPECT_EQ(active, 0);
}

TEST_F(DeviceCommandsTest, LightPagesAreAddressedByPageTimesPageSize) {
  ASSERT_TRUE(sim.ConnectCable());
  const auto colours = Pattern(378, 9);
  // Page 3 of 512 starts at 1536; 378 = 6 × 56 + 42 gives 7 chunks, the last at 1536 + 336.
  ASSERT_EQ(WriteLightPage(sim.channel, colours.data(), colours.size(), 3, 512), result::kSuccess);
  const auto chunks = ChunksOf(*sim.firmware, cmd::kWriteLightPage);
  ASSERT_EQ(chunks.size(), 7u);
  EXPECT_EQ(chunks.front(), (Chunk{56, 1536}));
  EXPECT_EQ(chunks.back(), (Chunk{42, 1536 + 336}));
  std::vector<uint8_t> back(378);
  ASSERT_EQ(ReadLightPage(sim.channel, back.data(), back.size(), 3, 512), result::kSuccess);
  EXPECT_EQ(back, colours);
}

TEST_F(DeviceCommandsTest, ShootDataAlwaysGoesInFiftySixByteChunks) {
  koru::test::SimulatedChannel mouse(SimModel::Mouse);
  ASSERT_TRUE(mouse.ConnectReceiver());
  const auto image = Pattern(120, 0);
  ASSERT_EQ(WriteShootData(mouse.channel, image.data(), image.size()), result::kSuccess);
  // Even through the receiver, 120 bytes go as 56, 56 and 8.
  EXPECT_EQ(ChunksOf(*mouse.firmware, cmd::kWriteShootData), (std::vector<Chunk>{{56, 0}, {56, 56}, {8, 112}}));
}

TEST_F(DeviceCommandsTest, MacroImageBeyondTheMemoryIsRefusedByTheDevice) {
  ASSERT_TRUE(sim.ConnectCable());
  const std::vector<uint8_t> image(32 * 128 + 1, 1);  // one byte more than the keyboard holds
  EXPECT_EQ(WriteMacroData(sim.channel, image.data(), image.size()), result::kStatusFailed);
}

TEST_F(DeviceCommandsTest, PowerStatusIsOneFrameAtTheGivenAddress) {
  ASSERT_TRUE(sim.ConnectReceiver());
  sim.firmware->SetBattery(42);
  uint8_t power[6] = {};
  ASSERT_EQ(ReadPowerStatus(sim.channel, power, 6, 0), result::kSuccess);
  // Six bytes go in one frame at address 0, and the battery level set above comes back in the
  // power block.
  EXPECT_EQ(ChunksOf(*sim.firmware, cmd::kReadPowerStatus), (std::vector<Chunk>{{6, 0}}));
  EXPECT_EQ(power[koru::memory::kPowerBatteryLevel], 42);
  EXPECT_EQ(power[koru::memory::kPowerState], koru::memory::kOnBattery);

  uint8_t tooMuch[64];
  // 57 bytes won't fit one 56-byte payload, so the call gives kNoAnswer without sending; the frame
  // count stays 1.
  EXPECT_EQ(ReadPowerStatus(sim.channel, tooMuch, 57, 0), result::kNoAnswer);
  EXPECT_EQ(ChunksOf(*sim.firmware, cmd::kReadPowerStatus).size(), 1u);
}

TEST_F(DeviceCommandsTest, WirelessLinkQuery) {
  {
    koru::test::SimulatedChannel cable;
    ASSERT_TRUE(cable.ConnectCable());
    // By cable the link is reported up without any frame sent.
    EXPECT_TRUE(QueryWirelessLink(cable.channel));
    EXPECT_EQ(cable.firmware->FrameCount(), 0u);
  }
  ASSERT_TRUE(sim.ConnectReceiver());
  EXPECT_TRUE(QueryWirelessLink(sim.channel));
  const auto frames = sim.firmware->ReceivedFrames();
  ASSERT_EQ(frames.size(), 1u);
  // Through the receiver the query is one frame whose checksum low byte is 0xAA.
  EXPECT_EQ(frames[0][1], 0xAA);
  sim.device->SetLinkUp(false);
  // A link that is down, or a failed status, makes the query false.
  EXPECT_FALSE(QueryWirelessLink(sim.channel));
  sim.device->SetLinkUp(true);
  sim.firmware->AddFault({FaultAction::StatusFailed, cmd::kQueryWirelessLink});
  EXPECT_FALSE(QueryWirelessLink(sim.channel));
}

TEST_F(DeviceCommandsTest, ReadsThroughABrokenLinkAreLinkDown) {
  ASSERT_TRUE(sim.ConnectReceiver());
  sim.device->SetLinkUp(false);
  std::vector<uint8_t> buffer(512);
  // Reading through a receiver whose link is down gives kLinkDown, not a timeout.
  EXPECT_EQ(ReadKeyMap(sim.channel, buffer.data()), result::kLinkDown);
}

TEST_F(DeviceCommandsTest, LightFrameIsKeptByTheDevice) {
  ASSERT_TRUE(sim.ConnectCable());
  const auto frame = Pattern(378, 4);
  ASSERT_EQ(StreamLightFrame(sim.channel, frame.data(), frame.size()), result::kSuccess);
  const auto kept = sim.firmware->LightFrame();
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), kept.bytes.begin()));
  // 378 bytes go as one frame in 7 chunks, and the device keeps them.
  EXPECT_EQ(kept.framesStarted, 1u);
  EXPECT_EQ(kept.chunkCount, 7u);
}

// While another exchange runs, a light frame drops its chunks instead of waiting.
TEST_F(DeviceCommandsTest, LightFrameChunksAreDroppedWhileAnotherExchangeRuns) {
  ASSERT_TRUE(sim.ConnectCable());
  // The 200 ms latency holds BeginSession inside the channel, and the loop waits until the channel
  // reports busy.
  sim.firmware->SetLatency(std::chrono::milliseconds(200));
  std::thread slow([&] { BeginSession(sim.channel); });
  while (!sim.channel.IsBusy()) std::this_thread::yield();
  const auto frame = Pattern(120, 4);
  EXPECT_EQ(StreamLightFrame(sim.channel, frame.data(), frame.size()), result::kSuccess);
  slow.join();
  // The stream still reports success, but none of its chunks reach the firmware.
  EXPECT_TRUE(ChunksOf(*sim.firmware, cmd::kStreamLightFrame).empty());
  EXPECT_EQ(sim.firmware->LightFrame().chunkCount, 0u);
}

TEST_F(DeviceCommandsTest, ClosedChannelFailsEveryCommandWithoutTraffic) {
  ASSERT_TRUE(sim.ConnectCable());
  sim.channel.SetOpen(false);
  uint8_t buffer[512] = {};
  EXPECT_EQ(BeginSession(sim.channel), result::kNoAnswer);
  EXPECT_EQ(ReadDeviceInfo(sim.channel, buffer), result::kNoAnswer);
  EXPECT_EQ(WriteProfileData(sim.channel, buffer, 39, 0), result::kNoAnswer);
  // A closed channel returns kNoAnswer for session, read and write calls, and no frame reaches the
  // firmware.
  EXPECT_EQ(sim.firmware->FrameCount(), 0u);
}

}  // namespace
