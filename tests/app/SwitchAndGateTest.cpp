/*
 * Checks how the lighting control switch passes its state to device pages and to its two
 * callbacks, and how the message gate holds back slot events. The switch is built over a page list
 * holding a keyboard, a mouse and a headset. The first callback collects label updates and the
 * second collects announcements, so each test reads what each path produced.
 */
#include <gtest/gtest.h>

#include "app/DeviceMessageGate.h"
#include "app/DevicePageLists.h"
#include "app/LightingControlSwitch.h"
#include "tests/app/StubDevicePage.h"

namespace {

class LightingControlTest : public ::testing::Test {
 protected:
  LightingControlTest()
      : control(
            pages, [this](bool on) { labels.push_back(on); }, [this](bool on) { announced.push_back(on); }) {
    pages.Add(&keyboard);
    pages.Add(&mouse);
    pages.Add(&headset);
  }
  StubDevicePage keyboard{1};
  StubDevicePage mouse{2};
  StubDevicePage headset{7};
  // Declared before control, which is built from it, so the list exists when the switch is
  // constructed; the pages are added afterwards in the constructor body.
  CDevicePageLists pages;
  std::vector<bool> labels;
  std::vector<bool> announced;
  CLightingControlSwitch control;
};

TEST_F(LightingControlTest, RequestSetsLabelAndPagesWithoutAnnouncing) {
  // A request carries 1 in wParam and the new state, 0 or 1, in lParam.
  EXPECT_TRUE(control.SetByRequest(1, 0));
  EXPECT_TRUE(control.SetByRequest(1, 1));
  EXPECT_EQ(labels, (std::vector<bool>{false, true}));
  EXPECT_EQ(keyboard.lightingControl, (std::vector<bool>{false, true}));
  EXPECT_EQ(mouse.lightingControl, (std::vector<bool>{false, true}));
  EXPECT_TRUE(headset.lightingControl.empty());  // the headset's lighting is not ours to take
  EXPECT_TRUE(announced.empty());
}

TEST_F(LightingControlTest, ButtonAnnounces) {
  control.SetByButton(false);
  EXPECT_EQ(announced, std::vector<bool>{false});
  EXPECT_EQ(labels, std::vector<bool>{false});
  EXPECT_FALSE(control.IsOn());
}

TEST_F(LightingControlTest, MalformedRequestsChangeNothing) {
  const std::pair<std::uint64_t, std::int64_t> requests[] = {{0, 0}, {2, 1}, {1, 2}, {1, -1}};
  // None of these reach the label or the pages, and the switch keeps its starting on state.
  for (auto [wParam, lParam] : requests) EXPECT_FALSE(control.SetByRequest(wParam, lParam));
  EXPECT_TRUE(labels.empty());
  EXPECT_TRUE(keyboard.lightingControl.empty());
  EXPECT_TRUE(control.IsOn());
}

TEST_F(LightingControlTest, SuspendHandsLightingBackAndResumeRestoresTheSetting) {
  // Suspend hands lighting back to the pages but keeps the switch's own setting, which resume then
  // sends to the pages again.
  control.OnSuspend();
  EXPECT_EQ(keyboard.lightingControl, std::vector<bool>{false});
  EXPECT_TRUE(control.IsOn());
  control.OnResume();
  EXPECT_EQ(keyboard.lightingControl, (std::vector<bool>{false, true}));
  EXPECT_TRUE(announced.empty());
}

TEST(DeviceMessageGate, EventsWhileClosedWaitForTheOpeningInOrder) {
  CDeviceMessageGate gate;
  // A new gate is open, so the first event passes straight through.
  EXPECT_FALSE(gate.DeferIfClosed({SlotEventKind::Attached, 0}));
  gate.Close();
  EXPECT_TRUE(gate.DeferIfClosed({SlotEventKind::Attached, 4}));
  EXPECT_TRUE(gate.DeferIfClosed({SlotEventKind::Detached, 4}));
  EXPECT_TRUE(gate.DeferIfClosed({SlotEventKind::Attached, 8}));
  const std::vector<SlotEvent> expected{
      {SlotEventKind::Attached, 4}, {SlotEventKind::Detached, 4}, {SlotEventKind::Attached, 8}};
  // Open gives back the held events in arrival order and empties the queue, so a second Open
  // returns nothing.
  EXPECT_EQ(gate.Open(), expected);
  EXPECT_TRUE(gate.IsOpen());
  EXPECT_TRUE(gate.Open().empty());
}

}  // namespace
