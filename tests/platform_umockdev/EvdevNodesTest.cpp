// The evdev capture source over udev and libevdev against emulated event
// nodes: found through their USB device, set up with libevdev (its ioctls
// answered from a recording), read as the kernel would deliver, followed when
// plugged in, and refused with a reason that names the optional rule.
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/DeviceCatalogue.h"
#include "platform/input/EvdevCaptureSource.h"
#include "tests/platform_input/CaptureTestSupport.h"
#include "tests/platform_umockdev/UmockdevFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using koru::input::CaptureEvent;
using koru::input::EvdevCaptureSource;
using koru::input::InputKind;
using koru::input::test::RecordingSink;
using koru::input::test::UiQueue;
using koru::input::test::WaitForEvents;

constexpr char kKeyboardHid[] = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:320F:5055.0001";
constexpr char kMouseHid[] = "/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/0003:320F:50EF.0005";
constexpr char kMousePadHid[] = "/devices/pci0000:00/0000:00:14.0/usb1/1-6/1-6:1.0/0003:320F:1004.0009";

// An input device with its event node below a hid device, in umockdev's format.
std::string EventNodeBelow(const std::string& hid, int number) {
  const std::string input = hid + "/input/input" + std::to_string(number);
  return "P: " + input + "\nE: SUBSYSTEM=input\nA: name=emulated\n\n" + "P: " + input + "/event" +
         std::to_string(number) + "\nN: input/event" + std::to_string(number) + "\nE: DEVNAME=/dev/input/event" +
         std::to_string(number) + "\nE: SUBSYSTEM=input\n\n";
}

