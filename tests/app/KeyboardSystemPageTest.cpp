// The keyboard's system page and its key picture through the main window, as
// the user meets them: what is clicked or dragged lands in the profile file
// and, for what the keyboard keeps, in its settings record; what the page
// fills by itself reaches nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <thread>

#include "controls/CDeviceKeyButtonUI.h"
#include "devices/CKestroKeyboardDevice.h"
#include "devices/PictureBinding.h"
#include "keys/DefaultKeyTable.h"
#include "keys/KeyText.h"
#include "profiles/JsonFile.h"
#include "protocol/CommandFrame.h"
#include "protocol/DeviceLayouts.h"
#include "tests/app/DeviceWindowTest.h"
#include "tests/support/WaitUntil.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/CLabelUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/window/HeadlessWindowBackend.h"

namespace {

namespace kb = koru::settings::keyboard;
using koru::sim::MemoryRegion;

// The function pages of the keyboard (CKestroUSBDevice::SetFunctionPage).
constexpr int kLightingPage = 1;
constexpr int kKeyPage = 2;
constexpr int kSystemPage = 4;

class KeyboardSystemPageTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  CKestroKeyboardDevice* Connect() {
    page = dynamic_cast<CKestroKeyboardDevice*>(ConnectedKeyboard());
    firmware = keyboardFirmware;
    return page;
  }

  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  template <class T = CControlUI>
  T* Find(const char* name) {
    // The mouse's page has controls of the same names.
    if (page != nullptr) return dynamic_cast<T*>(CPaintManagerUI::FindSubControlByName(page, name));
    return dynamic_cast<T*>(window->GetPaintManager().FindControl(name));
  }
  void Click(const char* name) {
    ASSERT_TRUE(Peer().ClickControl(Find(name))) << name;
    Dispatch();
  }
  // Drags the slider's thumb to the point of the track that shows `value`.
  void DragSlider(const char* name, int value) {
    auto* slider = Find<CSliderUI>(name);
    ASSERT_NE(slider, nullptr) << name;
    ASSERT_TRUE(Peer().HoverControl(name)) << name;  // lays the page out first
    ASSERT_TRUE(slider->IsVisible()) << name;
    const UIPoint from = slider->GetThumbRect().Center();
    const UIRect& track = slider->GetPos();
    UIPoint to = from;
    int best = -1;
    for (int x = track.left; x < track.right; ++x) {
      const int distance = std::abs(slider->ValueFromPoint({x, from.y}) - value);
      if (best < 0 || distance < best) best = distance, to = {x, from.y};
    }
    Peer().Drag(from, to);
    Dispatch();
    ASSERT_EQ(slider->GetValue(), value) << name;
  }

  Json::Value SavedSection() { return JsonFile::ReadJson(page->ProfileFilePath())["Device"][0]; }
  void EditSavedSection(const std::function<void(Json::Value&)>& edit) {
    Json::Value document = JsonFile::ReadJson(page->ProfileFilePath());
    edit(document["Device"][0]);
    ASSERT_TRUE(JsonFile::WriteJson(page->ProfileFilePath(), document));
  }
  // The keyboard says its onboard profile changed: the page reloads the
  // profile file after its timer (the notification comes on another thread,
  // so wait, boundedly, until `loaded` says the file's values arrived).
  void KeyboardReloadsItsProfile(const std::function<bool()>& loaded) {
    ASSERT_TRUE(firmware->SendNotification(koru::notify::kReloadProfile));
    ASSERT_TRUE(koru::test::WaitUntil(loaded, koru::test::kWaitLimit,
                                      [this] { Advance(CKestroKeyboardDevice::kReloadDelayMs); }));
  }
  int WritesOfSettings() {
    const auto frames = firmware->ReceivedFrames();
    return int(std::count_if(frames.begin(), frames.end(), [](const koru::sim::CommandFrame& f) {
      return f[koru::frame::kCommand] == koru::cmd::kWriteProfileData;
    }));
  }
  std::string Text(const char* id) { return CResourceManager::GetInstance().GetText(id); }

  std::shared_ptr<koru::sim::DeviceFirmware> firmware;
  CKestroKeyboardDevice* page = nullptr;
};

// ---------------------------------------------------------------------------
// What the user sets lands in the profile file, and in the keyboard's record
// of its active onboard profile when the keyboard keeps it.

