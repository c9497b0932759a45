/*
 * Checks the effect steps of the base device page. Each Step*Effect call reads the LightInfoData
 * given by SetLightInfo and writes one LightFrameEntry per light, up to the light count. Blinking
 * reads a ManualClock that the test moves forward, so each toggle falls on a known time. The phase
 * and colour index carry over from one step to the next, which is why the tests set them with
 * SetPhase or by running a number of steps before they check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/CKestroUSBDevice.h"
#include "devices/core/LightingTables.h"
#include "tests/devices/PageTestSupport.h"

using namespace koru::lighting;

namespace {

// The clock must be set before any blink step runs, and four lights make frame entries 0..3 valid.
class EffectStepTest : public testing::Test {
 protected:
  void SetUp() override {
    page.SetClock(clock.Function());
    page.SetLightCount(4);
  }
  void Light(LightInfoData info) { page.SetLightInfo(info); }
  // Reads frame entry i, which is entry 0 by default.
  LightFrameEntry Entry(int i = 0) const { return page.Frame().Get(i); }

  koru::test::ManualClock clock;
  CKestroUSBDevice page;
};

// After each full breath of kBreathingLength steps, the colour index moves up by 16. After 176 it
// goes back to 0, so 13 breaths visit 16..176, then 0, then 16 again.
TEST_F(EffectStepTest, MulticolourBreathingTakesTheNextColourEachBreath) {
  Light({.light = 4, .fx = 0, .multiColor = 1});
  std::vector<int> visited;
  for (int breath = 0; breath < 13; ++breath) {
    for (int step = 0; step < kBreathingLength; ++step) page.StepBreathEffect();
    visited.push_back(page.GetColorIndex());
  }
  EXPECT_EQ(visited, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 0, 16}));
  // At the start of a breath the lights are dark, in the wheel colour of the breath.
  EXPECT_EQ(Entry(3), LightFrameEntry::Of(kColourWheel[16], 0));
  // One step into the next breath the phase is 127, and the light is still dark.
  page.StepBreathEffect();
  EXPECT_EQ(page.GetPhase(), 127);
  EXPECT_EQ(Entry(), LightFrameEntry::Of(kColourWheel[16], 0));
  // From phase 64, one step reaches the top of the curve, which is level 254 at brightness 4.
  page.SetPhase(64);
  page.StepBreathEffect();  // the top of the curve at full brightness
  EXPECT_EQ(Entry(), LightFrameEntry::Of(kColourWheel[16], 254));
}

// At brightness 2, the curve value 255 is scaled by 135/256. In integer arithmetic 255 * 135 / 256
// gives level 134, on light 2 with the colour taken as given.
TEST_F(EffectStepTest, BreathingScalesTheCurveByTheBrightness) {
  Light({.light = 2, .fx = 1, .red = 10, .green = 20, .blue = 30});
  page.SetPhase(62);
  EXPECT_EQ(page.StepBreathEffect(), 4);
  EXPECT_EQ(Entry(2), (LightFrameEntry{10, 20, 30, static_cast<uint8_t>(255 * 135 / 256)}));
}

// Each speed gets a fresh device on the shared clock. The blink holds one tick before its interval
// (for example 1599 at speed 0) and toggles at exactly 1600. When on, light 1 shows full red at
// level 255; when off, its entry is all zero.
TEST_F(EffectStepTest, BlinkingTogglesAfterTheIntervalOfItsSpeed) {
  const int intervals[] = {1600, 1200, 800, 400, 200};
  clock.now = 100000;
  for (int speed = 0; speed < 5; ++speed) {
    CKestroUSBDevice blinking;
    blinking.SetClock(clock.Function());
    blinking.SetLightCount(2);
    blinking.SetLightInfo({.light = 4, .speed = static_cast<uint8_t>(speed), .red = 255});
    blinking.StepBlinkEffect();  // the first step toggles
    const bool first = blinking.IsBlinkOn();
    clock.now += intervals[speed] - 1;
    blinking.StepBlinkEffect();
    EXPECT_EQ(blinking.IsBlinkOn(), first) << "speed " << speed;
    clock.now += 1;
    blinking.StepBlinkEffect();
    EXPECT_NE(blinking.IsBlinkOn(), first) << "speed " << speed;
    const LightFrameEntry lit{255, 0, 0, 255};
    EXPECT_EQ(blinking.Frame().Get(1), blinking.IsBlinkOn() ? lit : LightFrameEntry{});
  }
}

// Five wheel breaths push the colour index to 80, past the palette. The palette steps must bring
// it, or the phase, back inside kPalette before using it.
TEST_F(EffectStepTest, PaletteEffectsStartFromTheirOwnColoursAfterAWheelEffect) {
  Light({.light = 4, .fx = 1, .multiColor = 1});
  for (int step = 0; step < 5 * kBreathingLength; ++step) page.StepBreathEffect();
  ASSERT_GE(page.GetColorIndex(), kPaletteLength);
  page.StepBreathPaletteEffect();
  EXPECT_LT(page.GetColorIndex(), kPaletteLength);
  EXPECT_EQ(Entry().red, kPalette[page.GetColorIndex()].red);

  page.SetPhase(176);
  clock.now += 5000;
  page.StepBlinkPaletteEffect();
  EXPECT_LT(page.GetPhase(), kPaletteLength);
}

// Brightness 200 and speed 90 lie past their tables. Brightness is clamped to level 255, and speed
// is clamped to the fastest blink, which is 200 clock units.
TEST_F(EffectStepTest, LevelsOutsideTheTablesAreClampedNotRead) {
  Light({.selectItem = 0, .light = 200, .speed = 90, .red = 1, .green = 2, .blue = 3});
  page.StepStaticEffect();
  EXPECT_EQ(Entry(), (LightFrameEntry{1, 2, 3, 255}));
  page.StepBlinkEffect();
  clock.now += 200;  // speed 90 blinks as the fastest level
  page.StepBlinkEffect();
  page.StepSpectrumEffect();
  EXPECT_EQ(Entry().level, 255);
}

// With fx 0 the first step lands on phase 191, in wheel colour 191 at level 195 for brightness 3.
// With fx 1 two steps reach phase 1, so the walk goes the other way and wraps past 191.
TEST_F(EffectStepTest, SpectrumWalksTheWheelInTheDirectionOfFx) {
  Light({.light = 3, .fx = 0});
  page.StepSpectrumEffect();
  EXPECT_EQ(page.GetPhase(), 191);
  EXPECT_EQ(Entry(), LightFrameEntry::Of(kColourWheel[191], 195));
  Light({.light = 3, .fx = 1});
  page.StepSpectrumEffect();
  page.StepSpectrumEffect();
  EXPECT_EQ(page.GetPhase(), 1);
}

// A packed colour keeps red in its lowest byte, then green, then blue, with the level on top.
// Indexes 4 and -1 fall outside the four lights: writes to them are dropped and reads give 0.
// StepLightsOff clears every entry.
TEST_F(EffectStepTest, FrameEntriesAreReachableOnlyInsideTheLightCount) {
  page.SetLightColor(3, 0x80302010);
  EXPECT_EQ(page.GetLightColor(3), 0x80302010u);
  EXPECT_EQ(Entry(3), (LightFrameEntry{0x10, 0x20, 0x30, 0x80}));
  page.SetLightColor(4, 0x11111111);
  page.SetLightColor(-1, 0x11111111);
  EXPECT_EQ(page.GetLightColor(4), 0u);
  EXPECT_EQ(page.GetLightColor(-1), 0u);
  page.StepLightsOff();
  EXPECT_EQ(page.GetLightColor(3), 0u);
}

// The first of the five words packs selectItem, light, speed and fx, lowest byte first
// (0x04030201). The fifth word holds voiceSensitivity. Loading the words into another page gives
// back equal LightInfoData.
TEST_F(EffectStepTest, LightInfoTravelsAsFiveWords) {
  const LightInfoData info{.selectItem = 1,
                           .light = 2,
                           .speed = 3,
                           .fx = 4,
                           .multiColor = 5,
                           .red = 6,
                           .green = 7,
                           .blue = 8,
                           .voiceSensitivity = 17};
  page.SetLightInfo(info);
  const auto words = page.GetLightInfoWords();
  EXPECT_EQ(words[0], 0x04030201u);
  EXPECT_EQ(words[4], 17u);
  CKestroUSBDevice other;
  other.SetLightInfoWords(words);
  EXPECT_EQ(other.GetLightInfo(), info);
}

}  // namespace
