// The message box as its callers see it: what each way of closing answers,
// which buttons show, the DPI it opens at (its own, never its owner's), one box
// at a time, and a safe return when its owner goes while it is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "tests/windows/DialogTestSupport.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowRegistry.h"
#include "windows/CMsgWnd.h"

namespace koru::test {
namespace {

class MessageBoxTest : public DialogTest {
 protected:
  int Ask(int buttonMode = kMsgConfirmCancel, int dpi = 96) {
    return ShowMessageBox(ownerHwnd, {}, "message_text_22", dpi, true, buttonMode);
  }
  static std::string BoxText(const char* name) { return BoxManager().FindControl(name)->GetText(); }
  static bool BoxShows(const char* name) {
    CControlUI* control = BoxManager().FindControl(name);
    return control != nullptr && control->IsVisible();
  }
};

struct CloseCase {
  const char* how;
  int buttonMode;
  std::function<void()> act;
  int expected;
};

TEST_F(MessageBoxTest, EachWayOfClosingAnswersAndLeavesTheProgramRunning) {
  const std::vector<CloseCase> cases = {
      {"confirm", kMsgConfirmCancel, [] { EXPECT_TRUE(BoxPeer().ClickControl("confirm_btn")); }, 1},
      {"confirm alone", kMsgConfirmOnly, [] { EXPECT_TRUE(BoxPeer().ClickControl("confirm_btn")); }, 1},
      {"cancel", kMsgConfirmCancel, [] { EXPECT_TRUE(BoxPeer().ClickControl("cancel_btn")); }, 0},
      {"close button", kMsgConfirmCancel, [] { EXPECT_TRUE(BoxPeer().ClickControl("closebtn")); }, 0},
      {"close button, confirm alone", kMsgConfirmOnly, [] { EXPECT_TRUE(BoxPeer().ClickControl("closebtn")); }, 0},
      // The window manager's close arrives as the system close command.
      {"system close", kMsgConfirmCancel, [] { ::PostMessage(Box(), WM_SYSCOMMAND, SC_CLOSE, 0); }, 0},
      {"closed by its owner", kMsgConfirmCancel, [] { CAuxiliaryWnd::CloseOpenDialogs(); }, 0},
  };
  OpenOwner();
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.how);
    Act(c.act);
    EXPECT_EQ(Ask(c.buttonMode), c.expected);
    EXPECT_EQ(Box(), nullptr);
    EXPECT_TRUE(HeadlessWindowBackend::PeerOf(ownerHwnd)->IsEnabled());
  }
  // No way of closing asked the program to end: the first quit request is this one.
  PostQuitMessage(42);
  EXPECT_EQ(RunMessageLoop(), 42);
}

TEST_F(MessageBoxTest, ButtonModesShowOneOrBothButtons) {
  struct Row {
    int mode;
    bool cancelShown;
  };
  OpenOwner();
  for (Row row : {Row{kMsgConfirmOnly, false}, Row{kMsgConfirmCancel, true}, Row{7, true}}) {
    SCOPED_TRACE(row.mode);
    Act([&] {
      EXPECT_TRUE(BoxShows("confirm_btn"));
      EXPECT_EQ(BoxShows("cancel_btn"), row.cancelShown);
      BoxPeer().ClickControl("confirm_btn");
    });
    EXPECT_EQ(Ask(row.mode), 1);
  }
}

TEST_F(MessageBoxTest, TextIsAnIdentifierOrLiteralAndEmptyTextsKeepTheMarkups) {
  OpenOwner();
  Act([] {
    EXPECT_EQ(BoxText("MessageText"), CResourceManager::GetInstance().GetText("message_text_22"));
    EXPECT_EQ(BoxText("MessageTitle"), "Restore");
    BoxPeer().ClickControl("closebtn");
  });
  ShowMessageBox(ownerHwnd, "Restore", "message_text_22", 96, true, kMsgConfirmCancel);

  Act([] {
    EXPECT_EQ(BoxText("MessageText"), "message_text_22");  // shown as given
    BoxPeer().ClickControl("closebtn");
  });
  ShowMessageBox(ownerHwnd, {}, "message_text_22", 96, false, kMsgConfirmCancel);

  Act([] {
    EXPECT_EQ(BoxText("MessageTitle"), CResourceManager::GetInstance().GetText("message_title_text"));
    EXPECT_EQ(BoxText("MessageText"), CResourceManager::GetInstance().GetText("message_default_text"));
    BoxPeer().ClickControl("closebtn");
  });
  ShowMessageBox(ownerHwnd, {}, {}, 96, true, kMsgConfirmCancel);
}

TEST_F(MessageBoxTest, NumberTextIsShownFilledInAndAsPlainText) {
  OpenOwner();
  Act([] {
    CControlUI* text = BoxManager().FindControl("MessageText");
    EXPECT_FALSE(text->IsResourceText());
    EXPECT_NE(text->GetText().find("at least 3 macro steps"), std::string::npos) << text->GetText();
    EXPECT_FALSE(BoxShows("cancel_btn"));
    BoxPeer().ClickControl("confirm_btn");
  });
  EXPECT_EQ(ShowNumberMessageBox(ownerHwnd, "message_text_16", 3, 96), 1);
}

struct DpiCase {
  int ownerDpi;
  int requested;
  int expected;
  int errorLines;
};

