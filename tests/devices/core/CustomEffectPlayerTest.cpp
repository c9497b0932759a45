/*
 * Checks the custom effect player, which plays a list of timed steps onto a three-light frame.
 * Each step carries a light record whose selectItem picks its mode, and a time in milliseconds.
 * PlayPass is given the frame, the page's blink speed and the current time. It moves to the next
 * step once that step's time has passed, wrapping at the end, and paints the frame for the current
 * step. Replace swaps in a new list and restarts playback from step 0.
 */
#include <gtest/gtest.h>

#include "devices/core/CustomEffectPlayer.h"
#include "devices/core/LightFrame.h"
#include "devices/core/LightingTables.h"

using namespace koru::lighting;

namespace {

// The helper sets the mode and uses light 4 when the record leaves light at 0.
LightEffectStep Step(uint8_t mode, int timeMs, LightInfoData light = {}) {
  light.selectItem = mode;
  if (light.light == 0) light.light = 4;
  return {light, timeMs, 0};
}

class CustomEffectPlayerTest : public testing::Test {
 protected:
  void SetUp() override { frame.Resize(3); }
  // Every pass in one call sees the same now, so time moves only when a test adds to now.
  void Pass(int passes = 1, uint8_t blinkSpeed = 0) {
    for (int i = 0; i < passes; ++i) player.PlayPass(frame, blinkSpeed, now);
  }
  CLightFrame frame;
  CCustomEffectPlayer player;
  uint64_t now = 10000;
};

TEST_F(CustomEffectPlayerTest, AnEmptyEffectDarkensEveryLight) {
  frame.Fill({9, 9, 9, 9});
  Pass();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame.Get(i), LightFrameEntry{});
}

TEST_F(CustomEffectPlayerTest, StepsFollowEachOtherByTheirTimeAndWrap) {
  // Step 0 lasts 100 ms and step 1 lasts 50 ms. At +100 the player is still on step 0, at +101 it
  // moves to step 1, and 51 ms later it wraps back to step 0.
  player.Replace({Step(1, 100, {.red = 1}), Step(1, 50, {.green = 2})}, now);
  Pass();
  EXPECT_EQ(frame.Get(2), (LightFrameEntry{1, 0, 0, 255}));
  now += 100;  // exactly its time: the step goes on
  Pass();
  EXPECT_EQ(player.CurrentStep(), 0u);
  now += 1;
  Pass();
  EXPECT_EQ(player.CurrentStep(), 1u);
  Pass();
  EXPECT_EQ(frame.Get(0), (LightFrameEntry{0, 2, 0, 255}));
  now += 51;
  Pass();
  EXPECT_EQ(player.CurrentStep(), 0u);
  // A shorter list replaces it while it plays: playback starts over.
  player.Replace({Step(3, 10)}, now);
  EXPECT_EQ(player.CurrentStep(), 0u);
  frame.Fill({5, 5, 5, 5});
  Pass();
  EXPECT_EQ(frame.Get(1), (LightFrameEntry{5, 5, 5, 5}));  // hold keeps the frame
}

TEST_F(CustomEffectPlayerTest, SpectrumStepsUseTheFasterTable) {
  // Speed 4 of the spectrum table is 0: the phase moves on every pass.
  player.Replace({Step(5, 100000, {.speed = 4})}, now);
  Pass(3);
  EXPECT_EQ(frame.Get(0), LightFrameEntry::Of(kColourWheel[3], 255));
  // Speed 1: 5 passes per position.
  CCustomEffectPlayer slow;
  slow.Replace({Step(5, 100000, {.speed = 1})}, now);
  // Ten passes at five passes per position reach wheel position 2.
  for (int i = 0; i < 10; ++i) slow.PlayPass(frame, 0, now);
  EXPECT_EQ(frame.Get(0), LightFrameEntry::Of(kColourWheel[2], 255));
}

TEST_F(CustomEffectPlayerTest, BreathingFollowsTheCurveAtTheStepsBrightness) {
  // Breathing mode 0 at light 2: after 63 passes at one phase per pass, red 200 shows at level
  // Scale(255, 135).
  player.Replace({Step(0, 100000, {.light = 2, .speed = 4, .red = 200})}, now);
  Pass(63);  // speed 4: one phase per pass
  EXPECT_EQ(frame.Get(1), (LightFrameEntry{200, 0, 0, Scale(255, 135)}));
}

TEST_F(CustomEffectPlayerTest, BlinkingStepsFollowThePagesSpeed) {
  player.Replace({Step(2, 100000, {.red = 7})}, now);
  // Whatever the first state, it must hold at +399 ms and flip at +400 ms.
  Pass(1, 3);  // speed 3: 400 ms
  const bool on = frame.Get(0).level != 0;
  now += 399;
  Pass(1, 3);
  EXPECT_EQ(frame.Get(0).level != 0, on);
  now += 1;
  Pass(1, 3);
  EXPECT_NE(frame.Get(0).level != 0, on);
}

TEST_F(CustomEffectPlayerTest, FlowSpreadsTheWheelOrTheCurveAcrossTheLights) {
  // With multiColor, the lights sit 12 wheel positions apart: light 0 at 2, light 1 at 14, light 2
  // at 26.
  player.Replace({Step(4, 100000, {.speed = 4, .fx = 0, .multiColor = 1})}, now);
  Pass();  // phase 1, start position 2
  EXPECT_EQ(frame.Get(0), LightFrameEntry::Of(kColourWheel[2], 255));
  EXPECT_EQ(frame.Get(2), LightFrameEntry::Of(kColourWheel[26], 255));

  CCustomEffectPlayer single;
  // With fx 1 and a single colour, the colour stays fixed and each light's level comes from the
  // flow curve, stepping 12 per light modulo 96.
  single.Replace({Step(4, 100000, {.speed = 4, .fx = 1, .red = 50})}, now);
  single.PlayPass(frame, 0, now);  // phase 1, start position 191, curve from 191 + 12
  EXPECT_EQ(frame.Get(0), (LightFrameEntry{50, 0, 0, Scale(255, kFlowCurve[(191 + 12) % 96])}));
  EXPECT_EQ(frame.Get(1), (LightFrameEntry{50, 0, 0, Scale(255, kFlowCurve[(191 + 24) % 96])}));
}

}  // namespace
