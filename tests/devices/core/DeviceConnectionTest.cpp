// The device side of a page against the simulated firmware, without the toolkit.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "devices/core/DeviceConnection.h"
#include "protocol/CommandFrame.h"
#include "protocol/DeviceCommands.h"
#include "tests/transport/channel/SimulatedChannel.h"

namespace cmd = koru::cmd;
namespace result = koru::result;
using koru::CDeviceConnection;
using koru::sim::FaultAction;
using koru::sim::SimModel;

namespace {

// Counts the frames the simulated firmware received whose command byte equals command. The tests
// use it to prove which commands actually went out.
int CountOf(const koru::sim::DeviceFirmware& firmware, uint8_t command) {
  int count = 0;
  for (const auto& frame : firmware.ReceivedFrames()) count += frame[koru::frame::kCommand] == command;
  return count;
}

TEST(DeviceConnectionTest, SwitchingPathsMovesTheChannelAndClosesTheOneLeft) {
  // Both paths are plugged, but the connection is opened on the cable first.
  koru::test::SimulatedChannel sim(SimModel::Keyboard);
  sim.device->PlugCable();
  sim.device->PlugReceiver();
  CDeviceConnection connection;
  ASSERT_TRUE(connection.OpenCommandEndpoint(false, sim.PathOf(*sim.device->CableId()), CDeviceChannel::kCableMode));
  EXPECT_FALSE(connection.IsReceiverMode());
  EXPECT_FALSE(connection.ReceiverLinkAnswers());  // by cable there is no link to ask

  // Switching to the receiver adopts the receiver chunk size and closes the cable endpoint.
  // ReceiverLinkAnswers then follows the simulated link state.
  ASSERT_TRUE(connection.SwitchTo(true, sim.PathOf(*sim.device->ReceiverId())));
  EXPECT_TRUE(connection.IsReceiverMode());
  EXPECT_EQ(connection.Channel().GetChunkSize(), CDeviceChannel::kReceiverChunkSize);
  EXPECT_FALSE(connection.Channel().CableEndpoint().IsOpen());
  EXPECT_TRUE(connection.ReceiverLinkAnswers());
  sim.device->SetLinkUp(false);
  EXPECT_FALSE(connection.ReceiverLinkAnswers());

  // A failed switch leaves the connection closed. CloseCommandEndpoints afterwards also closes the
  // receiver endpoint.
  EXPECT_FALSE(connection.SwitchTo(false, "no such path"));
  EXPECT_FALSE(connection.IsOpen());
  connection.CloseCommandEndpoints();
  EXPECT_FALSE(connection.Channel().ReceiverEndpoint().IsOpen());
}

TEST(DeviceConnectionTest, ANotificationHandleOnTheCommandInterfaceHearsItAndGoesWithIt) {
  koru::test::SimulatedChannel sim(SimModel::Headset);
  CDeviceConnection connection;
  EXPECT_FALSE(connection.OpenNotifyOnCommandInterface()) << "nothing is open yet";
  sim.device->PlugCable();
  const std::string path = sim.PathOf(*sim.device->CableId());
  ASSERT_TRUE(connection.OpenCommandEndpoint(false, path, CDeviceChannel::kCableMode));
  // This notify handle shares the cable command interface, and it reads the firmware's kReload
  // notification with a 1000 timeout.
  ASSERT_TRUE(connection.OpenNotifyOnCommandInterface());
  ASSERT_TRUE(sim.firmware->SendNotification(koru::notify::kReload));
  EXPECT_EQ(connection.NotifyEndpoint(false).ReadFirstInputValue(1000), std::optional<uint32_t>(koru::notify::kReload));
  // The device went: its one interface is gone, both handles with it.
  connection.CloseCommandEndpoints();
  EXPECT_FALSE(connection.IsNotifyEndpointOpen(false));

  // A notification interface of its own stays until it is closed itself.
  ASSERT_TRUE(connection.OpenCommandEndpoint(false, path, CDeviceChannel::kCableMode));
  // A notify endpoint opened on its own path stays open when the cable command endpoint is closed.
  ASSERT_TRUE(connection.OpenNotifyEndpoint(false, path));
  connection.CloseCommandEndpoint(false);
  EXPECT_TRUE(connection.IsNotifyEndpointOpen(false));
}

TEST(DeviceConnectionTest, ThePowerBlockIsReadOnlyWhileTheWirelessDeviceCanBeReached) {
  koru::test::SimulatedChannel sim(SimModel::Mouse);
  sim.firmware->SetBattery(57);
  sim.device->PlugReceiver();
  CDeviceConnection connection;
  CDeviceConnection::PowerBlock block{};
  // With nothing open, the read fails.
  EXPECT_FALSE(connection.ReadPowerBlock(false, true, block));  // closed
  ASSERT_TRUE(connection.SwitchTo(true, sim.PathOf(*sim.device->ReceiverId())));

  // The block is read only when polling is on and the link is up. powerReads proves that the other
  // cases send no ReadPowerStatus frame at all.
  struct Case {
    const char* name;
    bool linkUp;
    bool polling;
    bool read;
    int powerReads;  // frames of ReadPowerStatus the device saw
  } const cases[] = {
      {"polling paused", true, false, false, 0},
      {"link down", false, true, false, 0},
      {"reachable", true, true, true, 1},
  };
  for (const Case& c : cases) {
    sim.device->SetLinkUp(c.linkUp);
    const int before = CountOf(*sim.firmware, cmd::kReadPowerStatus);
    // The block is cleared for each case, so the values checked after the loop come only from the
    // reachable read.
    block = {};
    EXPECT_EQ(connection.ReadPowerBlock(true, c.polling, block), c.read) << c.name;
    EXPECT_EQ(CountOf(*sim.firmware, cmd::kReadPowerStatus) - before, c.powerReads) << c.name;
  }
  // Read through the receiver, the block reports battery 57 and connection 1; read by cable it
  // reports connection 0.
  EXPECT_EQ(block[koru::memory::kPowerBatteryLevel], 57);
  EXPECT_EQ(block[koru::memory::kPowerConnection], 1);

  sim.device->PlugCable();
  ASSERT_TRUE(connection.SwitchTo(false, sim.PathOf(*sim.device->CableId())));
  ASSERT_TRUE(connection.ReadPowerBlock(false, false, block));  // a device without a link is always asked
  EXPECT_EQ(block[koru::memory::kPowerConnection], 0);
}

// The bracket is closed whatever the body did, and never opened twice.
TEST(SessionBracketTest, EndSessionFollowsEveryBegunSession) {
  // A failed begin must skip the body and send no end. A failed body must still be followed by
  // exactly one end.
  struct Case {
    const char* name;
    bool failBegin;
    bool failBody;
    int beginResult;
    bool bodyRan;
    int ends;
  } const cases[] = {
      {"every step succeeds", false, false, result::kSuccess, true, 1},
      {"the body fails", false, true, result::kSuccess, true, 1},
      {"the device refuses the session", true, false, result::kStatusFailed, false, 0},
  };
  for (const Case& c : cases) {
    koru::test::SimulatedChannel sim(SimModel::Keyboard);
    CDeviceConnection connection;
    sim.device->PlugCable();
    ASSERT_TRUE(connection.OpenCommandEndpoint(false, sim.PathOf(*sim.device->CableId()), CDeviceChannel::kCableMode));
    // A fault makes the firmware answer StatusFailed to the named command.
    if (c.failBegin) sim.firmware->AddFault({.action = FaultAction::StatusFailed, .command = cmd::kBeginSession});
    if (c.failBody) sim.firmware->AddFault({.action = FaultAction::StatusFailed, .command = cmd::kReadDeviceInfo});
    bool ran = false;
    uint8_t info[64] = {};
    // RunInSession begins a session, runs the body only if the begin succeeded, and ends any
    // session it began.
    const koru::SessionResult session = connection.RunInSession([&] {
      ran = true;
      return ReadDeviceInfo(connection.Channel(), info);
    });
    EXPECT_EQ(session.begin, c.beginResult) << c.name;
    EXPECT_EQ(ran, c.bodyRan) << c.name;
    EXPECT_EQ(CountOf(*sim.firmware, cmd::kEndSession), c.ends) << c.name;
    EXPECT_FALSE(sim.firmware->SessionOpen()) << c.name;
    // Succeeded is true only when both the begin and the body returned kSuccess.
    EXPECT_EQ(session.Succeeded(result::kSuccess), !c.failBegin && !c.failBody) << c.name;
  }
}

}  // namespace
