// What the exchange takes for the answer to its request: a valid checksum and
// the echo of command, length and address; anything else is read past, and a
// final mismatch is never a success.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "protocol/CommandFrame.h"
#include "protocol/DeviceCommands.h"
#include "protocol/DeviceLayouts.h"
#include "tests/transport/channel/SimulatedChannel.h"

using koru::sim::FaultAction;
using koru::sim::MemoryRegion;
namespace result = koru::result;
namespace cmd = koru::cmd;

namespace {

constexpr uint8_t kLength = 24;
constexpr uint16_t kAddress = 0;

// Answers that never come would cost a second each by default.
void ShortTimeouts(CDeviceChannel& channel) {
  channel.SetTimeouts({.cableMs = 30, .receiverMs = 30, .receiverFastMs = 30});
}

// A well-formed answer to our information read, but with data that is not the device's.
void ForeignAnswer(uint8_t (&frame)[64]) {
  const std::vector<uint8_t> data(kLength, 0x5A);
  koru::frame::Build(frame, cmd::kReadDeviceInfo, kLength, kAddress, data.data(), data.size());
}

void Reseal(uint8_t (&frame)[64]) {
  const uint16_t sum = koru::frame::Checksum(frame);
  frame[1] = static_cast<uint8_t>(sum);
  frame[2] = static_cast<uint8_t>(sum >> 8);
}

// One report queued in front of the device's own answer to a 24-byte read of
// the information block: what the exchange makes of the pair.
TEST(AnswerCheckTest, SingleStrayAnswerInFrontOfTheDevicesOwn) {
  struct Case {
    const char* name;
    bool receiver;
    std::function<void(uint8_t (&)[64])> stray;
    int expected;
  };
  const Case cases[] = {
      {"bad checksum", false,
       [](auto& f) {
         ForeignAnswer(f);
         f[1] ^= 0x01;
       },
       result::kSuccess},
      {"bad checksum, receiver", true,
       [](auto& f) {
         ForeignAnswer(f);
         f[20] ^= 0x80;
       },
       result::kSuccess},
      {"wrong length echo", false,
       [](auto& f) {
         ForeignAnswer(f);
         f[4] = kLength - 1;
         Reseal(f);
       },
       result::kSuccess},
      {"wrong address echo", false,
       [](auto& f) {
         ForeignAnswer(f);
         f[5] = 24;
         Reseal(f);
       },
       result::kSuccess},
      {"stale same-command answer to a later chunk", true,
       [](auto& f) { koru::frame::Build(f, cmd::kReadDeviceInfo, 10, 24); }, result::kSuccess},
      {"answer to another command", false, [](auto& f) { koru::frame::Build(f, cmd::kEndSession, 0, 0); },
       result::kSuccess},
      {"0xAA by cable is just not the answer", false,
       [](auto& f) { koru::frame::Build(f, koru::frame::kLinkDownEcho, 0, 0); }, result::kSuccess},
      {"0xAA from the receiver: link down", true,
       [](auto& f) { koru::frame::Build(f, koru::frame::kLinkDownEcho, 0, 0); }, result::kLinkDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    koru::test::SimulatedChannel sim;
    ASSERT_TRUE(c.receiver ? sim.ConnectReceiver() : sim.ConnectCable());
    ShortTimeouts(sim.channel);
    uint8_t stray[64] = {};
    c.stray(stray);
    sim.QueueFrame(c.receiver ? *sim.device->ReceiverId() : *sim.device->CableId(), stray);
    uint8_t request[64], answer[64];
    koru::frame::Build(request, cmd::kReadDeviceInfo, kLength, kAddress);
    EXPECT_EQ(sim.channel.Exchange(request, 64, answer, 64, nullptr), c.expected);
    if (c.expected != result::kSuccess) continue;
    const auto info = sim.firmware->Snapshot(MemoryRegion::DeviceInfo);
    EXPECT_EQ(std::vector<uint8_t>(answer + 8, answer + 8 + kLength),
              std::vector<uint8_t>(info.begin(), info.begin() + kLength));
  }
}

// The device's own answer damaged on the way, whichever byte the flipped bit
// lands in: no answer, never a success, and the next exchange works.
TEST(AnswerCheckTest, CorruptedAnswerIsNoAnswerWhereverTheBitFlips) {
  // Bits of bytes 1 (checksum), 3 (command), 4 (length), 6 (address), 7 (status), 8 and 63 (data).
  for (int byte : {1, 3, 4, 6, 7, 8, 63}) {
    SCOPED_TRACE(byte);
    koru::test::SimulatedChannel sim;
    ASSERT_TRUE(sim.ConnectCable());
    ShortTimeouts(sim.channel);
    sim.firmware->AddFault(
        {.action = FaultAction::CorruptAnswer, .command = cmd::kReadDeviceInfo, .bit = (byte - 1) * 8 + 2});
    uint8_t info[34] = {};
    EXPECT_EQ(ReadDeviceInfo(sim.channel, info), result::kNoAnswer);
    EXPECT_EQ(ReadDeviceInfo(sim.channel, info), result::kSuccess);
    EXPECT_EQ(info[koru::info::kKeyCount], 126);
  }
}

// Chunk 0 of a key-table write is answered late; the host has given up on it.
// The next write sends different bytes, and its chunk 0 arrives corrupted, so
// the device refuses it, but behind the late answer, which echoes the very
// same command, length and address. Taking that for the answer would report
// a success with the old bytes on the device.
TEST(AnswerCheckTest, LateAnswerToAnIdenticalRequestDoesNotPassForOurs) {
  koru::test::SimulatedChannel sim;
  ASSERT_TRUE(sim.ConnectCable());
  ShortTimeouts(sim.channel);
  ASSERT_TRUE(sim.channel.SetBlockSize(126 * 3));
  sim.firmware->AddFault({.action = FaultAction::LateAnswer, .command = cmd::kWriteKeyMap});
  sim.firmware->AddFault({.action = FaultAction::CorruptRequest,
                          .command = cmd::kWriteKeyMap,
                          .skip = 1,
                          .bit = 8 * 8 + 4});  // a data byte: the echo stays intact
  const std::vector<uint8_t> first(378, 0x11), second(378, 0x22);
  EXPECT_EQ(WriteKeyMap(sim.channel, first.data(), 0), result::kNoAnswer);
  EXPECT_EQ(WriteKeyMap(sim.channel, second.data(), 0), result::kStatusFailed);
  const auto keyMap = sim.firmware->Snapshot(MemoryRegion::KeyMap);
  EXPECT_EQ(keyMap[0], 0x11);  // the first write's chunk 0 was carried out, the second's refused

  EXPECT_EQ(WriteKeyMap(sim.channel, second.data(), 0), result::kSuccess);
  const auto written = sim.firmware->Snapshot(MemoryRegion::KeyMap);
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 378), second);
}

