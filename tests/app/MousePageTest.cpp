// The mouse page through the main window, by cable and through the receiver,
// as the user meets it: DPI stages dragged, typed, switched and chosen, the
// polling rate and pointer values, a button given another action, the mouse's
// own DPI button; then what reached the simulated mouse and the profile file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devices/CKestroMouseDevice.h"
#include "editors/CKeySetControlUI.h"
#include "editors/KeyActionForm.h"
#include "profiles/CMouseProfiledata.h"
#include "profiles/JsonFile.h"
#include "protocol/CommandFrame.h"
#include "tests/app/DeviceWindowTest.h"
#include "tests/support/WaitUntil.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/CListUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/window/HeadlessWindowBackend.h"

namespace {

namespace ms = koru::settings::mouse;
namespace ks = koru::keyset;
using koru::sim::MemoryRegion;

// Index of the DPI entry among the mouse_device_seting_option_ controls, which ShowDpiStages
// clicks.
constexpr int kDpiSubPage = 1;

// Each test runs twice: GetParam is false for the cable and true for the receiver, matching the
// instantiation's names.
class MousePageTest : public koru::test::ScannedDeviceWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  CKestroMouseDevice* Connect(const std::function<void(koru::sim::DeviceFirmware&)>& prepare = {}) {
    // prepare, when given, is handed to ConnectedMouse together with the route.
    page = dynamic_cast<CKestroMouseDevice*>(ConnectedMouse(GetParam(), prepare));
    firmware = mouseFirmware;
    return page;
  }
  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  template <class T = CControlUI>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(CPaintManagerUI::FindSubControlByName(page, name));
  }
  void Click(const std::string& name) {
    ASSERT_TRUE(Peer().ClickControl(Find(name))) << name;
    Dispatch();
  }
  void ShowDpiStages() { Click("mouse_device_seting_option_" + std::to_string(kDpiSubPage)); }
  // Drags the slider's thumb to the point of the track that shows `value`.
  void DragSlider(const std::string& name, int value) {
    auto* slider = Find<CSliderUI>(name);
    ASSERT_NE(slider, nullptr) << name;
    ASSERT_TRUE(Peer().HoverControl(name)) << name;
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
  }
  void TypeAndLeave(const std::string& edit, const std::string& text, const std::string& next) {
    Click(edit);
    Find<CEditUI>(edit)->SetText(text);
    Click(next);
  }
  std::vector<uint8_t> Record() { return firmware->SettingsRecord(page->Driver().ActiveProfile()); }
  // Each stage takes kStageBytes from kFirstStage. Its position is the little-endian 16-bit value
  // in bytes 2 and 3; for example, 0x31, 0x00 gives 49.
  int StagePosition(const std::vector<uint8_t>& record, int stage) {
    const size_t at = ms::kFirstStage + size_t(stage) * ms::kStageBytes;
    return record[at + 2] | record[at + 3] << 8;
  }
  Json::Value Saved(const char* section) { return JsonFile::ReadJson(page->ProfileFilePath())["Device"][0][section]; }
  int WritesOfSettings() {
    const auto frames = firmware->ReceivedFrames();
    return int(std::count_if(frames.begin(), frames.end(), [](const koru::sim::CommandFrame& f) {
      return f[koru::frame::kCommand] == koru::cmd::kWriteProfileData;
    }));
  }
  bool Selected(const std::string& name) {
    auto* option = Find<COptionUI>(name);
    return option != nullptr && option->IsSelected();
  }
  // Resolves a text id through the resource manager, so expectations follow the loaded language.
  std::string Text(const char* id) { return CResourceManager::GetInstance().GetText(id); }

  std::shared_ptr<koru::sim::DeviceFirmware> firmware;
  CKestroMouseDevice* page = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Routes, MousePageTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Receiver" : "Cable"; });

