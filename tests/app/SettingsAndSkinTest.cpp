// The settings window and the skin frame opened from the main window's
// caption, as the user meets them: the installed versions, switching the
// language (texts, fonts, the stored choice), and the background with
// "main.ini", kept across a restart.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <filesystem>
#include <fstream>

#include "app/CSkinFrame.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/SettingsStore.h"
#include "tests/app/DeviceWindowTest.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "windows/CSetWnd.h"
#include "windows/CUpdateInfoListItemUI.h"

namespace koru::test {
namespace {

using namespace mainwnd;

// Rows of the language combo, in the order the language test's steps use them.
constexpr int kChinese = 0;
constexpr int kEnglish = 1;

// Fixture for the settings window: it opens the window (by default through the caption's button),
// runs checks inside its modal loop and reads stored choices straight from settings.ini.
class SettingsWindowTest : public ScannedDeviceWindowTest {
 protected:
  // Runs `action` inside the settings window's modal loop, then closes it by
  // the window manager; answers whether the window was open. `open` is what
  // the user does to open it (null: the caption's button).
  bool WithSettings(const std::function<void(CSetWnd&)>& action, const std::function<void()>& open = {}) {
    bool opened = false;
    // Posted before the open action, so the task runs from the settings window's own modal loop
    // once it is open; by then the window can be looked up.
    window->GetPaintManager().PostTask([&] {
      auto* settings = dynamic_cast<CSetWnd*>(WindowFromHandle(CSetWnd::OpenWindow()));
      if (settings == nullptr) return;
      opened = true;
      action(*settings);
      // The close is sent only if the action left the window open.
      if (::IsWindow(settings->GetHWND())) ::PostMessage(settings->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    if (open) {
      open();
    } else {
      EXPECT_TRUE(HeadlessWindowBackend::PeerOf(hwnd)->ClickControl("setbtn"));
    }
    // Running the queue carries out the open, the posted task and the close in turn.
    Dispatch();
    return opened;
  }
  static HeadlessWindowPeer& PeerOf(CSetWnd& w) { return *HeadlessWindowBackend::PeerOf(w.GetHWND()); }
  // Clicks the combo first so its list drops down, then selects the row as the user would.
  static void Pick(CSetWnd& settings, int row) {
    auto* combo = dynamic_cast<CComboUI*>(settings.GetPaintManager().FindControl("Language_combox_info"));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(PeerOf(settings).ClickControl(combo));
    ASSERT_TRUE(combo->SelectItem(row, false, true));
  }
  std::uint32_t StoredLanguage() {
    // A new store is read from the file each time, so it sees what the settings window just wrote;
    // 0 when nothing is stored.
    return SettingsStore((folder / "settings.ini").string()).ReadDword(kProgramSettingsSection, kLanguageValue, 0);
  }
  std::string MainText(const char* name) {
    CControlUI* control = window->GetPaintManager().FindControl(name);
    return control != nullptr ? control->GetText() : std::string();
  }
};

// The window sits at the main window's right edge and top, with insets scaled by dpi/96 (at 144
// dpi an inset grows by half). It lists the program and then the keyboard, each with a "V" version
// and none updatable; closing it leaves the main window.
TEST_F(SettingsWindowTest, ListsTheProgramAndTheConnectedDeviceAtTheRightEdge) {
  ASSERT_NE(ConnectedKeyboard(), nullptr);
  const UIRect main = window->GetWindowRect();
  ASSERT_TRUE(WithSettings([&](CSetWnd& settings) {
    const UIRect rc = settings.GetWindowRect();
    const int dpi = window->GetPaintManager().GetDPI();
    EXPECT_EQ(rc.right, main.right - CSetWnd::kRightInset * dpi / 96);
    EXPECT_EQ(rc.top, main.top + CSetWnd::kTopOffset * dpi / 96);
    std::vector<std::string> names;
    for (CUpdateInfoListItemUI* item : settings.Items()) {
      names.push_back(item->DeviceName());
      EXPECT_EQ(item->Version().substr(0, 1), "V") << item->DeviceName();
      EXPECT_FALSE(item->IsUpdatable());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"update_program_name_text", "kb_device_name_text"}));
  }));
  EXPECT_EQ(CSetWnd::OpenWindow(), nullptr);
  EXPECT_TRUE(::IsWindow(hwnd)) << "closing the settings ends only them";
  EXPECT_TRUE(window->IsVisible());
}

// Opened by a posted open request, it is centred on the main window, within 1 px for integer
// halving. A second request while it is open yields the same window.
TEST_F(SettingsWindowTest, TheOpenRequestCentresItAndOnlyOneOpens) {
  ShowAfterFirstPass();
  const UIRect main = window->GetWindowRect();
  ASSERT_TRUE(WithSettings(
      [&](CSetWnd& settings) {
        const UIRect rc = settings.GetWindowRect();
        EXPECT_NEAR((rc.left + rc.right) / 2, (main.left + main.right) / 2, 1);
        EXPECT_NEAR((rc.top + rc.bottom) / 2, (main.top + main.bottom) / 2, 1);
        const HWND first = settings.GetHWND();
        ::SendMessage(hwnd, kOpenSettings, 0, 0);
        EXPECT_EQ(CSetWnd::OpenWindow(), first) << "no second window";
      },
      [this] { ::PostMessage(hwnd, kOpenSettings, 0, 0); }));
}

// The box is ticked on and then off. It shows the state before the click, starts or stops the
// server, and stores 1 or 0.
TEST_F(SettingsWindowTest, TheOpenRgbBoxRunsTheServerAndKeepsTheChoice) {
  ShowAfterFirstPass();
  ASSERT_EQ(window->OpenRgb(), nullptr) << "off by default";
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    ASSERT_TRUE(WithSettings([&](CSetWnd& settings) {
      auto* check = dynamic_cast<COptionUI*>(settings.GetPaintManager().FindControl("openrgb_server_check"));
      ASSERT_NE(check, nullptr);
      EXPECT_TRUE(check->IsVisible());
      EXPECT_EQ(check->IsSelected(), !on) << "shows whether the server runs";
      ASSERT_TRUE(PeerOf(settings).ClickControl(check));
    }));
    ASSERT_EQ(window->OpenRgb() != nullptr, on);
    if (on) {
      EXPECT_TRUE(window->OpenRgb()->IsRunning());
    }
    // The default of 9 makes a missing value fail both the 1 and the 0 expectation.
    EXPECT_EQ(
        SettingsStore((folder / "settings.ini").string()).ReadDword(kProgramSettingsSection, kOpenRgbServerValue, 9),
        on ? 1u : 0u);
  }
}

// Picking each shipped language stores its id, retitles the combo and every window's texts, and
// gives all font slots that language's family. Sizes and styles stay the same; only the family
// changes.
TEST_F(SettingsWindowTest, SwitchingTheLanguageReTextsEveryWindowSetsTheFontsAndStoresTheChoice) {
  ShowAfterFirstPass();
  ASSERT_EQ(window->GetPaintManager().GetFont(0).family(), "Noto Sans") << "started in English";
  struct Slot {
    int id;
    int size;
    bool bold;
    bool underline;
  } const fontSlots[] = {{0, 15, false, false}, {1, 14, false, true},  {2, 12, false, false},  {3, 30, false, false},
                         {4, 16, false, false}, {5, 20, false, false}, {6, 22, false, false},  {7, 14, false, false},
                         {8, 12, false, false}, {9, 11, false, false}, {10, 10, false, false}, {11, 28, false, false},
                         {50, 18, true, false}};
  struct Step {
    int row;  // of the combo: the languages that ship, in the list's order
    std::uint32_t id;
    const char* family;
    const char* title;
    const char* settingsTitle;
  } const steps[] = {{0, 2052, "Noto Sans CJK SC", "简体中文", "设置"}, {1, 1033, "Noto Sans", "English", "Settings"}};
  // The steps go Chinese, then English, so the test ends in the language it started in.
  ASSERT_TRUE(WithSettings([&](CSetWnd& settings) {
    auto* combo = dynamic_cast<CComboUI*>(settings.GetPaintManager().FindControl("Language_combox_info"));
    ASSERT_EQ(combo->GetCount(), 2) << "only the languages whose file ships";
    EXPECT_EQ(combo->GetCurSel(), kEnglish);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.family);
      Pick(settings, step.row);
      // The choice is stored as soon as it is picked, while the settings window is still open.
      EXPECT_EQ(StoredLanguage(), step.id);
      EXPECT_EQ(combo->GetText(), step.title);
      CPaintManagerUI& fonts = window->GetPaintManager();
      for (const Slot& slot : fontSlots) {
        const QFont& font = fonts.GetFont(slot.id);
        EXPECT_EQ(font.family().toStdString(), step.family) << slot.id;
        EXPECT_EQ(font.pixelSize(), slot.size) << slot.id;
        EXPECT_EQ(font.bold(), slot.bold) << slot.id;
        EXPECT_EQ(font.underline(), slot.underline) << slot.id;
      }
      EXPECT_EQ(CResourceManager::GetInstance().GetText("setwnd_title_text"), step.settingsTitle);
      EXPECT_EQ(MainText("caption_title"), CResourceManager::GetInstance().GetText("app_title_text"));
    }
  }));
  // The language in use again: nothing happens, not even the stored value.
  SettingsStore((folder / "settings.ini").string()).WriteDword(kProgramSettingsSection, kLanguageValue, 7);
  ::SendMessage(hwnd, kLanguageChanged, kEnglish, 0);
  // The stored 7 survives, which shows that a change to the language already in use writes
  // nothing.
  EXPECT_EQ(StoredLanguage(), 7u);
  EXPECT_EQ(CResourceManager::GetInstance().GetText("setwnd_title_text"), "Settings");
}

