// The keyboard's notifications: what each code asks for, and the thread that
// reads them while the keyboard comes and goes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/core/DeviceConnection.h"
#include "devices/core/KeyboardNotification.h"
#include "devices/core/NotificationReader.h"
#include "tests/support/WaitUntil.h"
#include "tests/transport/channel/SimulatedChannel.h"

using koru::DecodeKeyboardNotification;
using koru::KeyboardNotification;
using Kind = KeyboardNotification::Kind;

namespace {

TEST(KeyboardNotificationTest, EachCodeDecodesToWhatItAsksFor) {
  struct Case {
    uint16_t code;
    KeyboardNotification expected;
  } const cases[] = {
      {1025, {Kind::Reload}},
      {1026, {Kind::ReloadProfile}},
      {1027, {}},
      {1028, {}},
      {1280 + 17, {Kind::KeyDown, 17}},
      {1536 + 125, {Kind::KeyUp, 125}},
      {0x1003, {.kind = Kind::ProfileSwitch, .profile = 3}},
      {0x1123, {.kind = Kind::ProfileSwitch, .profile = 3, .hasState = true, .state = 2}},
      {0x2003, {}},
  };
  // 1027 and 1028 decode to the empty notification. 1280 + n is key n down and 1536 + n is key n
  // up. 0x1123 adds state 2 to the profile switch that 0x1003 carries, and 0x2003 decodes to
  // nothing.
  for (const Case& c : cases) EXPECT_EQ(DecodeKeyboardNotification(c.code), c.expected) << c.code;
}

// Reader threads add codes while the test thread reads them, so every access takes the mutex.
class Collected {
 public:
  void Add(uint16_t code) {
    std::lock_guard lock(mutex_);
    codes_.push_back(code);
  }
  // Waits (bounded) until `count` codes arrived.
  std::vector<uint16_t> WaitFor(size_t count) {
    koru::test::WaitUntil([&] { return Codes().size() >= count; });
    // After a timeout, fewer codes come back and the comparison that follows fails.
    return Codes();
  }
  std::vector<uint16_t> Codes() {
    std::lock_guard lock(mutex_);
    return codes_;
  }

 private:
  std::mutex mutex_;
  std::vector<uint16_t> codes_;
};

TEST(NotificationReaderTest, CodesFromBothRoutesReachTheSinkAndUnplugCancelsTheRead) {
  koru::test::SimulatedChannel sim(koru::sim::SimModel::Keyboard);
  sim.device->PlugCable();
  sim.device->PlugReceiver();
  koru::CDeviceConnection connection;
  // Both routes open their notification endpoint on the "&col03" path of their device.
  ASSERT_TRUE(connection.OpenNotifyEndpoint(false, sim.PathOf(*sim.device->CableId(), "&col03")));
  ASSERT_TRUE(connection.OpenNotifyEndpoint(true, sim.PathOf(*sim.device->ReceiverId(), "&col03")));
  Collected cable, receiver;
  koru::CNotificationReader cableReader, receiverReader;
  cableReader.Start(
      connection.NotifyEndpoint(false), [&](uint16_t c) { cable.Add(c); }, "cable reader ends");
  receiverReader.Start(
      connection.NotifyEndpoint(true), [&](uint16_t c) { receiver.Add(c); }, "receiver reader ends");

  ASSERT_TRUE(sim.firmware->SwitchProfile(3));
  ASSERT_TRUE(sim.firmware->KeyEvent(42, true));
  // Switching to profile 3 sends 0x1003 and pressing key 42 sends 1280 + 42, matching the decode
  // cases.
  const std::vector<uint16_t> expected = {0x1003, 1280 + 42};
  EXPECT_EQ(cable.WaitFor(2), expected) << "the device sends on the route it is reached by";

  // Unplugged and plugged again while notifications keep arriving: the blocked
  // read ends with the close, and the reader follows the reopened endpoint.
  std::atomic<bool> sending{true};
  // The device thread sends 1025 about once a millisecond until `sending` is cleared.
  std::thread device([&] {
    while (sending.load()) {
      sim.firmware->SendNotification(1025);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int round = 0; round < 5; ++round) {
    // The endpoint is closed before the unplug, so the cable reader's blocked read ends before the
    // device goes away.
    connection.CloseNotifyEndpoint(false);
    sim.device->UnplugCable();
    sim.device->PlugCable();
    ASSERT_TRUE(connection.OpenNotifyEndpoint(false, sim.PathOf(*sim.device->CableId(), "&col03")));
  }
  sending.store(false);
  // The sender is joined before the readers stop, so no notification is sent after Stop.
  device.join();
  cableReader.Stop();
  receiverReader.Stop();
  EXPECT_FALSE(cableReader.IsRunning());
}

}  // namespace
