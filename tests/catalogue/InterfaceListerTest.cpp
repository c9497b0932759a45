/*
 * Checks that InterfaceLister joins the paths of every installed HID backend, in backend order. It
 * also checks that the lister follows a change of installed backends, or a plug state, between two
 * calls. Two virtual buses act as backends and ScopedHidBackends installs the set that a test
 * chooses with Set. One test plugs devices, sets the backends, then calls List; the other shows
 * that one failing enumeration fails the whole listing.
 */
#include <gtest/gtest.h>

#include "catalogue/InterfaceLister.h"
#include "sim/SimulatedDevice.h"
#include "tests/support/ScopedHidBackends.h"

namespace {

using koru::hid::VirtualHidBus;
using koru::sim::SimModel;

class InterfaceListerTest : public testing::Test {
 protected:
  std::shared_ptr<VirtualHidBus> first = std::make_shared<VirtualHidBus>();
  std::shared_ptr<VirtualHidBus> second = std::make_shared<VirtualHidBus>();
  // Starts with an empty backend set; each test installs its own with Set.
  koru::test::ScopedHidBackends backends{{}};
  koru::InterfaceLister lister;
  std::vector<std::string> paths;
};

TEST_F(InterfaceListerTest, ListsEveryBackendInOrderAndFollowsTheBackendsInUse) {
  auto headset = koru::sim::SimulatedDevice::Create(SimModel::Headset, first);
  auto pad = koru::sim::SimulatedDevice::Create(SimModel::MousePad, second);
  headset->PlugCable();
  pad->PlugCable();
  // The expected list is the first bus's paths followed by the second's, matching the order passed
  // to Set.
  auto expected = first->PathsOf(*headset->CableId());
  const auto padPaths = second->PathsOf(*pad->CableId());
  expected.insert(expected.end(), padPaths.begin(), padPaths.end());

  backends.Set({first, second});
  ASSERT_TRUE(lister.List(paths));
  EXPECT_EQ(paths, expected);

  // The same lister, once the set shrinks to the second bus, lists only the pad.
  backends.Set({second});
  ASSERT_TRUE(lister.List(paths));
  EXPECT_EQ(paths, padPaths);

  // A backend without a change watch is asked every time.
  pad->UnplugCable();
  // After the unplug, the next List must show the pad gone without any other notice.
  ASSERT_TRUE(lister.List(paths));
  EXPECT_TRUE(paths.empty());
}

TEST_F(InterfaceListerTest, AFailingBackendFailsTheWholeListing) {
  auto headset = koru::sim::SimulatedDevice::Create(SimModel::Headset, first);
  headset->PlugCable();
  backends.Set({first, second});
  // The failure is one-shot: the first List returns false and leaves paths empty, even though the
  // first bus has the headset.
  second->FailNextEnumerate();
  EXPECT_FALSE(lister.List(paths));
  EXPECT_TRUE(paths.empty());
  EXPECT_TRUE(lister.List(paths));
  // One path: the headset's single catalogue interface, row 10.
  EXPECT_EQ(paths.size(), 1u);
}

}  // namespace