struct SettingCase {
  const char* control;
  int dragTo;           // a slider's value; -1: the control is clicked
  int recordByte;       // -1: not part of the keyboard's record
  const char* section;  // where the profile keeps it
  const char* key;
  int expected;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.control; }

class SystemSettingTest : public KeyboardSystemPageTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SystemSettingTest, ReachesTheProfileFileAndTheKeyboard) {
  const SettingCase& c = GetParam();
  ASSERT_NE(Connect(), nullptr);
  // The user has switched the keyboard to its onboard profile 2: that record is the one to change.
  constexpr int active = 2;
  ASSERT_TRUE(firmware->SwitchProfile(active));
  ASSERT_TRUE(koru::test::WaitUntil([&] { return page->Driver().ActiveProfile() == active; }, koru::test::kWaitLimit,
                                    [this] { Dispatch(); }))
      << "the page follows the keyboard to profile " << active;
  page->SetFunctionPage(kSystemPage);
  const std::vector<uint8_t> recordBefore = firmware->SettingsRecord(active);
  const std::vector<uint8_t> otherBefore = firmware->SettingsRecord(0);
  firmware->ClearLog();

  if (c.dragTo < 0) Click(c.control);
  else DragSlider(c.control, c.dragTo);

  EXPECT_EQ(SavedSection()[c.section][c.key].asInt(), c.expected);
  const std::vector<uint8_t> record = firmware->SettingsRecord(active);
  if (c.recordByte >= 0) {
    EXPECT_EQ(record[size_t(c.recordByte)], c.expected);
    EXPECT_EQ(firmware->SettingsRecord(0), otherBefore) << "another onboard profile";
  } else {
    EXPECT_EQ(WritesOfSettings(), 0) << "repeat settings are the profile's only";
    EXPECT_EQ(record, recordBefore);
  }
  EXPECT_FALSE(firmware->SessionOpen());
}

INSTANTIATE_TEST_SUITE_P(
    UserActions, SystemSettingTest,
    ::testing::Values(SettingCase{"winlockflag_option", -1, int(kb::kWinFlag), "SystemStages", "WinFlag", 1},
                      SettingCase{"wflag_option", -1, int(kb::kWFlag), "SystemStages", "WFlag", 1},
                      SettingCase{"6flag_option", -1, int(kb::kKey6Flag), "SystemStages", "Key6Flag", 1},
                      // The factory profile has polling rate 3: option 1 is a change.
                      SettingCase{"polling_rate_option_1", -1, int(kb::kPollingRate), "SystemStages", "PollingRate", 1},
                      SettingCase{"voice_sensitivity", 8, int(kb::kVoiceSensitivity), "LightInfo", "byVoiceSensitivity",
                                  8},
                      SettingCase{"repeat_delay_check_3", -1, -1, "SystemStages", "RepeatDelay", 3},
                      SettingCase{"repeat_rate_slider", 12, -1, "SystemStages", "Repeat", 12}));

TEST_F(KeyboardSystemPageTest, ALockClickedTwiceIsOffAgainOnTheKeyboard) {
  ASSERT_NE(Connect(), nullptr);
  page->SetFunctionPage(kSystemPage);
  const int active = page->Driver().ActiveProfile();
  Click("winlockflag_option");
  ASSERT_EQ(firmware->SettingsRecord(active)[kb::kWinFlag], 1);
  Click("winlockflag_option");
  EXPECT_EQ(firmware->SettingsRecord(active)[kb::kWinFlag], 0);
  EXPECT_EQ(SavedSection()["SystemStages"]["WinFlag"].asInt(), 0);
}

TEST_F(KeyboardSystemPageTest, PickingADelayShowsItsTimeAndTheDefaultButtonRestoresTheFactoryRepeat) {
  ASSERT_NE(Connect(), nullptr);
  page->SetFunctionPage(kSystemPage);
  DragSlider("repeat_rate_slider", 5);
  Click("repeat_delay_check_2");
  EXPECT_EQ(Find<CLabelUI>("repeat_delay_time_label1")->GetText(), Text("Repeat_Delay_Time") + "750ms");
  EXPECT_FALSE(Find<COptionUI>("repeat_delay_check_1")->IsSelected());

  Click("reset_repeat_btn");
  // DefaultData/keyboard.Json: Repeat 31, RepeatDelay 1.
  EXPECT_EQ(SavedSection()["SystemStages"]["Repeat"].asInt(), 31);
  EXPECT_EQ(SavedSection()["SystemStages"]["RepeatDelay"].asInt(), 1);
  EXPECT_EQ(Find<CSliderUI>("repeat_rate_slider")->GetValue(), 31);
  EXPECT_TRUE(Find<COptionUI>("repeat_delay_check_1")->IsSelected());
  EXPECT_FALSE(Find<COptionUI>("repeat_delay_check_2")->IsSelected());
  EXPECT_EQ(Find<CLabelUI>("repeat_delay_time_label1")->GetText(), Text("Repeat_Delay_Time") + "500ms");
}

