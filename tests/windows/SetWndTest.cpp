// The settings window as the user meets it: the installed versions read only,
// the language combo, the update date, the update states an outside updater
// drives, and closing, which ends only this window.
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/CCircleProgressUI.h"
#include "platform/RegisteredMessages.h"
#include "profiles/JsonFile.h"
#include "tests/support/TempFolder.h"
#include "tests/windows/DialogTestSupport.h"
#include "toolkit/controls/CCheckBoxUI.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowRegistry.h"
#include "windows/CSetWnd.h"
#include "windows/CUpdateInfoListItemUI.h"

namespace koru::test {
namespace {

// These are the custom messages the main window gets from the settings window: the tests expect a
// language pick to arrive as kLanguageChanged, with the language's number in wParam, and reaching
// the latest state to arrive as kClearUpdateBadge.
constexpr unsigned kLanguageChanged = 0x0C11;
constexpr unsigned kClearUpdateBadge = 0x0C16;

// 2024-02-21 12:00 local time.
std::time_t TheTwentyFirst() {
  // std::tm counts years from 1900 and months from zero; tm_isdst of -1 lets mktime work out
  // daylight saving itself, so the result is noon local time whatever the offset.
  std::tm day{};
  day.tm_year = 124;
  day.tm_mon = 1;
  day.tm_mday = 21;
  day.tm_hour = 12;
  day.tm_isdst = -1;
  return std::mktime(&day);
}

// The main window as the settings window sees it: it switches the language
// when told and passes the news on to the open dialogs.
class MainStandIn : public OwnerWindow {
 public:
  // Holds each kLanguageChanged wParam in the order it arrived.
  std::vector<WPARAM> languages;
  // Counts kClearUpdateBadge messages; a test resets it when it needs a count per case.
  int badgeClears = 0;

 protected:
  // Only these two messages are answered here; everything else goes to OwnerWindow, so kRunAction
  // and queued actions still work on this window.
  LRESULT HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (message == kLanguageChanged) {
      languages.push_back(wParam);
      // wParam 0 loads Chinese and any other value loads English, matching the numbers given in
      // options.languages.
      CResourceManager::GetInstance().LoadLanguage(wParam == 0 ? "lan_cn.xml" : "lan_en.xml");
      CResourceManager::GetInstance().ReloadText();
      // Passing the change on lets the open settings window redraw its status text in the new
      // language, which the combo test checks.
      CAuxiliaryWnd::NotifyLanguageChanged(wParam);
      handled = true;
      return 0;
    }
    if (message == kClearUpdateBadge) {
      ++badgeClears;
      handled = true;
      return 0;
    }
    return OwnerWindow::HandleCustomMessage(message, wParam, lParam, handled);
  }
};

// Adds a main window and the Options the settings window opens with. Each test queues its actions
// with Act and then calls CSetWnd::Show, which returns once the window has closed.
class SetWndTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    main = new MainStandIn;
    main->deleteOnFinal = true;
    main->Create(nullptr, "main", UI_WNDSTYLE_FRAME, 0, 100, 100, 1000, 640);
    mainHwnd = main->GetHWND();
    // Lets the main window settle its size before any test reads its rectangle.
    DispatchPendingMessages();
    options.mainWindow = mainHwnd;
    options.currentLanguage = 1;
    options.languages = {{0, "language_text_cn"}, {1, "language_text_en"}};
    // Two installed rows, each a name identifier with its version; the version test expects
    // exactly these two items.
    options.rows = {{"update_program_name_text", "V1.0.0"}, {"kb_device_name_text", "V1.05"}};
    // The last-update date goes into this fixture's temp folder.
    options.updateTimePath = (temp.Path() / "updatetime.config").string();
    // A fixed clock, so the recorded date is known in advance.
    options.now = [] { return TheTwentyFirst(); };
  }
  void TearDown() override {
    // The main window goes first and its messages are drained; only then come the check that no
    // settings window is left and the base fixture's own checks.
    if (::IsWindow(mainHwnd)) main->DestroyWindow();
    DispatchPendingMessages();
    EXPECT_EQ(CSetWnd::OpenWindow(), nullptr) << "a settings window outlived its test";
    DialogTest::TearDown();
  }

  // These helpers reach the open settings window through its HWND, so they are meant for use
  // inside an Act action while Show keeps the window open.
  static CSetWnd& Window() { return *dynamic_cast<CSetWnd*>(WindowFromHandle(CSetWnd::OpenWindow())); }
  static HeadlessWindowPeer& Peer() { return *HeadlessWindowBackend::PeerOf(CSetWnd::OpenWindow()); }
  static CPaintManagerUI& Manager() { return Window().GetPaintManager(); }
  template <class T = CControlUI>
  static T* Find(const char* name) {
    return dynamic_cast<T*>(Manager().FindControl(name));
  }
  static bool Shown(const char* name) { return Find(name) != nullptr && Find(name)->IsVisible(); }
  static std::string StatusText() {
    CControlUI* text = Find("Update_Status_text");
    // A resource text holds an identifier that is looked up in the loaded language; otherwise the
    // raw text is what is shown.
    return text->IsResourceText() ? CResourceManager::GetInstance().GetText(text->GetRawText()) : text->GetRawText();
  }
  // The message is sent rather than posted, so the window has handled the step by the time the
  // call returns; the message number is registered by name.
  static void Progress(WPARAM step, LPARAM value = 0) {
    ::SendMessage(CSetWnd::OpenWindow(), RegisterWindowMessage(kUpdateProgressMessage), step, value);
  }
  // Clicks the combo to open its list first, then selects the row, as a user would.
  static void PickLanguage(int row) {
    auto* combo = Find<CComboUI>("Language_combox_info");
    ASSERT_TRUE(Peer().ClickControl(combo));  // opens the list
    ASSERT_TRUE(combo->SelectItem(row, false, true));
  }

  TempFolder temp;
  MainStandIn* main = nullptr;
  HWND mainHwnd = nullptr;
  CSetWnd::Options options;
};

