// Window life, caption buttons, dragging, centring and scaling on the headless host.
#include <QImage>

#include "tests/toolkit_window/WindowTestSupport.h"
#include "toolkit/core/CToolTipTracker.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowRegistry.h"

namespace koru::test {
namespace {

TEST_F(WindowTest, CreateTakesTheMarkupSizeAndShowsWhenVisible) {
  TestWindow window;
  bool initialised = false;
  window.onInit = [&] { initialised = true; };
  // CW_USEDEFAULT for both sizes takes the markup's 300 x 200, so placed at 10,20 the window spans
  // 10,20 to 310,220.
  HWND hwnd = window.Create(nullptr, "main", UI_WNDSTYLE_FRAME, 0, 10, 20, CW_USEDEFAULT, CW_USEDEFAULT);
  ASSERT_TRUE(hwnd);
  EXPECT_TRUE(initialised);
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(Peer(hwnd).Title(), "main");
  EXPECT_EQ(window.GetWindowRect(), (UIRect{10, 20, 310, 220}));
  window.DestroyWindow();
  EXPECT_FALSE(IsWindow(hwnd));
}

struct CaptionCase {
  const char* button;
  bool minimized;
  bool maximized;
};

TEST_F(WindowTest, CaptionButtonsMinimiseMaximiseAndRestore) {
  TestWindow window;
  HWND hwnd = window.Create(nullptr, "caption", UI_WNDSTYLE_FRAME, 0);
  const CaptionCase steps[] = {
      {"maxbtn", false, true},
      {"restorebtn", false, false},  // shown instead of maxbtn while zoomed
      {"minbtn", true, false},
  };
  for (const CaptionCase& step : steps) {
    // A minimised window is restored before its next button is clicked.
    if (window.IsMinimized()) window.ShowWindow(true);
    ASSERT_TRUE(Peer(hwnd).ClickControl(step.button)) << step.button;
    DispatchPendingMessages();
    EXPECT_EQ(window.IsMinimized(), step.minimized) << step.button;
    EXPECT_EQ(window.IsMaximized(), step.maximized) << step.button;
  }
  window.DestroyWindow();
}

TEST_F(WindowTest, CloseButtonEndsAModalWindowWithZeroAndItDeletesItself) {
  bool finalSeen = false;
  auto* dialog = new TestWindow;
  dialog->deleteOnFinal = true;
  dialog->onFinal = [&] { finalSeen = true; };
  HWND hwnd = dialog->Create(nullptr, "dialog", UI_WNDSTYLE_DIALOG, 0);
  // The message is only queued; it is handled inside ShowModal's own loop, by which time the
  // handler below is set and clicks the close button.
  PostMessage(hwnd, WM_USER, 0, 0);
  dialog->onMessage = [&](unsigned, WPARAM, LPARAM) -> LRESULT {
    EXPECT_TRUE(Peer(hwnd).ClickControl("closebtn"));
    return 0;
  };
  // The close button ends the modal loop with 0; the final callback runs and the window deletes
  // itself, so only the handle is checked after.
  EXPECT_EQ(dialog->ShowModal(), 0u);
  EXPECT_TRUE(finalSeen);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, DestroyingFromInsideAHandlerDefersTheFinalMessage) {
  auto* window = new TestWindow;
  window->deleteOnFinal = true;
  HWND hwnd = window->Create(nullptr, "self", UI_WNDSTYLE_FRAME, 0);
  window->onMessage = [window](unsigned, WPARAM, LPARAM) -> LRESULT {
    window->DestroyWindow();
    // Still inside the handler: the object lives until it returns.
    return window->GetPaintManager().GetRoot() ? 5 : 0;
  };
  // The handler's own value comes back, 5, because the paint manager's root is still there while
  // the handler runs.
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 5);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, DraggingTheCaptionMovesTheWindowButNotFromAButton) {
  TestWindow window;
  HWND hwnd = window.Create(nullptr, "drag", UI_WNDSTYLE_FRAME, 0, 100, 100, 300, 200);
  // A drag by 50,30 on the title label moves the window from 100,100 to 150,130.
  Peer(hwnd).Drag({20, 10}, {70, 40});  // on the title label
  EXPECT_EQ(window.GetWindowRect(), (UIRect{150, 130, 450, 330}));
  // Drags starting on a caption button or below the caption leave the window where it is.
  Peer(hwnd).Drag({285, 10}, {200, 100});  // starts on "closebtn"
  EXPECT_EQ(window.GetWindowRect(), (UIRect{150, 130, 450, 330}));
  Peer(hwnd).Drag({150, 100}, {200, 150});  // below the caption
  EXPECT_EQ(window.GetWindowRect(), (UIRect{150, 130, 450, 330}));
  window.DestroyWindow();
}

TEST_F(WindowTest, CenterWindowUsesTheVisibleOwnerElseTheScreen) {
  TestWindow owner;
  HWND ownerHwnd = owner.Create(nullptr, "owner", UI_WNDSTYLE_FRAME, 0, 100, 100, 900, 700);
  // The owner spans 100,100 to 900,700, so a 300 x 200 child centred on it lands at 350,300.
  owner.MoveWindow({100, 100, 900, 700});
  TestWindow child;
  child.Create(ownerHwnd, "child", UI_WNDSTYLE_DIALOG, 0);
  child.CenterWindow();
  EXPECT_EQ(child.GetWindowRect(), (UIRect{350, 300, 650, 500}));
  owner.ShowWindow(false);
  // With the owner hidden the child centres on the work area instead: (1920 - 300) / 2 = 810 and
  // (1040 - 200) / 2 = 420.
  child.CenterWindow();
  EXPECT_EQ(child.GetWindowRect(), (UIRect{810, 420, 1110, 620}));  // the 1920 x 1040 work area
  child.DestroyWindow();
  owner.DestroyWindow();
}

TEST_F(WindowTest, DpiScalesTheWindowAndItsInput) {
  TestWindow first;
  TestWindow second;
  HWND firstHwnd = first.Create(nullptr, "first", UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 200);
  second.Create(nullptr, "second", UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 200);
  // DPI is set per window: 144 is 1.5 times 96, so first grows to 450 x 300 while second keeps 300
  // x 200.
  first.SetDPI(144);
  DispatchPendingMessages();
  EXPECT_EQ(first.GetWindowRect(), (UIRect{0, 0, 450, 300}));
  EXPECT_EQ(second.GetWindowRect(), (UIRect{0, 0, 300, 200}));
  // A click lands on the control at the logical point, whatever the scale.
  ASSERT_TRUE(Peer(firstHwnd).ClickControl("ok_btn"));
  EXPECT_EQ(first.clicks, (std::vector<std::string>{"ok_btn"}));

  // SetAllDPI returns every window to 96, shrinking first back to its markup size.
  CPaintManagerUI::SetAllDPI(96);
  DispatchPendingMessages();
  EXPECT_EQ(first.GetWindowRect(), (UIRect{0, 0, 300, 200}));
  first.DestroyWindow();
  second.DestroyWindow();
}

TEST_F(WindowTest, APixelRatioRefinesTheImageAndKeepsTheWindowSize) {
  TestWindow window;
  HWND hwnd = window.Create(nullptr, "ratio", UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 200);
  // A ratio of 1.5 leaves the window at 300 x 200 and paints a 450 x 300 image.
  window.GetPaintManager().SetDevicePixelRatio(1.5);
  DispatchPendingMessages();
  EXPECT_EQ(window.GetWindowRect(), (UIRect{0, 0, 300, 200}));
  EXPECT_EQ(window.GetPaintManager().GetImage().size(), QSize(450, 300));
  // Input stays in device pixels.
  ASSERT_TRUE(Peer(hwnd).ClickControl("ok_btn"));
  EXPECT_EQ(window.clicks, (std::vector<std::string>{"ok_btn"}));
  window.DestroyWindow();
}

TEST_F(WindowTest, ACaptionButtonExplainsItselfWhenThePointerRestsOnIt) {
  // Own markup with a single caption button carrying a tooltip.
  TestWindow window(R"(<Window size="300,200"><HorizontalLayout height="30" bkcolor="#FF202428">
      <Label name="title" text="Test"/><Button name="minbtn" width="30" tooltip="Minimise"/>
    </HorizontalLayout></Window>)");
  HWND hwnd = window.Create(nullptr, "tips", UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 200);
  window.ShowWindow(true);
  HeadlessWindowPeer& peer = Peer(hwnd);
  ASSERT_TRUE(peer.HoverControl("minbtn"));
  // The tooltip delay runs on the backend's clock, and its timer message must be dispatched before
  // the tip shows.
  Backend().AdvanceTime(CToolTipTracker::kShowDelayMs);
  DispatchPendingMessages();
  ASSERT_TRUE(peer.ToolTip().IsShown());
  EXPECT_EQ(peer.ToolTip().Text(), "Minimise");
  // The pointer leaving the window hides the tip at once.
  peer.LeaveWindow();
  EXPECT_FALSE(peer.ToolTip().IsShown());
  window.DestroyWindow();
}

TEST_F(WindowTest, AWindowWithoutItsMarkupStillExistsEmpty) {
  // A markup file that does not exist still gives a window, with no root control.
  TestWindow window("XML/no_such_file.xml");
  HWND hwnd = window.Create(nullptr, "empty", UI_WNDSTYLE_FRAME, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(window.GetPaintManager().GetRoot(), nullptr);
  // Close takes effect only once the pending messages are dispatched.
  window.Close(1);
  DispatchPendingMessages();
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
}  // namespace koru::test
