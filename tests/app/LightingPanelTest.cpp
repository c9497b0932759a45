// The lighting panel through the main window, as the user meets it: what is
// picked, typed or clicked lands in the profile file and in the keyboard's
// settings record; what the page fills by itself reaches nobody.
#include <gtest/gtest.h>

#include <string>

#include "devices/CKestroKeyboardDevice.h"
#include "editors/CLightControlUI.h"
#include "profiles/JsonFile.h"
#include "protocol/CommandFrame.h"
#include "protocol/DeviceLayouts.h"
#include "tests/app/DeviceWindowTest.h"
#include "tests/app/FakeCompanion.h"
#include "tests/support/WaitUntil.h"
#include "toolkit/controls/CColorPaletteUI.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/window/HeadlessWindowBackend.h"

namespace {

namespace kb = koru::settings::keyboard;

// Row numbers in "light_combo_modeSelect" that the tests pick, plus the function page passed to
// SetFunctionPage. The tests compare a picked row with the profile's SelectItem and the record's
// effect byte, so here a row number and the stored effect are the same number.
constexpr int kLightingPage = 1;
constexpr int kBreathing = 5;
constexpr int kStatic = 6;
constexpr int kFixedColours = 17;
constexpr int kAudio = 29;

// Drives the keyboard page of a scanned device window as the user would. Controls are found by
// name inside the connected page, clicks go through the headless peer, and each action is followed
// by Dispatch, so the page's queued handlers have run before a test reads the profile file or the
// simulated firmware.
class LightingPanelTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  // Returns null when the connected keyboard page is not a CKestroKeyboardDevice; tests then stop
  // at their ASSERT_NE. firmware is taken from keyboardFirmware, so Record and WritesOfSettings
  // read the same simulated device.
  CKestroKeyboardDevice* Connect() {
    page = dynamic_cast<CKestroKeyboardDevice*>(ConnectedKeyboard());
    firmware = keyboardFirmware;
    if (page != nullptr) page->SetFunctionPage(kLightingPage);
    // Lets the page finish switching to the lighting page before any control on it is looked up.
    Dispatch();
    return page;
  }
  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  // Every page has a panel of its own: look inside the page.
  template <class T = CControlUI>
  T* In(CControlUI* owner, const char* name) {
    // Searches only below owner, so two device pages using the same control names, as the keyboard
    // and mouse panels do, are told apart.
    return dynamic_cast<T*>(CPaintManagerUI::FindSubControlByName(owner, name));
  }
  template <class T = CControlUI>
  T* Find(const char* name) {
    return In<T>(page, name);
  }
  void Click(const char* name) {
    // Fails with the control's name when the peer could not click it, including when Find returned
    // null.
    ASSERT_TRUE(Peer().ClickControl(Find(name))) << name;
    Dispatch();
  }
  // The combo's row chosen as from its drop list.
  void Pick(const char* combo, int row) {
    ASSERT_NE(Find<CComboUI>(combo), nullptr) << combo;
    // The combo is looked up a second time only after the first assertion has stopped a null from
    // being used.
    ASSERT_TRUE(Find<CComboUI>(combo)->SelectItem(row, false, true));
    Dispatch();
  }
  // Types into the edit and leaves it for another control.
  void TypeAndLeave(const char* edit, const std::string& text, const char* next) {
    // Clicking the edit gives it the focus and clicking next takes it away, so whatever the page
    // does when the edit loses the focus has run before the test reads the results.
    Click(edit);
    Find<CEditUI>(edit)->SetText(text);
    Click(next);
  }
  // Reads the profile file back from disk on each call, so it sees only what the page has written.
  // The section comes from the first entry of the Device array.
  Json::Value Saved(const char* section) { return JsonFile::ReadJson(page->ProfileFilePath())["Device"][0][section]; }
  std::vector<uint8_t> Record() { return firmware->SettingsRecord(page->Driver().ActiveProfile()); }
  // Counts the frames in the firmware's log whose command byte is kWriteProfileData. Tests clear
  // the log first when zero must mean nothing was written since that point.
  int WritesOfSettings() {
    const auto frames = firmware->ReceivedFrames();
    return int(std::count_if(frames.begin(), frames.end(), [](const koru::sim::CommandFrame& f) {
      return f[koru::frame::kCommand] == koru::cmd::kWriteProfileData;
    }));
  }

