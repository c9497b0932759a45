/*
 * Plays a list of light records onto a frame, record i driving light i, with each PlayPass
 * advancing every valid record's effect by one step at the given time. The record's selectItem
 * picks the effect: here 0 breathes, 1 holds a steady colour, 2 blinks, 3 walks the colour wheel
 * and 4 leaves its light dark. Replace sets the records and the time they start from, so blink
 * timing counts from that moment.
 */
#include <gtest/gtest.h>

#include "devices/core/LightFrame.h"
#include "devices/core/LightRecordPlayer.h"
#include "devices/core/LightingTables.h"

using namespace koru::lighting;

namespace {

// Marks the record valid and turns brightness 0 into 4, the full level that gives 255 in most of
// these tests.
LightInfoData Record(uint8_t mode, LightInfoData r = {}) {
  r.selectItem = mode;
  r.valid = 1;
  if (r.light == 0) r.light = 4;
  return r;
}

class LightRecordPlayerTest : public testing::Test {
 protected:
  // Four lights and fewer records, so lights without a record can be checked as well.
  void SetUp() override { frame.Resize(4); }
  // Every pass uses the same time; only a test that moves now makes time pass.
  void Pass(int passes = 1) {
    for (int i = 0; i < passes; ++i) player.PlayPass(frame, now);
  }
  CLightFrame frame;
  // Starts at a non-zero time, so that a bug that counts time from zero shows up.
  CLightRecordPlayer player;
  uint64_t now = 5000;
};

TEST_F(LightRecordPlayerTest, EachRecordDrivesItsOwnLight) {
  frame.Fill({9, 9, 9, 9});
  LightInfoData absent = Record(0);
  absent.valid = 0;
  player.Replace({Record(1, {.light = 1, .red = 10}), Record(4), absent}, now);
  Pass();
  EXPECT_EQ(frame.Get(0), (LightFrameEntry{10, 0, 0, 80}));
  EXPECT_EQ(frame.Get(1), LightFrameEntry{});
  EXPECT_EQ(frame.Get(2), (LightFrameEntry{9, 9, 9, 9}));  // not present: untouched
  EXPECT_EQ(frame.Get(3), (LightFrameEntry{9, 9, 9, 9}));  // no record
}

TEST_F(LightRecordPlayerTest, BreathingWrapsWhenItsPhasePassesTheEndOfTheCurve) {
  // Speed 1 adds 5 per pass: 125 + 5 passes 128 without reaching it exactly.
  player.Replace({Record(0, {.speed = 1, .multiColor = 1})}, now);
  // Twenty-five steps of 5 bring the phase to 125.
  Pass(25);
  EXPECT_EQ(frame.Get(0).level, Scale(kBreathingCurve[125], 255));
  Pass();
  // 125 + 5 = 130 passes the curve's end of 128, and the phase wraps to a dark start.
  EXPECT_EQ(frame.Get(0).level, 0);
  Pass();
  // The next breath starts one wheel position on, with its phase at 5.
  EXPECT_EQ(frame.Get(0), LightFrameEntry::Of(kColourWheel[1], Scale(kBreathingCurve[5], 255)));
}

TEST_F(LightRecordPlayerTest, BreathingColourStopsAtTheEndOfTheWheel) {
  // Speed 4 adds 8: a breath takes 16 passes.
  player.Replace({Record(0, {.speed = 4, .multiColor = 1})}, now);
  // 300 breaths of 16 passes, more than the wheel's 192 positions.
  Pass(16 * 300);
  Pass(2);
  // The colour holds at the wheel's last entry and does not wrap back to 0.
  EXPECT_EQ(frame.Get(0).red, kColourWheel[191].red);
  EXPECT_EQ(frame.Get(0).blue, kColourWheel[191].blue);
}

TEST_F(LightRecordPlayerTest, SpectrumStepsTheWheelByItsSpeedAndSpeedsFromFilesAreClamped) {
  // Speed 250 is clamped to the fastest level, moving one wheel position per pass.
  player.Replace({Record(3, {.speed = 3}), Record(3, {.speed = 250})}, now);
  Pass(4);
  EXPECT_EQ(frame.Get(0), LightFrameEntry::Of(kColourWheel[2], 255));  // 2 passes per position
  EXPECT_EQ(frame.Get(1), LightFrameEntry::Of(kColourWheel[4], 255));  // the fastest level
}

TEST_F(LightRecordPlayerTest, BlinkingLightsToggleByTheirSpeed) {
  // Speed 4 toggles after 200 time units and speed 0 after 1600, both counted from the Replace
  // time.
  player.Replace({Record(2, {.speed = 4, .red = 30}), Record(2, {.speed = 0, .multiColor = 1})}, now);
  Pass();
  // The first pass at the start time turns the light off.
  EXPECT_EQ(frame.Get(0), LightFrameEntry{});
  now += 200;
  Pass();
  EXPECT_EQ(frame.Get(0), (LightFrameEntry{30, 0, 0, 255}));
  EXPECT_EQ(frame.Get(1), LightFrameEntry{});
  now += 1400;
  Pass();
  EXPECT_EQ(frame.Get(1), LightFrameEntry::Of(kColourWheel[14], 255));
}

}  // namespace
