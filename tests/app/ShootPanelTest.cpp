// The recoil pattern panel through the main window, as the user meets it on a
// plugged mouse: guns and shots picked, values typed and left, reset, import
// and export with the file dialogs, and what reached the pattern files.
#include <gtest/gtest.h>

#include <json/json.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/CKestroUSBDevice.h"
#include "devices/core/MacroImage.h"
#include "editors/CShootControlUI.h"
#include "platform/qt/FileDialogs.h"
#include "profiles/JsonFile.h"
#include "profiles/ShootPattern.h"
#include "tests/app/DeviceWindowTest.h"
#include "tests/windows/DialogTestSupport.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "windows/CMsgWnd.h"

namespace {

using koru::ShootPattern;

// Reads in binary so comparisons are byte for byte, line endings included; a path that cannot be
// opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test starts from the scanned main window of the base fixture. Connect must run first, since
// it sets page, panel and firmware, which the other helpers rely on.
class ShootPanelTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  void SetUp() override {
    ScannedDeviceWindowTest::SetUp();
    // Stops here so the actor is not created over a fixture that failed to set up.
    if (HasFatalFailure()) return;
    // Answers the message boxes from inside their loops, as the user would.
    actor = new koru::test::OwnerWindow;
    // With deleteOnFinal set, TearDown only destroys the window and never deletes the object.
    actor->deleteOnFinal = true;
    actor->Create(nullptr, "actor", UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 200);
    actorHwnd = actor->GetHWND();
    // Lets the creation messages run before any test queues work on the actor.
    Dispatch();
  }
  void TearDown() override {
    // Clears dialog answers a test left unused, so they cannot answer a dialog in the next test.
    koru::ClearFileDialogScript();
    // The handle check skips a window that is already gone.
    if (actor != nullptr && ::IsWindow(actorHwnd)) actor->DestroyWindow();
    ScannedDeviceWindowTest::TearDown();
  }
  // Plugs in a simulated mouse and walks the window through the scan, the first show and the
  // connect delay until the mouse page exists. Returns nullptr, leaving panel unset, when no mouse
  // page appears. The firmware handle is kept so tests can read what reached the device memory.
  CShootControlUI* Connect() {
    auto mouse = Make(koru::sim::SimModel::Mouse);
    firmware = koru::sim::FirmwareOf(mouse);
    mouse->PlugCable();
    Scan();
    ShowAfterFirstPass();
    Advance(tabtimer::kConnectDelayMs);
    page = strip->PageOfKind(kKindMouse);
    if (page == nullptr) return nullptr;
    panel = Find<CShootControlUI>("ShootControlItem");
    // The panel is looked up before its tab is opened; the click shows it, as the tests then click
    // inside it.
    Click("shoot_Op_tab");
    return panel;
  }
  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  template <class T = CControlUI>
  T* Find(std::string_view name) {
    // Searches only inside the mouse page; a name that is missing, or a control of another type,
    // gives nullptr.
    return dynamic_cast<T*>(CPaintManagerUI::FindSubControlByName(page, name));
  }
  void Click(std::string_view name) {
    // A failed click stops the helper at once, names the control in the message and skips the
    // Dispatch.
    ASSERT_TRUE(Peer().ClickControl(Find(name))) << name;
    Dispatch();
  }
  // Types into an edit and leaves it for the delay edit (or the x edit).
  void TypeAndLeave(std::string_view edit, std::string_view text) {
    Click(edit);
    Find<CEditUI>(edit)->SetText(text);
    // Clicking another edit takes focus from the typed one, which is what commits the value; the
    // delay edit cannot be left for itself, so it leaves for the x edit.
    Click(edit == "bullet_delay_eidt" ? "bullet_x_eidt" : "bullet_delay_eidt");
  }
  std::string Text(std::string_view name) { return Find(name)->GetText(); }
  bool Checked(std::string_view name) { return Find<COptionUI>(name)->IsSelected(); }
  // This is the live copy in the page's data folder, not the factory copy under the source tree.
  std::string GunFile(int gun) { return page->GetDataFolder() + ShootPattern::FileName(gun); }
  static std::string FactoryFile(int gun) {
    return koru::test::SourceDir() + "/DefaultData/" + ShootPattern::FileName(gun);
  }
  // Reads from disk on each call, so the result shows what the panel saved, not what it holds in
  // memory.
  Json::Value Events(int gun) { return JsonFile::ReadJson(GunFile(gun))["Events"]; }
  // Answers the next message box with its confirm button and keeps its text.
  void AnswerNextBox() {
    actor->Queue([this] {
      const HWND box = CMsgWnd::OpenBox();
      // With no box open nothing is recorded, so told staying empty proves that no box was shown.
      if (box == nullptr) return;
      auto* window = dynamic_cast<WindowImplBase*>(koru::WindowFromHandle(box));
      // The text is kept before the confirm click closes the box.
      if (CControlUI* text = window->GetPaintManager().FindControl("MessageText")) told.push_back(text->GetText());
      koru::HeadlessWindowBackend::PeerOf(box)->ClickControl("confirm_btn");
    });
  }
  // Writes under the fixture's folder and returns the full path, ready to hand to the scripted
  // file dialog.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::shared_ptr<koru::sim::DeviceFirmware> firmware;
  CKestroUSBDevice* page = nullptr;
  CShootControlUI* panel = nullptr;
  koru::test::OwnerWindow* actor = nullptr;
  HWND actorHwnd = nullptr;
  // Texts of the boxes answered by AnswerNextBox, in the order they were shown.
  std::vector<std::string> told;
};