TEST_F(SetWndTest, ListsTheInstalledVersionsReadOnlyAndKeepsTheFirstDate) {
  for (int opening = 0; opening < 2; ++opening) {
    // The second opening reports a clock forty days later, yet the checks still expect the first
    // opening's date, both in the window and in the file.
    if (opening == 1) options.now = [] { return TheTwentyFirst() + 40 * 24 * 3600; };
    Act([] {
      const std::vector<CUpdateInfoListItemUI*> items = Window().Items();
      ASSERT_EQ(items.size(), 2u);
      EXPECT_EQ(items[1]->Version(), "V1.05");
      for (CUpdateInfoListItemUI* item : items) {
        EXPECT_FALSE(item->Tick()->IsVisible()) << "nothing to tick";
        EXPECT_FALSE(item->IsTickEnabled());
      }
      EXPECT_FALSE(Shown("update_fw_and_ap"));
      EXPECT_FALSE(Find("update_fw_and_ap")->IsEnabled());
      // Nobody is asked for updates: no ring, the packages bring them.
      EXPECT_EQ(Window().UpdateState(), CSetWnd::kNoUpdate);
      EXPECT_FALSE(Shown("update_status_ring"));
      EXPECT_TRUE(Shown("update_status_image"));
      EXPECT_TRUE(Shown("update_tishi_layout"));
      ASSERT_TRUE(Peer().ClickControl("set_in_update_wnd_btn"));
      EXPECT_FALSE(Shown("update_tishi_layout"));
      EXPECT_EQ(Window().LastUpdateDate(), "2024-2-21") << "the first opening's date stays";
      ASSERT_TRUE(Peer().ClickControl("laterbtn"));
    });
    // Closing with the later button makes Show return 0.
    EXPECT_EQ(CSetWnd::Show(options), 0u);
  }
  const Json::Value file = JsonFile::ReadJson(options.updateTimePath);
  EXPECT_EQ(file["updatelasttime"]["value"].asString(), "2024-2-21");
}

TEST_F(SetWndTest, TheComboOffersTheGivenLanguagesAndTellsTheMainWindow) {
  Act([this] {
    auto* combo = Find<CComboUI>("Language_combox_info");
    ASSERT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetCurSel(), 1) << "the current language";
    EXPECT_EQ(combo->GetText(), "English");
    // Filling the combo when the window opens must not send kLanguageChanged; only a pick does,
    // with one message per pick.
    EXPECT_TRUE(main->languages.empty()) << "filling the combo tells nobody";
    PickLanguage(0);
    EXPECT_EQ(main->languages, std::vector<WPARAM>{0});
    EXPECT_EQ(combo->GetText(), "简体中文");
    EXPECT_EQ(StatusText(), "已与安装的软件包保持一致") << "the open window follows";
    PickLanguage(1);
    EXPECT_EQ(StatusText(), "Up to date with the installed packages");
    ASSERT_TRUE(Peer().ClickControl("closebtn"));
  });
  CSetWnd::Show(options);
  // Both picks reached the main window, in order.
  EXPECT_EQ(main->languages, (std::vector<WPARAM>{0, 1}));
}

