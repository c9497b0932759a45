// The faults of a poor link, as the firmware shows them on the raw reports,
// and the text form that switches them on from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/CommandFrame.h"
#include "sim/firmware/FaultList.h"
#include "tests/transport/channel/SimulatedChannel.h"

using koru::sim::FaultAction;
using koru::sim::FaultRule;
using koru::sim::MemoryRegion;
namespace cmd = koru::cmd;

namespace {

// Sends raw frames and reads raw answers on the cable endpoint, so each fault can be seen report
// by report.
class LinkFaultTest : public testing::Test {
 protected:
  // Every test starts with a connected cable.
  void SetUp() override { ASSERT_TRUE(sim.ConnectCable()); }

  // Builds a frame whose payload is length bytes of fill. It writes the frame straight to the
  // endpoint, below the channel's exchange, so Next can pick up each answer separately.
  void Send(uint8_t command, uint8_t length = 0, uint16_t address = 0, uint8_t fill = 0) {
    const std::vector<uint8_t> data(length, fill);
    uint8_t frame[64];
    koru::frame::Build(frame, command, length, address, data.data(), data.size());
    ASSERT_TRUE(sim.channel.CableEndpoint().Write(frame, sizeof frame, nullptr, 1000));
  }
  // The next raw report, or an empty one when none is queued.
  std::vector<uint8_t> Next() {
    uint8_t report[64] = {};
    uint32_t count = 0;
    // Waits at most 20 ms; if the read fails, the empty vector stands for no answer.
    if (!sim.channel.CableEndpoint().Read(report, sizeof report, &count, 20)) return {};
    return {report, report + count};
  }