std::string Hex(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  std::string text;
  char digits[3];
  for (uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text;
}

// What libevdev asks of a node when it sets itself up: a device with keys
// (A, S, D, space) and the three main mouse buttons, nothing else. The clock
// cannot be set on an emulated node, so the events carry the time of reading.
std::string KeyNodeIoctls(const std::string& devnode) {
  std::vector<uint8_t> keys(96);
  for (int code : {KEY_A, KEY_S, KEY_D, KEY_SPACE, BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}) keys[code / 8] |= 1 << (code % 8);
  std::string text = "@DEV " + devnode + "\n";
  text += "EVIOCGBIT(0) 8 " + Hex({1 << EV_SYN | 1 << EV_KEY}, 8) + "\n";
  text += "EVIOCGNAME 9 " + Hex({'e', 'm', 'u', 'l', 'a', 't', 'e', 'd', 0}, 255) + "\n";
  text += "EVIOCGID 0 " + Hex({BUS_USB, 0, 0x0f, 0x32, 0x55, 0x50, 1, 1}, 8) + "\n";
  text += "EVIOCGVERSION 0 " + Hex({1, 0, 1, 0}, 4) + "\n";
  text += "EVIOCGPROP 0 " + Hex({}, 8) + "\n";
  for (int type : {EV_REL, EV_ABS, EV_LED, EV_SW, EV_MSC, EV_SND}) {
    text += "EVIOCGBIT(" + std::to_string(type) + ") 8 " + Hex({}, 8) + "\n";
  }
  text += "EVIOCGBIT(1) 96 " + Hex(keys, 96) + "\n";
  text += "EVIOCGBIT(21) 16 " + Hex({}, 16) + "\n";
  text += "EVIOCGKEY 0 " + Hex({}, 96) + "\n";
  text += "EVIOCGLED 0 " + Hex({}, 8) + "\n";
  text += "EVIOCGSW 0 " + Hex({}, 8) + "\n";
  return text;
}

class EvdevNodesTest : public koru::test::UmockdevFixture {
 protected:
  // An event node below `hid`, answering libevdev and passing records through
  // unaltered. Adding it announces it (umockdev sends "add"), so its ioctl
  // answers are in place first: a capture running now may open it at once.
  void AddEventNode(const std::string& hid, int number) {
    const std::string devnode = "/dev/input/event" + std::to_string(number);
    const std::string recording = temp_ / ("event" + std::to_string(number) + ".ioctl");
    std::ofstream(recording) << KeyNodeIoctls(devnode);
    std::string error;
    ASSERT_TRUE(testbed_->LoadIoctls(devnode, recording, &error)) << error;
    ASSERT_TRUE(testbed_->AddDevices(EventNodeBelow(hid, number), &error)) << error;
    ASSERT_TRUE(testbed_->PassBytesUnaltered(devnode));
  }

  // Plays the device: one key or button record and its report.
  void DeviceSends(int number, uint16_t code, int32_t value) {
    const int fd = testbed_->DeviceSide("/dev/input/event" + std::to_string(number));
    ASSERT_GE(fd, 0);
    input_event records[2] = {};
    records[0].type = EV_KEY;
    records[0].code = code;
    records[0].value = value;
    records[1].type = EV_SYN;
    records[1].code = SYN_REPORT;
    ASSERT_EQ(write(fd, records, sizeof records), static_cast<ssize_t>(sizeof records));
  }

  koru::test::TempFolder temp_;
  UiQueue ui_;
  RecordingSink sink_;
  EvdevCaptureSource source_{ui_.Poster(), KeyboardAndMouseProducts()};
  std::string error_;
};

TEST_F(EvdevNodesTest, ReadsTheKeyboardsEventNodeAndNotTheMousePads) {
  ASSERT_NO_FATAL_FAILURE(Add("keyboard-cable.umockdev"));
  ASSERT_NO_FATAL_FAILURE(Add("mousepad.umockdev"));
  ASSERT_NO_FATAL_FAILURE(AddEventNode(kKeyboardHid, 3));
  ASSERT_NO_FATAL_FAILURE(AddEventNode(kMousePadHid, 9));
  ASSERT_TRUE(source_.Start(sink_, error_)) << error_;

  // The mouse pad is the maker's too, but no keyboard or mouse: never opened, so never heard.
  ASSERT_NO_FATAL_FAILURE(DeviceSends(9, KEY_S, 1));
  ASSERT_NO_FATAL_FAILURE(DeviceSends(3, KEY_A, 1));
  ASSERT_NO_FATAL_FAILURE(DeviceSends(3, KEY_A, 0));
  ASSERT_TRUE(WaitForEvents(ui_, sink_, 2));
  source_.Stop();
  ASSERT_EQ(sink_.events.size(), 2u);
  EXPECT_EQ(sink_.events[0].kind, InputKind::Key);
  EXPECT_EQ(sink_.events[0].code, KEY_A);
  EXPECT_TRUE(sink_.events[0].down);
  EXPECT_FALSE(sink_.events[1].down);
  EXPECT_GT(sink_.events[0].timeMs, 0u);  // the time of reading, as the node's clock could not be set
}

TEST_F(EvdevNodesTest, FollowsAMousePluggedInWhileRecording) {
  ASSERT_NO_FATAL_FAILURE(Add("keyboard-cable.umockdev"));
  ASSERT_NO_FATAL_FAILURE(AddEventNode(kKeyboardHid, 3));
  ASSERT_TRUE(source_.Start(sink_, error_)) << error_;

  ASSERT_NO_FATAL_FAILURE(Add("mouse-cable.umockdev"));
  ASSERT_NO_FATAL_FAILURE(AddEventNode(kMouseHid, 5));  // announced with an "add" uevent
  // The click waits in the node until the worker, told by the uevent, opens and reads it.
  ASSERT_NO_FATAL_FAILURE(DeviceSends(5, BTN_RIGHT, 1));
  ASSERT_TRUE(WaitForEvents(ui_, sink_, 1));
  EXPECT_EQ(sink_.events[0].kind, InputKind::MouseButton);
  EXPECT_EQ(sink_.events[0].code, koru::input::kButtonRight);
}

TEST_F(EvdevNodesTest, WithoutTheMakersKeyboardOrMouseStartSaysSo) {
  ASSERT_NO_FATAL_FAILURE(Add("mousepad.umockdev"));
  ASSERT_NO_FATAL_FAILURE(AddEventNode(kMousePadHid, 9));
  EXPECT_FALSE(source_.Start(sink_, error_));
  EXPECT_NE(error_.find("None of the maker's keyboards or mice"), std::string::npos) << error_;
  EXPECT_FALSE(source_.IsRunning());
}

TEST_F(EvdevNodesTest, ANodeClosedToTheUserNamesTheOptionalRule) {
  ASSERT_NO_FATAL_FAILURE(Add("keyboard-cable.umockdev"));
  ASSERT_NO_FATAL_FAILURE(AddEventNode(kKeyboardHid, 3));
  ASSERT_TRUE(testbed_->DenyAccess("/dev/input/event3"));
  bool started = true;
  if (!koru::test::RunWithoutPermissionOverride([&] { started = source_.Start(sink_, error_); })) {
    GTEST_SKIP() << "root's override of file permissions cannot be given up here";
  }
  EXPECT_FALSE(started);
  EXPECT_FALSE(source_.IsRunning());
  EXPECT_NE(error_.find("No permission"), std::string::npos) << error_;
  EXPECT_NE(error_.find("71-koru7315-input.rules"), std::string::npos) << error_;
}

}  // namespace
