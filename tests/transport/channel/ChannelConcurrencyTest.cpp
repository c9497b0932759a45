#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

#include "protocol/CommandFrame.h"
#include "protocol/DeviceCommands.h"
#include "protocol/DeviceLayouts.h"
#include "tests/support/WaitUntil.h"
#include "tests/transport/channel/SimulatedChannel.h"

namespace {

using koru::sim::FaultAction;
using koru::sim::MemoryRegion;

bool AllowedResult(int r) {
  return r == koru::result::kSuccess || r == koru::result::kNoAnswer || r == koru::result::kWriteFailed;
}

// Two threads run multi-frame commands on one channel while a third closes and
// reopens its endpoint, as the main window does on a path switch. Frames of the
// two commands interleave; every answer that is reported a success must carry
// the right data.
TEST(ChannelConcurrencyTest, MultiFrameCommandsSurviveEndpointReopening) {
  koru::test::SimulatedChannel sim;
  ASSERT_TRUE(sim.ConnectCable());
  ASSERT_TRUE(sim.channel.SetBlockSize(126 * 3));
  const auto keyMap = sim.firmware->Snapshot(MemoryRegion::KeyMap);
  const std::string path = sim.channel.CableEndpoint().GetDevicePath();

  std::atomic<bool> toggling{true};
  std::atomic<int> badResults{0};
  std::atomic<int> corruptReads{0};
  std::atomic<int> successes{0};

  auto reader = [&] {
    std::vector<uint8_t> buffer(512);
    for (int i = 0; i < 8 || toggling.load(); ++i) {
      const int r = ReadKeyMap(sim.channel, buffer.data());
      if (!AllowedResult(r)) ++badResults;
      if (r == koru::result::kSuccess) {
        ++successes;
        if (!std::equal(buffer.begin(), buffer.begin() + 378, keyMap.begin())) ++corruptReads;
      }
    }
  };
  auto writer = [&] {
    uint8_t record[39];
    for (int i = 0; i < 8 || toggling.load(); ++i) {
      for (uint8_t& b : record) b = static_cast<uint8_t>(i);
      const int r = WriteProfileData(sim.channel, record, sizeof record, 40);
      if (!AllowedResult(r)) ++badResults;
      if (r == koru::result::kSuccess) ++successes;
    }
  };
  auto toggler = [&] {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      std::lock_guard lock(sim.channel.ExchangeLock());
      sim.channel.SetOpen(false);
      sim.channel.CableEndpoint().Close();
      if (sim.channel.CableEndpoint().Open(path, true, true, true, false)) sim.channel.SetOpen(true);
    }
    toggling = false;
  };

  std::thread a(reader), b(writer), c(toggler);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(badResults.load(), 0);
  EXPECT_EQ(corruptReads.load(), 0);
  EXPECT_GT(successes.load(), 0);
  EXPECT_FALSE(sim.channel.IsBusy());
  EXPECT_TRUE(sim.channel.IsOpen());
}

// One thread opens sessions under the command lock while another writes light
// pages under the lighting lock, both answered at once. Each exchange holds the
// channel from its write to its read, so neither reads the other's answer, and
// every command the device carried out is reported a success.
TEST(ChannelConcurrencyTest, CommandAndLightingThreadsEachGetTheirOwnAnswers) {
  koru::test::SimulatedChannel sim;
  ASSERT_TRUE(sim.ConnectCable());
  constexpr int kRounds = 3000;
  std::atomic<int> sessionFailures{0};
  std::atomic<int> lightFailures{0};
  std::atomic<int> firstFailure{koru::result::kSuccess};
  auto note = [&](std::atomic<int>& failures, int r) {
    if (r == koru::result::kSuccess) return;
    ++failures;
    int expected = koru::result::kSuccess;
    firstFailure.compare_exchange_strong(expected, r);
  };
  std::thread sessions([&] {
    for (int i = 0; i < kRounds; ++i) note(sessionFailures, BeginSession(sim.channel));
  });
  std::thread lights([&] {
    uint8_t colours[24];
    for (int i = 0; i < kRounds; ++i) {
      std::fill(std::begin(colours), std::end(colours), static_cast<uint8_t>(i));
      note(lightFailures, WriteLightPage(sim.channel, colours, sizeof colours, 1, koru::memory::kLightPageSize));
    }
  });
  sessions.join();
  lights.join();
  EXPECT_EQ(sessionFailures.load(), 0) << "first failure " << firstFailure.load();
  EXPECT_EQ(lightFailures.load(), 0) << "first failure " << firstFailure.load();
  EXPECT_EQ(sim.firmware->FrameCount(), 2u * kRounds);  // nothing was sent twice, nothing probed
  const auto pages = sim.firmware->Snapshot(MemoryRegion::LightPages);
  EXPECT_EQ(pages[koru::memory::kLightPageSize], static_cast<uint8_t>(kRounds - 1));
}

// A read blocked on an endpoint that a switch leaves ends at once, cancelled:
// the switch neither waits out the time-out nor leaves the exchange hanging.
// The receiver's time-out is far longer than any test may run, so only the
// cancel can have ended the read.
TEST(ChannelConcurrencyTest, EndpointSwitchCancelsABlockedReadAndTakesOver) {
  struct Case {
    const char* name;
    bool closeFirst;  // CloseEndpoint of the old endpoint, then OpenEndpoint of the new
  };
  for (const Case c : {Case{"switch by opening", false}, Case{"close, then open", true}}) {
    SCOPED_TRACE(c.name);
    koru::test::SimulatedChannel sim;
    ASSERT_TRUE(sim.ConnectReceiver());
    sim.channel.SetTimeouts({.cableMs = 1000, .receiverMs = 3'600'000, .receiverFastMs = 3'600'000});
    sim.firmware->AddFault({FaultAction::LoseAnswer, koru::cmd::kBeginSession});
    int blocked = koru::result::kSuccess;
    std::thread exchange([&] { blocked = BeginSession(sim.channel); });
    // When the exchange never starts, the switch below still ends it: a failure, not a hang.
    EXPECT_TRUE(koru::test::WaitUntil([&] { return sim.firmware->FrameCount() > 0; }));

    sim.device->PlugCable();
    if (c.closeFirst) sim.channel.CloseEndpoint(true);
    const bool switched =
        sim.channel.OpenEndpoint(false, sim.PathOf(*sim.device->CableId()), CDeviceChannel::kCableMode);
    exchange.join();
    EXPECT_TRUE(switched);
    EXPECT_EQ(blocked, koru::result::kNoAnswer);
    EXPECT_FALSE(sim.channel.ReceiverEndpoint().IsOpen());
    EXPECT_FALSE(sim.channel.IsReceiverMode());
    EXPECT_TRUE(sim.channel.IsOpen());
    EXPECT_FALSE(sim.channel.IsBusy());
    EXPECT_EQ(BeginSession(sim.channel), koru::result::kSuccess);
    EXPECT_TRUE(sim.firmware->SessionOpen());
  }
}

}  // namespace