TEST_F(ShootPanelTest, OpensOnTheFirstShotOfTheFirstGunWithEveryGunFromTheFactory) {
  ASSERT_NE(Connect(), nullptr);
  EXPECT_TRUE(panel->HasAllControls());
  // Connecting leaves every gun's pattern in the data folder as an exact copy of its factory file.
  for (int gun = 0; gun < ShootPattern::kGuns; ++gun)
    EXPECT_EQ(ReadAll(GunFile(gun)), ReadAll(FactoryFile(gun))) << "gun " << gun;
  // The shot label counts from 1, while the shot options count from 0.
  EXPECT_EQ(Text("bullet_select_index"), "1");
  EXPECT_TRUE(Checked("shoot_gun_op_0"));
  EXPECT_TRUE(Checked("bullet_op_0"));
  const Json::Value factory = JsonFile::ReadJson(FactoryFile(0))["Events"];
  // Each shot holds six events, and offset 3 carries both the y value in Button and the delay, so
  // shot 0 reads event 3.
  EXPECT_EQ(Text("bullet_y_eidt"), std::to_string(factory[3]["Button"].asInt()));
  EXPECT_EQ(Text("bullet_delay_eidt"), std::to_string(factory[3]["Delay"].asInt()));
  EXPECT_EQ(Find<CTabLayoutUI>("shoot_image_display_switch")->GetCurSel(), 0);
}

TEST_F(ShootPanelTest, ATypedValueRewritesOnlyItsShotsSixEvents) {
  ASSERT_NE(Connect(), nullptr);
  Click("bullet_op_3");
  EXPECT_EQ(Text("bullet_select_index"), "4");
  const Json::Value before = Events(0);
  // Shot 3's y value sits at event 6 × 3 + 3 = 21, the only index the typed 12 may change.
  TypeAndLeave("bullet_y_eidt", "12");
  const Json::Value after = Events(0);
  // 180 events are 30 shots of six events each.
  ASSERT_EQ(after.size(), 180u);
  for (Json::ArrayIndex i = 0; i < after.size(); ++i) {
    if (i == 21) continue;
    EXPECT_EQ(after[i], before[i]) << "event " << i;
  }
  EXPECT_EQ(after[21]["Button"].asInt(), 12);
  EXPECT_TRUE(after[21]["Delay"].isInt()) << "delays are written as numbers";
  EXPECT_EQ(JsonFile::ReadJson(GunFile(0))["MacroName"], JsonFile::ReadJson(FactoryFile(0))["MacroName"])
      << "the other keys stay";
}

TEST_F(ShootPanelTest, TypedValuesAreClampedAndShownClamped) {
  // event is the index in gun 0's list for shot 0: 2 for the x value, and 3 for both y and the
  // delay.
  struct Case {
    const char* edit;
    const char* typed;
    const char* shown;
    Json::ArrayIndex event;
    const char* key;
  } const cases[] = {
      {"bullet_x_eidt", "400", "255", 2, "Button"},
      {"bullet_y_eidt", "abc", "0", 3, "Button"},
      {"bullet_delay_eidt", "99999", "65535", 3, "Delay"},
      {"bullet_delay_eidt", "-5", "0", 3, "Delay"},
  };
  ASSERT_NE(Connect(), nullptr);
  // The cases run one after another on the same shot, and the edit and the saved file must agree
  // on the clamped text; for example, 400 typed shows 255 and saves 255.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
    TypeAndLeave(c.edit, c.typed);
    EXPECT_EQ(Text(c.edit), c.shown);
    EXPECT_EQ(std::to_string(Events(0)[c.event][c.key].asInt()), c.shown);
  }
}

