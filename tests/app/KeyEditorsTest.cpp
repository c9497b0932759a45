// The key assignment panel and the macro editor through the main window, as
// the user meets them: a key picked on the picture, an action picked or a
// macro recorded by typing, and what reached the simulated keyboard, the
// profile file and the macro files.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <fstream>
#include <string>
#include <vector>

#include "devices/CKestroKeyboardDevice.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CMacroControlUI.h"
#include "platform/input/FakeCaptureSource.h"
#include "platform/qt/FileDialogs.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/MacroLibrary.h"
#include "profiles/MemoryListView.h"
#include "profiles/ProfileListStore.h"
#include "tests/app/DeviceWindowTest.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/CListUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/window/HeadlessWindowBackend.h"
#include "toolkit/window/WindowRegistry.h"

namespace {

using koru::input::CaptureMode;
using koru::input::FakeCaptureSource;
using koru::sim::MemoryRegion;
namespace ks = koru::keyset;

// Function page numbers as `GetFunctionPage` reports them. `Connect` picks the tab for the macro
// page and the key tab for any other value.
constexpr int kKeyPage = 2;
constexpr int kMacroPage = 3;
// Used both as the index into the page's key list and as the suffix of the picture button's name,
// so "key_64" is the button for this key.
constexpr int kKeyA = 64;  // the picture's "A"

class KeyEditorsTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  // Each confirmation the page asks for is recorded in `asked` and answered yes. Tests can then
  // check which question came up, and no dialog ever blocks. For example, adding a macro is
  // expected to leave exactly {"message_text_28"}.
  KeyEditorsTest() {
    confirm = [this](std::string_view id) {
      asked.emplace_back(id);
      return true;
    };
  }
  // Drops any file dialog answers a test scripted but did not use, before the base fixture tears
  // down the window.
  void TearDown() override {
    koru::ClearFileDialogScript();
    ScannedDeviceWindowTest::TearDown();
  }
  // `firmware` is taken before the type check, so it is set even when the connected page is not a
  // `CKestroKeyboardDevice` and null is returned. The tab is reached by a click, as a user would,
  // rather than by setting the page directly. The two editors are looked up only after the click.
  CKestroKeyboardDevice* Connect(int functionPage = kKeyPage) {
    page = dynamic_cast<CKestroKeyboardDevice*>(ConnectedKeyboard());
    firmware = keyboardFirmware;
    if (page == nullptr) return nullptr;
    // As the user gets there: the page's function tab.
    Click(functionPage == kMacroPage ? "macro_Op_tab" : "key_Op_tab");
    EXPECT_EQ(page->GetFunctionPage(), functionPage);
    keys = Find<CKeySetControlUI>("KeySetControlItem");
    macros = Find<CMacroControlUI>("MacroControlItem");
    // Flushes the messages the tab switch and the editor lookups posted, so the caller starts from
    // a settled window.
    Dispatch();
    return page;
  }
  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  template <class T = CControlUI>
  T* Find(std::string_view name) {
    // Searches only the page's own subtree. The `dynamic_cast` yields null when the control exists
    // but has another type, so callers check the result before use.
    return dynamic_cast<T*>(CPaintManagerUI::FindSubControlByName(page, name));
  }
  void Click(std::string_view name) {
    // An ASSERT in a void helper returns only from the helper. The test is still marked failed,
    // but it keeps running after a missed click.
    ASSERT_TRUE(Peer().ClickControl(Find(name))) << name;
    Dispatch();
  }
  void Pick(std::string_view combo, int row) {
    ASSERT_NE(Find<CComboUI>(combo), nullptr) << combo;
    // Both the combo and the row go into the failure message, so a bad row in a parameterised case
    // can be told apart.
    ASSERT_TRUE(Find<CComboUI>(combo)->SelectItem(row, false, true)) << combo << " " << row;
    Dispatch();
  }
  void PickCategory(int id) {
    // Maps a category id to its row in the function combo. A negative row means the combo does not
    // list that category.
    const int item = keys->FindCategoryItem(id);
    ASSERT_GE(item, 0) << "category " << id;
    Pick("keyset_function_combo", item);
  }
  // The three bytes the keyboard holds for the picture's key, in a layer.
  std::vector<uint8_t> OnKeyboard(int key, MemoryRegion layer = MemoryRegion::KeyMap) {
    // Copies the whole table of the given layer as the firmware holds it now, not as the page
    // believes it to be.
    const auto table = firmware->Snapshot(layer);
    // `keyToLed` turns the picture's key index into a light index, and each light owns three
    // consecutive bytes. For example, if key 64 maps to light 10, its bytes are 30, 31 and 32.
    const size_t at = page->Driver().Maps().keyToLed[static_cast<size_t>(key)] * 3u;
    return {table.begin() + at, table.begin() + at + 3};
  }
  KeyListItem SavedKey(int key) {
    // A fresh profile object read from disk shows what was actually written to the file, not the
    // page's memory. `at` throws if the key lies outside the saved list.
    CKeyboardProfiledata saved;
    saved.SetDeviceIndex(0);
    saved.LoadSection(page->ProfileFilePath());
    return saved.GetKeyList().at(static_cast<size_t>(key));
  }
  // The fake source replaces the window's own: the test types.
  FakeCaptureSource& ScriptedInput() {
    // Ownership moves into the window's hook. `fake` stays a raw pointer and is only valid while
    // the hook keeps this source.
    auto source = std::make_unique<FakeCaptureSource>();
    fake = source.get();
    window->Hook().SetWindowSource(std::move(source));
    return *fake;
  }

