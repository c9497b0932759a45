// The profile panel through the main window, as the user meets it: the
// fold-out actions with their questions, renaming, importing and exporting
// through scripted file dialogs, choosing profiles in the combo (the pause
// that makes several quick choices one), the reset and its files, and the
// tabs each kind of device shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/CKestroKeyboardDevice.h"
#include "devices/CKestroMouseDevice.h"
#include "editors/CDeviceProfileUI.h"
#include "platform/qt/FileDialogs.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileFolders.h"
#include "protocol/CommandFrame.h"
#include "tests/app/DeviceWindowTest.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/window/HeadlessWindowBackend.h"
#include "toolkit/window/WindowImplBase.h"
#include "toolkit/window/WindowRegistry.h"
#include "windows/CMsgWnd.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the profile panel: `Connect` finds the keyboard's page and its panel, questions are
// answered from `answer` and recorded by id in `asked`, and message-box texts are collected in
// `boxes`.
class ProfilePanelTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  ProfilePanelTest() {
    // Stands in for the user's yes/no question. It records the id, runs `whileAsking` between
    // asking and answering so a test can change the world mid-question, and then returns `answer`.
    confirm = [this](std::string_view id) {
      asked.emplace_back(id);
      if (whileAsking) whileAsking();
      return answer;
    };
  }
  // Scripted dialog answers are cleared before the base teardown, so unused answers cannot reach
  // the next test.
  void TearDown() override {
    koru::ClearFileDialogScript();
    ScannedDeviceWindowTest::TearDown();
  }
  CKestroKeyboardDevice* Connect() {
    page = dynamic_cast<CKestroKeyboardDevice*>(ConnectedKeyboard());
    // The panel is looked up only when the keyboard page was found; otherwise it stays null and
    // `Connect` returns null.
    if (page != nullptr) panel = Find<CDeviceProfileUI>(page, "DeviceProfileItem");
    return page;
  }
  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  template <class T = CControlUI>
  T* Find(CControlUI* root, std::string_view name) {
    return dynamic_cast<T*>(CPaintManagerUI::FindSubControlByName(root, name));
  }
  void Click(std::string_view name, CControlUI* root = nullptr) {
    ASSERT_TRUE(Peer().ClickControl(Find(root != nullptr ? root : page, name))) << name;
    Dispatch();
  }
  // The profile menu's buttons show only while it is folded out.
  void ClickMenu(std::string_view name) {
    // Clicking the spread button toggles the menu (the menu test folds it out and back), so it is
    // clicked only when the menu is folded.
    if (!panel->IsMenuVisible()) Click("profile_fun_spread_btn");
    Click(name);
  }
  CComboUI* Combo(CControlUI* root = nullptr) {
    return Find<CComboUI>(root != nullptr ? root : page, "device_profile_combo");
  }
  // As the user picks from the drop list.
  void Choose(int row, CControlUI* root = nullptr) {
    ASSERT_TRUE(Combo(root)->SelectItem(row, false, true));
    // Dispatch so the combo's selection handlers have run before the caller checks anything.
    Dispatch();
  }
  // The next message box: its text kept, then confirmed.
  void AnswerNextBox() {
    // Posted rather than run at once, because the box exists only after the click that follows
    // opens it. The task runs on the next dispatch, keeps the box's text and confirms it.
    window->GetPaintManager().PostTask([this] {
      const HWND box = CMsgWnd::OpenBox();
      auto* owner = dynamic_cast<WindowImplBase*>(koru::WindowFromHandle(box));
      // An assertion inside the task ends only the task, and the test fails.
      ASSERT_NE(owner, nullptr) << "no message box";
      boxes.push_back(owner->GetPaintManager().FindControl("MessageText")->GetText());
      koru::HeadlessWindowBackend::PeerOf(box)->ClickControl("confirm_btn");
    });
  }
  std::string Text(const char* id) { return CResourceManager::GetInstance().GetText(id); }
  // Counts the frames the simulated keyboard received with the profile-write command. The
  // switching tests use this count to see how many times a profile actually reached the keyboard.
  int SettingsWrites() {
    const auto frames = keyboardFirmware->ReceivedFrames();
    return int(std::count_if(frames.begin(), frames.end(), [](const koru::sim::CommandFrame& f) {
      return f[koru::frame::kCommand] == koru::cmd::kWriteProfileData;
    }));
  }
  std::string ProfileFileOf(int row) { return page->ProfileStore().GetProfilePathAt(row); }

  bool answer = true;
  // What happens while the user reads a question.
  std::function<void()> whileAsking;
  std::vector<std::string> asked;
  std::vector<std::string> boxes;
  CKestroKeyboardDevice* page = nullptr;
  CDeviceProfileUI* panel = nullptr;
};