// ---------------------------------------------------------------------------
// Filling from the page's own state

TEST_F(KeyboardSystemPageTest, FillingTheControlsShowsTheValuesAndWritesNothing) {
  ASSERT_NE(Connect(), nullptr);
  page->SetFunctionPage(kSystemPage);
  const int active = page->Driver().ActiveProfile();
  // The keyboard's record holds the locks and the sensitivity; the profile
  // the rest, one value out of range.
  ASSERT_TRUE(firmware->Poke(MemoryRegion::Settings, uint32_t(active * 40 + kb::kWinFlag), std::vector<uint8_t>{1}));
  ASSERT_TRUE(
      firmware->Poke(MemoryRegion::Settings, uint32_t(active * 40 + kb::kVoiceSensitivity), std::vector<uint8_t>{7}));
  EditSavedSection([](Json::Value& section) {
    section["SystemStages"]["Repeat"] = 9;
    section["SystemStages"]["RepeatDelay"] = 7;
    section["SystemStages"]["PollingRate"] = 2;
  });
  firmware->ClearLog();
  KeyboardReloadsItsProfile([&] { return page->SystemStages().repeat == 9; });

  EXPECT_TRUE(Find<COptionUI>("winlockflag_option")->IsSelected());
  EXPECT_FALSE(Find<COptionUI>("wflag_option")->IsSelected());
  EXPECT_EQ(Find<CSliderUI>("repeat_rate_slider")->GetValue(), 9);
  EXPECT_TRUE(Find<COptionUI>("repeat_delay_check_0")->IsSelected()) << "a delay out of range shows the first";
  EXPECT_EQ(Find<CLabelUI>("repeat_delay_time_label1")->GetText(), Text("Repeat_Delay_Time") + "250ms");
  EXPECT_TRUE(Find<COptionUI>("polling_rate_option_2")->IsSelected());
  EXPECT_FALSE(Find<COptionUI>("polling_rate_option_3")->IsSelected());
  EXPECT_EQ(Find<CSliderUI>("voice_sensitivity")->GetValue(), 7);
  EXPECT_EQ(Find<CLabelUI>("voice_sensitivity_value")->GetText(), "7");
  EXPECT_EQ(Find<CEditUI>("repeat_input_richedit")->GetTipValue(), Text("Repeat_input_text"));

  // Had the filling run the handlers, the keyboard would have been written
  // and the stored delay replaced by the one shown.
  EXPECT_EQ(WritesOfSettings(), 0);
  EXPECT_EQ(SavedSection()["SystemStages"]["RepeatDelay"].asInt(), 7);
  EXPECT_EQ(page->SystemStages().repeatDelay, 7);
}

// Texts the page joined itself follow a change of language.
TEST_F(KeyboardSystemPageTest, AnotherLanguageRemakesTheJoinedTexts) {
  ASSERT_NE(Connect(), nullptr);
  const std::string englishDelay = Find<CLabelUI>("repeat_delay_time_label1")->GetText();
  const std::string englishTip = Find<CEditUI>("repeat_input_richedit")->GetTipValue();
  constexpr int kChinese = 0;  // DefaultData/Language.config
  ::SendMessage(hwnd, mainwnd::kLanguageChanged, WPARAM(kChinese), 0);
  Dispatch();
  ASSERT_NE(Text("Repeat_Delay_Time") + "500ms", englishDelay) << "Chinese is loaded";
  EXPECT_EQ(Find<CLabelUI>("repeat_delay_time_label1")->GetText(), Text("Repeat_Delay_Time") + "500ms");
  EXPECT_EQ(Find<CEditUI>("repeat_input_richedit")->GetTipValue(), Text("Repeat_input_text"));
  EXPECT_NE(Find<CEditUI>("repeat_input_richedit")->GetTipValue(), englishTip);
  auto* key = koru::AsKeyButton(page->KeyButtons()[20]);  // Volume Up
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetToolTipTitle(), Text(koru::keys::DefaultKeyName(20)));
  EXPECT_NE(key->GetToolTipTitle(), "Volume Up");
}