  // Ids of the confirmations asked, in order, filled by the confirm callback set in the
  // constructor.
  std::vector<std::string> asked;
  std::shared_ptr<koru::sim::DeviceFirmware> firmware;
  CKestroKeyboardDevice* page = nullptr;
  // Found inside the page after the tab click, and null if the page has no such control.
  CKeySetControlUI* keys = nullptr;
  CMacroControlUI* macros = nullptr;
  // Set only once `ScriptedInput` has been called.
  FakeCaptureSource* fake = nullptr;
};

TEST_F(KeyEditorsTest, AMediaKeyReachesTheKeyboardThePictureAndTheSavedProfile) {
  ASSERT_NE(Connect(), nullptr);
  ASSERT_NE(keys, nullptr);
  // The editing area stays hidden until a key on the picture is picked.
  EXPECT_FALSE(Find("keyset_layout")->IsVisible()) << "no key picked yet";
  Click("key_" + std::to_string(kKeyA));
  ASSERT_TRUE(Find("keyset_layout")->IsVisible());
  // A key that was never reassigned opens on the Default category.
  EXPECT_EQ(Find<CComboUI>("keyset_function_combo")->GetCurSel(), keys->FindCategoryItem(ks::kDefault));

  PickCategory(ks::kMedia);
  Pick("keyset_media_combo", 1);  // play / pause
  // Choosing the row applies it at once. The three bytes reach the key's slot in the normal layer
  // without any save.
  EXPECT_EQ(OnKeyboard(kKeyA), (std::vector<uint8_t>{0x30, 0xCD, 0x00}));
  // `Packed` joins the three bytes, first byte highest: 0x30, 0xCD, 0x00 gives 0x30CD00.
  EXPECT_EQ(page->KeyList()[kKeyA].assignment.Packed(), 0x30CD00u);
  EXPECT_TRUE(keys->AreButtonsEnabled()) << "the editor counts as changed";

  // Saving writes the profile file and clears the changed state, which disables the editor's
  // buttons again.
  Click("key_butt_prosave");
  EXPECT_EQ(SavedKey(kKeyA).assignment.Packed(), 0x30CD00u);
  EXPECT_FALSE(keys->AreButtonsEnabled());

  // Picking the key again shows what it holds now, silently: showing applies nothing.
  const std::vector<KeyListItem> before = page->KeyList();
  // Another key is picked first, so that picking A again is a fresh selection that reloads the
  // editor from the key list.
  Click("key_1");
  Click("key_" + std::to_string(kKeyA));
  EXPECT_EQ(Find<CComboUI>("keyset_function_combo")->GetCurSel(), keys->FindCategoryItem(ks::kMedia));
  EXPECT_EQ(Find<CComboUI>("keyset_media_combo")->GetCurSel(), 1);
  EXPECT_EQ(page->KeyList(), before);
  EXPECT_FALSE(keys->AreButtonsEnabled());
}

// One parameterised case: the category to choose, the control that picks the action within it, and
// the three bytes the keyboard should end up holding.
struct Assignment {
  const char* name;
  int category;
  // The category's control, picked by row or, for on-screen keys, clicked.
  const char* control;  // a combo to pick a row of, or an option to check
  int row;
  std::vector<uint8_t> bytes;
};