  std::shared_ptr<koru::sim::DeviceFirmware> firmware;
  CKestroKeyboardDevice* page = nullptr;
};

// LoadProfileToPage fills the controls from the page's light info. The log was cleared just before
// it, so a write count of zero shows that filling the panel is not taken as a user change.
TEST_F(LightingPanelTest, ThePanelShowsTheProfilesLightingWithoutWritingIt) {
  ASSERT_NE(Connect(), nullptr);
  firmware->ClearLog();
  page->LoadProfileToPage();
  Dispatch();
  const LightInfoData info = page->GetLightInfo();
  EXPECT_EQ(Find<CComboUI>("light_combo_modeSelect")->GetCurSel(), info.selectItem);
  EXPECT_EQ(Find<CEditUI>("deng_edit_R")->GetText(), std::to_string(info.red));
  EXPECT_EQ(Find<COptionUI>("deng_7color_check")->IsSelected(), info.multiColor != 0);
  EXPECT_EQ(WritesOfSettings(), 0);
}

TEST_F(LightingPanelTest, PickingAnEffectReachesTheProfileTheKeyboardAndTheLayout) {
  ASSERT_NE(Connect(), nullptr);
  Pick("light_combo_modeSelect", kFixedColours);
  EXPECT_EQ(Saved("LightInfo")["SelectItem"].asInt(), kFixedColours);
  EXPECT_EQ(Record()[kb::kEffect], kFixedColours);
  // A fixed-colours effect hides the speed row and shows its own mode combo. Breathing brings the
  // speed row back and disables the direction row.
  EXPECT_FALSE(Find("deng_speed_layout")->IsVisible());
  EXPECT_TRUE(Find("light_combo_ZZCCmodeSelectLayout")->IsVisible());

  Pick("light_combo_modeSelect", kBreathing);
  EXPECT_EQ(Record()[kb::kEffect], kBreathing);
  EXPECT_TRUE(Find("deng_speed_layout")->IsVisible());
  EXPECT_FALSE(Find("deng_fx_layout")->IsEnabled());
}

// One text typed into the green edit and the green it should end as.
struct TypedColour {
  const char* typed;
  int applied;  // -1: not a colour, the value before stays
};