// ---------------------------------------------------------------------------
// The key picture

std::set<int> DisabledKeys(CKestroKeyboardDevice& page) {
  std::set<int> disabled;
  const auto& buttons = page.KeyButtons();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i] != nullptr && !buttons[i]->IsEnabled()) disabled.insert(int(i));
  return disabled;
}

TEST_F(KeyboardSystemPageTest, TheFnLayerSwitchDisablesTheKeysTheKeyboardKeepsOnlyOnTheKeyPage) {
  ASSERT_NE(Connect(), nullptr);
  const std::span<const int> reservedKeys = koru::keys::FnReservedKeys();
  const std::set<int> reserved(reservedKeys.begin(), reservedKeys.end());
  ASSERT_EQ(reserved.size(), 35u);
  const std::set<int> fnKeyOnly{koru::keys::kFnKey};
  const std::set<int> none;

  page->SetFunctionPage(kKeyPage);
  EXPECT_EQ(DisabledKeys(*page), fnKeyOnly);
  Click("keyset_fn");
  EXPECT_EQ(DisabledKeys(*page), reserved);
  EXPECT_TRUE(SavedSection()["FnKeysetFlag"].asBool());
  page->SetFunctionPage(kLightingPage);
  EXPECT_EQ(DisabledKeys(*page), none);
  page->SetFunctionPage(kKeyPage);
  EXPECT_EQ(DisabledKeys(*page), reserved);
  Click("keyset_fn");
  EXPECT_EQ(DisabledKeys(*page), fnKeyOnly);
  EXPECT_FALSE(SavedSection()["FnKeysetFlag"].asBool());
}

struct KeyTextCase {
  int key;
  bool fnLayer;
  const char* title;  // in English
  const char* tooltip;
  bool marked;
};

void PrintTo(const KeyTextCase& c, std::ostream* os) { *os << "key " << c.key << (c.fnLayer ? " Fn" : ""); }

class KeyTextTest : public KeyboardSystemPageTest, public ::testing::WithParamInterface<KeyTextCase> {};

TEST_P(KeyTextTest, AnAssignmentShowsOnItsKey) {
  const KeyTextCase& c = GetParam();
  ASSERT_NE(Connect(), nullptr);
  ASSERT_EQ(Text("Key_Set"), " → ") << "the cases are written for the English texts";
  // Assignments as the key editor stores them: A does B, D does nothing,
  // Fn+1 raises the volume, Fn+2 is switched off.
  EditSavedSection([](Json::Value& section) {
    section["KeyList"][64]["Assignment"] = 0x200005;
    section["KeyList"][66]["Assignment"] = 0x200000;
    section["KeyList"][22]["FnAssignment"] = 0x30E900;
    section["KeyList"][23]["FnAssignment"] = 0;
    section["FnKeysetFlag"] = false;
  });
  KeyboardReloadsItsProfile([&] { return page->KeyList()[64].assignment.Packed() == 0x200005; });
  if (c.fnLayer) {
    page->SetFunctionPage(kKeyPage);
    Click("keyset_fn");
  }
  auto* button = koru::AsKeyButton(page->KeyButtons()[size_t(c.key)]);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetToolTip(), c.tooltip);
  EXPECT_EQ(button->GetHideKeySetImage() == 0, c.marked);
  EXPECT_EQ(button->GetToolTipTitle(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Assignments, KeyTextTest,
    ::testing::Values(KeyTextCase{64, false, "A", "A → B", true}, KeyTextCase{65, false, "S", "S → S", false},
                      KeyTextCase{66, false, "D", "D → None", true}, KeyTextCase{64, true, "A", "A → A", false},
                      KeyTextCase{22, true, "1", "1 → Volume Up", true}, KeyTextCase{23, true, "2", "2 → Off", true},
                      KeyTextCase{22, false, "1", "1 → 1", false},
                      KeyTextCase{16, false, "Game Mode", "Game Mode → Game Mode", false},
                      // A light zone of the frame, no key: nothing to tell.
                      KeyTextCase{130, false, "", "", false}));

}  // namespace
