/*
 * Drives CDeviceScanner against a virtual HID bus and checks which catalogue slots it fills or
 * frees and what it reports to its sink. Most tests call ScanOnce one pass at a time. The
 * installed backend wraps the bus and records every path opened, so tests can check that only
 * catalogue collections are ever opened; RecordingSink collects attach, detach, refusal and
 * first-pass notices. ScannerThreadTest instead runs the scanner's own thread with Start and Stop
 * and waits on the sink. Slot numbers are rows of the catalogue's interface table.
 */
#include <gtest/gtest.h>

#include "catalogue/CDeviceScanner.h"
#include "sim/Simulation.h"
#include "tests/catalogue/ScannerTestSupport.h"
#include "tests/support/ScopedHidBackends.h"

using koru::sim::SimModel;
using koru::sim::SimulatedDevice;
using koru::test::SinkEvent;

namespace {

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// One scanner pass at a time on the test's thread.
class ScannerTest : public testing::Test {
 protected:
  // Devices go on the fixture's bus, which the recorder wraps, so every open they receive is
  // logged.
  std::shared_ptr<SimulatedDevice> Make(SimModel model) { return SimulatedDevice::Create(model, bus); }
  // Ascending slot indices that are flagged connected, for comparison with literal row lists.
  std::vector<int> ConnectedSlots() const {
    std::vector<int> connected;
    for (int i = 0; i < slots.Size(); ++i)
      if (slots.IsConnected(i)) connected.push_back(i);
    return connected;
  }

