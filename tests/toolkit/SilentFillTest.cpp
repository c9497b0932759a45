// Filling controls from the program's own state inside a SilentFill guard
// sends no notifications; the same calls outside it do.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CListLabelElementUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/headless/HeadlessWindow.h"

namespace {

using koru::HeadlessWindow;

// Each test gets a freshly loaded window through SetUp; the table test opens more windows with
// Open so that every case starts from the same controls.
class SilentFillTest : public koru::test::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    window = Open();
    ASSERT_TRUE(window);
  }

  // A fresh window with two options in a group, a slider and a filled combo.
  static std::unique_ptr<HeadlessWindow> Open() {
    auto w = std::make_unique<HeadlessWindow>();
    // A failed load gives null rather than a half-built window, and SetUp and the table test both
    // assert on it.
    if (!w->Load(R"(<Window size="400,200">
      <VerticalLayout>
        <HorizontalLayout height="30">
          <Option name="mode_a" group="mode" selected="true" width="40"/>
          <Option name="mode_b" group="mode" width="40"/>
        </HorizontalLayout>
        <Slider name="rate" height="20" min="0" max="100" value="10" sendmove="true" thumbsize="10,20"/>
        <Combo name="effect" height="24" dropboxsize="0,200"/>
      </VerticalLayout></Window>)"))
      return nullptr;
    // The combo's rows are added in code after loading, so indices 0, 1 and 2 are Wave, Breath and
    // Static.
    auto* combo = w->Find<CComboUI>("effect");
    for (const char* text : {"Wave", "Breath", "Static"}) {
      auto* row = new CListLabelElementUI;
      row->SetText(text);
      combo->Add(row);
    }
    // Drops whatever loading and filling recorded, so each test counts notifications from zero.
    w->ClearNotifications();
    return w;
  }

  std::unique_ptr<HeadlessWindow> window;
};

// One way of setting a control from program state, with the notification type and sender it
// produces when no guard is active.
struct FillCase {
  const char* what;
  const char* type;
  const char* sender;
  std::function<void(HeadlessWindow&)> fill;
};

TEST_F(SilentFillTest, FillingInsideTheGuardSendsNothingAndOutsideSendsOnce) {
  const FillCase cases[] = {
      {"option", "selectchanged", "mode_b", [](HeadlessWindow& w) { w.Find<COptionUI>("mode_b")->Selected(true); }},
      {"slider", "valuechanged", "rate", [](HeadlessWindow& w) { w.DragSlider("rate", 70); }},
      {"combo", "itemselect", "effect", [](HeadlessWindow& w) { w.Find<CComboUI>("effect")->SelectItem(2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each half gets its own window, so the unguarded call does not start from the value the
    // guarded fill left behind.
    auto silentWindow = Open();
    ASSERT_TRUE(silentWindow);
    {
      CPaintManagerUI::SilentFill silent(silentWindow->Manager());
      EXPECT_TRUE(silentWindow->Manager().IsSilent());
      c.fill(*silentWindow);
    }
    // Leaving the scope ends the guard, and nothing sent inside it was recorded.
    EXPECT_FALSE(silentWindow->Manager().IsSilent());
    EXPECT_TRUE(silentWindow->Notifications().empty());

    auto loudWindow = Open();
    ASSERT_TRUE(loudWindow);
    // The same call with no guard must produce exactly one notification of the expected type.
    c.fill(*loudWindow);
    EXPECT_EQ(loudWindow->CountNotify(c.type, c.sender), 1);
  }
}

TEST_F(SilentFillTest, FilledStateStaysAndGuardsNest) {
  auto& manager = window->Manager();
  {
    CPaintManagerUI::SilentFill outer(manager);
    {
      CPaintManagerUI::SilentFill inner(manager);
      // Selecting mode_b in the group also clears mode_a, which is checked below, and neither
      // sends selectchanged.
      window->Find<COptionUI>("mode_b")->Selected(true);
    }
    // The inner guard ending must not lift the outer one.
    EXPECT_TRUE(manager.IsSilent());
    window->Find<CComboUI>("effect")->SelectItem(1);
  }
  EXPECT_TRUE(window->Notifications().empty());
  EXPECT_TRUE(window->Find<COptionUI>("mode_b")->IsSelected());
  EXPECT_FALSE(window->Find<COptionUI>("mode_a")->IsSelected());
  EXPECT_EQ(window->Find<CComboUI>("effect")->GetCurSel(), 1);

  // A real click after both guards end is heard again, so silence was fully lifted.
  window->Click("mode_a");
  EXPECT_EQ(window->CountNotify("selectchanged", "mode_a"), 1);
}

TEST_F(SilentFillTest, QueuedNotificationsStillArrive) {
  auto* rate = window->Find("rate");
  {
    CPaintManagerUI::SilentFill silent(window->Manager());
    // The final true queues this notification instead of sending it at once; it must still arrive
    // when the queue is pumped after the guard.
    window->Manager().SendNotify(rate, "later", 0, 0, true);
  }
  window->Pump();
  EXPECT_EQ(window->CountNotify("later", "rate"), 1);
}

}  // namespace