TEST_F(MessageBoxTest, OpensAtTheAcceptedDpiCentredAndLeavesTheOwnersScale) {
  const std::vector<DpiCase> cases = {
      {96, 144, 144, 0},
      {96, 192, 192, 0},
      {144, 96, 96, 0},
      {96, 48, 48, 0},
      // Values outside the list fall back to 96, whatever the owner's scale.
      {96, 100, 96, 1},
      {144, 100, 96, 1},
      {96, 0, 96, 1},
      {144, -144, 96, 1},
  };
  std::vector<std::string> lines;
  SetDebugOutputEnabled(true);
  SetDebugOutputSink([&](std::string_view line) { lines.emplace_back(line); });
  for (const DpiCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.ownerDpi) + " asks " + std::to_string(c.requested));
    lines.clear();
    OpenOwner(c.ownerDpi);
    const UIRect ownerRect = HeadlessWindowBackend::PeerOf(ownerHwnd)->GetGeometry();
    Act([&] {
      EXPECT_EQ(BoxManager().GetDPI(), c.expected);
      EXPECT_EQ(owner->GetPaintManager().GetDPI(), c.ownerDpi);
      const UIRect box = BoxPeer().GetGeometry();
      EXPECT_EQ(box.GetWidth(), (440 * c.expected + 48) / 96);
      EXPECT_EQ(box.GetHeight(), (236 * c.expected + 48) / 96);
      EXPECT_NEAR(box.Center().x, ownerRect.Center().x, 1);
      EXPECT_NEAR(box.Center().y, ownerRect.Center().y, 1);
      BoxPeer().ClickControl("confirm_btn");
    });
    EXPECT_EQ(Ask(kMsgConfirmCancel, c.requested), 1);
    EXPECT_EQ(owner->GetPaintManager().GetDPI(), c.ownerDpi);
    EXPECT_EQ(lines, std::vector<std::string>(c.errorLines, "MSG_WND DPI SET ERROR"));
    owner->DestroyWindow();
  }
  SetDebugOutputSink({});
  SetDebugOutputEnabled(false);
}

TEST_F(MessageBoxTest, ASecondBoxWhileOneIsOpenIsNotOpened) {
  OpenOwner();
  Act([&] {
    const HWND first = Box();
    ASSERT_NE(first, nullptr);
    // A handler that asks again meanwhile (a device event, say) is refused at once.
    EXPECT_EQ(ShowMessageBox(ownerHwnd, {}, "message_text_27", 96, true, kMsgConfirmCancel), 0);
    EXPECT_EQ(Box(), first);
    BoxPeer().ClickControl("confirm_btn");
  });
  EXPECT_EQ(Ask(), 1);
  // Once closed, the next one opens.
  Act([] { BoxPeer().ClickControl("confirm_btn"); });
  EXPECT_EQ(Ask(), 1);
}

// The answer was for a window that is gone: the caller is told no, and the
// box neither touches the owner nor stays open.
TEST_F(MessageBoxTest, OwnerDestroyedMeanwhileAnswersNo) {
  OpenOwner();
  Act([&] { owner->DestroyWindow(); });  // deletes itself at once
  Act([] { EXPECT_TRUE(BoxPeer().ClickControl("confirm_btn")); });
  EXPECT_EQ(Ask(), 0);
  EXPECT_FALSE(::IsWindow(ownerHwnd));
}

// As in the program: the owner's own handler asks, and the owner is destroyed
// while it waits; the owner object lives until that handler has returned.
TEST_F(MessageBoxTest, OwnerDestroyedUnderItsOwnHandlerAnswersNo) {
  OpenOwner();
  int answer = -1;
  bool ownerAliveAfterAnswer = false;
  owner->Queue([&] {
    answer = Ask();
    ownerAliveAfterAnswer = owner->GetPaintManager().GetRoot() != nullptr;
  });
  Act([&] { owner->DestroyWindow(); });
  Act([] { EXPECT_TRUE(BoxPeer().ClickControl("confirm_btn")); });
  DispatchPendingMessages();
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(ownerAliveAfterAnswer);
  EXPECT_FALSE(::IsWindow(ownerHwnd));
}

// A quit request (the program ending) ends the box with 0; the box is closed
// and the request goes on to the outer loop.
TEST_F(MessageBoxTest, QuitRequestEndsTheBoxAndIsPassedOn) {
  OpenOwner();
  HWND box = nullptr;
  Act([&] {
    box = Box();
    PostQuitMessage(3);
  });
  EXPECT_EQ(Ask(), 0);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(::IsWindow(box));
  EXPECT_EQ(RunMessageLoop(), 3);
}

TEST_F(MessageBoxTest, LanguageMessageRelaysTheBoxOutInTheNewLanguage) {
  OpenOwner();
  Act([] {
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage("lan_cn.xml"));
    BoxManager().Paint();
    CAuxiliaryWnd::NotifyLanguageChanged(1);  // as the main window passes it on
    EXPECT_TRUE(BoxManager().IsUpdateNeeded());
    EXPECT_EQ(BoxText("confirm_btn"), "确定");
    BoxPeer().ClickControl("confirm_btn");
  });
  EXPECT_EQ(Ask(), 1);
}

}  // namespace
}  // namespace koru::test