// kLatest shows its check date and asks the main window to clear the badge. A language pick
// redraws the text in Chinese and sends the clear again, so the count goes from 1 to 2.
TEST_F(SetWndTest, TheLatestStateKeepsItsDateInTheNewLanguage) {
  Act([this] {
    Window().ShowUpdateState(CSetWnd::kLatest);
    EXPECT_EQ(StatusText(), "Everything is up to date, since 2024-2-21");
    EXPECT_EQ(main->badgeClears, 1);
    PickLanguage(0);
    EXPECT_EQ(StatusText(), "已是最新版本，检查日期 2024-2-21");
    EXPECT_EQ(main->badgeClears, 2);
    PickLanguage(1);
    // Values beyond the states change nothing.
    Window().ShowUpdateState(5);
    EXPECT_EQ(Window().UpdateState(), CSetWnd::kLatest);
    ASSERT_TRUE(Peer().ClickControl("closebtn"));
  });
  CSetWnd::Show(options);
}

// The ring is visible and busy only while kChecking is shown; moving to kUpdateAvailable stops it
// and brings the status image back.
TEST_F(SetWndTest, TheRingSpinsOnlyWhileChecking) {
  Act([] {
    auto* ring = Find<CCircleProgressUI>("update_status_ring");
    Window().ShowUpdateState(CSetWnd::kChecking);
    EXPECT_TRUE(ring->IsVisible());
    EXPECT_TRUE(ring->IsBusy()) << "a spin that ends by itself";
    EXPECT_FALSE(Shown("update_status_image"));
    EXPECT_EQ(StatusText(), "Looking for updates…");
    Window().ShowUpdateState(CSetWnd::kUpdateAvailable);
    EXPECT_FALSE(ring->IsVisible());
    EXPECT_FALSE(ring->IsBusy());
    EXPECT_TRUE(Shown("update_status_image"));
    ASSERT_TRUE(Peer().ClickControl("closebtn"));
  });
  CSetWnd::Show(options);
}

TEST_F(SetWndTest, EveryCloseEndsOnlyThisWindowAndStrayProgressChangesNothing) {
  const std::vector<std::function<void()>> closes = {
      [] { EXPECT_TRUE(Peer().ClickControl("closebtn")); },
      [] { EXPECT_TRUE(Peer().ClickControl("laterbtn")); },
      [] { ::PostMessage(CSetWnd::OpenWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); },
  };
  // Each way of closing gets its own opening. The updater's four steps at 50 arrive before any
  // update was asked for, and must neither change the state nor close the window.
  for (const auto& close : closes) {
    Act([close] {
      // Nothing is being updated: the updater's messages are ignored, the window stays.
      for (WPARAM step : {1, 2, 3, 4}) Progress(step, 50);
      EXPECT_NE(CSetWnd::OpenWindow(), nullptr);
      EXPECT_EQ(Window().UpdateState(), CSetWnd::kNoUpdate);
      close();
    });
    // Show returns 0 and the settings window is gone, while mainHwnd stays valid.
    EXPECT_EQ(CSetWnd::Show(options), 0u);
    EXPECT_EQ(CSetWnd::OpenWindow(), nullptr);
    EXPECT_TRUE(::IsWindow(mainHwnd)) << "the program goes on";
  }
}

