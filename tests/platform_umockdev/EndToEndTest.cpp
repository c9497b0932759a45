// The keyboard by cable through the real backend, its node answered by the
// simulated firmware (NodeFirmwareBridge): the scanner finds it, the device
// channel reads it, and koructl, started under umockdev's preload, does too.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CDeviceScanner.h"
#include "platform/hid/LinuxHidrawBackend.h"
#include "platform/hid/VirtualHidBus.h"
#include "protocol/DeviceCommands.h"
#include "protocol/DeviceLayouts.h"
#include "protocol/SessionBracket.h"
#include "sim/SimulatedDevice.h"
#include "sim/firmware/DeviceFirmware.h"
#include "tests/catalogue/ScannerTestSupport.h"
#include "tests/platform_umockdev/NodeFirmwareBridge.h"
#include "tests/platform_umockdev/UmockdevFixture.h"
#include "tests/support/ScopedHidBackends.h"
#include "transport/CDeviceChannel.h"

namespace koru {
namespace {

// One of the maker's devices on one route, and its command interface's slot.
struct Route {
  const char* record;
  const char* node;  // interface 1
  sim::SimModel model;
  sim::Appearance appearance;
  int row;
  size_t recordLength;  // what a profile's settings record is read as
};

bool ViaReceiver(const Route& route) { return route.appearance == sim::Appearance::Receiver; }

// What the program reads of a device: its information block and the settings record of profile 0.
struct Reading {
  std::array<uint8_t, info::kSize> info{};
  std::vector<uint8_t> record;
  int result = -1;
};

// Through the channel as the main window opens it on attach.
Reading ReadDevice(const std::string& path, const Route& route) {
  Reading reading;
  reading.record.resize(route.recordLength);
  CDeviceChannel channel;
  const bool receiver = ViaReceiver(route);
  const int mode = route.model == sim::SimModel::MousePad ? 0
                   : receiver                             ? CDeviceChannel::kReceiverMode
                                                          : CDeviceChannel::kCableMode;
  if (!channel.OpenEndpoint(receiver, path, mode)) return reading;
  const SessionResult session = RunInSession(channel, [&] {
    const int r = ReadDeviceInfo(channel, reading.info.data());
    return r != result::kSuccess ? r : ReadProfileData(channel, reading.record.data(), reading.record.size(), 0);
  });
  reading.result = session.begin != result::kSuccess ? session.begin : session.body;
  channel.CloseEndpoint(receiver);
  return reading;
}

// The same device on the virtual bus, as the program reads it there.
Reading ReadSimulatedDevice(const Route& route) {
  auto bus = std::make_shared<hid::VirtualHidBus>();
  test::ScopedHidBackends backends{{bus}};
  auto device = sim::SimulatedDevice::Create(route.model, bus);
  device->SetFirmware(sim::MakeDeviceFirmware(device));
  if (ViaReceiver(route)) {
    device->PlugReceiver();
  } else {
    device->PlugCable();
  }
  std::string path;
  for (const std::string& p : bus->PathsOf(*(ViaReceiver(route) ? device->ReceiverId() : device->CableId())))
    if (p.find("&col04#") != std::string::npos) path = p;
  Reading reading = ReadDevice(path, route);
  device->UnplugCable();
  device->UnplugReceiver();
  return reading;
}

constexpr Route kKeyboardByCable{
    "keyboard-cable.umockdev",     "/dev/hidraw1", sim::SimModel::Keyboard, sim::Appearance::Cable, 0,
    settings::kKeyboard.readLength};

constexpr int kCannotDropOverride = 126;

struct ToolRun {
  int exitCode = -1;
  std::string output;  // standard output and error
};

// Runs koructl with the test bed's environment (the preload and its folder
// are inherited). `withoutFileAccessOverride`: as root, without the
// capabilities that let root open any file, so a node's mode counts as for a user.
ToolRun RunKoructl(const std::vector<std::string>& arguments, bool withoutFileAccessOverride = false) {
  fflush(nullptr);
  std::vector<std::string> argv = {KORU_KORUCTL};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (auto& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    // Root's program would get the capabilities back from the bounding set.
    if (withoutFileAccessOverride && (!test::DropPermissionOverride() ||
                                      (geteuid() == 0 && (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                                                          prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))))
      _exit(kCannotDropOverride);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  close(out[1]);
  ToolRun run;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

class KeyboardOnNodeTest : public test::UmockdevFixture {
 protected:
  void SetUp() override {
    UmockdevFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Add(kKeyboardByCable.record));
    bridge_ = std::make_unique<test::NodeFirmwareBridge>(*testbed_, kKeyboardByCable.node, sim::SimModel::Keyboard);
    ASSERT_TRUE(bridge_->Start());
  }
  void TearDown() override { bridge_.reset(); }

  std::unique_ptr<test::NodeFirmwareBridge> bridge_;
};

// Each of the maker's devices, by cable and through a receiver (whose channel
// cuts blocks smaller), read through the real backend.
class DeviceOnNodeTest : public test::UmockdevFixture, public testing::WithParamInterface<Route> {};

void PrintTo(const Route& route, std::ostream* out) { *out << route.record; }

TEST_P(DeviceOnNodeTest, TheScannerFindsItAndTheChannelReadsItAsOnTheVirtualBus) {
  const Route& route = GetParam();
  const Reading expected = ReadSimulatedDevice(route);
  ASSERT_EQ(expected.result, result::kSuccess) << ExchangeResultName(expected.result);

  ASSERT_NO_FATAL_FAILURE(Add(route.record));
  test::NodeFirmwareBridge bridge(*testbed_, route.node, route.model, route.appearance);
  ASSERT_TRUE(bridge.Start());
  test::ScopedHidBackends backends{{std::make_shared<hid::LinuxHidrawBackend>()}};
  CInterfaceSlotList slots;
  test::RecordingSink sink;
  CDeviceScanner scanner(slots, sink);
  ASSERT_TRUE(scanner.ScanOnce());
  const std::string path = slots.PathOf(route.row);
  ASSERT_NE(path.find(std::string("&col04#") + (route.node + 5) + "#"), std::string::npos) << path;

  const Reading read = ReadDevice(path, route);
  ASSERT_EQ(read.result, result::kSuccess) << ExchangeResultName(read.result);
  EXPECT_GT(bridge.RequestsServed(), 0);
  EXPECT_EQ(read.info, expected.info);
  EXPECT_EQ(read.record, expected.record);
}

INSTANTIATE_TEST_SUITE_P(Routes, DeviceOnNodeTest,
                         testing::Values(kKeyboardByCable,
                                         Route{"mouse-receiver.umockdev", "/dev/hidraw7", sim::SimModel::Mouse,
                                               sim::Appearance::Receiver, 6, settings::kMouse.readLength},
                                         Route{"mousepad.umockdev", "/dev/hidraw9", sim::SimModel::MousePad,
                                               sim::Appearance::Cable, 8, settings::kMousePad.readLength}),
                         [](const testing::TestParamInfo<Route>& info) {
                           std::string name = info.param.record;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '-');
                           return name;
                         });

TEST_F(KeyboardOnNodeTest, KoructlInfoReadsItThroughTheRealBackend) {
  const ToolRun run = RunKoructl({"info"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("keyboard by cable\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("simulat"), std::string::npos) << run.output;
  const std::string keys =
      "keys/buttons:        " + std::to_string(ReadSimulatedDevice(kKeyboardByCable).info[info::kKeyCount]) + "\n";
  EXPECT_NE(run.output.find(keys), std::string::npos) << run.output;
}

// A user without the udev rules: the node is there but refuses to open. What
// koructl says must lead to the rules, not blame the device for not answering.
TEST_F(KeyboardOnNodeTest, KoructlNamesTheUdevRulesWhenTheNodeRefusesTheUser) {
  ASSERT_TRUE(testbed_->DenyAccess(kKeyboardByCable.node));
  for (const char* command : {"info", "list"}) {
    SCOPED_TRACE(command);
    const ToolRun run = RunKoructl({command}, true);
    if (run.exitCode == kCannotDropOverride)
      GTEST_SKIP() << "root's override of file permissions cannot be given up here";
    EXPECT_EQ(run.exitCode, std::string(command) == "info" ? 4 : 0) << run.output;
    EXPECT_NE(run.output.find("install the udev rules"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Devices, real and simulated"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no answer"), std::string::npos) << run.output;
  }
  EXPECT_EQ(bridge_->RequestsServed(), 0);
}

}  // namespace
}  // namespace koru