TEST_P(MousePageTest, TheStagesShowWhatTheMouseAndTheProfileHold) {
  ASSERT_NE(Connect(), nullptr);
  ShowDpiStages();
  // The simulated mouse: a 0x3325 sensor, 100 DPI a step from 200, positions up to 148; stage 1 in use.
  EXPECT_EQ(page->ActiveStage(), 1);
  EXPECT_EQ(Find<CEditUI>("DPI_edit_0")->GetText(), "400");
  EXPECT_EQ(Find<CSliderUI>("DPI_slider_0")->GetMaxValue(), 148);
  EXPECT_TRUE(Selected("DPI_select_check_1"));
  EXPECT_FALSE(Selected("DPI_select_check_0"));
  EXPECT_FALSE(Find("DPI_enable_check_1")->IsEnabled()) << "the stage in use stays on";
  EXPECT_TRUE(Find("DPI_enable_check_0")->IsEnabled());
  EXPECT_EQ(Find("DPI_color_option_0")->GetBkColor(), 0xFFFF0000u);
  EXPECT_TRUE(Selected("polling_rate_option_3"));

  // The button list: one row per button with its name and what it does.
  auto* list = Find<CListUI>("device_setkeyinfo_list");
  ASSERT_NE(list, nullptr);
  // At least 11 rows are expected. Row 3 is forward, with the button's name in item 0 and its
  // action in item 1.
  ASSERT_GE(list->GetCount(), 11);
  auto* forward = dynamic_cast<CContainerUI*>(list->GetItemAt(3));
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(forward->GetItemAt(0)->GetText(), Text("mouse_key_forward"));
  EXPECT_FALSE(forward->GetItemAt(1)->GetText().empty());
}

TEST_P(MousePageTest, DraggingTypingAndChoosingStagesReachesTheMouseAndTheProfile) {
  ASSERT_NE(Connect(), nullptr);
  ShowDpiStages();
  DragSlider("DPI_slider_2", 49);
  EXPECT_EQ(Find<CEditUI>("DPI_edit_2")->GetText(), "5200");
  // The shown DPI and the slider position differ; the record and the profile both store the
  // position.
  EXPECT_EQ(StagePosition(Record(), 2), 49);
  EXPECT_EQ(Saved("DPIStages")["StageDPIs"][2]["StageDPIX"].asInt(), 49);

  // Typed values map back onto positions; below the lowest counts as the lowest, beyond the end as the end.
  TypeAndLeave("DPI_edit_3", "4900", "DPI_edit_4");
  EXPECT_EQ(Find<CSliderUI>("DPI_slider_3")->GetValue(), 47);
  EXPECT_EQ(StagePosition(Record(), 3), 47);
  // 50 shows as 200 and stores position 0. A number too long for an int ends at 25000 and position
  // 148, the slider's maximum.
  TypeAndLeave("DPI_edit_4", "50", "DPI_edit_3");
  EXPECT_EQ(Find<CEditUI>("DPI_edit_4")->GetText(), "200");
  EXPECT_EQ(StagePosition(Record(), 4), 0);
  TypeAndLeave("DPI_edit_3", "9999999999", "DPI_edit_4");
  EXPECT_EQ(Find<CEditUI>("DPI_edit_3")->GetText(), "25000");
  EXPECT_EQ(StagePosition(Record(), 3), 148);

  // Another stage in use, and one switched off.
  Click("DPI_select_check_2");
  EXPECT_EQ(Record()[ms::kActiveStage], 2);
  EXPECT_EQ(Saved("DPIStages")["StageActive"].asInt(), 2);
  Click("DPI_enable_check_4");
  EXPECT_EQ(Record()[ms::kFirstStage + 4 * ms::kStageBytes], 0);
  EXPECT_FALSE(Find("DPI_layout_4")->IsEnabled());
  EXPECT_FALSE(Find("DPI_enable_check_2")->IsEnabled());
  EXPECT_TRUE(Find("DPI_enable_check_1")->IsEnabled()) << "stage 1 is no longer in use";
}

TEST_P(MousePageTest, TheLastStageOnStaysOn) {
  ASSERT_NE(Connect(), nullptr);
  ShowDpiStages();
  // Only the four stages not in use are switched off. The in-use stage's box is disabled, so the
  // last active stage cannot be turned off.
  for (int stage : {0, 2, 3, 4}) Click("DPI_enable_check_" + std::to_string(stage));
  EXPECT_EQ(
      std::count_if(page->DpiStages().begin(), page->DpiStages().end(), [](const DpiStage& s) { return s.active; }), 1);
  EXPECT_FALSE(Find("DPI_enable_check_1")->IsEnabled());
  EXPECT_EQ(Record()[ms::kFirstStage + ms::kStageBytes], 1);
}