// Each case adds items, then ticks and confirms the first one. It then plays the updater's steps:
// step 4 carries a progress value, and the last step ends the update as updated or failed.
TEST_F(SetWndTest, AnOutsideUpdaterTakesTheTickedItemsToTheEnd) {
  struct Case {
    const char* name;
    bool withPad;               // a second item, left unticked
    std::vector<WPARAM> steps;  // after the confirmation
    int itemStatus;
    int state;
  } const cases[] = {
      {"everything updated", false, {4, 1}, CUpdateInfoListItemUI::kUpdated, CSetWnd::kLatest},
      {"updated, another item left", true, {4, 1}, CUpdateInfoListItemUI::kUpdated, CSetWnd::kUpdateAvailable},
      {"failed", true, {4, 3}, CUpdateInfoListItemUI::kFailed, CSetWnd::kUpdateAvailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // main lives across cases, so its counter is reset for each one.
    main->badgeClears = 0;
    int finalStatus = 0;
    int finalState = -1;
    Act([&] {
      CUpdateInfoListItemUI* mouse = Window().AddUpdateItem("MS", "V1.00", "V1.10");
      CUpdateInfoListItemUI* pad = c.withPad ? Window().AddUpdateItem("R61", "V2.00", "V2.01") : nullptr;
      // Tick, untick, then tick again: the update button shows and is enabled only while an item
      // is ticked.
      ASSERT_TRUE(Peer().ClickControl(mouse->Tick()));
      EXPECT_TRUE(Shown("update_fw_and_ap"));
      EXPECT_TRUE(Find("update_fw_and_ap")->IsEnabled());
      ASSERT_TRUE(Peer().ClickControl(mouse->Tick()));
      EXPECT_FALSE(Shown("update_fw_and_ap")) << "nothing ticked";
      ASSERT_TRUE(Peer().ClickControl(mouse->Tick()));
      ASSERT_TRUE(Shown("update_fw_and_ap"));
      ASSERT_TRUE(Find("update_fw_and_ap")->IsEnabled());
      ASSERT_TRUE(Peer().ClickControl("update_fw_and_ap"));
      EXPECT_EQ(Find<CTabLayoutUI>("get_update_tab_layout")->GetCurSel(), 1) << "the confirmation";
      // Confirming returns to the first tab, marks the ticked item confirmed, locks the unticked
      // one and disables the button until the update ends.
      ASSERT_TRUE(Peer().ClickControl("update_OK_btn"));
      EXPECT_EQ(Find<CTabLayoutUI>("get_update_tab_layout")->GetCurSel(), 0);
      EXPECT_EQ(mouse->Status(), CUpdateInfoListItemUI::kConfirmed);
      if (pad != nullptr) {
        EXPECT_FALSE(pad->IsTickEnabled()) << "the unticked item waits";
      }
      EXPECT_FALSE(Find("update_fw_and_ap")->IsEnabled());
      EXPECT_TRUE(CSetWnd::UpdateRequested());
      EXPECT_EQ(Window().UpdateState(), CSetWnd::kUpdating);
      // Not while a device is written.
      ASSERT_TRUE(Peer().ClickControl("closebtn"));
      DispatchPendingMessages();
      ASSERT_NE(CSetWnd::OpenWindow(), nullptr);
      // Step 4 sets the item's progress to its value, and the other steps are sent with value 0.
      // In these cases, step 1 ends the update as updated and step 3 ends it as failed.
      for (WPARAM step : c.steps) {
        if (step == 4) {
          Progress(4, 40);
          EXPECT_EQ(mouse->Progress(), 40);
          continue;
        }
        // Before the final step, the item already carries its new version.
        if (c.itemStatus == CUpdateInfoListItemUI::kUpdated) {
          EXPECT_EQ(mouse->NewVersion(), "V1.10");
        }
        Progress(step);
      }
      // The results are taken inside the action, because the window and its items are gone once
      // Show returns.
      finalStatus = mouse->Status();
      finalState = Window().UpdateState();
      if (c.itemStatus == CUpdateInfoListItemUI::kUpdated) {
        EXPECT_EQ(mouse->Version(), "V1.10");
        EXPECT_FALSE(mouse->IsTicked());
      }
      if (pad != nullptr) {
        EXPECT_TRUE(pad->IsTickEnabled()) << "the others can be picked again";
      }
    });
    // The update over, the window goes by itself.
    EXPECT_EQ(CSetWnd::Show(options), 0u);
    // Show has already returned, because the window closed itself after the last step.
    EXPECT_EQ(finalStatus, c.itemStatus);
    EXPECT_EQ(finalState, c.state);
    // Only the case where everything was updated ends in kLatest, and it clears the badge exactly
    // once.
    EXPECT_EQ(main->badgeClears, c.state == CSetWnd::kLatest ? 1 : 0);
  }
}

TEST_F(SetWndTest, OpensAtTheMainWindowsRightEdgeOrCentred) {
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    // The main window at the scale it asks for, as on a large monitor.
    main->SetDPI(dpi);
    DispatchPendingMessages();
    options.dpi = dpi;
    options.centred = false;
    UIRect placed;
    Act([&] {
      placed = Window().GetWindowRect();
      // Close(0) ends Show as soon as the placement has been recorded.
      Window().Close(0);
    });
    CSetWnd::Show(options);
    const UIRect mainRect = main->GetWindowRect();
    // With centred false, the window's right edge sits 30 units inside the main window's right
    // edge and its top 60 units below the main window's top, both scaled by dpi/96 with integer
    // division: at 144 these are 45 and 90, and the width is 945.
    EXPECT_EQ(placed.right, mainRect.right - 30 * dpi / 96);
    EXPECT_EQ(placed.top, mainRect.top + 60 * dpi / 96);
    EXPECT_EQ(placed.GetWidth(), 630 * dpi / 96);
  }
}

}  // namespace
}  // namespace koru::test
