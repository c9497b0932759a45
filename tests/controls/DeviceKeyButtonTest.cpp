// The key button of a device picture: its light layer, its marks and its double-click.
#include "controls/CDeviceKeyButtonUI.h"
#include "tests/controls/ControlsTestSupport.h"

namespace koru::test {
namespace {

// The key floats at 10,10..60,60, so its centre is (35, 35); the mark images' dest 40,2,48,10 is
// centred at (44, 6) inside the key, which is (54, 16) in the window, the point the mark test
// reads.
constexpr const char* kPicture = R"(<Window size="120,80"><VerticalLayout bkcolor="#FF000000">
  <DeviceKeyButton name="key_0" float="true" pos="10,10,60,60" lightimage="file='device/common/zone_light.svg'"
      disabledimage="file='device/common/key_disabled.svg' corner='6,6,6,6'"
      keysetimage="file='device/common/key_set.svg' dest='40,2,48,10'" keyunsetimage="file='device/common/key_unset.svg' dest='40,2,48,10'"/>
</VerticalLayout></Window>)";

class DeviceKeyButtonTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    window_ = Build(kPicture);
    key_ = window_->Find<CDeviceKeyButtonUI>("key_0");
    ASSERT_TRUE(key_);
    // Paints once, before any test reads pixels or checks the dirty rect.
    window_->Snapshot();
  }
  // Repaints the key and reads the colour at its centre.
  QColor Shown() {
    // Invalidate is needed because setting the light state does not repaint on its own, as
    // SettingTheLightAloneDoesNotRepaint checks.
    key_->Invalidate();
    window_->Pump();
    return PixelAt(*window_, {35, 35});
  }
  std::unique_ptr<HeadlessWindow> window_;
  CDeviceKeyButtonUI* key_ = nullptr;
};

// A new key holds red at level 200 but is off, and both mark images are hidden (1).
TEST_F(DeviceKeyButtonTest, AnswersItsTagAndStartsDarkWithRedAt200) {
  EXPECT_EQ(key_->GetClass(), "DeviceKeyButton");
  EXPECT_EQ(key_->GetLightColour(), KeyLightColour::Of(255, 0, 0));
  EXPECT_EQ(key_->GetLightLevel(), 200);
  EXPECT_FALSE(key_->IsLightOn());
  EXPECT_EQ(key_->GetHideKeySetImage(), 1);
  EXPECT_EQ(key_->GetHideKeyUnsetImage(), 1);
}