  std::shared_ptr<koru::hid::VirtualHidBus> bus = std::make_shared<koru::hid::VirtualHidBus>();
  std::shared_ptr<koru::test::OpenRecordingBackend> recorder = std::make_shared<koru::test::OpenRecordingBackend>(bus);
  // Before the scanner, so that its thread is gone before the backends go back.
  koru::test::ScopedHidBackends backends{{recorder}};
  CInterfaceSlotList slots;
  koru::test::RecordingSink sink;
  // Built from slots and sink, so both members are declared above it.
  CDeviceScanner scanner{slots, sink};
};

TEST_F(ScannerTest, EachWayOfReachingADeviceFillsItsOwnRows) {
  struct Case {
    const char* simulate;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"keyboard", {0, 1}},
      {"keyboard-receiver", {2, 3}},
      {"mouse", {4, 5}},
      {"mouse-receiver", {6, 7}},
      {"mousepad", {8, 9}},
      {"headset", {10}},
      {"keyboard,keyboard-receiver", {0, 1, 2, 3}},
      {"all", {0, 1, 4, 5, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.simulate);
    // A fresh slot list, sink and scanner per case, so slots filled in one case cannot hide a
    // missing attach in the next.
    CInterfaceSlotList freshSlots;
    koru::test::RecordingSink freshSink;
    CDeviceScanner freshScanner(freshSlots, freshSink);
    koru::sim::SimulationRequest request;
    ASSERT_TRUE(koru::sim::ParseSimulateList(c.simulate, &request, nullptr));
    koru::sim::Simulation simulation(bus, request);

    ASSERT_TRUE(freshScanner.ScanOnce());
    EXPECT_EQ(freshSink.Slots(SinkEvent::Attached), c.rows);
    for (int row : c.rows) {
      const auto slot = freshSlots.Get(row);
      ASSERT_TRUE(slot);
      EXPECT_EQ(slot->connected, 1);
      // Collections 4 and 3 must sit on paths with that collection. Any other catalogue row, such
      // as the headset's, must be on interface 3.
      EXPECT_TRUE(Contains(slot->path, slot->collectionNumber == 4   ? "&col04#"
                                       : slot->collectionNumber == 3 ? "&col03#"
                                                                     : "&mi_03#"))
          << slot->path;
    }
  }
}

TEST_F(ScannerTest, OnlyTheCatalogueCollectionsAreOpenedAndTheSinkSeesTheFilledSlot) {
  auto keyboard = Make(SimModel::Keyboard);
  keyboard->PlugCable();
  std::vector<std::string> pathsSeenBySink;
  // Runs during the attach, so it shows that the slot's path is already filled when the sink is
  // told.
  sink.onAttach = [&](int slot) { pathsSeenBySink.push_back(slots.PathOf(slot)); };

  ASSERT_TRUE(scanner.ScanOnce());

  ASSERT_EQ(pathsSeenBySink.size(), 2u);
  for (const auto& path : pathsSeenBySink) EXPECT_FALSE(path.empty());
  // The boot keyboard (interface 0) and collections 1 and 2 never pass the pre-filter.
  const auto opened = recorder->Opened();
  // Two opens only: collections 3 and 4 of interface 1. Other interfaces and collections are
  // rejected from the path before any open.
  ASSERT_EQ(opened.size(), 2u);
  for (const auto& path : opened)
    EXPECT_TRUE(Contains(path, "&mi_01&col03#") || Contains(path, "&mi_01&col04#")) << path;
}

TEST_F(ScannerTest, RightProductWithOtherCollectionsIsNeverOpenedOrWrongUsageNeverClaimed) {
  // Four vendor collections 0xFF00/0x0001: collections 1 and 2 match no row
  // on the path; 3 and 4 do, but their usages do not.
  std::vector<uint8_t> descriptor;
  for (uint8_t id = 1; id <= 4; ++id) {
    // One collection per pass, with only its report id changing from 1 to 4.
    const uint8_t collection[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, id,   0x15, 0x00, 0x26,
                                  0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x09, 0x01, 0x81, 0x02, 0xC0};
    descriptor.insert(descriptor.end(), std::begin(collection), std::end(collection));
  }
  koru::hid::VirtualDeviceDescription lookalike;
  lookalike.vendorId = 0x320F;
  lookalike.productId = 0x5055;
  lookalike.name = "lookalike";
  // Interface 0 has an empty descriptor; interface 1 carries the four collections.
  lookalike.interfaces = {{0, {}}, {1, descriptor}};
  bus->Plug(lookalike, nullptr);

  ASSERT_TRUE(scanner.ScanOnce());

  // Collections 3 and 4 are opened because their paths match catalogue rows, then rejected on
  // usage, so no slot fills and no event fires.
  EXPECT_TRUE(sink.Events().empty());
  EXPECT_TRUE(ConnectedSlots().empty());
  const auto opened = recorder->Opened();
  ASSERT_EQ(opened.size(), 2u);
  for (const auto& path : opened) EXPECT_TRUE(Contains(path, "&col03#") || Contains(path, "&col04#")) << path;
}

TEST_F(ScannerTest, UnpluggingFreesTheSlotsAndTheDeviceCanComeBack) {
  auto mouse = Make(SimModel::Mouse);
  mouse->PlugCable();
  ASSERT_TRUE(scanner.ScanOnce());
  ASSERT_EQ(ConnectedSlots(), (std::vector<int>{4, 5}));

  mouse->UnplugCable();
  ASSERT_TRUE(scanner.ScanOnce());
  // Detach reports both slots, and PathOf(4) being empty shows the path is cleared, not just the
  // flag.
  EXPECT_EQ(sink.Slots(SinkEvent::Detached), (std::vector<int>{4, 5}));
  EXPECT_TRUE(ConnectedSlots().empty());
  EXPECT_EQ(slots.PathOf(4), "");

  // Clear so that only the re-plug's attaches are compared.
  sink.Clear();
  mouse->PlugCable();
  ASSERT_TRUE(scanner.ScanOnce());
  EXPECT_EQ(sink.Slots(SinkEvent::Attached), (std::vector<int>{4, 5}));
}

TEST_F(ScannerTest, CableBesideTheReceiverFillsBothPathsAndLeavesTheReceiverOnUnplug) {
  auto mouse = Make(SimModel::Mouse);
  mouse->PlugReceiver();
  ASSERT_TRUE(scanner.ScanOnce());
  ASSERT_EQ(ConnectedSlots(), (std::vector<int>{6, 7}));

  // The cable fills rows 4 and 5 beside the receiver's 6 and 7 rather than replacing them.
  mouse->PlugCable();
  ASSERT_TRUE(scanner.ScanOnce());
  EXPECT_EQ(ConnectedSlots(), (std::vector<int>{4, 5, 6, 7}));

  sink.Clear();
  mouse->UnplugCable();
  ASSERT_TRUE(scanner.ScanOnce());
  // Only the cable's slots are detached; the receiver keeps 6 and 7.
  EXPECT_EQ(sink.Slots(SinkEvent::Detached), (std::vector<int>{4, 5}));
  EXPECT_EQ(ConnectedSlots(), (std::vector<int>{6, 7}));
}

TEST_F(ScannerTest, ASecondIdenticalKeyboardWaitsUntilTheFirstIsGone) {
  auto first = Make(SimModel::Keyboard);
  auto second = Make(SimModel::Keyboard);
  first->PlugCable();
  second->PlugCable();
  const auto secondPaths = bus->PathsOf(*second->CableId());

  ASSERT_TRUE(scanner.ScanOnce());
  // Only one keyboard fills slots 0 and 1, and none of the second keyboard's paths is opened while
  // they are taken.
  EXPECT_EQ(sink.Slots(SinkEvent::Attached), (std::vector<int>{0, 1}));
  for (const auto& path : recorder->Opened())
    EXPECT_EQ(std::count(secondPaths.begin(), secondPaths.end(), path), 0) << path;

  first->UnplugCable();
  ASSERT_TRUE(scanner.ScanOnce());  // the probe frees the slots
  ASSERT_TRUE(scanner.ScanOnce());  // the next enumeration finds the second keyboard
  // The sink was not cleared, so both attaches appear: sorted, {0, 0, 1, 1}.
  EXPECT_EQ(sink.Slots(SinkEvent::Attached), (std::vector<int>{0, 0, 1, 1}));
  // Slot 0 now holds one of the second keyboard's paths.
  EXPECT_EQ(std::count(secondPaths.begin(), secondPaths.end(), slots.PathOf(0)), 1);
}

TEST_F(ScannerTest, AnInterfaceThatRefusesTheOpenIsRetriedOnTheNextPass) {
  auto pad = Make(SimModel::MousePad);
  pad->PlugCable();
  // Interface 1 of the pad refuses every open until this is reset.
  bus->SetAccessDenied(*pad->CableId(), 1, true);
  const auto refusals = [this] {
    const std::vector<SinkEvent> events = sink.Events();
    // Refusals carry slot -1 because the sink is told only the path.
    return std::count(events.begin(), events.end(), SinkEvent{SinkEvent::Refused, -1});
  };
  ASSERT_TRUE(scanner.ScanOnce());
  EXPECT_TRUE(ConnectedSlots().empty());
  const auto refusedPaths = refusals();
  EXPECT_GT(refusedPaths, 0);
  ASSERT_TRUE(scanner.ScanOnce());
  // A second pass over the same refused paths reports nothing new.
  EXPECT_EQ(refusals(), refusedPaths) << "each path is told once, not every pass";

  bus->SetAccessDenied(*pad->CableId(), 1, false);
  ASSERT_TRUE(scanner.ScanOnce());
  // After access returns, the same paths are retried and fill rows 8 and 9 without a re-plug.
  EXPECT_EQ(ConnectedSlots(), (std::vector<int>{8, 9}));
}

TEST_F(ScannerTest, AFailedEnumerationIsReported) {
  bus->FailNextEnumerate();
  // No events at all: a failed enumeration fills, frees and refuses nothing.
  EXPECT_FALSE(scanner.ScanOnce());
  EXPECT_TRUE(sink.Events().empty());
}

// The thread itself.
class ScannerThreadTest : public ScannerTest {};

TEST_F(ScannerThreadTest, ReportsPlugAndUnplugWhileRunningAndStopsWhenAsked) {
  // A 5 ms period between passes keeps the waits below short.
  CDeviceScanner running(slots, sink, std::chrono::milliseconds(5));
  ASSERT_TRUE(running.Start());
  // Plugging only after the first pass makes the attach come from a later pass, not from the first
  // enumeration.
  ASSERT_TRUE(sink.WaitFor(SinkEvent::FirstPass, 1));

  auto headset = Make(SimModel::Headset);
  headset->PlugCable();
  ASSERT_TRUE(sink.WaitFor(SinkEvent::Attached, 1));
  headset->UnplugCable();
  ASSERT_TRUE(sink.WaitFor(SinkEvent::Detached, 1));

  running.Stop();
  EXPECT_FALSE(running.IsRunning());
  // Events are not sorted, so this checks their exact order and that nothing else was reported.
  EXPECT_EQ(sink.Events(),
            (std::vector<SinkEvent>{{SinkEvent::FirstPass, -1}, {SinkEvent::Attached, 10}, {SinkEvent::Detached, 10}}));
}

TEST_F(ScannerThreadTest, AFailedEnumerationEndsTheThreadAfterTheFirstPassNotice) {
  bus->FailNextEnumerate();
  CDeviceScanner running(slots, sink);
  ASSERT_TRUE(running.Start());
  // The thread ends by itself, with no Stop, once enumeration fails.
  ASSERT_TRUE(running.WaitUntilEnded(std::chrono::seconds(10)));
  EXPECT_TRUE(running.EndedOnFailure());
  // The first-pass notice is sent even though that pass failed.
  EXPECT_EQ(sink.Events(), (std::vector<SinkEvent>{{SinkEvent::FirstPass, -1}}));
  running.Stop();  // joins a thread that has already ended
  // A scanner whose thread has ended cannot be started again.
  EXPECT_FALSE(running.Start());
}

TEST_F(ScannerThreadTest, StopInterruptsTheWaitBetweenPasses) {
  // With an hour between passes, Stop only returns if it wakes the thread.
  auto scannerWithLongPeriod = std::make_unique<CDeviceScanner>(slots, sink, std::chrono::hours(1));
  ASSERT_TRUE(scannerWithLongPeriod->Start());
  ASSERT_TRUE(sink.WaitFor(SinkEvent::FirstPass, 1));
  scannerWithLongPeriod->Stop();
  EXPECT_FALSE(scannerWithLongPeriod->IsRunning());
  EXPECT_FALSE(scannerWithLongPeriod->EndedOnFailure());

  // Destroying a running scanner stops it as well.
  auto another = std::make_unique<CDeviceScanner>(slots, sink, std::chrono::hours(1));
  ASSERT_TRUE(another->Start());
  // Destroying the scanner must stop and join its thread. With the hour-long period, the test
  // would hang if it did not.
  another.reset();
}

}  // namespace
