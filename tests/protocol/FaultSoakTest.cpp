// The command functions over a link that disturbs one frame in ten: lost,
// late and corrupted answers, dropped and corrupted requests, from a seeded
// mix. A call may fail, but only with an error code; a success must carry the
// device's own bytes, and a successful write must have reached the device whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "protocol/DeviceCommands.h"
#include "protocol/DeviceLayouts.h"
#include "tests/transport/channel/SimulatedChannel.h"

using koru::sim::MemoryRegion;
namespace result = koru::result;

namespace {

bool IsErrorCode(int r) {
  for (int code :
       {result::kNoAnswer, result::kWriteFailed, result::kLinkDown, result::kStatusFailed, result::kStatusBusy})
    if (r == code) return true;
  return false;
}

std::vector<uint8_t> Head(const std::vector<uint8_t>& bytes, size_t n) {
  return {bytes.begin(), bytes.begin() + static_cast<long>(std::min(n, bytes.size()))};
}

TEST(FaultSoakTest, NoSuccessWithWrongDataOrMissingBytes) {
  constexpr size_t kKeyTable = 126 * 3;
  constexpr int kRounds = 240;
  for (bool receiver : {false, true}) {
    SCOPED_TRACE(receiver ? "receiver" : "cable");
    koru::test::SimulatedChannel sim;
    ASSERT_TRUE(receiver ? sim.ConnectReceiver() : sim.ConnectCable());
    sim.channel.SetTimeouts({.cableMs = 20, .receiverMs = 20, .receiverFastMs = 20});
    ASSERT_TRUE(sim.channel.SetBlockSize(kKeyTable));
    sim.firmware->SetRandomFaults({.perMille = 100, .seed = receiver ? 11u : 5u, .actions = {}});

    int successes[4] = {}, failures = 0, wrong = 0;
    std::vector<uint8_t> buffer(512);
    for (int round = 0; round < kRounds; ++round) {
      const int kind = round % 4;
      int r = result::kSuccess;
      bool right = true;
      switch (kind) {
        case 0: {
          uint8_t info[koru::info::kSize] = {};
          r = ReadDeviceInfo(sim.channel, info);
          right = std::vector<uint8_t>(info, info + sizeof info) == sim.firmware->Snapshot(MemoryRegion::DeviceInfo);
          break;
        }
        case 1:
          r = ReadKeyMap(sim.channel, buffer.data());
          right = Head(buffer, kKeyTable) == Head(sim.firmware->Snapshot(MemoryRegion::KeyMap), kKeyTable);
          break;
        case 2: {
          const int profile = round / 4 % 8;
          r = ReadProfileData(sim.channel, buffer.data(), koru::settings::kKeyboard.readLength,
                              static_cast<uint16_t>(profile * koru::settings::kKeyboard.readStride));
          const size_t length = koru::settings::kKeyboard.readLength;
          right = Head(buffer, length) == Head(sim.firmware->SettingsRecord(profile), length);
          break;
        }
        default: {
          // Every write sends other bytes, so a chunk left from an earlier one shows.
          std::vector<uint8_t> table(kKeyTable);
          for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7 + round);
          r = WriteKeyMap(sim.channel, table.data(), 0);
          right = Head(sim.firmware->Snapshot(MemoryRegion::KeyMap), kKeyTable) == table;
          break;
        }
      }
      if (r == result::kSuccess) {
        ++successes[kind];
        if (!right) ++wrong;
        EXPECT_TRUE(right) << "round " << round << ": success with wrong bytes";
      } else {
        ++failures;
        EXPECT_TRUE(IsErrorCode(r)) << "round " << round << ": result " << r;
      }
    }
    EXPECT_EQ(wrong, 0);
    // The link was poor enough to fail calls, yet good enough for each kind to succeed.
    EXPECT_GT(failures, kRounds / 10);
    for (int kind = 0; kind < 4; ++kind) EXPECT_GT(successes[kind], 0) << "kind " << kind;
    EXPECT_FALSE(sim.channel.IsBusy());
  }
}

}  // namespace
