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

constexpr char kNode[] = "/dev/hidraw1";
constexpr char kCommandPath[] =
    R"(\\?\hid#vid_320f&pid_5055&mi_01&col04#hidraw1#{4d1e55b2-f16f-11cf-88cb-001111000030})";

// What the program reads of a keyboard: its information block and the record of profile 0.
struct KeyboardReading {
  std::array<uint8_t, info::kSize> info{};
  std::vector<uint8_t> record = std::vector<uint8_t>(settings::kKeyboard.readLength);
  int result = -1;
};

KeyboardReading ReadKeyboard(const std::string& path) {
  KeyboardReading reading;
  CDeviceChannel channel;
  if (!channel.OpenEndpoint(false, path, CDeviceChannel::kCableMode)) return reading;
  const SessionResult session = RunInSession(channel, [&] {
    const int r = ReadDeviceInfo(channel, reading.info.data());
    return r != result::kSuccess ? r : ReadProfileData(channel, reading.record.data(), reading.record.size(), 0);
  });
  reading.result = session.begin != result::kSuccess ? session.begin : session.body;
  channel.CloseEndpoint(false);
  return reading;
}

// The same keyboard on the virtual bus, as the program reads it there.
KeyboardReading ReadSimulatedKeyboard() {
  auto bus = std::make_shared<hid::VirtualHidBus>();
  test::ScopedHidBackends backends{{bus}};
  auto keyboard = sim::SimulatedDevice::Create(sim::SimModel::Keyboard, bus);
  keyboard->SetFirmware(sim::MakeDeviceFirmware(keyboard));
  keyboard->PlugCable();
  std::string path;
  for (const std::string& p : bus->PathsOf(*keyboard->CableId()))
    if (p.find("&col04#") != std::string::npos) path = p;
  KeyboardReading reading = ReadKeyboard(path);
  keyboard->UnplugCable();
  return reading;
}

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
    ASSERT_NO_FATAL_FAILURE(Add("keyboard-cable.umockdev"));
    bridge_ = std::make_unique<test::NodeFirmwareBridge>(*testbed_, kNode, sim::SimModel::Keyboard);
    ASSERT_TRUE(bridge_->Start());
  }
  void TearDown() override { bridge_.reset(); }

  std::unique_ptr<test::NodeFirmwareBridge> bridge_;
};

TEST_F(KeyboardOnNodeTest, TheScannerFindsItAndTheChannelReadsItAsOnTheVirtualBus) {
  const KeyboardReading expected = ReadSimulatedKeyboard();
  ASSERT_EQ(expected.result, result::kSuccess);

  test::ScopedHidBackends backends{{std::make_shared<hid::LinuxHidrawBackend>()}};
  CInterfaceSlotList slots;
  test::RecordingSink sink;
  CDeviceScanner scanner(slots, sink);
  ASSERT_TRUE(scanner.ScanOnce());
  ASSERT_EQ(slots.PathOf(0), kCommandPath);

  const KeyboardReading read = ReadKeyboard(slots.PathOf(0));
  ASSERT_EQ(read.result, result::kSuccess) << ExchangeResultName(read.result);
  EXPECT_GT(bridge_->RequestsServed(), 0);
  EXPECT_EQ(read.info, expected.info);
  EXPECT_EQ(read.record, expected.record);
}

TEST_F(KeyboardOnNodeTest, KoructlInfoReadsItThroughTheRealBackend) {
  const ToolRun run = RunKoructl({"info"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("keyboard by cable\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("simulat"), std::string::npos) << run.output;
  const std::string keys =
      "keys/buttons:        " + std::to_string(ReadSimulatedKeyboard().info[info::kKeyCount]) + "\n";
  EXPECT_NE(run.output.find(keys), std::string::npos) << run.output;
}

// A user without the udev rules: the node is there but refuses to open. What
// koructl says must lead to the rules, not blame the device for not answering.
TEST_F(KeyboardOnNodeTest, KoructlNamesTheUdevRulesWhenTheNodeRefusesTheUser) {
  ASSERT_TRUE(testbed_->DenyAccess(kNode));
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
