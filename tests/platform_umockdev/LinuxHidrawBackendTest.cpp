// The Linux hidraw backend as users with real devices meet it, against the
// keyboard by cable and its receiver, both plugged, emulated by umockdev
// (records/keyboard-cable.umockdev, records/keyboard-receiver.umockdev).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <thread>

#include "catalogue/UdevChangeWatch.h"
#include "platform/hid/LinuxHidrawBackend.h"
#include "sim/ReportDescriptors.h"
#include "tests/platform_umockdev/UmockdevFixture.h"
#include "tests/support/WaitUntil.h"

namespace koru::hid {
namespace {

constexpr char kInterface1Syspath[] = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1";
constexpr char kNodeDevpath[] = "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:320F:5055.0002/hidraw/hidraw1";
constexpr char kVendorPath[] =
    R"(\\?\hid#vid_320f&pid_5055&mi_01&col04#hidraw1#{4d1e55b2-f16f-11cf-88cb-001111000030})";
constexpr char kConsumerPath[] =
    R"(\\?\hid#vid_320f&pid_5055&mi_01&col03#hidraw1#{4d1e55b2-f16f-11cf-88cb-001111000030})";
constexpr char kNode[] = "/dev/hidraw1";
constexpr size_t kCommandReportBytes = 64;  // report ID 4 and 63 data bytes

class LinuxHidrawBackendUmockdevTest : public test::UmockdevFixture {
 protected:
  void SetUp() override {
    UmockdevFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Add("keyboard-cable.umockdev"));
    ASSERT_NO_FATAL_FAILURE(Add("keyboard-receiver.umockdev"));
    ASSERT_TRUE(testbed_->PassBytesUnaltered(kNode));
  }

  std::unique_ptr<Connection> OpenReadWrite(const std::string& path) {
    OpenError error = OpenError::Other;
    auto connection = backend_.Open(path, OpenMode{.read = true, .write = true}, &error);
    EXPECT_EQ(error, OpenError::None);
    return connection;
  }

  // Plays the device: sends one input report up the node.
  void DeviceSends(const std::vector<uint8_t>& report) {
    const int fd = testbed_->DeviceSide(kNode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, report.data(), report.size()), static_cast<ssize_t>(report.size())) << errno;
  }

  LinuxHidrawBackend backend_;
};

size_t PathsOfProduct(LinuxHidrawBackend& backend, uint16_t productId) {
  std::vector<InterfaceInfo> found;
  if (!backend.Enumerate(found)) return 0;
  return std::count_if(found.begin(), found.end(), [&](const InterfaceInfo& i) { return i.productId == productId; });
}

std::vector<uint8_t> CommandReport(uint8_t first) {
  std::vector<uint8_t> report(kCommandReportBytes, 0);
  report[0] = 4;
  for (size_t i = 1; i < report.size(); ++i) report[i] = static_cast<uint8_t>(first + i);
  return report;
}

