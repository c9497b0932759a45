// Every catalogue device's interfaces as the real backend lists them from the
// records (tests/platform_umockdev/records), against what the simulator plugs
// on the virtual bus and what the catalogue and its scanner take.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/CDeviceScanner.h"
#include "catalogue/DeviceCatalogue.h"
#include "platform/hid/InterfacePaths.h"
#include "platform/hid/LinuxHidrawBackend.h"
#include "platform/hid/VirtualHidBus.h"
#include "sim/SimulatedDevice.h"
#include "tests/catalogue/ScannerTestSupport.h"
#include "tests/platform_umockdev/UmockdevFixture.h"
#include "tests/support/ScopedHidBackends.h"

namespace koru::hid {
namespace {

constexpr char kGuid[] = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";

struct ExpectedPath {
  std::string path;  // without the interface class GUID
  int interfaceNumber;
  int collectionNumber;
  int row;  // the catalogue row that takes it; -1 for none
};

struct RecordCase {
  const char* record;
  sim::SimModel model;
  sim::Appearance appearance;
  std::vector<ExpectedPath> paths;
};

// Names the case in test listings.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.record; }

// The maker's two-interface devices: the boot interface, then four collections.
std::vector<ExpectedPath> TwoInterfaces(const std::string& ids, int firstNode, int commandRow) {
  const std::string boot = R"(\\?\hid#)" + ids + "&mi_00#hidraw" + std::to_string(firstNode);
  const std::string vendor = R"(\\?\hid#)" + ids + "&mi_01&col0";
  const std::string node = "#hidraw" + std::to_string(firstNode + 1);
  return {{boot, 0, 0, -1},
          {vendor + "1" + node, 1, 1, -1},
          {vendor + "2" + node, 1, 2, -1},
          {vendor + "3" + node, 1, 3, commandRow + 1},
          {vendor + "4" + node, 1, 4, commandRow}};
}

std::vector<RecordCase> Cases() {
  using sim::Appearance;
  using sim::SimModel;
  return {
      {"keyboard-cable.umockdev", SimModel::Keyboard, Appearance::Cable, TwoInterfaces("vid_320f&pid_5055", 0, 0)},
      {"keyboard-receiver.umockdev", SimModel::Keyboard, Appearance::Receiver,
       TwoInterfaces("vid_320f&pid_5088", 2, 2)},
      {"mouse-cable.umockdev", SimModel::Mouse, Appearance::Cable, TwoInterfaces("vid_320f&pid_50ef", 4, 4)},
      {"mouse-receiver.umockdev", SimModel::Mouse, Appearance::Receiver, TwoInterfaces("vid_320f&pid_221d", 6, 6)},
      {"mousepad.umockdev", SimModel::MousePad, Appearance::Cable, TwoInterfaces("vid_320f&pid_1004", 8, 8)},
      // One collection on interface 3 of four: "&mi_03" and no "&col".
      {"headset.umockdev",
       SimModel::Headset,
       Appearance::Cable,
       {{R"(\\?\hid#vid_0c76&pid_1630&mi_03#hidraw10)", 3, 0, 10}}},
  };
}

// The path with its instance part (the node, or the virtual bus's name) cut out.
std::string WithoutInstance(const std::string& path) {
  const std::string instance = PathInstance(path);
  const size_t at = path.find(instance);
  return instance.empty() || at == std::string::npos ? path : path.substr(0, at) + path.substr(at + instance.size());
}

class CatalogueDevicesUmockdevTest : public test::UmockdevFixture, public testing::WithParamInterface<RecordCase> {
 protected:
  void SetUp() override {
    UmockdevFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(Add(GetParam().record));
  }

  std::vector<InterfaceInfo> ListHidraw() {
    std::vector<InterfaceInfo> found;
    EXPECT_TRUE(LinuxHidrawBackend().Enumerate(found));
    return found;
  }
};

TEST_P(CatalogueDevicesUmockdevTest, ListsEveryCollectionOfEveryHidInterfaceUnderItsPath) {
  const auto found = ListHidraw();
  const auto& expected = GetParam().paths;
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(found[i].path, expected[i].path + kGuid);
    EXPECT_EQ(found[i].interfaceNumber, expected[i].interfaceNumber);
    EXPECT_EQ(found[i].collectionNumber, expected[i].collectionNumber);
  }
}

// The records are written from the simulator's devices; a descriptor or an
// interface changed on one side only shows here.
TEST_P(CatalogueDevicesUmockdevTest, AgreesWithTheSimulatedDevice) {
  auto bus = std::make_shared<VirtualHidBus>();
  auto device = sim::SimulatedDevice::Create(GetParam().model, bus);
  if (GetParam().appearance == sim::Appearance::Receiver) {
    ASSERT_TRUE(device->PlugReceiver());
  } else {
    device->PlugCable();
  }
  std::vector<InterfaceInfo> simulated;
  ASSERT_TRUE(bus->Enumerate(simulated));
  const auto found = ListHidraw();
  ASSERT_EQ(found.size(), simulated.size());
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(found[i].path);
    EXPECT_EQ(WithoutInstance(found[i].path), WithoutInstance(simulated[i].path));
    EXPECT_EQ(found[i].vendorId, simulated[i].vendorId);
    EXPECT_EQ(found[i].productId, simulated[i].productId);
    EXPECT_EQ(found[i].interfaceNumber, simulated[i].interfaceNumber);
    EXPECT_EQ(found[i].collectionNumber, simulated[i].collectionNumber);
    EXPECT_EQ(found[i].reportDescriptor, simulated[i].reportDescriptor);
  }
}

// The scanner over the real backend fills exactly the catalogue's rows, each with
// its own path; the boot interface and the other collections stay untaken.
TEST_P(CatalogueDevicesUmockdevTest, TheScannerTakesTheCatalogueInterfacesOnly) {
  test::ScopedHidBackends backends{{std::make_shared<LinuxHidrawBackend>()}};
  CInterfaceSlotList slots;
  test::RecordingSink sink;
  CDeviceScanner scanner(slots, sink);
  ASSERT_TRUE(scanner.ScanOnce());
  std::vector<std::pair<int, std::string>> expected;
  for (const ExpectedPath& p : GetParam().paths) {
    if (p.row >= 0) expected.emplace_back(p.row, p.path + kGuid);
  }
  std::sort(expected.begin(), expected.end());
  auto connected = slots.Connected();
  std::sort(connected.begin(), connected.end());
  EXPECT_EQ(connected, expected);
}

INSTANTIATE_TEST_SUITE_P(Records, CatalogueDevicesUmockdevTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RecordCase>& info) {
                           std::string name = info.param.record;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace koru::hid