// Labels each parameterised case in gtest output by the typed text, quoted so the empty and
// space-padded cases stay readable.
void PrintTo(const TypedColour& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class TypedColourTest : public LightingPanelTest, public ::testing::WithParamInterface<TypedColour> {};

TEST_P(TypedColourTest, IsClampedShownAndSentAsASingleColour) {
  const TypedColour& c = GetParam();
  ASSERT_NE(Connect(), nullptr);
  Pick("light_combo_modeSelect", kBreathing);
  // Because breathing starts in colour-cycling mode, a multi-colour flag of 0 afterwards shows
  // that one typed colour switches the panel to a single colour.
  ASSERT_EQ(page->GetLightInfo().multiColor, 1) << "the factory profile cycles colours";
  const int before = page->GetLightInfo().green;

  TypeAndLeave("deng_edit_G", c.typed, "deng_edit_B");

  const int expected = c.applied < 0 ? before : c.applied;
  EXPECT_EQ(Find<CEditUI>("deng_edit_G")->GetText(), std::to_string(expected));
  EXPECT_EQ(Saved("LightInfo")["Green"].asInt(), expected);
  EXPECT_EQ(Record()[kb::kGreen], expected);
  if (c.applied >= 0) {
    EXPECT_EQ(Record()[kb::kMultiColour], 0);
    EXPECT_FALSE(Find<COptionUI>("deng_7color_check")->IsSelected());
    // The palette keeps green in bits 8 to 15, so shifting by 8 and masking with 0xFF yields it;
    // for example 0x0012FF34 gives 0xFF.
    EXPECT_EQ(Find<CColorPaletteUI>("deng_Color_Pallet")->GetSelectColor() >> 8 & 0xFF, uint32_t(expected));
  } else {
    EXPECT_EQ(Record()[kb::kMultiColour], 1) << "nothing was applied";
  }
}

// Values above 255, including numbers too large for an int, clamp to 255. An empty text becomes 0
// and surrounding spaces are ignored. A minus sign or exponent form is rejected.
INSTANTIATE_TEST_SUITE_P(Texts, TypedColourTest,
                         ::testing::Values(TypedColour{"300", 255}, TypedColour{"", 0}, TypedColour{" 12 ", 12},
                                           TypedColour{"99999999999999999999", 255}, TypedColour{"-5", -1},
                                           TypedColour{"1e2", -1}));

TEST_F(LightingPanelTest, APresetSwatchAndTheDirectionReachTheKeyboard) {
  ASSERT_NE(Connect(), nullptr);
  Pick("light_combo_modeSelect", 1);  // the wave has a direction
  Click("color_option_2");            // yellow
  // The preset is saved as separate red, green and blue values, and is also put into the B edit
  // and the keyboard's record.
  EXPECT_EQ(Saved("LightInfo")["Red"].asInt(), 255);
  EXPECT_EQ(Saved("LightInfo")["Green"].asInt(), 255);
  EXPECT_EQ(Saved("LightInfo")["Blue"].asInt(), 0);
  EXPECT_EQ(Find<CEditUI>("deng_edit_B")->GetText(), "0");
  EXPECT_EQ(Record()[kb::kBlue], 0);

  // The two direction options are exclusive: FXL sets Fx and the direction byte to 1, and FXR sets
  // both back to 0.
  Click("deng_FXL_check");
  EXPECT_EQ(Saved("LightInfo")["Fx"].asInt(), 1);
  EXPECT_EQ(Record()[kb::kDirection], 1);
  Click("deng_FXR_check");
  EXPECT_EQ(Saved("LightInfo")["Fx"].asInt(), 0);
  EXPECT_EQ(Record()[kb::kDirection], 0);
}

TEST_F(LightingPanelTest, TheSameModeButtonShowsOnlyWithASecondDevice) {
  ASSERT_NE(Connect(), nullptr);
  Pick("light_combo_modeSelect", kBreathing);
  EXPECT_FALSE(Find("deng_same_mode")->IsVisible()) << "one device";

  // The simulated mouse is plugged in and scanned. Advancing by the connect delay lets its page
  // exist before PageOfKind is asked for it.
  auto mouse = Make(koru::sim::SimModel::Mouse);
  mouse->PlugCable();
  Scan();
  Advance(tabtimer::kConnectDelayMs);
  CKestroUSBDevice* mousePage = strip->PageOfKind(kKindMouse);
  ASSERT_NE(mousePage, nullptr);
  EXPECT_TRUE(Find("deng_same_mode")->IsVisible());
  EXPECT_FALSE(In(mousePage, "deng_same_mode")->IsVisible()) << "never on a mouse";
  // Each panel's direction options are a group of their own.
  for (CKestroUSBDevice* shown : {static_cast<CKestroUSBDevice*>(page), mousePage}) {
    // The option expected to be selected follows each page's own fx, so the check fails if one
    // panel's choice had cleared the other's.
    const char* chosen = shown->GetLightInfo().fx != 0 ? "deng_FXL_check" : "deng_FXR_check";
    EXPECT_TRUE(In<COptionUI>(shown, chosen)->IsSelected()) << shown->GetKind();
  }

  // Joining fills every panel, which must not undo the join.
  window->GetPaintManager().SendNotify(Find("deng_same_mode"), DUI_MSGTYPE_CLICK);
  Dispatch();
  EXPECT_TRUE(page->IsSyncLighting());
  EXPECT_TRUE(mousePage->IsSyncLighting());
  // The mouse combo matching its light info shows the join filled that panel too. The two checks
  // before it show that filling did not end the sync.
  EXPECT_EQ(In<CComboUI>(mousePage, "light_combo_modeSelect")->GetCurSel(), mousePage->GetLightInfo().selectItem);

  // The user's own change leaves synchronised lighting.
  Pick("light_combo_modeSelect", kStatic);
  // Only the page the user changed leaves the sync; the mouse page keeps its flag.
  EXPECT_FALSE(page->IsSyncLighting());
  EXPECT_TRUE(mousePage->IsSyncLighting());
}

TEST_F(LightingPanelTest, TheAudioEffectEditsItsOwnColoursAndWritesNoSettings) {
  ASSERT_NE(Connect(), nullptr);
  Pick("light_combo_modeSelect", kAudio);
  // The audio effect switches the colour tabs to the second tab and shows the audio mode combo.
  EXPECT_EQ(Find<CTabLayoutUI>("light_color_tablayout")->GetCurSel(), 1);
  EXPECT_TRUE(Find("light_combo_AudiomodeSelectLayout")->IsVisible());
  // The log is cleared here so the final write count covers only the audio edits.
  firmware->ClearLog();

  // Audio mode 3 disables both the colour row and the palette; mode 0 enables them again.
  Pick("light_combo_audiomodeSelect", 3);
  EXPECT_EQ(Saved("AudioLightInfo")["AudioMode"].asInt(), 3);
  EXPECT_FALSE(Find("light_audiocolor_layout")->IsEnabled()) << "the rings keep their own colours";
  EXPECT_FALSE(Find("audiocolorpallet_layout")->IsEnabled());
  Pick("light_combo_audiomodeSelect", 0);
  EXPECT_TRUE(Find("light_audiocolor_layout")->IsEnabled());

  // The factory profile edits the background: a preset goes there.
  Click("audiocolor_option_5");
  EXPECT_EQ(Saved("AudioLightInfo")["BkColorB"].asInt(), 255);
  EXPECT_EQ(Saved("AudioLightInfo")["BkColorR"].asInt(), 0);
  // The foreground takes the next colour and ends its colour cycle.
  Click("audio_FgColor_check");
  EXPECT_EQ(Saved("AudioLightInfo")["ColorTypeFlags"].asInt(), 1);
  // 400 clamps to 255, as in the single-colour edits, and the colour-cycle flag drops to 0.
  TypeAndLeave("deng_audioedit_R", "400", "deng_audioedit_G");
  EXPECT_EQ(Saved("AudioLightInfo")["FgColorR"].asInt(), 255);
  EXPECT_EQ(Saved("AudioLightInfo")["7ColorFlags"].asInt(), 0);
  EXPECT_EQ(Find<CEditUI>("deng_audioedit_R")->GetText(), "255");
  Click("Close_bkColor_btn");
  EXPECT_EQ(Saved("AudioLightInfo")["BkColorB"].asInt(), 0);
  // None of the audio edits wrote the settings record; they reach only the profile's
  // AudioLightInfo.
  EXPECT_EQ(WritesOfSettings(), 0);
}

// companionOptions is set in the constructor body, where companion is already built, so it is in
// place before the base fixture's SetUp runs.
class LightingPanelCompanionTest : public LightingPanelTest {
 protected:
  LightingPanelCompanionTest() { companionOptions = companion.Options(); }
  koru::test::FakeCompanion companion{koru::test::Behaviour::EndsWhenTold};
};

TEST_F(LightingPanelCompanionTest, TheCompanionRunsWhileTheKeyboardShowsAnAudioEffect) {
  ASSERT_NE(Connect(), nullptr);
  Pick("light_combo_modeSelect", kAudio);
  ASSERT_TRUE(companion.WaitForStart(1));
  Pick("light_combo_modeSelect", kBreathing);
  // Leaving the audio effect tells the companion 2, 4 and 5, in that order. The fake, which ends
  // when told, logs its end.
  EXPECT_EQ(companion.told, (std::vector<std::uint64_t>{2, 4, 5}));
  EXPECT_EQ(companion.Read("log"), "ended\n") << "it ended when told";
}

TEST_F(LightingPanelCompanionTest, AnAudioEffectPickedOnTheKeyboardItselfStartsTheCompanion) {
  ASSERT_NE(Connect(), nullptr);
  // The effect is changed on the simulated keyboard, not in the panel. Between checks, WaitUntil
  // advances the clock by the page's reload delay until the page holds the new effect.
  ASSERT_TRUE(firmware->ChangeEffect(kAudio));
  ASSERT_TRUE(koru::test::WaitUntil([this] { return page->GetLightInfo().selectItem == kAudio; },
                                    koru::test::kWaitLimit,
                                    [this] { Advance(CKestroKeyboardDevice::kReloadDelayMs); }));
  EXPECT_EQ(Find<CComboUI>("light_combo_modeSelect")->GetCurSel(), kAudio) << "the panel follows";
  EXPECT_TRUE(companion.WaitForStart(1));
}

}  // namespace