// After an exchange without its answer the next one sends a probe first and
// reads past everything up to the probe's answer; a settled channel sends none.
TEST(AnswerCheckTest, ProbeFollowsOnlyAnExchangeThatLostItsAnswer) {
  koru::test::SimulatedChannel sim;
  ASSERT_TRUE(sim.ConnectCable());
  ShortTimeouts(sim.channel);
  sim.firmware->AddFault({.action = FaultAction::LateAnswer, .command = cmd::kBeginSession});
  EXPECT_EQ(BeginSession(sim.channel), result::kNoAnswer);
  EXPECT_EQ(BeginSession(sim.channel), result::kSuccess);
  EXPECT_EQ(BeginSession(sim.channel), result::kSuccess);
  std::vector<uint8_t> sent;
  for (const auto& f : sim.firmware->ReceivedFrames()) sent.push_back(f[3]);
  EXPECT_EQ(sent, (std::vector<uint8_t>{cmd::kBeginSession, CDeviceChannel::kProbeCommand, cmd::kBeginSession,
                                        cmd::kBeginSession}));
  const auto probe = sim.firmware->ReceivedFrames()[1];
  EXPECT_EQ(probe[4], CDeviceChannel::kProbeLength);
  EXPECT_TRUE(koru::frame::ChecksumValid(probe.data()));
}

}  // namespace
