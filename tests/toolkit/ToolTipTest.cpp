// Tooltips: shown once the pointer has rested on a control, put away when it
// leaves, on a press, or after their showing time; the clock is driven.
#include <gtest/gtest.h>

#include <functional>

#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/core/CContainerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/core/CToolTipTracker.h"
#include "toolkit/headless/HeadlessWindow.h"

namespace {

using koru::HeadlessWindow;

// Both waits come from the tracker itself, so the tests follow whatever delay and showing time it
// uses.
constexpr std::uint64_t kDelay = CToolTipTracker::kShowDelayMs;
constexpr std::uint64_t kShowTime = CToolTipTracker::kShowTimeMs;

class ToolTipTest : public koru::test::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // The English language table lets the translated button's text id resolve; ToolkitTest clears
    // texts before and after each test.
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage("lan_en.xml"));
    ASSERT_TRUE(window.Load(R"(<Window size="200,40"><HorizontalLayout name="row" bkcolor="#FF202020">
        <Button name="plain" width="40" tooltip="Close the window"/>
        <Button name="translated" width="40" tooltip="apply_text" resourcetext="true"/>
        <Button name="silent" width="40"/>
        <Button name="other" width="40" tooltip="Another tip"/>
      </HorizontalLayout></Window>)"))
        << window.GetLastError();
  }
  // The tooltip as the headless host last received it, with its shown state, text, point and count
  // of showings.
  const koru::ToolTipRecord& Tip() { return window.Host().ToolTip(); }

  HeadlessWindow window;
};

TEST_F(ToolTipTest, RestingOnAControlShowsItsTipAfterTheDelayAndLeavingHidesIt) {
  ASSERT_TRUE(window.Hover("plain"));
  // The tip must appear exactly when the full delay has passed, not a tick earlier.
  window.AdvanceTime(kDelay - 1);
  EXPECT_FALSE(Tip().IsShown());
  window.AdvanceTime(1);
  ASSERT_TRUE(Tip().IsShown());
  EXPECT_EQ(Tip().Text(), "Close the window");
  EXPECT_TRUE(window.Manager().IsToolTipShown());
  // Near the pointer, in device pixels.
  EXPECT_EQ(Tip().Point(), window.Find("plain")->GetPos().Center());

  // Moving onto a control without a tooltip hides the shown one at once.
  window.MoveTo(window.Find("silent")->GetPos().Center());
  EXPECT_FALSE(Tip().IsShown());
  window.AdvanceTime(kShowTime);
  EXPECT_EQ(Tip().ShowCount(), 1) << "a control without a tip shows none";
}

TEST_F(ToolTipTest, ATextIdShowsTheLanguageText) {
  ASSERT_TRUE(window.Hover("translated"));
  window.AdvanceTime(kDelay);
  EXPECT_EQ(Tip().Text(), "Apply");
}

TEST_F(ToolTipTest, MovingOnTheControlStartsTheDelayAgain) {
  const UIRect plain = window.Find("plain")->GetPos();
  window.MoveTo({plain.left + 5, plain.top + 5});
  // Each move on the same control restarts the delay, so after two waits of kDelay - 100 the
  // pointer has rested for only kDelay - 100 and needs 100 more.
  window.AdvanceTime(kDelay - 100);
  window.MoveTo({plain.left + 10, plain.top + 10});
  window.AdvanceTime(kDelay - 100);
  EXPECT_FALSE(Tip().IsShown());
  window.AdvanceTime(100);
  EXPECT_TRUE(Tip().IsShown());
}

TEST_F(ToolTipTest, APressOrTheShowingTimePutsTheTipAwayUntilThePointerComesBack) {
  struct Case {
    const char* what;
    std::function<void()> putAway;
  };
  const Case cases[] = {
      {"click", [&] { window.Click("plain"); }},
      {"right click", [&] { window.RightClick("plain"); }},
      {"wheel", [&] { window.Wheel("plain", 120); }},
      {"key", [&] { window.PressKey(UIKEY_ESCAPE); }},
      {"showing time", [&] { window.AdvanceTime(kShowTime); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Coming from another control means the pointer arrives fresh on plain in every case, lifting
    // the put-away left by the previous case.
    ASSERT_TRUE(window.Hover("other"));
    ASSERT_TRUE(window.Hover("plain"));
    window.AdvanceTime(kDelay);
    ASSERT_TRUE(Tip().IsShown());
    c.putAway();
    // Each way of putting the tip away hides it at once.
    EXPECT_FALSE(Tip().IsShown());
    // Resting on the same control again brings no new tip...
    int shown = Tip().ShowCount();
    ASSERT_TRUE(window.Hover("plain"));
    // A full showing time passes with no new showing while the pointer stays on the dismissed
    // control.
    window.AdvanceTime(kShowTime);
    EXPECT_EQ(Tip().ShowCount(), shown);
    // ...another control's does.
    ASSERT_TRUE(window.Hover("other"));
    window.AdvanceTime(kDelay);
    EXPECT_TRUE(Tip().IsShown());
    EXPECT_EQ(Tip().Text(), "Another tip");
  }
}

TEST_F(ToolTipTest, LeavingTheWindowOrRemovingTheControlEndsTheTip) {
  ASSERT_TRUE(window.Hover("plain"));
  window.AdvanceTime(kDelay);
  // The pointer leaving the window hides a tip that is on show.
  window.Manager().OnMouseLeaveWindow();
  EXPECT_FALSE(Tip().IsShown());

  // A control removed while its delay runs shows nothing and leaves no timer behind.
  ASSERT_TRUE(window.Hover("other"));
  // Removed while its delay is still running, since the hover only started it.
  window.Find<CContainerUI>("row")->Remove(window.Find("other"));
  window.AdvanceTime(kShowTime);
  EXPECT_FALSE(Tip().IsShown());
  // The only showing is the earlier one on plain.
  EXPECT_EQ(Tip().ShowCount(), 1);
  EXPECT_FALSE(window.Manager().NextTimerDue().has_value());
}

}  // namespace
