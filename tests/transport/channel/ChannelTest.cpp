/*
 * Unit tests of CDeviceChannel's exchange: defaults and size settings, what a closed or
 * endpoint-less channel returns, how requests are padded or cut to 64 bytes, which queued reports
 * are read past or end the exchange, and the debug trace. Most tests use the fixture, whose Send
 * builds one frame and runs a single Exchange against a simulated device. Tests that need another
 * model or both connection kinds build their own SimulatedChannel, and the default-value tests use
 * a bare channel that is never opened.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/DebugOutput.h"
#include "protocol/CommandFrame.h"
#include "tests/transport/channel/SimulatedChannel.h"

using koru::sim::FaultAction;
using koru::sim::FaultRule;
namespace result = koru::result;

namespace {

// The fixture's sim is not connected until a test calls ConnectCable or ConnectReceiver; Send
// leaves the answer and byte count in the fields below for the test to inspect.
class ChannelTest : public testing::Test {
 protected:
  int Send(uint8_t command, uint8_t length = 0, uint16_t address = 0) {
    uint8_t frame[64];
    koru::frame::Build(frame, command, length, address);
    return sim.channel.Exchange(frame, sizeof frame, answer, sizeof answer, &transferred);
  }

  koru::test::SimulatedChannel sim;
  uint8_t answer[64] = {};
  // Exchange stores the answer size here: 64 after a success, 0 when no answer came.
  uint32_t transferred = 0;
};

// The default chunk size is the receiver's 24 bytes even though the mode flag starts as cable.
TEST_F(ChannelTest, DefaultsAreClosedCableModeWithReceiverChunks) {
  CDeviceChannel channel;
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_FALSE(channel.IsBusy());
  EXPECT_FALSE(channel.IsReceiverMode());
  EXPECT_EQ(channel.GetChunkSize(), 24);
  EXPECT_EQ(channel.GetBlockSize(), 512);
}

// 512 is the largest block size accepted; a refused value leaves the previous one in place.
TEST_F(ChannelTest, BlockSizeAboveFiveHundredTwelveIsRefusedAndKeepsTheOldOne) {
  CDeviceChannel channel;
  ASSERT_TRUE(channel.SetBlockSize(300));
  EXPECT_FALSE(channel.SetBlockSize(513));
  EXPECT_EQ(channel.GetBlockSize(), 300);
  EXPECT_TRUE(channel.SetBlockSize(512));
  EXPECT_EQ(channel.GetBlockSize(), 512);
}

TEST_F(ChannelTest, ConnectionModeSetsChunkSize) {
  struct Case {
    int mode;
    bool receiver;
    int chunk;
  };
  // Of these modes only 2 selects the receiver with 24-byte chunks; 1, 0 and the unknown 7 all
  // give cable mode with 56-byte chunks.
  for (const Case c : {Case{2, true, 24}, Case{1, false, 56}, Case{0, false, 56}, Case{7, false, 56}}) {
    CDeviceChannel channel;
    channel.SetConnectionMode(c.mode);
    EXPECT_EQ(channel.IsReceiverMode(), c.receiver) << "mode " << c.mode;
    EXPECT_EQ(channel.GetChunkSize(), c.chunk) << "mode " << c.mode;
  }
}

TEST_F(ChannelTest, ClosedChannelAnswersZeroAtOnceAndSendsNothing) {
  ASSERT_TRUE(sim.ConnectCable());
  sim.channel.SetOpen(false);
  answer[3] = 0x77;
  for (bool fast : {false, true}) {
    uint8_t frame[64];
    koru::frame::Build(frame, koru::cmd::kBeginSession, 0, 0);
    // Preset to 99 so the test sees the channel reset it to 0 rather than leave it untouched.
    transferred = 99;
    const int r = fast ? sim.channel.ExchangeFast(frame, 64, answer, 64, &transferred)
                       : sim.channel.Exchange(frame, 64, answer, 64, &transferred);
    EXPECT_EQ(r, result::kNoAnswer);
    EXPECT_EQ(transferred, 0u);
    EXPECT_FALSE(sim.channel.IsBusy());
  }
  // No frame reached the device from either call, so the open flag is checked before anything is
  // written.
  EXPECT_EQ(sim.firmware->FrameCount(), 0u);
}

TEST_F(ChannelTest, RequestIsZeroFilledOrCutToSixtyFourBytes) {
  ASSERT_TRUE(sim.ConnectCable());
  uint8_t longRequest[80];
  // The 80-byte request is cut to its first 64 bytes, so byte 63 still holds 0xEE; the 5-byte one
  // carries the header of a built kBeginSession frame and must arrive zero-filled from byte 5 on.
  std::memset(longRequest, 0xEE, sizeof longRequest);
  longRequest[0] = 0x04;
  longRequest[3] = 0x01;
  const uint8_t shortRequest[5] = {0x04, 0x01, 0x00, 0x01, 0x00};
  sim.channel.Exchange(longRequest, sizeof longRequest, answer, 64, &transferred);
  sim.channel.Exchange(shortRequest, sizeof shortRequest, answer, 64, &transferred);
  const auto frames = sim.firmware->ReceivedFrames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0][63], 0xEE);
  EXPECT_EQ(frames[1][3], 0x01);
  for (size_t i = 5; i < 64; ++i) EXPECT_EQ(frames[1][i], 0) << i;
}

TEST_F(ChannelTest, MatchingAnswerSucceedsAndIsCopiedWithoutJudgingTheStatus) {
  ASSERT_TRUE(sim.ConnectCable());
  // StatusBusy changes only the answer's status byte, so the echo still matches and the exchange
  // reports a success with all 64 bytes copied.
  sim.firmware->AddFault({FaultAction::StatusBusy, koru::cmd::kBeginSession});
  EXPECT_EQ(Send(koru::cmd::kBeginSession), result::kSuccess);
  EXPECT_EQ(transferred, 64u);
  EXPECT_EQ(answer[3], koru::cmd::kBeginSession);
  EXPECT_EQ(answer[7], 0xFE);  // the command functions judge it
  EXPECT_FALSE(sim.channel.IsBusy());
}

// A leftover 0xAA answer: the receiver's "cannot reach the device" ends the
// exchange; by cable it is just not the answer, and the next read is.
TEST_F(ChannelTest, LinkDownEchoEndsReceiverExchangeButNotCableExchange) {
  struct Case {
    bool receiver;
    int expected;
  };
  for (const Case c : {Case{true, result::kLinkDown}, Case{false, result::kSuccess}}) {
    koru::test::SimulatedChannel s;
    ASSERT_TRUE(c.receiver ? s.ConnectReceiver() : s.ConnectCable());
    // The queued report carries 0xAA as its command and sits ahead of the device's own answer on
    // the endpoint of the mode under test.
    s.QueueAnswer(c.receiver ? *s.device->ReceiverId() : *s.device->CableId(), 0xAA);
    uint8_t frame[64];
    koru::frame::Build(frame, koru::cmd::kReadDeviceInfo, 24, 0);
    EXPECT_EQ(s.channel.Exchange(frame, 64, answer, 64, nullptr), c.expected) << (c.receiver ? "receiver" : "cable");
  }
}

TEST_F(ChannelTest, ReceiverWithoutLinkAnswersLinkDownToEveryCommand) {
  ASSERT_TRUE(sim.ConnectReceiver());
  // With the link down, a read and a session command alike end in kLinkDown.
  sim.device->SetLinkUp(false);
  EXPECT_EQ(Send(koru::cmd::kReadDeviceInfo, 24, 0), result::kLinkDown);
  EXPECT_EQ(Send(koru::cmd::kBeginSession), result::kLinkDown);
}

TEST_F(ChannelTest, StaleAnswerFollowedByTheRightOneSucceeds) {
  ASSERT_TRUE(sim.ConnectCable());
  // The device sends a stale answer before its real one; the exchange must skip it and take the
  // second.
  sim.firmware->AddFault({FaultAction::StaleAnswer, koru::cmd::kReadDeviceInfo});
  EXPECT_EQ(Send(koru::cmd::kReadDeviceInfo, 34, 0), result::kSuccess);
  EXPECT_EQ(answer[3], koru::cmd::kReadDeviceInfo);
  EXPECT_EQ(answer[8 + 5], 126);  // the keyboard's key count, not a stale answer's zero
}

// The headset's events share its command collection: however many wait in
// front of an answer, they are read past and take none of its reads.
TEST(HeadsetChannelTest, EventReportsInFrontOfTheAnswerAreReadPast) {
  koru::test::SimulatedChannel sim(koru::sim::SimModel::Headset);
  ASSERT_TRUE(sim.ConnectCable());
  const uint8_t event[] = {koru::sim::kHeadsetEventReportId, 0x01, 0x04};
  // Twenty events are queued on the command interface before the request, each to be discarded
  // before the answer.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(sim.bus->SendInput(*sim.device->CableId(), koru::sim::kHeadsetInterface, event));
  uint8_t frame[64];
  uint8_t answer[64] = {};
  koru::frame::Build(frame, koru::cmd::kReadDeviceInfo, 34, 0);
  EXPECT_EQ(sim.channel.Exchange(frame, sizeof frame, answer, sizeof answer, nullptr), result::kSuccess);
  EXPECT_EQ(answer[3], koru::cmd::kReadDeviceInfo);
  EXPECT_EQ(answer[8 + 2], 7) << "the headset's model number";
}

// Two answers to something else: their data belong to another command and must
// not be handed on as ours.
TEST_F(ChannelTest, TwoForeignAnswersAreNoAnswer) {
  ASSERT_TRUE(sim.ConnectCable());
  sim.QueueAnswer(*sim.device->CableId(), koru::cmd::kEndSession);
  // Together with the queued kEndSession answer this puts two foreign reports ahead of the real
  // one.
  sim.firmware->AddFault({FaultAction::StaleAnswer, koru::cmd::kReadDeviceInfo});
  EXPECT_EQ(Send(koru::cmd::kReadDeviceInfo, 34, 0), result::kNoAnswer);
  // The right answer is still queued: the next exchange reads past it.
  EXPECT_EQ(Send(koru::cmd::kBeginSession), result::kSuccess);
}

TEST_F(ChannelTest, LostAnswerIsNoAnswerAndTheNextExchangeWorks) {
  ASSERT_TRUE(sim.ConnectCable());
  // The dropped answer leaves transferred at 0, and the following exchange is not thrown off by
  // it.
  sim.firmware->AddFault({FaultAction::LoseAnswer, koru::cmd::kBeginSession});
  EXPECT_EQ(Send(koru::cmd::kBeginSession), result::kNoAnswer);
  EXPECT_EQ(transferred, 0u);
  EXPECT_EQ(Send(koru::cmd::kBeginSession), result::kSuccess);
}

TEST_F(ChannelTest, UnplugDuringExchangeIsNoAnswerAndLaterWritesFail) {
  ASSERT_TRUE(sim.ConnectCable());
  // The fault unplugs the cable while the key map is read; afterwards writes fail outright and the
  // busy flag is still cleared.
  sim.firmware->AddFault({FaultAction::Unplug, koru::cmd::kReadKeyMap});
  EXPECT_EQ(Send(koru::cmd::kReadKeyMap, 56, 0), result::kNoAnswer);
  EXPECT_FALSE(sim.device->IsCablePlugged());
  EXPECT_EQ(Send(koru::cmd::kBeginSession), result::kWriteFailed);
  EXPECT_FALSE(sim.channel.IsBusy());
}

TEST_F(ChannelTest, OpenFlagWithoutEndpointIsAWriteFailure) {
  // Unlike the closed channel, an open flag with no endpoint gets past the open check and fails on
  // the write, giving kWriteFailed instead of kNoAnswer.
  sim.channel.SetOpen(true);
  EXPECT_EQ(Send(koru::cmd::kBeginSession), result::kWriteFailed);
}

// Collects every debug output line while alive; output is enabled by the test, and the destructor
// disables it and clears the sink so later tests print nothing into a dead object.
class TraceCapture {
 public:
  TraceCapture() {
    koru::SetDebugOutputSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~TraceCapture() {
    koru::SetDebugOutputEnabled(false);
    koru::SetDebugOutputSink({});
  }
  std::vector<std::string> lines;
};

// Six lines per exchange: a label, the 64 request bytes as two hex lines of 32, another label,
// then the answer the same way; ExchangeFast and disabled output trace nothing.
TEST_F(ChannelTest, ExchangeTracesLabelAndTwoHexLinesEachWay) {
  ASSERT_TRUE(sim.ConnectCable());
  TraceCapture trace;
  koru::SetDebugOutputEnabled(true);
  ASSERT_EQ(Send(koru::cmd::kBeginSession), result::kSuccess);
  ASSERT_EQ(trace.lines.size(), 6u);
  EXPECT_EQ(trace.lines[0], "命令");
  EXPECT_EQ(trace.lines[1],
            "04 01 00 01   00 00 00 00   00 00 00 00   00 00 00 00  "
            "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00");
  EXPECT_EQ(trace.lines[3], "返回");
  EXPECT_EQ(trace.lines[4].substr(0, 11), "04 01 00 01");

  trace.lines.clear();
  uint8_t frame[64];
  koru::frame::Build(frame, koru::cmd::kBeginSession, 0, 0);
  ASSERT_EQ(sim.channel.ExchangeFast(frame, 64, answer, 64, nullptr), result::kSuccess);
  EXPECT_TRUE(trace.lines.empty());

  koru::SetDebugOutputEnabled(false);
  ASSERT_EQ(Send(koru::cmd::kBeginSession), result::kSuccess);
  EXPECT_TRUE(trace.lines.empty());
}

TEST_F(ChannelTest, ResultCodesHaveNames) {
  // Each listed code has its own name; any other code, such as 42, falls back to "unknown result".
  for (int code : {1, 0, -1, -101, -102, -103, -201}) EXPECT_STRNE(ExchangeResultName(code), "unknown result") << code;
  EXPECT_STREQ(ExchangeResultName(42), "unknown result");
}

}  // namespace