// Gives gtest a readable name for the parameter in failure messages instead of a byte dump.
void PrintTo(const Assignment& a, std::ostream* os) { *os << a.name; }

class AssignmentTest : public KeyEditorsTest, public ::testing::WithParamInterface<Assignment> {};

TEST_P(AssignmentTest, TheKeyboardGetsTheThreeBytes) {
  const Assignment& a = GetParam();
  ASSERT_NE(Connect(), nullptr);
  Click("key_" + std::to_string(kKeyA));
  PickCategory(a.category);
  // A control named like an on-screen key is clicked. Anything else is taken as a combo, and `row`
  // is picked in it.
  if (std::string_view(a.control).starts_with("keyboard_key_")) {
    Click(a.control);
  } else {
    Pick(a.control, a.row);
  }
  EXPECT_EQ(OnKeyboard(kKeyA), a.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Categories, AssignmentTest,
    ::testing::Values(
        Assignment{"middle button", ks::kMouseButton, "keyset_mousekey_combo", 1, {0x10, 0x04, 0x00}},
        Assignment{"sleep", ks::kSystem, "keyset_system_combo", 1, {0x40, 0x02, 0x00}},
        Assignment{"Ctrl+V", ks::kShortcut, "keyset_combokey_combo", 6, {0x20, 0x10, 0x19}},
        Assignment{"Esc from the on-screen keys", ks::kKeyboardKey, "keyboard_key_0", 0, {0x20, 0x00, 0x29}},
        Assignment{"right Alt from the on-screen keys", ks::kKeyboardKey, "keyboard_key_95", 0, {0x20, 0x40, 0x00}}),
    [](const auto& info) {
      // gtest test names may hold only letters, digits and underscores, so each other character
      // becomes '_'. For example, "Ctrl+V" becomes "Ctrl_V", and "right Alt from the on-screen
      // keys" keeps only its words, joined by underscores.
      std::string name = info.param.name;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return name;
    });

TEST_F(KeyEditorsTest, TheKeyboardOffersNeitherSensitivityStagesNorRecoilSlots) {
  ASSERT_NE(Connect(), nullptr);
  auto* categories = Find<CComboUI>("keyset_function_combo");
  // Both categories are still rows of the combo, so `FindCategoryItem` finds them; the rows
  // themselves are hidden.
  for (int id : {ks::kDpi, ks::kGunKey}) {
    EXPECT_FALSE(categories->GetItemAt(keys->FindCategoryItem(id))->IsOwnVisible()) << id;
  }
  // The key capture area may only be visible together with the layout keys.
  EXPECT_TRUE(Find("keyset_layoutkeys_layout")->IsVisible() || !Find("keyset_keycapture_layout")->IsVisible());
  // An action of a hidden category (as another program may have saved) hides the editing area.
  std::vector<KeyListItem> list = page->KeyList();
  // An assignment written straight into the list, bypassing the editor, with an action code whose
  // category the combo hides.
  list[kKeyA].assignment = {kKeyA, 0x13, 0x01, 0x00};
  // Applies the item to the page directly, as loading a profile saved elsewhere would.
  page->ApplyKeyItem(kKeyA, list[kKeyA]);
  Click("key_" + std::to_string(kKeyA));
  EXPECT_FALSE(Find("keyset_layout")->IsVisible());
}

TEST_F(KeyEditorsTest, TheFnLayerIsEditedApartAndCancelAndDefaultRestore) {
  ASSERT_NE(Connect(), nullptr);
  Click("keyset_fn");
  ASSERT_TRUE(page->GetFnKeysetFlag());
  // The Fn layer offers the keys it can change: the first of them.
  int key = -1;
  // Stops at the first button that is present, visible and enabled in the Fn layer. Keys the layer
  // reserves are disabled and so are skipped.
  for (size_t k = 0; k < page->KeyButtons().size() && key < 0; ++k) {
    CControlUI* button = page->KeyButtons()[k];
    if (button != nullptr && button->IsVisible() && button->IsEnabled()) key = static_cast<int>(k);
  }
  ASSERT_GE(key, 0);
  // Taken before the change, to show afterwards that the Fn edit left the normal layer alone.
  const std::vector<uint8_t> normal = OnKeyboard(key);
  Click("key_" + std::to_string(key));
  PickCategory(ks::kMedia);
  Pick("keyset_media_combo", 7);  // mute
  EXPECT_EQ(page->KeyList()[key].fnAssignment.Packed(), 0x30E200u);
  // In the Fn layer the key's bytes live in the second key map region, at the same light offset as
  // in the normal one.
  EXPECT_EQ(OnKeyboard(key, MemoryRegion::KeyMapLayer2), (std::vector<uint8_t>{0x30, 0xE2, 0x00}));
  EXPECT_EQ(OnKeyboard(key), normal) << "the normal layer keeps its key";

  // Cancel shows what is stored; default brings the factory action back and saves it.
  Pick("keyset_media_combo", 2);
  Click("key_butt_keycancel");
  EXPECT_EQ(Find<CComboUI>("keyset_media_combo")->GetCurSel(), 2) << "the last apply stored stop";
  // Restoring the default both applies the factory action and saves the profile, so the file on
  // disk matches too.
  Click("key_butt_keydefalut");
  const KeyAssignment factory = page->KeyList()[key].defaultAssignment;
  EXPECT_EQ(page->KeyList()[key].fnAssignment.Packed(), factory.Packed());
  EXPECT_EQ(SavedKey(key).fnAssignment.Packed(), factory.Packed());
  EXPECT_EQ(Find<CComboUI>("keyset_function_combo")->GetCurSel(), keys->FindCategoryItem(ks::kDefault));
}

TEST_F(KeyEditorsTest, AMacroRecordedByTypingIsBoundToAKeyAndReachesTheKeyboard) {
  ASSERT_NE(Connect(kMacroPage), nullptr);
  ASSERT_NE(macros, nullptr);
  // Installed before recording starts, so the scripted keystrokes, not real ones, feed the
  // recorder.
  FakeCaptureSource& input = ScriptedInput();
  Click("macro_btn_name_add");
  EXPECT_EQ(asked, std::vector<std::string>{"message_text_28"});
  ASSERT_EQ(macros->SelectedMacro(), 0);
  EXPECT_EQ(Find<CListUI>("macro_name_list")->GetCount(), 1);

  // While recording, the device selector is disabled and the start button gives way to the stop
  // button.
  Click("macro_btn_starredio");
  ASSERT_TRUE(macros->IsRecording());
  EXPECT_TRUE(Find("macro_btn_stopredio")->IsVisible());
  CControlUI* selector = window->GetPaintManager().FindControl("device_select_layout");
  ASSERT_NE(selector, nullptr);
  EXPECT_FALSE(selector->IsEnabled()) << "no other device is picked while recording";
  input.Press(KEY_H);
  input.Advance(80);
  input.Release(KEY_H);
  input.Advance(200);
  input.Press(KEY_I);
  input.Repeat(KEY_I);
  input.Advance(40);
  input.Release(KEY_I);
  Dispatch();
  EXPECT_EQ(Find<CListUI>("macro_action_list")->GetCount(), 4);
  Click("macro_btn_stopredio");
  EXPECT_FALSE(macros->IsRecording());
  EXPECT_FALSE(window->Hook().IsRunning());
  EXPECT_TRUE(selector->IsEnabled());

  koru::MacroLibrary library(page->GetDataFolder());
  library.Load();
  koru::MacroContent content;
  ASSERT_EQ(library.ReadEvents(0, content), koru::MacroResult::Done);
  ASSERT_EQ(content.events.size(), 4u);
  const std::vector<uint16_t> delays = {80, 200, 40, 0};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(content.events[i].delayMs, delays[i]) << i;
  EXPECT_EQ(content.events[0].button, 0x0B) << "H";

  // Each row says whether the key went down or up, and which key.
  auto* first = dynamic_cast<CContainerUI*>(Find<CListUI>("macro_action_list")->GetItemAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetItemAt(0)->GetText(), CResourceManager::GetInstance().GetText("macro_state_down_text"));
  EXPECT_EQ(first->GetItemAt(1)->GetText(), CResourceManager::GetInstance().GetText("keyboard_key_H"));

  // A delay typed into a row is capped and saved when the row's edit is left.
  auto* row = Find<CListUI>("macro_action_list")->GetItemAt(1);
  auto* delay = dynamic_cast<CEditUI*>(CPaintManagerUI::FindSubControlByName(row, "macro_delay"));
  ASSERT_NE(delay, nullptr);
  ASSERT_TRUE(Peer().ClickControl(delay));
  // A value above what a 16-bit delay can hold is stored as 65535, and the edit is rewritten to
  // show the capped value.
  delay->SetText("99999");
  // Clicking elsewhere moves the focus off the edit, and leaving the edit is what saves it.
  Click("macro_edit_macroname");
  // Reloaded because the library object read the files before the edit was saved.
  library.Load();
  library.ReadEvents(0, content);
  EXPECT_EQ(content.events[1].delayMs, 65535);
  EXPECT_EQ(delay->GetText(), "65535");

  // The macro bound to "A" on the key page, then saved: the image and the table reach the keyboard.
  Click("key_Op_tab");
  Click("key_" + std::to_string(kKeyA));
  PickCategory(ks::kMacro);
  // Row 0 is the only macro. The key then holds 0x70 with index 0 in the other two bytes.
  Pick("keyset_macro_combo", 0);
  EXPECT_EQ(OnKeyboard(kKeyA), (std::vector<uint8_t>{0x70, 0x00, 0x00}));
  // Saving the profile is what sends the macro image to the keyboard.
  Click("key_butt_prosave");
  const auto image = firmware->Snapshot(MemoryRegion::Macro);
  ASSERT_GE(image.size(), 20u);
  EXPECT_EQ(image[4], 1) << "one macro in the image";
  EXPECT_EQ(SavedKey(kKeyA).assignment.Packed(), 0x700000u);

  // The keys use it now: a change to the macro goes to the keyboard too.
  Click("macro_Op_tab");
  // The macro is now in use by a key, so deleting its events rewrites the keyboard's macro image
  // as well.
  Click("macro_btn_deleteall");
  EXPECT_NE(firmware->Snapshot(MemoryRegion::Macro), image);
}

TEST_F(KeyEditorsTest, TheWindowsOwnKeysRecordAndTheStopClickDoesNot) {
  ASSERT_NE(Connect(kMacroPage), nullptr);
  Click("macro_btn_name_add");
  Click("macro_btn_starredio");
  // Recording captures only keys sent to the program's own window.
  ASSERT_TRUE(window->Hook().IsRunning());
  EXPECT_EQ(window->Hook().Scope(), koru::input::CaptureScope::Window);
  Peer().PressRawKey(KEY_TAB, true);
  // The third argument marks a repeat of the Tab that is already down. It is not recorded, just as
  // a scripted repeat is not.
  Peer().PressRawKey(KEY_TAB, true, true);
  Peer().PressRawKey(KEY_TAB, false);
  Peer().PressRawKey(KEY_RIGHTALT, true);
  Peer().PressRawKey(KEY_RIGHTALT, false);
  Dispatch();
  // The click on stop must not add events of its own, so exactly the two Tab and two right Alt
  // events remain.
  Click("macro_btn_stopredio");
  ASSERT_FALSE(window->Hook().IsRunning());
  const auto& events = macros->Model().Events();
  ASSERT_EQ(events.size(), 4u) << "the repeat and the stop click left out";
  EXPECT_EQ(events[0].type, koru::kMacroKey);
  EXPECT_EQ(events[0].button, 0x2B) << "Tab";
  // Modifier keys are recorded with their own event type and button code, apart from ordinary
  // keys.
  EXPECT_EQ(events[2].type, koru::kMacroModifierKey);
  EXPECT_EQ(events[2].button, 0x40) << "right Alt";
}

// Each exit route is tried in turn on the same connection. Every round first brings the window
// back and returns to the macro tab, because an earlier exit may have hidden the window or
// switched tabs.
TEST_F(KeyEditorsTest, EveryWayOutEndsTheRecording) {
  struct Exit {
    const char* name;
    std::function<void()> leave;
  };
  // The device going comes last: its page goes with it.
  const std::vector<Exit> exits = {
      {"the stop button", [this] { Click("macro_btn_stopredio"); }},
      {"a key capture starting", [this] { window->SendMessage(mainwnd::kHookControl, 1, 0); }},
      {"another function tab", [this] { Click("deng_Op_tab"); }},
      {"the window hidden to the tray",
       [this] {
         ASSERT_TRUE(Peer().ClickControl("closebtn"));
         Dispatch();
       }},
      {"the device unplugged",
       [this] {
         devices.front()->UnplugCable();
         Scan();
       }},
  };
  ASSERT_NE(Connect(kMacroPage), nullptr);
  Click("macro_btn_name_add");
  for (const Exit& exit : exits) {
    SCOPED_TRACE(exit.name);
    // Shows the window again in case the previous exit sent it to the tray.
    window->SendMessage(CMainWnd::Registered().showRequest, 0, 0);
    Dispatch();
    Click("macro_Op_tab");
    Click("macro_btn_starredio");
    ASSERT_TRUE(window->Hook().IsRunning());
    ASSERT_TRUE(macros->IsRecording());
    exit.leave();
    Dispatch();
    // Whatever the exit, the hook must be out of append mode and hold no recorder, so no later
    // keystroke lands in the macro.
    EXPECT_NE(window->Hook().Mode(), CaptureMode::Append);
    EXPECT_EQ(window->Hook().Recorder(), nullptr);
    // The recording flag is checked only while a keyboard page still exists, since the unplug exit
    // removes the page.
    if (strip->PageOfKind(kKindKeyboard) != nullptr) {
      EXPECT_FALSE(macros->IsRecording());
    }
    // Stops any capture the exit itself started, such as the key capture message, so the next
    // round starts from a stopped hook.
    window->Hook().StopHook();
  }
}

TEST_F(KeyEditorsTest, AFailedStartLeavesNothingRecordingAndSaysWhy) {
  ASSERT_NE(Connect(kMacroPage), nullptr);
  FakeCaptureSource& input = ScriptedInput();
  // Every later start of the fake source fails with this reason.
  input.FailStarts("no permission");
  Click("macro_btn_name_add");
  Click("macro_btn_starredio");
  EXPECT_FALSE(window->Hook().IsRunning());
  EXPECT_FALSE(macros->IsRecording());
  EXPECT_TRUE(Find("macro_btn_starredio")->IsVisible());
  EXPECT_TRUE(Find("macro_record_scope")->IsVisible());
  // The reason from the failed start is shown in parentheses in the scope label, and the start
  // button stays available.
  EXPECT_NE(Find("macro_record_scope")->GetText().find("(no permission)"), std::string::npos);
}

TEST_F(KeyEditorsTest, MacrosImportExportAndTheMenuInsertsMouseEvents) {
  ASSERT_NE(Connect(kMacroPage), nullptr);
  const std::string good = (folder / "fire.mac").string();
  {
    std::ofstream out(good);
    // One event with its delay written as a string.
    out << R"({"MacroName":"x","Guid":"y","Version":64,"Events":[{"Action":"down","Type":10,"Button":4,"Delay":"7"}]})";
  }
  // Two answers, so both import clicks pick the same file.
  koru::ScriptFileDialogAnswers({good, good});
  Click("macro_btn_import");
  Click("macro_btn_import");
  // The name comes from the file name. The second import of "fire" gets the suffix "_1", so the
  // names stay unique.
  EXPECT_EQ(macros->GetMacroNames(), (std::vector<std::string>{"fire", "fire_1"}));
  ASSERT_EQ(macros->Model().Count(), 1);

  // The menu's commands act on the panel it was opened on.
  auto* row = Find<CListUI>("macro_action_list")->GetItemAt(0);
  ASSERT_NE(row, nullptr);
  // Opens the context menu on the first action row. A command posted afterwards acts on the panel
  // the menu was opened on.
  window->GetPaintManager().SendNotify(row, DUI_MSGTYPE_MENU);
  Dispatch();
  auto command = std::make_unique<MenuCmd>();
  command->szName = "back_click";
  ASSERT_TRUE(koru::PostMenuCommand(hwnd, std::move(command)));
  Dispatch();
  // The command inserts a down and an up of the same button after the chosen row, taking the count
  // from 1 to 3.
  ASSERT_EQ(macros->Model().Count(), 3);
  EXPECT_EQ(macros->Model().Events()[1].button, 0x08);
  EXPECT_TRUE(macros->Model().Events()[1].down);
  EXPECT_FALSE(macros->Model().Events()[2].down);

  const std::string exported = (folder / "out.mac").string();
  koru::ScriptFileDialogAnswers({exported});
  Click("macro_btn_export");
  koru::MacroLibrary library(page->GetDataFolder());
  library.Load();
  // The export must be byte for byte the library's own file for the selected macro.
  std::ifstream a(exported), b(library.MacroPath(library.Guid(macros->SelectedMacro())));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

TEST_F(KeyEditorsTest, DeletingAMacroCorrectsEveryProfilesKeys) {
  ASSERT_NE(Connect(kMacroPage), nullptr);
  // Three macros in the library, which the test later expects to be named macro_1, macro_2 and
  // macro_3.
  for (int i = 0; i < 3; ++i) Click("macro_btn_name_add");
  std::vector<KeyListItem> list = page->KeyList();
  // In these assignments 0x70 and 0x71 carry the macro index in the second byte. Macro 1 is the
  // one to be deleted.
  list[kKeyA].assignment = {kKeyA, 0x70, 1, 0};            // the macro deleted: back to the default
  // Points at macro 2, which moves down to index 1 after the deletion: 0x710203 becomes 0x710103.
  list[kKeyA + 1].assignment = {kKeyA + 1, 0x71, 2, 3};    // the one after: renumbered
  list[kKeyA + 2].fnAssignment = {kKeyA + 2, 0x70, 0, 1};  // the one before: kept
  page->ApplyKeyItem(kKeyA, list[kKeyA]);
  page->ApplyKeyItem(kKeyA + 1, list[kKeyA + 1]);
  page->ApplyKeyItem(kKeyA + 2, list[kKeyA + 2]);
  // Saved first, so the deletion is checked to rewrite the file and not just the page's memory.
  page->SaveProfile();
  ASSERT_TRUE(page->KeysUseMacro(1));
  // A second profile of the keyboard, not the one in use, refers to macros 1 and 2 too.
  koru::MemoryListView view;
  koru::ProfileListStore store(view);
  store.SetDeviceKind(kKindKeyboard);
  store.SetFolders(page->GetDataFolder(), page->GetDefaultTemplatePath());
  ASSERT_EQ(store.AddProfile(), koru::ProfileListResult::Done);
  // The profile just added is the last in the list. It is checked to differ from the profile in
  // use.
  const std::string other = store.GetProfilePathAt(store.ReadProfileCount() - 1);
  ASSERT_NE(other, page->ProfileFilePath());
  CKeyboardProfiledata otherProfile;
  otherProfile.SetDeviceIndex(0);
  // The result is a JSON value, which must be an object for the read to count as successful.
  ASSERT_TRUE(otherProfile.LoadReferenceSection(other).isObject());
  std::vector<KeyListItem> otherKeys = otherProfile.GetReferenceKeyList();
  // Another profile also refers to macro 2, which is to be renumbered, and to macro 1, which is to
  // be cleared.
  otherKeys[3].assignment = {3, 0x70, 2, 0};
  otherKeys[4].fnAssignment = {4, 0x71, 1, 9};
  otherProfile.SetReferenceKeyList(otherKeys);
  ASSERT_TRUE(otherProfile.SaveReference(other));

  CListUI* names = Find<CListUI>("macro_name_list");
  // The macro is selected through the list, as the user would select it, before it is deleted.
  names->SelectItem(1, false, true);
  Dispatch();
  ASSERT_EQ(macros->SelectedMacro(), 1);
  // The result reports both that the macro was removed and that keys pointing at it were
  // corrected.
  const koru::IPanelPage::MacroDeletion deletion = page->DeleteMacroEverywhere(1);
  ASSERT_TRUE(deletion.deleted);
  EXPECT_TRUE(deletion.keysChanged);
  EXPECT_EQ(page->KeyList()[kKeyA].assignment, page->KeyList()[kKeyA].defaultAssignment);
  EXPECT_EQ(page->KeyList()[kKeyA + 1].assignment.Packed(), 0x710103u);
  EXPECT_EQ(page->KeyList()[kKeyA + 2].fnAssignment.Packed(), 0x700001u);
  EXPECT_EQ(SavedKey(kKeyA + 1).assignment.Packed(), 0x710103u);
  koru::MacroLibrary library(page->GetDataFolder());
  library.Load();
  // Only the middle macro is gone. The names of the rest keep their numbers.
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"macro_1", "macro_3"}));
  otherProfile.LoadReferenceSection(other);
  otherKeys = otherProfile.GetReferenceKeyList();
  // The profile not in use was corrected on disk too: 0x700200 became 0x700100, and the Fn key
  // that used macro 1 fell back to its default.
  EXPECT_EQ(otherKeys[3].assignment.Packed(), 0x700100u);
  EXPECT_EQ(otherKeys[4].fnAssignment, otherKeys[4].defaultAssignment);
}

}  // namespace
