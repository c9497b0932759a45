// The scanner thread over the real backend meets the keyboard unplugged and
// plugged again through udev's events alone: its listing is kept for an hour
// unless the udev monitor reports a change, so a missed uevent fails here.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "catalogue/CDeviceScanner.h"
#include "platform/hid/LinuxHidrawBackend.h"
#include "tests/catalogue/ScannerTestSupport.h"
#include "tests/platform_umockdev/UmockdevFixture.h"
#include "tests/support/ScopedHidBackends.h"
#include "tests/support/WaitUntil.h"

namespace {

using koru::test::SinkEvent;

// The keyboard's node as the record places it. The test removes it and brings it back as hidraw4.
constexpr char kNodeDevpath[] = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:320F:5055.0002/hidraw/hidraw1";
constexpr int kCommandRow = 0;  // the keyboard's command collection
constexpr int kConsumerRow = 1;

class ScannerHotplugTest : public koru::test::UmockdevFixture {};

TEST_F(ScannerHotplugTest, AKeyboardPluggedAgainReachesTheScannerThroughUdev) {
  ASSERT_NO_FATAL_FAILURE(Add("keyboard-cable.umockdev"));
  koru::test::ScopedHidBackends backends{{std::make_shared<koru::hid::LinuxHidrawBackend>()}};
  CInterfaceSlotList slots;
  koru::test::RecordingSink sink;
  // The last argument is how long a listing is kept, an hour, while the waits below are far
  // shorter.
  CDeviceScanner scanner(slots, sink, CDeviceScanner::kDefaultPeriod, std::chrono::hours(1));
  ASSERT_TRUE(scanner.Start());
  // The node's two collections fill rows 0 and 1.
  ASSERT_TRUE(sink.WaitFor(SinkEvent::Attached, 2));
  EXPECT_EQ(sink.Slots(SinkEvent::Attached), (std::vector<int>{kCommandRow, kConsumerRow}));

  const std::string nodeSyspath = std::string("/sys") + kNodeDevpath;
  // The remove uevent goes out while the device is still in sysfs, and only then is the device
  // dropped.
  testbed_->Uevent(nodeSyspath, "remove");
  testbed_->RemoveDevice(nodeSyspath);
  ASSERT_TRUE(sink.WaitFor(SinkEvent::Detached, 2));
  EXPECT_EQ(sink.Slots(SinkEvent::Detached), (std::vector<int>{kCommandRow, kConsumerRow}));

  std::string error;
  // The node's device is taken from the same record and renumbered to hidraw4, since the removed
  // hidraw1 cannot come back under its old name.
  const std::string node = koru::test::UmockdevTestbed::RecordDevice("keyboard-cable.umockdev", kNodeDevpath, &error);
  ASSERT_FALSE(node.empty()) << error;
  ASSERT_TRUE(testbed_->AddDevices(koru::test::UmockdevTestbed::RenumberedNode(node, 1, 4), &error)) << error;
  // The syspath with its last character swapped: .../hidraw/hidraw1 becomes .../hidraw/hidraw4,
  // matching the renumbered device.
  testbed_->Uevent(nodeSyspath.substr(0, nodeSyspath.size() - 1) + "4", "add");
  ASSERT_TRUE(sink.WaitFor(SinkEvent::Attached, 4));
  // The scanner is stopped before the rows are read, so its thread no longer writes them. Both
  // rows now carry hidraw4 in their paths.
  scanner.Stop();
  EXPECT_EQ(slots.PathOf(kCommandRow),
            R"(\\?\hid#vid_320f&pid_5055&mi_01&col04#hidraw4#{4d1e55b2-f16f-11cf-88cb-001111000030})");
  EXPECT_EQ(slots.PathOf(kConsumerRow),
            R"(\\?\hid#vid_320f&pid_5055&mi_01&col03#hidraw4#{4d1e55b2-f16f-11cf-88cb-001111000030})");
}

}  // namespace