TEST_F(ShootPanelTest, ADirectionShowsAtOnceAndReachesTheFileWithTheNextEdit) {
  ASSERT_NE(Connect(), nullptr);
  // The starting direction is read rather than assumed, so the test holds whichever way the
  // factory file points.
  const bool wasLeft = Checked("bullet_x_check");
  const std::string before = ReadAll(GunFile(0));
  Click("bullet_x_check");
  EXPECT_EQ(Text("bullet_x_check"),
            CResourceManager::GetInstance().GetText(wasLeft ? "mouse_move_to_right_text" : "mouse_move_to_left_text"));
  // Toggling the direction changes only the label; the file is written when a value edit is next
  // left.
  EXPECT_EQ(ReadAll(GunFile(0)), before) << "not yet";
  TypeAndLeave("bullet_x_eidt", "7");
  // Shot 0's x move is event 2 and its move back is event 4; both take the action that matches the
  // new direction.
  EXPECT_EQ(Events(0)[2]["Action"].asString(), wasLeft ? "up" : "down");
  EXPECT_EQ(Events(0)[4]["Action"].asString(), wasLeft ? "up" : "down") << "the move back goes the same way";
}

TEST_F(ShootPanelTest, ShotsStopAtBothEndsAndGunsShowTheirOwnFiles) {
  ASSERT_NE(Connect(), nullptr);
  // Previous on the first shot stays on shot 0.
  Click("bullet_selected_prev");
  EXPECT_EQ(panel->SelectedShot(), 0);
  EXPECT_EQ(Text("bullet_select_index"), "1");
  Click("bullet_op_29");
  // Next on the last shot, 29, stays there.
  Click("bullet_selected_next");
  EXPECT_EQ(panel->SelectedShot(), 29);
  EXPECT_TRUE(Checked("bullet_op_29"));
  // One step back is shot 28, labelled 29.
  Click("bullet_selected_prev");
  EXPECT_EQ(Text("bullet_select_index"), "29");

  Click("shoot_gun_op_2");
  EXPECT_EQ(panel->SelectedGun(), 2);
  EXPECT_EQ(Find<CTabLayoutUI>("shoot_image_display_switch")->GetCurSel(), 2);
  // The shot selection carries over to gun 2, so the delay shown is shot 28's, at event 6 × 28 + 3
  // = 171.
  EXPECT_EQ(Text("bullet_delay_eidt"), std::to_string(Events(2)[6 * 28 + 3]["Delay"].asInt()));
  TypeAndLeave("bullet_delay_eidt", "77");
  EXPECT_EQ(Events(2)[6 * 28 + 3]["Delay"].asInt(), 77);
  EXPECT_EQ(ReadAll(GunFile(0)), ReadAll(FactoryFile(0))) << "gun 0 untouched";
}

TEST_F(ShootPanelTest, ResetRestoresTheFactoryPatternAndShowsIt) {
  ASSERT_NE(Connect(), nullptr);
  Click("shoot_gun_op_2");
  Click("bullet_op_5");
  // Shot 5's x value is event 6 × 5 + 2 = 32, the index checked after the reset.
  TypeAndLeave("bullet_x_eidt", "99");
  ASSERT_NE(ReadAll(GunFile(2)), ReadAll(FactoryFile(2)));
  Click("shootdate_reset_btn");
  EXPECT_EQ(ReadAll(GunFile(2)), ReadAll(FactoryFile(2)));
  EXPECT_EQ(Text("bullet_x_eidt"), std::to_string(JsonFile::ReadJson(FactoryFile(2))["Events"][32]["Button"].asInt()));
  EXPECT_TRUE(told.empty());
}

