// The lighting panel built from the skin's markup, without a window: which
// groups each device kind offers for an effect, and what typed colours mean.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/CLightControlUI.h"
#include "tests/support/SourceDir.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/markup/CDialogBuilder.h"

namespace koru::test {
namespace {

// One expectation about a control: shown or hidden, enabled or disabled, or its text.
struct Expect {
  // Looked up by name under the panel; the ASSERT_NE in the test stops the case if the markup has
  // no control with this name.
  const char* control;
  // Chooses the check: Shown and Hidden read IsVisible, Enabled and Disabled read IsEnabled, Text
  // compares GetRawText with text, and Page compares a tab layout's current selection with page.
  enum What { Shown, Hidden, Enabled, Disabled, Text, Page } what;
  // Used only by Text. The comparison is with the raw text id, such as light_set_clockwise_text,
  // not with a translated string.
  const char* text = nullptr;
  // Used only by Page; the audio case expects page 1 on light_color_tablayout.
  int page = 0;
};

// One row of the parameterised suite: a device kind, an effect, whether same-mode may be offered,
// and the control states that must follow.
struct LayoutCase {
  // Also used as the gtest case name by the generator at the end of INSTANTIATE_TEST_SUITE_P, so
  // every name must be unique and made of identifier characters.
  const char* name;
  int kind;
  int effect;
  bool sameModeAllowed;
  std::vector<Expect> expect;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LightControlTest : public ::testing::Test {
 protected:
  // Each test builds a fresh panel. The skin path must be set before the builder resolves the
  // relative markup path, and the effect list must be filled before any SelectEffect call.
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(SkinDir());
    CDialogBuilder builder;
    // Builds the markup into the existing panel object. A null result means the markup did not
    // load, and GetLastError says why.
    ASSERT_NE(builder.Create("XML/CustomControlXML/LightControl.xml", nullptr, nullptr, panel.get()), nullptr)
        << builder.GetLastError();
    std::vector<std::string> names;
    // 35 placeholder names, effect_0 to effect_34, so every effect number the cases use (up to 31)
    // has an entry.
    for (int i = 0; i < 35; ++i) names.push_back("effect_" + std::to_string(i));
    // One flag per name, all set to 1.
    panel->SetEffectList(names, std::vector<uint8_t>(names.size(), 1), 4, 4);
  }
  // Searches only the panel's own tree, so lookups work without a window.
  CControlUI* Find(const char* name) { return CPaintManagerUI::FindSubControlByName(panel.get(), name); }

