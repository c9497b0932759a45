// Walks the command table row by row against the simulated firmware, by cable
// and through the receiver: what a row says about direction, region, chunking,
// total and base must be what reaches the device's memory and comes back.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "protocol/CommandTable.h"
#include "protocol/DeviceCommands.h"
#include "tests/transport/channel/SimulatedChannel.h"

using koru::sim::FaultAction;
using koru::sim::SimModel;
namespace cmd = koru::cmd;
namespace result = koru::result;

namespace {

constexpr uint16_t kBlockSize = 300;  // not a multiple of either chunk size

// The arguments each base and region is walked with: record 1 of the
// keyboard's settings, page 2 of its light pages, the power block whole.
struct Walk {
  CommandArgs args;
  uint32_t address;  // of the first chunk
  size_t total;
};

Walk WalkOf(const cmd::Descriptor& row) {
  Walk w{};
  switch (row.base) {
    case cmd::Base::None:
    case cmd::Base::Bank:
      break;
    case cmd::Base::Caller:
      w.args.base = row.region == cmd::Region::Settings ? 40 : 0;
      break;
    case cmd::Base::Page:
      w.args.base = 2;
      w.args.pageSize = 512;
      break;
  }
  w.address = row.base == cmd::Base::Page ? w.args.base * w.args.pageSize : w.args.base;
  switch (row.total) {
    case cmd::Total::None:
      w.total = 0;
      break;
    case cmd::Total::InfoBlock:
      w.total = 34;
      break;
    case cmd::Total::BlockSize:
      w.total = kBlockSize;
      break;
    case cmd::Total::BlockSizeThird:
      w.total = kBlockSize / 3;
      break;
    case cmd::Total::Caller:
      w.total = row.region == cmd::Region::Power ? 6 : row.region == cmd::Region::Settings ? 39 : 130;
      break;
  }
  w.args.length = w.total;
  return w;
}

// The keyboard reaches every region but the recoil image, which is the mouse's.
SimModel ModelFor(const cmd::Descriptor& row) {
  return row.region == cmd::Region::Shoot ? SimModel::Mouse : SimModel::Keyboard;
}

const cmd::Descriptor* ReaderOf(cmd::Region region) {
  for (const cmd::Descriptor& d : cmd::kCommands)
    if (d.direction == cmd::Direction::Read && d.region == region) return &d;
  return nullptr;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t n) {
  if (from + n > bytes.size()) return {};
  return {bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + n)};
}

// The frames of one command as the device received them: each chunk no longer
// than the row's chunking allows, at consecutive addresses, adding up to the total.
void ExpectChunks(const koru::test::SimulatedChannel& sim, const cmd::Descriptor& row, const Walk& w) {
  const size_t chunk = row.chunking == cmd::Chunking::Full     ? 56
                       : row.chunking == cmd::Chunking::Single ? std::max<size_t>(w.total, 1)
                                                               : sim.channel.GetChunkSize();
  size_t offset = 0;
  size_t frames = 0;
  for (const auto& f : sim.firmware->ReceivedFrames()) {
    if (f[3] != row.code) continue;
    ++frames;
    EXPECT_EQ(f[5] | f[6] << 8, static_cast<int>(w.address + offset)) << "chunk " << frames;
    EXPECT_EQ(f[4], std::min(chunk, w.total - offset)) << "chunk " << frames;
    offset += f[4];
  }
  EXPECT_EQ(offset, w.total);
  EXPECT_EQ(frames, w.total == 0 ? 1 : (w.total + chunk - 1) / chunk);
}

class CommandTableTest : public testing::TestWithParam<bool> {
 protected:
  bool Connect(koru::test::SimulatedChannel& sim) {
    const bool receiver = GetParam();
    return (receiver ? sim.ConnectReceiver() : sim.ConnectCable()) && sim.channel.SetBlockSize(kBlockSize);
  }
};

TEST_P(CommandTableTest, EveryRowReachesItsRegionAsTheRowSays) {
  for (const cmd::Descriptor& row : cmd::kCommands) {
    SCOPED_TRACE(row.name);
    koru::test::SimulatedChannel sim(ModelFor(row));
    ASSERT_TRUE(Connect(sim));
    Walk w = WalkOf(row);
    std::vector<uint8_t> data(w.total);
    std::iota(data.begin(), data.end(), static_cast<uint8_t>(row.code));
    std::vector<uint8_t> back(w.total, 0xEE);
    if (row.direction == cmd::Direction::Write) w.args.source = data.data();
    if (row.direction == cmd::Direction::Read) w.args.destination = back.data();

    ASSERT_EQ(RunCommand(sim.channel, row, w.args), result::kSuccess);
    ExpectChunks(sim, row, w);

    if (row.direction == cmd::Direction::Write) {
      // Read back with the region's own read command where there is one.
      if (const cmd::Descriptor* reader = ReaderOf(row.region)) {
        CommandArgs read = w.args;
        read.source = nullptr;
        read.destination = back.data();
        ASSERT_EQ(RunCommand(sim.channel, *reader, read), result::kSuccess) << reader->name;
        EXPECT_EQ(back, data);
      } else {
        EXPECT_EQ(Slice(sim.firmware->Snapshot(row.region), w.address, w.total), data);
      }
    } else if (row.direction == cmd::Direction::Read) {
      // The keyboard's settings records lie at their stride, so settings
      // addresses are offsets into the region here too.
      EXPECT_EQ(back, Slice(sim.firmware->Snapshot(row.region), w.address, w.total));
    }

    // A failed status on any frame is the command's result.
    sim.firmware->AddFault({FaultAction::StatusFailed, row.code});
    EXPECT_EQ(RunCommand(sim.channel, row, w.args), result::kStatusFailed);

    if (row.base == cmd::Base::Bank) {
      const uint64_t before = sim.firmware->FrameCount();
      CommandArgs bank = w.args;
      bank.base = 1;
      EXPECT_EQ(RunCommand(sim.channel, row, bank), result::kBadBank);
      EXPECT_EQ(sim.firmware->FrameCount(), before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, CommandTableTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Receiver" : "Cable"; });

// A code without a row is refused by the device, whatever it carries.
TEST(CommandTableFirmwareTest, CodesWithoutARowFail) {
  koru::test::SimulatedChannel sim;
  ASSERT_TRUE(sim.ConnectCable());
  uint8_t frame[64], answer[64];
  for (unsigned code = 0; code < 256; ++code) {
    if (cmd::Find(static_cast<uint8_t>(code))) continue;
    koru::frame::Build(frame, static_cast<uint8_t>(code), 4, 0);
    ASSERT_EQ(sim.channel.Exchange(frame, 64, answer, 64, nullptr), result::kSuccess) << code;
    EXPECT_EQ(answer[koru::frame::kStatus], koru::frame::kStatusFailed) << code;
  }
}

}  // namespace