  koru::test::SimulatedChannel sim;
};

TEST_F(LinkFaultTest, DroppedRequestNeverReachesTheDevice) {
  sim.firmware->AddFault({.action = FaultAction::DropRequest, .command = cmd::kBeginSession});
  Send(cmd::kBeginSession);
  // No answer comes back, no frame is counted and no session is opened.
  EXPECT_TRUE(Next().empty());
  EXPECT_EQ(sim.firmware->FrameCount(), 0u);
  EXPECT_FALSE(sim.firmware->SessionOpen());
}

// The device sees a bad checksum: it does nothing and answers failure, echoing what it got.
TEST_F(LinkFaultTest, CorruptedRequestIsRefusedAndChangesNothing) {
  const auto before = sim.firmware->Snapshot(MemoryRegion::KeyMap);
  // Bit 9*8 is bit 0 of byte 9 of the request.
  sim.firmware->AddFault({.action = FaultAction::CorruptRequest, .command = cmd::kWriteKeyMap, .bit = 9 * 8});
  Send(cmd::kWriteKeyMap, 56, 0, 0x77);
  const auto answer = Next();
  ASSERT_EQ(answer.size(), 64u);
  EXPECT_EQ(answer[3], cmd::kWriteKeyMap);
  EXPECT_EQ(answer[7], koru::frame::kStatusFailed);
  // The answer carries a valid checksum, while the stored request frame still shows the
  // corruption.
  EXPECT_TRUE(koru::frame::ChecksumValid(answer.data()));
  EXPECT_EQ(sim.firmware->Snapshot(MemoryRegion::KeyMap), before);
  EXPECT_FALSE(koru::frame::ChecksumValid(sim.firmware->ReceivedFrames().back().data()));
}

TEST_F(LinkFaultTest, CorruptedAnswerDiffersInTheNamedBitAndFailsItsChecksum) {
  Send(cmd::kReadDeviceInfo, 24);
  // Takes a clean answer first, to compare the corrupted one with.
  const auto clean = Next();
  sim.firmware->AddFault({.action = FaultAction::CorruptAnswer, .command = cmd::kReadDeviceInfo, .bit = 8 * 8 + 3});
  Send(cmd::kReadDeviceInfo, 24);
  auto corrupted = Next();
  ASSERT_EQ(corrupted.size(), 64u);
  EXPECT_FALSE(koru::frame::ChecksumValid(corrupted.data()));
  corrupted[9] ^= 0x08;  // byte 1 + 8, bit 3
  EXPECT_EQ(corrupted, clean);
}

// A late answer was carried out, but comes only with the next request, ahead of its answer.
TEST_F(LinkFaultTest, LateAnswerComesAheadOfTheNextOne) {
  sim.firmware->AddFault({.action = FaultAction::LateAnswer, .command = cmd::kBeginSession});
  Send(cmd::kBeginSession);
  EXPECT_TRUE(Next().empty());
  EXPECT_TRUE(sim.firmware->SessionOpen());
  Send(cmd::kEndSession);
  // Byte 3 of an answer holds its command. The begin-session answer comes first, then end-session,
  // then nothing.
  EXPECT_EQ(Next().at(3), cmd::kBeginSession);
  EXPECT_EQ(Next().at(3), cmd::kEndSession);
  EXPECT_TRUE(Next().empty());
}

// The same seed meets the same frames with the same faults.
TEST(FaultPlanTest, RandomMixIsRepeatableAndHitsAboutItsShare) {
  auto draw = [](uint32_t seed) {
    koru::sim::FaultPlan plan;
    // A share of 100 per mille over 2000 frames averages 200 faults; the test accepts anything
    // from 101 to 299.
    plan.SetRandom({.perMille = 100, .seed = seed, .actions = {}});
    std::vector<int> hits;
    for (int frame = 0; frame < 2000; ++frame) {
      const auto hit = plan.Take(cmd::kReadKeyMap);
      // Folds each hit into one int, action x 1000 + bit, so that whole sequences can be compared;
      // -1 means no fault on that frame.
      hits.push_back(hit ? static_cast<int>(hit->action) * 1000 + static_cast<int>(hit->bit) : -1);
    }
    return hits;
  };
  const auto first = draw(7);
  EXPECT_EQ(first, draw(7));
  // A different seed must give a different sequence.
  EXPECT_NE(first, draw(8));
  const auto faults = std::count_if(first.begin(), first.end(), [](int h) { return h >= 0; });
  EXPECT_GT(faults, 100);
  EXPECT_LT(faults, 300);
}

TEST(FaultListTest, TextBecomesRulesAndRandomMix) {
  koru::sim::FaultList list;
  std::string error;
  ASSERT_TRUE(
      koru::sim::ParseFaultList("corrupt-answer:07,late-answer:0x1a:all:2,drop-request,random:10:42", &list, &error))
      << error;
  ASSERT_EQ(list.rules.size(), 3u);
  EXPECT_EQ(list.rules[0].action, FaultAction::CorruptAnswer);
  EXPECT_EQ(list.rules[0].command, 0x07);
  // times defaults to 1, all gives -1, and the fourth field sets skip to 2.
  EXPECT_EQ(list.rules[0].times, 1);
  EXPECT_EQ(list.rules[1].action, FaultAction::LateAnswer);
  EXPECT_EQ(list.rules[1].command, 0x1A);
  EXPECT_EQ(list.rules[1].times, -1);
  EXPECT_EQ(list.rules[1].skip, 2);
  // A rule without a command field gets command -1.
  EXPECT_EQ(list.rules[2].command, -1);
  ASSERT_TRUE(list.random.has_value());
  EXPECT_EQ(list.random->perMille, 100u);
  EXPECT_EQ(list.random->seed, 42u);

  // Each of these must be refused with an error containing "bad fault": empty text, an unknown
  // word, bad fields, random without a share or above 100, two random items, and too many fields.
  for (const char* bad : {"", "flip", "corrupt-answer:zz", "corrupt-answer:100", "lose-answer:any:0", "random",
                          "random:101", "random:5,random:6", "late-answer:01:1:1:1"}) {
    error.clear();
    EXPECT_FALSE(koru::sim::ParseFaultList(bad, &list, &error)) << bad;
    EXPECT_NE(error.find("bad fault"), std::string::npos) << bad;
  }
}

}  // namespace