// Fixture for the skin popup: SetUp shows the main window with the show request, and TearDown
// clears scripted file dialogs. Helpers look up the open popup afresh each time.
class SkinFrameTest : public DeviceWindowTest {
 protected:
  void SetUp() override {
    DeviceWindowTest::SetUp();
    // Without a window from the base SetUp there is nothing to post the show request to.
    if (HasFatalFailure()) return;
    ::PostMessage(hwnd, CMainWnd::Registered().showRequest, 0, 1);
    Dispatch();
  }
  void TearDown() override {
    koru::ClearFileDialogScript();
    DeviceWindowTest::TearDown();
  }
  HWND OpenFrame() {
    EXPECT_TRUE(HeadlessWindowBackend::PeerOf(hwnd)->ClickControl("skinbtn"));
    Dispatch();
    return CSkinFrame::OpenFrame();
  }
  static CPaintManagerUI& FrameManager() {
    return dynamic_cast<WindowImplBase*>(WindowFromHandle(CSkinFrame::OpenFrame()))->GetPaintManager();
  }
  // The n-th control of a name in the popup (the swatches share theirs).
  static CControlUI* Nth(const char* name, int n) {
    // `seen` counts only controls with the right name (the `&&` skips the increment otherwise), so
    // `n` is zero-based in the walk's order.
    int seen = 0;
    return FrameManager().GetRoot()->FindControl(
        [&](CControlUI* c) -> CControlUI* { return c->GetName() == name && seen++ == n ? c : nullptr; }, UIFIND_ALL);
  }
  void Click(CControlUI* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(HeadlessWindowBackend::PeerOf(CSkinFrame::OpenFrame())->ClickControl(control));
    Dispatch();
  }
  void Click(const char* name) { Click(FrameManager().FindControl(name)); }
  CControlUI* Root() { return window->GetPaintManager().FindControl("root"); }
  static std::string Kept(const char* key) {
    // Reads from the SKINIMAGE section of the default settings path; an empty string means the key
    // is absent.
    return SettingsStore(CSkinFrame::DefaultSettingsPath()).ReadString("SKINIMAGE", key, "");
  }
};