// Each kind number must show exactly its row's tabs and hide every other tab in `all`. Then, with
// kind 1, out-of-range tab numbers pick nothing, and clicking the key tab makes function page 2
// current.
TEST_F(ProfilePanelTest, EachKindShowsItsTabs) {
  ASSERT_NE(Connect(), nullptr);
  ASSERT_NE(panel, nullptr);
  struct Row {
    int kind;
    std::vector<std::string> shown;
  };
  const std::vector<Row> rows{
      {1, {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"}},
      {2, {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab", "shoot_Op_tab"}},
      {3, {"deng_Op_tab"}},
      {7, {"deng_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
  };
  const std::vector<std::string> all{"deng_Op_tab",       "key_Op_tab",    "macro_Op_tab",
                                     "system_Op_tab",     "cursor_Op_tab", "shoot_Op_tab",
                                     "6533_voice_Op_tab", "magic_Op_tab",  "Virtual7.1_Op_tab"};
  for (const Row& row : rows) {
    panel->ShowTabsFor(row.kind);
    for (const std::string& tab : all) {
      const bool shown = std::find(row.shown.begin(), row.shown.end(), tab) != row.shown.end();
      EXPECT_EQ(Find(panel, tab)->IsVisible(), shown) << "kind " << row.kind << " " << tab;
    }
  }
  panel->ShowTabsFor(1);
  // A tab number out of range leaves no tab picked, the last one included.
  panel->SelectTab(8);
  panel->SelectTab(9);
  for (const std::string& tab : all) EXPECT_FALSE(Find<COptionUI>(panel, tab)->IsSelected()) << tab;
  Click("key_Op_tab");
  EXPECT_EQ(page->GetFunctionPage(), 2);
  EXPECT_TRUE(Find<COptionUI>(panel, "key_Op_tab")->IsSelected());
}

// Menu actions end to end: a declined add changes nothing, an add and a copy make three profiles,
// renames follow the name-field rules, and deleting the profile in use hands the keyboard a
// neighbour.
TEST_F(ProfilePanelTest, TheMenuAddsCopiesRenamesAndDeletesWithItsQuestions) {
  ASSERT_NE(Connect(), nullptr);
  ASSERT_EQ(Combo()->GetCount(), 1);
  Click("profile_fun_spread_btn");
  EXPECT_TRUE(panel->IsMenuVisible());
  Click("profile_fun_spread_btn");
  EXPECT_FALSE(panel->IsMenuVisible());

  answer = false;
  ClickMenu("device_add_btn");
  EXPECT_EQ(asked, std::vector<std::string>{"message_text_27"});
  EXPECT_EQ(Combo()->GetCount(), 1) << "declined: nothing added";
  answer = true;
  ClickMenu("device_add_btn");
  ClickMenu("device_copy_btn");
  // One profile, plus one added and one copied, gives three, both in the combo and in the profile
  // store.
  EXPECT_EQ(Combo()->GetCount(), 3);
  EXPECT_EQ(page->ProfileStore().ReadProfileCount(), 3);
  EXPECT_EQ(Combo()->GetCurSel(), 0) << "adding keeps the profile in use";

  // Renaming: the name field's text; empty does nothing, a taken name is told.
  Find(panel, "device_profile_name_edit")->SetText("Evening");
  // Saving renames the profile in use, which is row 0 because adding and copying kept it selected.
  Click("device_profile_edit_save_btn");
  EXPECT_EQ(Combo()->GetItemAt(0)->GetText(), "Evening");
  Find(panel, "device_profile_name_edit")->SetText("");
  Click("device_profile_edit_save_btn");
  EXPECT_EQ(Combo()->GetItemAt(0)->GetText(), "Evening");
  // The name of row 1 is already taken, so a message box with `message_text_5` appears and row 0
  // keeps its name.
  Find(panel, "device_profile_name_edit")->SetText(Combo()->GetItemAt(1)->GetText());
  AnswerNextBox();
  Click("device_profile_edit_save_btn");
  EXPECT_EQ(boxes, std::vector<std::string>{Text("message_text_5")});
  EXPECT_EQ(Combo()->GetItemAt(0)->GetText(), "Evening");

  // Deleting the profile in use: the neighbour is chosen, and after the pause the keyboard gets it.
  asked.clear();
  // Row 1's UUID is read before the switch, so it can later be shown that the keyboard is not left
  // on the deleted profile.
  const std::string neighbourUuid = JsonFile::ReadJson(ProfileFileOf(1))["profileUUID"].asString();
  ASSERT_FALSE(neighbourUuid.empty());
  Choose(1);
  // Waiting out the switch delay lets the choice of row 1 reach the keyboard before that profile
  // is deleted.
  Advance(mainwnd::kProfileSwitchDelayMs);
  ClickMenu("device_sub_btn");
  EXPECT_EQ(asked, std::vector<std::string>{"message_text_29"});
  EXPECT_EQ(Combo()->GetCount(), 2);
  Advance(mainwnd::kProfileSwitchDelayMs);
  // After another delay, the keyboard's profile is the newly selected row's UUID, not the deleted
  // one's.
  EXPECT_EQ(page->GetProfileName(), JsonFile::ReadJson(ProfileFileOf(Combo()->GetCurSel()))["profileUUID"].asString());
  EXPECT_NE(page->GetProfileName(), neighbourUuid);
}

// Three choices made inside one switch delay, with a change of device tab between them, produce a
// single profile write. The keyboard ends on the last choice (row 1), made on the keyboard's page.
TEST_F(ProfilePanelTest, QuickChoicesSwitchOnceOnThePageTheyWereMadeOn) {
  ASSERT_NE(Connect(), nullptr);
  ClickMenu("device_add_btn");
  ClickMenu("device_add_btn");
  auto* mouse = ConnectedMouse(false);
  ASSERT_NE(mouse, nullptr);
  const int before = SettingsWrites();
  Choose(1);
  // 100 ms gaps keep all three choices inside the pause, as the single write checked below
  // requires.
  Advance(100);
  Choose(2);
  Advance(100);
  // The user turns to the other device's tab before the pause is over.
  ASSERT_TRUE(Peer().ClickControl("device_select_next") || Peer().ClickControl("device_select_prev"));
  Dispatch();
  // With no root given, `Choose` acts on `page`, the keyboard's own combo, even though the other
  // device's tab is now shown.
  Choose(1);
  Advance(mainwnd::kProfileSwitchDelayMs);
  EXPECT_EQ(SettingsWrites(), before + 1) << "one switch for three choices";
  EXPECT_EQ(page->GetProfileName(), JsonFile::ReadJson(ProfileFileOf(1))["profileUUID"].asString());
  EXPECT_TRUE(told.empty());
}

// Export writes the profile in use unchanged; two imports of that file add two profiles with
// different UUIDs. Each hostile file is refused with the import-failed box and no new profile.
TEST_F(ProfilePanelTest, ImportsAddProfilesAndHostileFilesAreRefusedAndTold) {
  ASSERT_NE(Connect(), nullptr);
  const fs::path exported = folder / "mine.json";
  // The scripted answer is the path the save dialog hands back, as if the user had picked it.
  koru::ScriptFileDialogAnswers({exported.string()});
  ClickMenu("device_export_btn");
  ASSERT_TRUE(fs::exists(exported));
  EXPECT_EQ(JsonFile::ReadJson(exported.string()), JsonFile::ReadJson(page->ProfileFilePath()));

  // One answer is used by each import; the imports of the same file still end with distinct UUIDs.
  koru::ScriptFileDialogAnswers({exported.string(), exported.string()});
  ClickMenu("device_import_btn");
  ClickMenu("device_import_btn");
  ASSERT_EQ(Combo()->GetCount(), 3);
  const std::string first = JsonFile::ReadJson(ProfileFileOf(1))["profileUUID"].asString();
  const std::string second = JsonFile::ReadJson(ProfileFileOf(2))["profileUUID"].asString();
  EXPECT_NE(first, second);
  EXPECT_EQ(Combo()->GetCurSel(), 0) << "importing keeps the profile in use";

  struct Hostile {
    const char* name;
    std::string content;
  };
  Json::Value wrongTypes = JsonFile::ReadJson(exported.string());
  // LightInfo becomes a string where the exported file has another value, so the JSON parses but
  // has the wrong types.
  wrongTypes["Device"][0]["LightInfo"] = "bright";
  // Cases: unparsable text, no UUID, another device kind's factory profile, wrong types, and 40 <<
  // 20 = 41,943,040 spaces.
  const std::vector<Hostile> hostile{
      {"not_json.json", "{ this is not json"},
      {"no_uuid.json", R"({"profilename": "x", "Device": [{}]})"},
      {"mouse.json", JsonFile::ReadJson(koru::FactoryDataFolder() + "mouse.Json").toStyledString()},
      {"types.json", wrongTypes.toStyledString()},
      {"huge.json", std::string(40 << 20, ' ')},
  };
  for (const Hostile& h : hostile) {
    const fs::path path = folder / h.name;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the import reads it.
    std::ofstream(path) << h.content;
    boxes.clear();
    koru::ScriptFileDialogAnswers({path.string()});
    AnswerNextBox();
    ClickMenu("device_import_btn");
    EXPECT_EQ(Combo()->GetCount(), 3) << h.name;
    EXPECT_EQ(boxes, std::vector<std::string>{Text("message_text_import_failed")}) << h.name;
  }
  // Cancelled dialogs change nothing and tell nothing.
  koru::ScriptFileDialogAnswers({std::nullopt, std::nullopt});
  ClickMenu("device_import_btn");
  ClickMenu("device_export_btn");
  EXPECT_EQ(Combo()->GetCount(), 3);
}

// A declined reset keeps both the colours file and the saved effect. An accepted one deletes the
// file, loads the factory template's SelectItem and writes the factory values to the keyboard,
// with nothing told to the user.
TEST_F(ProfilePanelTest, AResetRestoresTheFactoryProfileAndForgetsThePickedColours) {
  ASSERT_NE(Connect(), nullptr);
  LightInfoData info = page->GetLightInfo();
  // Effect 7 is saved to the profile so the declined reset below can be seen to keep it.
  info.selectItem = 7;
  page->SetLightInfo(info);
  page->SaveProfile();
  const std::string colours = koru::UserDataFolderPath() + "/color_option_info.config";
  std::ofstream(colours) << "{}";

  answer = false;
  ClickMenu("device_reset_btn");
  EXPECT_EQ(asked, std::vector<std::string>{"message_text_22"});
  EXPECT_TRUE(fs::exists(colours)) << "declined: kept";
  EXPECT_EQ(page->GetLightInfo().selectItem, 7);

  answer = true;
  // Taken just before the accepted reset, so only the writes the reset causes are counted.
  const int before = SettingsWrites();
  ClickMenu("device_reset_btn");
  EXPECT_FALSE(fs::exists(colours));
  const Json::Value factory = JsonFile::ReadJson(page->GetDefaultTemplatePath());
  EXPECT_EQ(page->GetLightInfo().selectItem, factory["Device"][0]["LightInfo"]["SelectItem"].asInt());
  EXPECT_GT(SettingsWrites(), before) << "the keyboard has the factory values";
  EXPECT_TRUE(told.empty());
}

// The keyboard is unplugged while its add question is open; the later "yes" must not add a profile
// to the page that went.
TEST_F(ProfilePanelTest, APageGoneWhileItsQuestionIsOpenIsLeftAlone) {
  ASSERT_NE(Connect(), nullptr);
  const int profiles = page->ProfileStore().ReadProfileCount();
  // The keyboard is pulled while the user reads the question.
  whileAsking = [this] {
    devices.front()->UnplugCable();
    // The scan makes the window notice the unplug before the question's answer comes back.
    Scan();
  };
  ClickMenu("device_add_btn");
  EXPECT_EQ(asked, std::vector<std::string>{"message_text_27"});
  EXPECT_EQ(page->ProfileStore().ReadProfileCount(), profiles);
}

}  // namespace