TEST_F(DeviceKeyButtonTest, ShowsTheZoneColourInThePagesPacking) {
  struct Case {
    std::uint8_t r, g, b;
  };
  // The tolerance of 8 per channel allows for the rendered light layer not matching the packed
  // colour exactly.
  for (Case c : {Case{255, 0, 0}, Case{0, 255, 0}, Case{0, 0, 255}, Case{255, 255, 255}}) {
    key_->SetLightState(CDeviceKeyButtonUI::PackLightColour(c.r, c.g, c.b), 255, true);
    QColor shown = Shown();
    EXPECT_NEAR(shown.red(), c.r, 8) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_NEAR(shown.green(), c.g, 8) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_NEAR(shown.blue(), c.b, 8) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  // Half the level, half the light.
  key_->SetLightState(CDeviceKeyButtonUI::PackLightColour(255, 255, 255), 128, true);
  // White at level 128 of 255 should show about half-bright red.
  EXPECT_NEAR(Shown().red(), 128, 10);
}

TEST_F(DeviceKeyButtonTest, ShowsNoLightWhileOffWhateverItsColour) {
  key_->SetLightState(CDeviceKeyButtonUI::PackLightColour(255, 255, 255), 255, false);
  QColor shown = Shown();
  // Off means near black, the three channels summing under 10.
  EXPECT_LT(shown.red() + shown.green() + shown.blue(), 10);
  // The state is kept for the page to read back unchanged.
  EXPECT_EQ(key_->GetLightColour(), KeyLightColour::Of(255, 255, 255));
  // Colour and level read back as set even though the light is off.
  EXPECT_EQ(key_->GetLightLevel(), 255);
}

// A key the user may not pick stays lit, but dimmed: the dimming lies over the light.
TEST_F(DeviceKeyButtonTest, ADisabledKeyIsDimmedOverItsLight) {
  // The dimmed red must fall below half the lit red but stay above zero, and re-enabling must
  // restore the lit value exactly.
  key_->SetLightState(CDeviceKeyButtonUI::PackLightColour(255, 255, 255), 255, true);
  const int lit = Shown().red();
  key_->SetEnabled(false);
  const int dimmed = Shown().red();
  EXPECT_LT(dimmed, lit / 2);
  EXPECT_GT(dimmed, 0) << "still lit";
  key_->SetEnabled(true);
  EXPECT_EQ(Shown().red(), lit);
}

TEST_F(DeviceKeyButtonTest, SettingTheLightAloneDoesNotRepaint) {
  window_->Pump();
  // SetLightState reports true only when the state differs from what it holds.
  EXPECT_TRUE(key_->SetLightState(KeyLightColour::Of(0, 0, 255), 255, true)) << "a change is reported";
  EXPECT_FALSE(key_->SetLightState(KeyLightColour::Of(0, 0, 255), 255, true)) << "the same state is no change";
  EXPECT_TRUE(window_->Manager().GetDirtyRect().IsEmpty());
  // The key was still showing its dark start state; with no repaint, the new blue light has not
  // reached the pixels, so green stays near zero.
  EXPECT_LT(PixelAt(*window_, {35, 35}).green(), 10);
}

TEST_F(DeviceKeyButtonTest, MarksRepaintOnlyWhenTheyChange) {
  window_->Pump();
  // These values equal the defaults (1, 1, 0), so nothing is invalidated.
  key_->SetHideKeySetImage(1);
  key_->SetHideKeyUnsetImage(1);
  key_->SetKeyMark(0);
  EXPECT_TRUE(window_->Manager().GetDirtyRect().IsEmpty());

  key_->SetHideKeySetImage(0);
  // Changing a mark invalidates at once, without an explicit Invalidate.
  EXPECT_FALSE(window_->Manager().GetDirtyRect().IsEmpty());
  window_->Pump();
  QColor mark = PixelAt(*window_, {54, 16});
  EXPECT_GT(mark.blue(), 150) << "the accent dot of an assigned key";

  key_->SetKeyMark(3);
  EXPECT_EQ(key_->GetKeyMark(), 3);
  EXPECT_FALSE(window_->Manager().GetDirtyRect().IsEmpty());
}

TEST_F(DeviceKeyButtonTest, BandSelectionIsStoredWithoutRepaint) {
  window_->Pump();
  key_->SetBandSelected(1);
  EXPECT_EQ(key_->IsBandSelected(), 1);
  EXPECT_TRUE(window_->Manager().GetDirtyRect().IsEmpty());
}

// The attribute is taken with or without '#', and the key's text and background colours stay 0.
TEST_F(DeviceKeyButtonTest, GameModeNameColourIsAcceptedAndChangesNothing) {
  for (const char* value : {"#FF00FF00", "FF00FF00"}) {
    key_->SetAttribute("gmnametextcolor", value);
    EXPECT_EQ(key_->GetTextColor(), 0u) << value;
    EXPECT_EQ(key_->GetBkColor(), 0u) << value;
  }
}

// A double click yields one "dbclick" and two "click" notifications; a disabled key yields no
// "dbclick".
TEST_F(DeviceKeyButtonTest, DoubleClickSendsDbclickAndTheReleaseClicks) {
  ASSERT_TRUE(window_->DoubleClick("key_0"));
  EXPECT_EQ(window_->CountNotify("dbclick", "key_0"), 1);
  EXPECT_EQ(window_->CountNotify("click", "key_0"), 2);

  key_->SetEnabled(false);
  window_->ClearNotifications();
  window_->DoubleClick("key_0");
  EXPECT_EQ(window_->CountNotify("dbclick"), 0);
}

}  // namespace
}  // namespace koru::test