TEST_F(LinuxHidrawBackendUmockdevTest, ListsEachCollectionOfEachInterfaceWithItsNumbers) {
  std::vector<InterfaceInfo> found;
  ASSERT_TRUE(backend_.Enumerate(found));
  struct Expected {
    const char* path;
    uint16_t productId;
    int interfaceNumber;
    int collectionNumber;
  };
  const Expected expected[] = {
      {R"(\\?\hid#vid_320f&pid_5055&mi_00#hidraw0#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x5055, 0, 0},
      {R"(\\?\hid#vid_320f&pid_5055&mi_01&col01#hidraw1#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x5055, 1, 1},
      {R"(\\?\hid#vid_320f&pid_5055&mi_01&col02#hidraw1#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x5055, 1, 2},
      {kConsumerPath, 0x5055, 1, 3},
      {kVendorPath, 0x5055, 1, 4},
      {R"(\\?\hid#vid_320f&pid_5088&mi_00#hidraw2#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x5088, 0, 0},
      {R"(\\?\hid#vid_320f&pid_5088&mi_01&col01#hidraw3#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x5088, 1, 1},
      {R"(\\?\hid#vid_320f&pid_5088&mi_01&col02#hidraw3#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x5088, 1, 2},
      {R"(\\?\hid#vid_320f&pid_5088&mi_01&col03#hidraw3#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x5088, 1, 3},
      {R"(\\?\hid#vid_320f&pid_5088&mi_01&col04#hidraw3#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0x5088, 1, 4},
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(found[i].path, expected[i].path);
    EXPECT_EQ(found[i].interfaceNumber, expected[i].interfaceNumber);
    EXPECT_EQ(found[i].collectionNumber, expected[i].collectionNumber);
    EXPECT_EQ(found[i].vendorId, 0x320F);
    EXPECT_EQ(found[i].productId, expected[i].productId);
    EXPECT_EQ(found[i].versionNumber, 0x0105);
    EXPECT_EQ(found[i].reportDescriptor,
              found[i].interfaceNumber == 0 ? sim::BootKeyboardDescriptor() : sim::VendorInterfaceDescriptor());
  }
}

TEST_F(LinuxHidrawBackendUmockdevTest, PathExistsOnlyWhileItsNodeIsThere) {
  EXPECT_TRUE(backend_.Exists(kVendorPath));
  // The same node under another product's name is not the device the path named.
  EXPECT_FALSE(
      backend_.Exists(R"(\\?\hid#vid_320f&pid_5088&mi_01&col04#hidraw1#{4d1e55b2-f16f-11cf-88cb-001111000030})"));
  testbed_->RemoveDevice(kInterface1Syspath);
  EXPECT_FALSE(backend_.Exists(kVendorPath));
  std::vector<InterfaceInfo> found;
  ASSERT_TRUE(backend_.Enumerate(found));
  // Interface 0 of the keyboard and the receiver's five paths stay.
  ASSERT_EQ(found.size(), 6u);
  EXPECT_TRUE(std::none_of(found.begin(), found.end(),
                           [](const InterfaceInfo& i) { return i.productId == 0x5055 && i.interfaceNumber == 1; }));
  EXPECT_TRUE(
      backend_.Exists(R"(\\?\hid#vid_320f&pid_5088&mi_01&col04#hidraw3#{4d1e55b2-f16f-11cf-88cb-001111000030})"));
}

TEST_F(LinuxHidrawBackendUmockdevTest, TheUdevWatchSeesTheKeyboardUnpluggedAndPluggedAgain) {
  auto watch = UdevChangeWatch::Create();
  ASSERT_TRUE(watch);
  EXPECT_FALSE(watch->Changed());

  // The vendor interface's node goes and comes back under another number, as
  // when another device took its number meanwhile. (umockdev can neither bring
  // back a removed node under its old name nor a removed USB device: their
  // links stay behind.)
  const std::string nodeSyspath = std::string("/sys") + kNodeDevpath;
  testbed_->Uevent(nodeSyspath, "remove");
  testbed_->RemoveDevice(nodeSyspath);
  ASSERT_TRUE(test::WaitUntil([&] { return watch->Changed(); }));
  EXPECT_EQ(PathsOfProduct(backend_, 0x5055), 1u);
  EXPECT_FALSE(watch->Changed());

  std::string error;
  std::string node = test::UmockdevTestbed::RecordDevice("keyboard-cable.umockdev", kNodeDevpath, &error);
  ASSERT_FALSE(node.empty()) << error;
  ASSERT_TRUE(testbed_->AddDevices(test::UmockdevTestbed::RenumberedNode(node, 1, 4), &error)) << error;
  const std::string renamedSyspath = nodeSyspath.substr(0, nodeSyspath.size() - 1) + "4";
  testbed_->Uevent(renamedSyspath, "add");
  ASSERT_TRUE(test::WaitUntil([&] { return watch->Changed(); }));
  EXPECT_EQ(PathsOfProduct(backend_, 0x5055), 5u);
  EXPECT_TRUE(
      backend_.Exists(R"(\\?\hid#vid_320f&pid_5055&mi_01&col04#hidraw4#{4d1e55b2-f16f-11cf-88cb-001111000030})"));
  EXPECT_FALSE(backend_.Exists(kVendorPath));
}

TEST_F(LinuxHidrawBackendUmockdevTest, WritesAReportToTheNode) {
  auto connection = OpenReadWrite(kVendorPath);
  ASSERT_TRUE(connection);
  const auto report = CommandReport(0x10);
  const IoResult result = connection->Write(report, 1000);
  ASSERT_EQ(result.status, IoStatus::Done);
  EXPECT_EQ(result.transferred, report.size());
  std::array<uint8_t, 2 * kCommandReportBytes> received{};
  const int fd = testbed_->DeviceSide(kNode);
  ASSERT_GE(fd, 0);
  const ssize_t got = read(fd, received.data(), received.size());
  ASSERT_EQ(got, static_cast<ssize_t>(report.size()));
  EXPECT_TRUE(std::equal(report.begin(), report.end(), received.begin()));
}

TEST_F(LinuxHidrawBackendUmockdevTest, ReadsOnlyTheReportsOfItsCollection) {
  auto vendor = OpenReadWrite(kVendorPath);
  ASSERT_TRUE(vendor);
  // A key report (collection 1) comes first; the command collection must not see it.
  std::vector<uint8_t> keys(17, 0);
  keys[0] = 1;
  keys[3] = 0x20;
  // The emulated node is a byte stream, where two reports sent back to back may
  // arrive as one read; a hidraw node hands them over one by one. So each report
  // goes up alone: the key report waits in the node before the first read.
  DeviceSends(keys);
  ASSERT_TRUE(test::WaitUntil([&] { return testbed_->UnreadBytes(kNode) == static_cast<int>(keys.size()); }));
  std::array<uint8_t, kCommandReportBytes> buffer{};
  EXPECT_EQ(vendor->Read(buffer, 50).status, IoStatus::TimedOut);
  EXPECT_EQ(testbed_->UnreadBytes(kNode), 0);

  const auto command = CommandReport(0x40);
  DeviceSends(command);
  const IoResult result = vendor->Read(buffer, kInfiniteTimeout);
  ASSERT_EQ(result.status, IoStatus::Done);
  ASSERT_EQ(result.transferred, command.size());
  EXPECT_TRUE(std::equal(command.begin(), command.end(), buffer.begin()));
}

TEST_F(LinuxHidrawBackendUmockdevTest, ANodeWithoutPermissionIsRefusedAsSuch) {
  ASSERT_TRUE(testbed_->DenyAccess(kNode));
  OpenError error = OpenError::None;
  std::unique_ptr<Connection> connection;
  if (!test::RunWithoutPermissionOverride(
          [&] { connection = backend_.Open(kVendorPath, OpenMode{.read = true, .write = true}, &error); })) {
    GTEST_SKIP() << "root's override of file permissions cannot be given up here";
  }
  EXPECT_FALSE(connection);
  EXPECT_EQ(error, OpenError::AccessDenied);
}

TEST_F(LinuxHidrawBackendUmockdevTest, AReadWithNothingToReadTimesOut) {
  auto connection = OpenReadWrite(kVendorPath);
  ASSERT_TRUE(connection);
  std::array<uint8_t, kCommandReportBytes> buffer{};
  EXPECT_EQ(connection->Read(buffer, 20).status, IoStatus::TimedOut);
}

TEST_F(LinuxHidrawBackendUmockdevTest, CancelWakesAReadBlockedOnTheNode) {
  auto connection = OpenReadWrite(kVendorPath);
  ASSERT_TRUE(connection);
  std::atomic<bool> returned = false;
  IoStatus status = IoStatus::Failed;
  std::thread reader([&] {
    std::array<uint8_t, kCommandReportBytes> buffer{};
    status = connection->Read(buffer, kInfiniteTimeout).status;
    returned = true;
  });
  // Most often the reader is blocked in poll by now; a cancel that comes first
  // must end the read all the same.
  connection->Cancel();
  const bool woken = test::WaitUntil([&] { return returned.load(); });
  // A cancel that did not wake the reader fails the test instead of hanging it.
  if (!woken) DeviceSends(CommandReport(0));
  reader.join();
  EXPECT_TRUE(woken);
  EXPECT_EQ(status, IoStatus::Cancelled);
}

}  // namespace
}  // namespace koru::hid