  // Exists before SetUp runs, because the builder fills this object instead of making its own.
  std::unique_ptr<CLightControlUI> panel = std::make_unique<CLightControlUI>();
};

class LightLayoutTest : public LightControlTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LightLayoutTest, ShowsTheGroupsOfTheEffect) {
  const LayoutCase& c = GetParam();
  // Both settings are in place before either SelectEffect call, so each selection is laid out for
  // this kind and permission.
  panel->SetLightDeviceKind(c.kind);
  panel->SetSameModeAllowed(c.sameModeAllowed);
  // From another effect first, so that nothing stays from a default.
  panel->SelectEffect(c.effect == 29 ? 17 : 29);
  panel->SelectEffect(c.effect);
  // If the panel rejects the effect, the case fails here before any control check.
  EXPECT_EQ(panel->GetEffect(), c.effect);
  for (const Expect& e : c.expect) {
    // Tags every failure with the control's name, since one case checks several controls.
    SCOPED_TRACE(e.control);
    CControlUI* control = Find(e.control);
    ASSERT_NE(control, nullptr);
    switch (e.what) {
      case Expect::Shown:
        EXPECT_TRUE(control->IsVisible());
        break;
      case Expect::Hidden:
        EXPECT_FALSE(control->IsVisible());
        break;
      case Expect::Enabled:
        EXPECT_TRUE(control->IsEnabled());
        break;
      case Expect::Disabled:
        EXPECT_FALSE(control->IsEnabled());
        break;
      case Expect::Text:
        EXPECT_EQ(control->GetRawText(), e.text);
        break;
      case Expect::Page:
        // Unchecked cast: a Page expectation must name a control that the markup declares as a tab
        // layout.
        EXPECT_EQ(static_cast<CTabLayoutUI*>(control)->GetCurSel(), e.page);
        break;
    }
  }
}

using E = Expect;
// Each case checks only the controls it lists; other controls are not checked. Kinds follow the
// case names: 1 keyboard, 2 mouse, 3 mouse pad, 7 headset, and kind 5 is covered by one case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LightLayoutTest,
    ::testing::Values(
        LayoutCase{"keyboard_wave",
                   1,
                   1,
                   true,
                   {{"deng_7color_check", E::Enabled},
                    {"deng_speed_layout", E::Enabled},
                    {"deng_same_mode", E::Hidden},
                    {"deng_FXL_check", E::Text, "light_set_right_to_left_text"}}},
        LayoutCase{"keyboard_sweep_turns",
                   1,
                   3,
                   false,
                   {{"deng_FXL_check", E::Text, "light_set_clockwise_text"},
                    {"deng_FXR_check", E::Text, "light_set_anticlockwise_text"}}},
        LayoutCase{"keyboard_spectrum_same_mode",
                   1,
                   4,
                   true,
                   {{"deng_same_mode", E::Shown},
                    {"light_color_layout", E::Disabled},
                    {"deng_fx_layout", E::Disabled},
                    {"deng_light_layout", E::Enabled}}},
        LayoutCase{
            "keyboard_static_alone", 1, 6, false, {{"deng_same_mode", E::Hidden}, {"deng_speed_layout", E::Disabled}}},
        LayoutCase{"keyboard_fixed_colours",
                   1,
                   17,
                   false,
                   {{"deng_speed_layout", E::Hidden},
                    {"light_combo_ZZCCmodeSelectLayout", E::Shown},
                    {"light_color_layout", E::Disabled}}},
        LayoutCase{"keyboard_rings",
                   1,
                   18,
                   false,
                   {{"deng_fx_layout", E::Enabled}, {"deng_FXL_check", E::Text, "light_set_outside_to_inside_text"}}},
        LayoutCase{
            "keyboard_custom",
            1,
            19,
            false,
            {{"lightcustom_layout", E::Shown}, {"deng_color_layout", E::Enabled}, {"deng_7color_check", E::Disabled}}},
        LayoutCase{"keyboard_audio",
                   1,
                   29,
                   false,
                   {{"light_combo_AudiomodeSelectLayout", E::Shown},
                    {"deng_speed_layout", E::Hidden},
                    {"light_color_tablayout", E::Page, nullptr, 1},
                    {"lightcustom_layout", E::Hidden}}},
        LayoutCase{"keyboard_unknown_effect",
                   1,
                   31,
                   true,
                   {{"deng_light_layout", E::Disabled},
                    {"colorpallet_layout", E::Disabled},
                    {"lighteffect_layout", E::Enabled}}},
        LayoutCase{"mouse_never_same_mode",
                   2,
                   2,
                   true,
                   {{"deng_same_mode", E::Hidden}, {"deng_FXL_check", E::Text, "light_set_down_to_up_text"}}},
        LayoutCase{"mouse_static",
                   2,
                   3,
                   false,
                   {{"deng_7color_check", E::Disabled},
                    {"deng_color_layout", E::Enabled},
                    {"deng_speed_layout", E::Disabled}}},
        LayoutCase{
            "mouse_pad_spectrum", 3, 1, true, {{"deng_same_mode", E::Shown}, {"deng_7color_check", E::Disabled}}},
        LayoutCase{"headset_off", 7, 8, true, {{"deng_same_mode", E::Shown}, {"deng_light_layout", E::Disabled}}},
        LayoutCase{"mouse_pad_flow", 3, 0, true, {{"deng_same_mode", E::Hidden}, {"deng_speed_layout", E::Enabled}}},
        LayoutCase{"kind_5_leaves_the_direction",
                   5,
                   1,
                   false,
                   {{"deng_7color_check", E::Disabled}, {"deng_speed_layout", E::Disabled}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Round trip: ShowLightInfo spreads one record over the controls, and the getters read the values
// back from those controls.
TEST_F(LightControlTest, ShowingARecordFillsEveryControlAndReadsBackTheSame) {
  panel->SetLightDeviceKind(1);
  LightInfoData info;
  info.selectItem = 5;
  info.light = 3;
  info.speed = 1;
  info.fx = 1;
  info.multiColor = 0;
  // These make the palette colour checked below: 10, 200 and 255 are 0x0A, 0xC8 and 0xFF, and with
  // 0xFF above them they give 0xFF0AC8FF.
  info.red = 10, info.green = 200, info.blue = 255;
  info.zzccLedMode = 2;
  panel->ShowLightInfo(info);
  EXPECT_EQ(panel->GetEffect(), 5);
  EXPECT_EQ(panel->GetBrightness(), 3);
  EXPECT_EQ(panel->GetSpeed(), 1);
  // The variant reads back the zzccLedMode of 2.
  EXPECT_EQ(panel->GetVariant(), 2);
  EXPECT_FALSE(panel->GetMultiColour());
  EXPECT_EQ(panel->GetColourText(CLightControlUI::kGreen), "200");
  EXPECT_EQ(panel->GetPaletteColour(), 0xFF0AC8FFu);
  // An fx of 1 selects the left-direction option and leaves the right one clear.
  EXPECT_TRUE(static_cast<COptionUI*>(Find("deng_FXL_check"))->IsSelected());
  EXPECT_FALSE(static_cast<COptionUI*>(Find("deng_FXR_check"))->IsSelected());
  EXPECT_EQ(panel->GetPresetColour(0), 0xFFFF0000u);
  // An index past the swatches yields 0 instead of failing.
  EXPECT_EQ(panel->GetPresetColour(99), 0u) << "no such swatch";
}

// An audioMode of 9 has no combo entry, so the combo shows entry 0. The foreground red appears as
// text at index 0, and index 5 has empty text.
TEST_F(LightControlTest, AnAudioModeFromAFileOutsideTheStylesShowsTheFirst) {
  panel->SetLightDeviceKind(1);
  AudioLightInfoData audio;
  audio.audioMode = 9;
  audio.colorTypeFlags = 1;
  audio.fgColorR = 7;
  panel->SetAudioLightInfo(audio);
  EXPECT_EQ(static_cast<CComboUI*>(Find("light_combo_audiomodeSelect"))->GetCurSel(), 0);
  EXPECT_EQ(panel->GetAudioColourText(0), "7");
  EXPECT_EQ(panel->GetAudioColourText(5), "");
  EXPECT_TRUE(Find("deng_7audiocolor_check")->IsEnabled());
}

// Empty text counts as 0, and surrounding spaces are trimmed. A value above 255 clamps to 255,
// even 4294967296, which is 2^32. Any sign, hex prefix, decimal point, inner space or letter gives
// no value.
TEST(LightColourText, ParsesDigitsOnlyAndClamps) {
  struct Case {
    const char* text;
    std::optional<uint8_t> value;
  } const cases[] = {
      {"", 0},     {"0", 0},     {"255", 255}, {"256", 255}, {"  42 ", 42}, {"007", 7},          {"-1", {}},
      {"12a", {}}, {"0x10", {}}, {"1 2", {}},  {"+3", {}},   {"1.5", {}},   {"4294967296", 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CLightControlUI::ParseColourText(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace koru::test