TEST_P(MousePageTest, PollingGoesToTheMousePointerValuesOnlyToTheProfile) {
  ASSERT_NE(Connect(), nullptr);
  Click("system_Op_tab");
  Click("polling_rate_option_1");
  EXPECT_EQ(Record()[ms::kPollingRate], 1);
  EXPECT_EQ(Saved("ReportStages")["StageActive"].asInt(), 1);

  Click("cursor_Op_tab");
  // The count is taken after the tab switch, so only the pointer changes are measured.
  const int writes = WritesOfSettings();
  DragSlider("pointer_speed_slider", 15);
  Click("scrolls_page_check");
  EXPECT_TRUE(Selected("scrolls_page_check"));
  EXPECT_EQ(page->SystemStages().scrollPage, 1);
  EXPECT_EQ(Saved("SystemStages")["MouseSpeed"].asInt(), 15);
  EXPECT_EQ(Saved("SystemStages")["ScorllPage"].asInt(), 1);
  EXPECT_EQ(Find("pointer_speed_slider_value")->GetText(), "15");
  EXPECT_EQ(WritesOfSettings(), writes) << "the mouse keeps no pointer values";
}

TEST_P(MousePageTest, TheMousesDpiButtonChangesTheStageShown) {
  ASSERT_NE(Connect(), nullptr);
  ShowDpiStages();
  // The notification is handled by the page's sync threads. WaitUntil then advances the clock one
  // millisecond at a time until the page shows it.
  ASSERT_TRUE(page->SyncThreadsRunning());
  // Onboard profile 2, stage 3.
  ASSERT_TRUE(firmware->SendNotification(0x1132));
  ASSERT_TRUE(koru::test::WaitUntil([this] { return page->ActiveStage() == 3; }, koru::test::kWaitLimit,
                                    [this] { Advance(1); }));
  EXPECT_EQ(page->Driver().ActiveProfile(), 2);
  EXPECT_TRUE(Selected("DPI_select_check_3"));
  // A stage beyond the mouse's five changes nothing.
  ASSERT_TRUE(firmware->SendNotification(0x1171));
  // Waiting on the profile change, which does happen, shows the notification was handled before
  // the unchanged stage is checked.
  ASSERT_TRUE(koru::test::WaitUntil([this] { return page->Driver().ActiveProfile() == 1; }, koru::test::kWaitLimit,
                                    [this] { Advance(1); }));
  EXPECT_EQ(page->ActiveStage(), 3);
}

TEST_P(MousePageTest, AButtonGivenAnotherActionLandsAtItsOwnPosition) {
  ASSERT_NE(Connect(), nullptr);
  Click("key_Op_tab");
  auto* keys = Find<CKeySetControlUI>("KeySetControlItem");
  ASSERT_NE(keys, nullptr);
  // Forward (picture button 3) becomes a left click; the simulated mouse wires forward at position 4.
  Click("key_3");
  // The mouse-button category's row in the function combo is looked up rather than assumed.
  const int item = keys->FindCategoryItem(ks::kMouseButton);
  ASSERT_GE(item, 0);
  ASSERT_TRUE(Find<CComboUI>("keyset_function_combo")->SelectItem(item, false, true));
  Dispatch();
  // Row 0 of the mouse key combo is the left click, as the list row checked at the end shows.
  ASSERT_TRUE(Find<CComboUI>("keyset_mousekey_combo")->SelectItem(0, false, true));
  Dispatch();
  const auto table = firmware->Snapshot(MemoryRegion::KeyMap);
  // With three bytes an entry, position 4 starts at byte 12 and takes the new action. Bytes 9 to
  // 11, position 3, hold something else, showing the action did not land at the picture button's
  // index.
  EXPECT_EQ((std::vector<uint8_t>{table[12], table[13], table[14]}), (std::vector<uint8_t>{0x10, 0x01, 0x00}));
  EXPECT_EQ((std::vector<uint8_t>{table[9], table[10], table[11]}), (std::vector<uint8_t>{0x10, 0x08, 0x00}));
  auto* row = dynamic_cast<CContainerUI*>(Find<CListUI>("device_setkeyinfo_list")->GetItemAt(3));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetItemAt(1)->GetText(), Text("mouse_key_left"));
}

}  // namespace