// The popup drops below the skin button with right edges together. A swatch sets the colour,
// clears the picture and stores FLAGS 2 with the colour; a picture stores FLAGS 1; reset stores
// FLAGS 0 with the default image. Losing focus or a close ends only the popup.
TEST_F(SkinFrameTest, ColourPictureAndResetReachTheWindowAndMainIni) {
  ASSERT_NE(OpenFrame(), nullptr);
  const UIRect anchor = window->GetPaintManager().FindControl("skinbtn")->GetPos();
  const UIRect main = window->GetWindowRect();
  const UIRect popup = WindowFromHandle(CSkinFrame::OpenFrame())->GetWindowRect();
  // The button's corner in window coordinates is turned into device pixels and offset by the main
  // window's position.
  EXPECT_EQ(popup.right, main.left + window->GetPaintManager().ToDevice({anchor.right, anchor.bottom}).x)
      << "dropped down below the button, right edges together";
  EXPECT_EQ(popup.top, main.top + window->GetPaintManager().ToDevice({anchor.right, anchor.bottom}).y);

  Click("skin_color");
  EXPECT_EQ(dynamic_cast<CTabLayoutUI*>(FrameManager().FindControl("skin_tab"))->GetCurSel(), 1);
  // Index 1 is the second swatch.
  Click(Nth("skin_color_btn", 1));
  EXPECT_EQ(Root()->GetBkColor(), 0xFF12161Du);
  EXPECT_EQ(Root()->GetBkImage(), "") << "a colour removes the picture";
  EXPECT_EQ(Kept("FLAGS"), "2");
  EXPECT_EQ(Kept("COLOR"), "#FF12161D");

  Click("skin_image");
  Click(Nth("skin_image_btn", 1));
  EXPECT_EQ(Root()->GetBkColor(), 0u);
  EXPECT_EQ(Root()->GetBkImage(), "common/skin/aurora.svg");
  EXPECT_EQ(Kept("FLAGS"), "1");
  EXPECT_EQ(Kept("IMAGE"), "common/skin/aurora.svg");

  Click("skin_reset");
  EXPECT_EQ(Root()->GetBkImage(), CSkinFrame::kDefaultBackground);
  EXPECT_EQ(Kept("FLAGS"), "0");
  EXPECT_EQ(Kept("IMAGE"), "common/background.png");

  // Anything else taking the focus ends the popup, and so does the window
  // manager's close; the program goes on.
  HeadlessWindowBackend::PeerOf(CSkinFrame::OpenFrame())->SetActive(false);
  // Dispatch so the loss of focus is handled and the popup closes.
  Dispatch();
  EXPECT_EQ(CSkinFrame::OpenFrame(), nullptr);
  // The popup is reopened to check the window manager's close on its own.
  ASSERT_NE(OpenFrame(), nullptr);
  ::PostMessage(CSkinFrame::OpenFrame(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Dispatch();
  EXPECT_EQ(CSkinFrame::OpenFrame(), nullptr);
  EXPECT_TRUE(::IsWindow(hwnd));
  EXPECT_TRUE(window->IsVisible());
}

// The custom-picture button closes the popup before the file dialog. A cancel or a file that is
// not a picture keeps the default background; a real picture is shown and stored.
TEST_F(SkinFrameTest, OwnPictureIsCheckedAndChosenAfterThePopupWent) {
  const std::string picture = (folder / "mine.png").string();
  QImage image(8, 8, QImage::Format_ARGB32);
  // A real 8×8 image saved as a PNG, unlike notes.png, which has the extension but text content.
  image.fill(0xFF336699);
  ASSERT_TRUE(image.save(QString::fromStdString(picture)));
  const std::string notAPicture = (folder / "notes.png").string();
  std::ofstream(notAPicture) << "not a picture";
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    std::string background;  // what the window shows afterwards
  } const cases[] = {
      {"cancelled", std::nullopt, "common/background.png"},
      {"not a picture", notAPicture, "common/background.png"},
      {"a picture", picture, picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    koru::ScriptFileDialogAnswers({c.answer});
    ASSERT_NE(OpenFrame(), nullptr);
    Click("skin_Custom");
    // The extra dispatch lets the work queued after the popup closed apply the dialog's answer.
    Dispatch();
    EXPECT_EQ(CSkinFrame::OpenFrame(), nullptr) << "the popup went before the dialog";
    EXPECT_EQ(Root()->GetBkImage(), c.background);
  }
  EXPECT_EQ(Kept("IMAGE"), picture);
}

// Each choice is made, the program is restarted by TearDown and SetUp on the same data folder, and
// the stored background must show again. A stored picture whose file is gone falls back to the
// default colour and image.
TEST_F(SkinFrameTest, TheBackgroundIsKeptAcrossARestart) {
  struct Case {
    const char* name;
    std::function<void()> choose;
    UIColor colour;
    std::string image;
  } const cases[] = {
      {"a colour", [this] { Click("skin_color"), Click(Nth("skin_color_btn", 3)); }, 0xFF0E2A31, ""},
      {"a picture", [this] { Click(Nth("skin_image_btn", 2)); }, 0, "common/skin/graphite.svg"},
      {"the default", [this] { Click("skin_reset"); }, 0xFF0B0E13, "common/background.png"},
      {"a picture that is gone since",
       [this] {
         Click(Nth("skin_image_btn", 1));
         // Overwrites the stored choice with a picture record that points at a file that does not
         // exist.
         CSkinFrame::StoreBackground(CSkinFrame::DefaultSettingsPath(), {false, 0, (folder / "gone.png").string()});
       },
       0xFF0B0E13, "common/background.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(OpenFrame(), nullptr);
    c.choose();
    // The program starts again with the same data folder.
    TearDown();
    SetUp();
    EXPECT_EQ(Root()->GetBkColor(), c.colour);
    EXPECT_EQ(Root()->GetBkImage(), c.image);
  }
}

// A receiver that leaves scope is no longer counted or told, and a null subscription adds nothing.
// After the first publish only `kept` remains, and the second publish gives it a count of 2.
TEST(SkinChangeSubjectTest, ReceiversThatGoAreNoLongerTold) {
  struct Receiver : SkinChangeReceiver {
    int told = 0;
    int OnSkinChanged(SkinChangedParam) override { return ++told; }
  };
  SkinChangeSubject subject;
  Receiver kept;
  subject.Subscribe(&kept);
  // The null is expected not to count: the receiver count below is 1 with only `kept` alive.
  subject.Subscribe(nullptr);
  {
    Receiver gone;
    subject.Subscribe(&gone);
    subject.Publish({true, 0xFF000000, {}});
    EXPECT_EQ(gone.told, 1);
  }
  EXPECT_EQ(subject.ReceiverCount(), 1u);
  subject.Publish({false, 0, "x.png"});
  EXPECT_EQ(kept.told, 2);
}

}  // namespace
}  // namespace koru::test