TEST_F(ShootPanelTest, ImportTakesOnlyAWholePatternAndExportWritesTheGunsFile) {
  ASSERT_NE(Connect(), nullptr);
  Json::Value pattern = JsonFile::ReadJson(FactoryFile(3));
  // This is shot 0's y value, so a successful import shows up as 42 in the y edit.
  pattern["Events"][3]["Button"] = 42;
  const std::string good = WriteFile("good.shoot", JsonFile::StyledText(pattern));

  Json::Value longer = pattern;
  longer["Events"].append(pattern["Events"][0]);
  Json::Value shorter = pattern;
  Json::Value removed;
  // Drops the last event, leaving 179.
  shorter["Events"].removeIndex(179, &removed);
  Json::Value badEvent = pattern;
  badEvent["Events"][7]["Button"] = 300;
  Json::Value badAction = pattern;
  badAction["Events"][8]["Action"] = "sideways";
  const std::vector<std::pair<const char*, std::string>> hostile = {
      {"not JSON", "{\"Events\": ["},
      {"no events", "{\"MacroName\": \"x\"}"},
      {"181 events", JsonFile::StyledText(longer)},
      {"179 events", JsonFile::StyledText(shorter)},
      {"a distance beyond a byte", JsonFile::StyledText(badEvent)},
      {"an unknown action", JsonFile::StyledText(badAction)},
  };
  // Each bad file goes through the import dialog with its box answered. Gun 0's file must stay
  // byte for byte as it was, and exactly one box, the bad import message, must be shown.
  for (const auto& [what, bytes] : hostile) {
    SCOPED_TRACE(what);
    const std::string before = ReadAll(GunFile(0));
    koru::ScriptFileDialogAnswers({WriteFile("hostile.shoot", bytes)});
    told.clear();
    AnswerNextBox();
    Click("shootdate_import_btn");
    EXPECT_EQ(ReadAll(GunFile(0)), before) << "the pattern survives";
    EXPECT_EQ(told, std::vector<std::string>{CResourceManager::GetInstance().GetText("message_text_shoot_import_bad")});
  }

  // No box is queued for the good file, as none is expected.
  koru::ScriptFileDialogAnswers({good});
  Click("shootdate_import_btn");
  EXPECT_EQ(ReadAll(GunFile(0)), ReadAll(good));
  EXPECT_EQ(Text("bullet_y_eidt"), "42") << "shot 0 shown from the imported file";

  const std::string exported = (folder / "out.shoot").string();
  // The export goes to the path scripted as the dialog's answer and copies the selected gun's file
  // unchanged.
  koru::ScriptFileDialogAnswers({exported});
  Click("shootdate_export_btn");
  EXPECT_EQ(ReadAll(exported), ReadAll(GunFile(0)));
  // An empty answer stands for the user cancelling the open dialog.
  koru::ScriptFileDialogAnswers({std::nullopt});
  Click("shootdate_import_btn");
  EXPECT_EQ(ReadAll(GunFile(0)), ReadAll(good)) << "cancelled: nothing changes";
}

TEST_F(ShootPanelTest, SavingSendsTheFourPatternsWithTheShotBeingTypedAndTellsAPatternTooLong) {
  ASSERT_NE(Connect(), nullptr);
  Click("bullet_op_1");
  // The edit keeps focus and is never left, so only the save can pick up the 9.
  Click("bullet_y_eidt");
  Find<CEditUI>("bullet_y_eidt")->SetText("9");
  AnswerNextBox();  // none expected: it stays unanswered
  Click("shootdate_save_btn");
  EXPECT_TRUE(told.empty());
  // This is shot 1's y value, at event 6 × 1 + 3 = 9.
  EXPECT_EQ(Events(0)[9]["Button"].asInt(), 9) << "the value typed counts";
  // Builds the expected image from every gun file as saved, to compare with what the simulated
  // mouse received.
  std::array<std::vector<koru::MacroEvent>, ShootPattern::kGuns> patterns;
  for (int gun = 0; gun < ShootPattern::kGuns; ++gun)
    ASSERT_EQ(ShootPattern::ReadEvents(GunFile(gun), patterns[size_t(gun)]), ShootPattern::ReadState::Ok);
  const std::vector<uint8_t> image = koru::BuildMacroImage(patterns);
  const std::vector<uint8_t> sent = firmware->Snapshot(koru::sim::MemoryRegion::Shoot);
  ASSERT_GE(sent.size(), image.size());
  // Only the image's length is compared; the rest of the region is left out of the check.
  EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + long(image.size())), image);

  // A pattern file grown beyond what the mouse holds, by another program: nothing is sent, and the user is told.
  Json::Value longer = JsonFile::ReadJson(GunFile(3));
  // Appending one more event makes 181, more than a pattern may hold.
  longer["Events"].append(longer["Events"][0]);
  ASSERT_TRUE(JsonFile::WriteJson(GunFile(3), longer));
  told.clear();
  AnswerNextBox();
  Click("shootdate_save_btn");
  EXPECT_EQ(told, std::vector<std::string>{CResourceManager::GetInstance().GetText("message_text_shoot_too_long")});
  // The region is unchanged since the first save, so no part of the long pattern was written.
  EXPECT_EQ(firmware->Snapshot(koru::sim::MemoryRegion::Shoot), sent);
}

TEST_F(ShootPanelTest, ADamagedPatternIsSetAsideAndReplacedWhenThePanelStarts) {
  ASSERT_NE(Connect(), nullptr);
  const std::string damaged = GunFile(1);
  // This is valid JSON whose Events is a number rather than a list.
  std::ofstream(damaged, std::ios::trunc) << "{\"Events\": 7}";
  // Runs the panel's start-up check directly, without reconnecting.
  panel->InitShootPanel();
  EXPECT_EQ(ReadAll(GunFile(1)), ReadAll(FactoryFile(1)));
  int aside = 0;
  // Counts the files whose names begin with the damaged prefix, so any suffix added to the name
  // does not matter; exactly one must exist.
  for (const auto& entry : std::filesystem::directory_iterator(page->GetDataFolder()))
    aside += entry.path().filename().string().rfind("ShootData_1.Shoot.damaged", 0) == 0 ? 1 : 0;
  EXPECT_EQ(aside, 1);
}

}  // namespace
