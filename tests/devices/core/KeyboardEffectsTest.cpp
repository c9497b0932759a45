// The keyboard's effect engine stepped without a page or a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "devices/core/KeyboardEffectTables.h"
#include "devices/core/KeyboardEffects.h"
#include "devices/core/KeyboardLayout.h"
#include "devices/core/LightingEngine.h"
#include "devices/core/LightingTables.h"

namespace {

using namespace koru::keyboard;
using namespace koru::lighting;
using koru::CKeyboardEffects;
using koru::CLightingEngine;

// The keys the sweeps and rings leave out (the same set for both).
const std::set<int> kOutsideRings = {16,  17,  18,  19,  20,  79,  80,  81,  82, 83,
                                     100, 101, 103, 104, 120, 121, 122, 123, 124};

// Free places are skipped when counting.
TEST(KeyboardEffectTablesTest, RingsAndKeyOrderHoldEachMainKeyOnceExceptTheSameLeftOutKeys) {
  std::multiset<int> inRings;
  for (const auto& ring : kRings)
    for (uint8_t key : ring)
      if (key != kFreePlace) inRings.insert(key);
  std::multiset<int> inOrder;
  for (int i = 0; i < kKeyOrderPlaces; ++i)
    if (kKeyOrder[size_t(i)] != kFreePlace) inOrder.insert(kKeyOrder[size_t(i)]);
  // The key order, with free places removed, must hold exactly kKeyOrderLength keys.
  EXPECT_EQ(inOrder.size(), size_t(kKeyOrderLength));
  // Every key below kFirstNoKey must appear once in the rings and once in the key order, unless it
  // is in kOutsideRings, in which case it appears in neither.
  for (int key = 0; key < kFirstNoKey; ++key) {
    const size_t expected = kOutsideRings.count(key) ? 0 : 1;
    EXPECT_EQ(inRings.count(key), expected) << "key " << key << " in the rings";
    EXPECT_EQ(inOrder.count(key), expected) << "key " << key << " in the key order";
  }
  // The strips cover the key order once.
  std::multiset<int> inStrips;
  for (int s = 0; s < kStripCount; ++s)
    for (uint8_t key : Strip(s)) inStrips.insert(key);
  // Because multisets are compared, the strips together must hold each key of the order exactly as
  // many times as the order does.
  EXPECT_EQ(inStrips, inOrder);
  // The script's groups and pairs are real keys of the picture.
  for (const auto& group : kScriptGroups)
    for (uint8_t key : group) EXPECT_TRUE(key == kFreePlace || key < kFirstNoKey);
  for (const auto& pair : kScriptPairs)
    for (uint8_t key : pair) EXPECT_LT(key, kFirstNoKey);
}

// LED 5 is claimed by both keys 3 and 9, and the lower key wins. LED 7 has no key, and the fill
// value 255, -1 and 4000 give no key.
TEST(KeyboardEffectTablesTest, AnLedLeadsToTheFirstKeyThatSitsOnIt) {
  std::array<uint8_t, 170> keyToLed;
  keyToLed.fill(255);
  keyToLed[3] = 5;
  keyToLed[9] = 5;
  keyToLed[169] = 0;
  struct Case {
    int led;
    std::optional<int> key;
  } const cases[] = {
      {5, 3}, {0, 169}, {7, std::nullopt}, {255, std::nullopt}, {-1, std::nullopt}, {4000, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(FirstKeyOfLed(keyToLed, c.led), c.key) << "LED " << c.led;
}

// An engine with the keyboard's effects and 170 lights.
class KeyboardEffectsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The engine reads its time from `now`, so a test moves time by changing that field.
    engine.SetClock([this] { return now; });
    engine.SetLightCount(170);
  }
  // Selects an effect (bright, fast, multicolour unless said) and starts it afresh.
  void Select(LightInfoData info) {
    // The reset is queued, so it only takes effect after DrainInputs. Draining here makes every
    // Select start from a cleared state.
    engine.SetLightInfo(info);
    engine.ResetEffectState();
    engine.DrainInputs();
  }
  // Defaults are brightness 4, speed 4, fx 1 and multicolour on.
  void Select(uint8_t effect) { Select({.selectItem = effect, .light = 4, .speed = 4, .fx = 1, .multiColor = 1}); }
  void Audio(uint8_t mode, uint8_t sevenColours = 0) {
    // The background is dark blue (0, 0, 40) and the foreground is red 250. Assertions on either
    // colour depend on these values.
    engine.SetAudioLightInfo({.audioMode = mode,
                              .bkColorR = 0,
                              .bkColorG = 0,
                              .bkColorB = 40,
                              .fgColorR = 250,
                              .fgColorG = 0,
                              .fgColorB = 0,
                              .sevenColorFlags = sevenColours});
  }
  void Levels(int32_t value, int count = 25) {
    // The vector never gets a negative size, but the raw count is still passed on, so negative
    // counts reach the queue unchanged.
    std::vector<int32_t> levels(size_t(std::max(count, 0)), value);
    engine.QueueAudioLevels(levels.data(), count);
    engine.DrainInputs();
  }
  void Press(int key, bool pressed = true) {
    engine.QueueKeyEvent(key, pressed);
    engine.DrainInputs();
  }
  LightFrameEntry At(int key) const { return engine.Frame().Get(key); }
  int Level(int key) const { return engine.Ripple().Level(key); }
  bool Dark(int key) const { return At(key).level == 0; }

  // The clock starts at 5000 and grows by 16 per pass where a test advances it.
  uint64_t now = 5000;
  CLightingEngine engine;
  // The second argument is the seed, as the rain test shows by varying it.
  CKeyboardEffects effects{engine, 11};
};

// Every effect of the table paints the board within a few passes and keeps
// to the 170 lights (the sanitizers watch the indexes).
TEST_F(KeyboardEffectsTest, EveryEffectLightsTheBoardWithinAFewPasses) {
  const uint8_t effectsShown[] = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 24, 26, 27, 32, 33, 34};
  for (uint8_t effect : effectsShown) {
    engine.Frame().Fill({});
    Select(effect);
    bool lit = false;
    // Each effect gets up to 40 passes, 16 time units apart, to light at least one key below
    // kFirstNoKey.
    for (int pass = 0; pass < 40 && !lit; ++pass) {
      engine.AnimateOneTick();
      for (int key = 0; key < kFirstNoKey && !lit; ++key) lit = !Dark(key);
      now += 16;
    }
    EXPECT_TRUE(lit) << "effect " << int(effect);
  }
}

TEST_F(KeyboardEffectsTest, EachTableStepsAtItsOwnPace) {
  // Passes between two steps, seen on what each step moves.
  struct Case {
    uint8_t effect;
    uint8_t speed;
    int passesPerStep;
  } const cases[] = {
      {1, 0, 8}, {1, 2, 3}, {1, 4, 1}, {2, 0, 12}, {2, 3, 1}, {12, 1, 5}, {29, 0, 2}, {29, 4, 2}, {32, 0, 1},
  };
  for (const Case& c : cases) {
    Select({.selectItem = c.effect, .light = 4, .speed = c.speed, .fx = 1, .multiColor = 1});
    // Effect 29 is measured by its audio colour phase and the others by the engine phase. Effect
    // 32 is measured by where the full-level key sits in the key order.
    const auto moved = [&] { return c.effect == 29 ? effects.AudioColourPhase() : engine.GetPhase(); };
    const auto keyOrderPlace = [&] {
      for (int i = 0; i < kKeyOrderLength; ++i)
        if (Level(kKeyOrder[size_t(i)]) == 255) return i;
      return -1;
    };
    std::vector<int> stepsAt;
    int last = c.effect == 32 ? keyOrderPlace() : moved();
    for (int pass = 1; pass <= 30; ++pass) {
      engine.AnimateOneTick();
      const int value = c.effect == 32 ? keyOrderPlace() : moved();
      if (value != last) stepsAt.push_back(pass);
      last = value;
    }
    ASSERT_GE(stepsAt.size(), 2u) << "effect " << int(c.effect);
    // The gap between the first two changes is used, because the first change can come early from
    // the start state.
    EXPECT_EQ(stepsAt[1] - stepsAt[0], c.passesPerStep) << "effect " << int(c.effect) << " speed " << int(c.speed);
  }
  // Effect 17 (table C) paints on its third pass at speed 0.
  engine.Frame().Fill({});
  Select({.selectItem = 17, .light = 4, .speed = 0, .fx = 2});
  engine.AnimateOneTick();
  engine.AnimateOneTick();
  EXPECT_TRUE(Dark(30));
  engine.AnimateOneTick();
  // On the third pass, key 30 takes wheel entry 70 at full level.
  EXPECT_EQ(At(30), LightFrameEntry::Of(kColourWheel[70], 255));
}

TEST_F(KeyboardEffectsTest, ColumnsRowsAndRingsTakeOneColourEach) {
  Select(1);
  effects.StepColumnsWave();
  // Keys in one column share a colour and neighbouring columns differ.
  EXPECT_EQ(At(KeyAt(4, 0)), At(KeyAt(4, 5)));
  EXPECT_NE(At(KeyAt(4, 0)), At(KeyAt(5, 0)));
  Select(12);
  effects.StepRowsWave();
  EXPECT_EQ(At(KeyAt(2, 3)), At(KeyAt(20, 3)));
  // Row 3 takes WheelAt(1 + 3 × 24), which is WheelAt(73).
  EXPECT_EQ(At(KeyAt(2, 3)), LightFrameEntry::Of(WheelAt(1 + 3 * 24), 255));
  Select(18);
  effects.StepRingsWave();
  for (const auto& ring : kRings)
    for (uint8_t key : ring)
      if (key != kFreePlace) {
        EXPECT_EQ(At(key), At(ring[0])) << "key " << int(key);
      }
  // Each ring takes one colour: key 51's ring gets WheelAt(1) and key 30's ring gets WheelAt(8).
  EXPECT_EQ(At(51), LightFrameEntry::Of(WheelAt(1), 255));
  EXPECT_EQ(At(30), LightFrameEntry::Of(WheelAt(8), 255));
  Select(6);
  effects.StepStatic();
  // With multicolour, static gives key 119 WheelAt(11 × 12), which is WheelAt(132).
  EXPECT_EQ(At(119), LightFrameEntry::Of(WheelAt(11 * 12), 255));
}

TEST_F(KeyboardEffectsTest, Effect7PressThenReleaseHoldsFullThenFadesByFive) {
  Select({.selectItem = 7, .light = 4, .speed = 4, .red = 0, .green = 200, .blue = 0});
  Press(44);
  EXPECT_EQ(Level(44), 255);
  effects.StepReactive();
  EXPECT_EQ(Level(44), 255) << "a held key stays full";
  Press(44, false);
  EXPECT_EQ(Level(44), 255);
  for (int step = 1; step <= 51; ++step) {
    effects.StepReactive();
    // After release, each step takes 5, so 51 steps bring 255 down to 0.
    ASSERT_EQ(Level(44), 255 - 5 * step);
  }
  EXPECT_TRUE(Dark(44));
  Press(45);
  effects.StepReactive();
  // Without multicolour, the pressed key shows the static colour 0, 200, 0 at level 254.
  EXPECT_EQ(At(45), (LightFrameEntry{0, 200, 0, 254})) << "single colour: the static colour";
  EXPECT_TRUE(Dark(46));
}

TEST_F(KeyboardEffectsTest, Effect9APressSpreadsFromItsPlaceAndAReleaseOrAKeyOffTheGridStartsNothing) {
  Select(9);
  // Neither a key off the grid nor a release starts a wave.
  Press(150);  // not in the grid
  Press(44, false);
  EXPECT_FALSE(effects.AnyWave());
  const auto place = GridPlaceOf(44);
  ASSERT_TRUE(place);
  Press(44);
  // Every wave row marks the pressed key's column with the bit for its grid row.
  for (int row = 0; row < CKeyboardEffects::kWaveRows; ++row)
    EXPECT_EQ(effects.Row(row)[size_t(place->column)], 1u << place->row) << "wave row " << row;
  effects.StepWaveReactive();
  EXPECT_EQ(Level(KeyAt(place->column - 1, place->row)), 255);
  EXPECT_EQ(Level(KeyAt(place->column + 1, place->row)), 255);
  EXPECT_EQ(Level(KeyAt(place->column, place->row - 1)), 255);
  EXPECT_EQ(Level(KeyAt(place->column, place->row + 1)), 255);
  // The wave moves on, and what it leaves behind fades with curve 9.
  effects.StepWaveReactive();
  // On the second step the wave moves one place further, and the place it left drops to 215.
  EXPECT_EQ(Level(KeyAt(place->column - 1, place->row)), 215);
  EXPECT_EQ(Level(KeyAt(place->column - 2, place->row)), 255);
  // Forty more steps carry the wave off the grid and fade everything to dark.
  for (int step = 0; step < 40; ++step) effects.StepWaveReactive();
  EXPECT_FALSE(effects.AnyWave());
  for (int key = 0; key < kFirstNoKey; ++key) ASSERT_TRUE(Dark(key)) << key;
}

TEST_F(KeyboardEffectsTest, Effect25RaisesTheKeyAndItsGridNeighboursTogether) {
  Select(25);
  const auto place = GridPlaceOf(48);
  ASSERT_TRUE(place);
  const int left = KeyAt(place->column - 1, place->row);
  const int below = KeyAt(place->column, place->row + 1);
  Press(48);
  effects.StepReactive();
  EXPECT_EQ(Level(48), 255);
  // The neighbours rise to 15, not 255. After release, each drops by 5 as the key does: 250 and
  // 10.
  EXPECT_EQ(Level(left), 15);
  EXPECT_EQ(Level(below), 15);
  EXPECT_EQ(At(left).red, At(48).red) << "one colour for the group";
  EXPECT_EQ(Level(KeyAt(place->column + 2, place->row)), 0);
  Press(48, false);
  effects.StepReactive();
  EXPECT_EQ(Level(48), 250);
  EXPECT_EQ(Level(left), 10);
}

TEST_F(KeyboardEffectsTest, AResetThroughTheQueueClearsWhatTheEffectHeld) {
  Select(9);
  Press(44);
  effects.StepWaveReactive();
  ASSERT_TRUE(effects.AnyWave());
  engine.ResetEffectState();
  // The reset waits in the input queue until DrainInputs applies it.
  EXPECT_TRUE(effects.AnyWave()) << "nothing changes before the light thread takes the reset";
  engine.DrainInputs();
  EXPECT_FALSE(effects.AnyWave());
  EXPECT_EQ(Level(44), 0);
}

TEST_F(KeyboardEffectsTest, TheSameSeedGivesTheSameRain) {
  // Each call builds its own engine and effects, so only the seed differs between runs. Five rain
  // steps over keys 0 to 125 are recorded.
  const auto rain = [](uint32_t seed) {
    CLightingEngine engine;
    engine.SetLightCount(170);
    CKeyboardEffects effects(engine, seed);
    engine.SetLightInfo({.selectItem = 10, .light = 4, .multiColor = 1});
    std::vector<uint32_t> frames;
    for (int step = 0; step < 5; ++step) {
      effects.StepRain();
      for (int key = 0; key < 126; ++key) frames.push_back(engine.Frame().GetPacked(key));
    }
    return frames;
  };
  EXPECT_EQ(rain(3), rain(3));
  EXPECT_NE(rain(3), rain(4));
}

TEST_F(KeyboardEffectsTest, Effect19ShowsTheCustomColoursAtTheBrightness) {
  // 200 colours are cut to the key count. Brightness 1 gives level 80.
  std::vector<WheelColour> colours(200, WheelColour{1, 2, 3});  // more than the keys: cut
  colours[40] = {90, 80, 70};
  effects.SetCustomColours(colours);
  Select({.selectItem = 19, .light = 1});
  effects.StepCustomLevels();
  EXPECT_EQ(At(40), (LightFrameEntry{90, 80, 70, 80}));
  EXPECT_EQ(At(169), (LightFrameEntry{1, 2, 3, 80}));
  effects.SetCustomColours(std::vector<WheelColour>(3, WheelColour{9, 9, 9}));
  effects.StepCustomLevels();
  // After a three-entry list, key 40 has no colour and goes dark at the same level.
  EXPECT_EQ(At(40), (LightFrameEntry{0, 0, 0, 80})) << "a short list leaves the rest dark";
}

// ---- Effect 29: the audio styles

TEST_F(KeyboardEffectsTest, SilenceDrivesNoKeyInTheBarAndRingStyles) {
  Select(29);
  for (uint8_t mode : {0, 1, 3, 4, 5, 6}) {
    Audio(mode);
    engine.Ripple().Clear();
    effects.StepAudio();  // no block: silence
    for (int key = 0; key < kFirstNoKey; ++key) ASSERT_EQ(Level(key), 0) << "style " << int(mode) << " key " << key;
  }
  Audio(0);
  effects.StepAudio();
  // Under silence, style 0 still paints the background at level 255.
  EXPECT_EQ(At(KeyAt(3, 5)), (LightFrameEntry{0, 0, 40, 255})) << "the background colour at the brightness";
}

TEST_F(KeyboardEffectsTest, LoudInputShowsLoudInEveryStyle) {
  Select(29);
  struct Case {
    uint8_t mode;
    int column;
    int row;
  } const cases[] = {{0, 4, 5}, {0, 4, 1}, {1, 8, 2},  {1, 9, 2},  {3, 51, -1}, {3, 41, -1},
                     {4, 7, 1}, {5, 2, 0}, {5, 20, 1}, {5, 12, 5}, {6, 22, 2},  {6, 0, 1}};
  for (const Case& c : cases) {
    Audio(c.mode);
    // Audio is set before Select so each case starts from reset state with the new style.
    Select(29);
    Levels(2000);
    effects.StepAudio();
    const int key = c.row < 0 ? c.column : KeyAt(c.column, c.row);
    EXPECT_EQ(Level(key), 255) << "style " << int(c.mode) << " key " << key;
  }
  // Style 0 leaves the top row to the quiet: h = 1 at full level.
  Audio(0);
  Select(29);
  Levels(2000);
  effects.StepAudio();
  EXPECT_EQ(Level(KeyAt(4, 0)), 0);
  // Row 1 gets the foreground red at level 254.
  EXPECT_EQ(At(KeyAt(4, 1)), (LightFrameEntry{250, 0, 0, 254}));
}

TEST_F(KeyboardEffectsTest, GarbageLevelsAreClampedAndCutToTwentyFive) {
  namespace in = koru::effect_input;
  // Levels are clamped to 0 to 2000. Slot 6 stays 0 because only six values were given.
  const int32_t wild[] = {-5, 1000000, 2000, 7, INT32_MIN, INT32_MAX};
  const in::AudioLevels block = in::AudioLevels::From(wild, 6);
  EXPECT_EQ(block.levels[0], 0);
  EXPECT_EQ(block.levels[1], 2000);
  EXPECT_EQ(block.levels[3], 7);
  EXPECT_EQ(block.levels[4], 0);
  EXPECT_EQ(block.levels[5], 2000);
  EXPECT_EQ(block.levels[6], 0);
  std::vector<int32_t> many(40, 1500);
  std::array<int32_t, 25> full{};
  full.fill(1500);
  EXPECT_EQ(in::AudioLevels::From(many.data(), 40).levels, full);
  // A negative count or a null pointer gives all zeros. More than 25 values are cut to 25.
  EXPECT_EQ(in::AudioLevels::From(many.data(), -3).levels, (std::array<int32_t, 25>{}));
  EXPECT_EQ(in::AudioLevels::From(nullptr, 25).levels, (std::array<int32_t, 25>{}));
  const int32_t peaks[] = {10, 20, 300, -4, 5, 6, 7};
  // Peaks are clamped to 0 to 255 and cut to six, so 300 becomes 255 and -4 becomes 0.
  EXPECT_EQ(in::AudioPeaks::From(peaks, 7).values, (std::array<uint8_t, 6>{10, 20, 255, 0, 5, 6}));

  // Negative levels are silence; huge ones are as loud as it gets, in every style.
  Select(29);
  // Every style from 0 to 6 takes both extremes with 30 levels each. Since each StepAudio takes
  // the queued levels, the stored levels end as zeros.
  for (uint8_t mode = 0; mode < 7; ++mode) {
    Audio(mode);
    Levels(-70000, 30);
    effects.StepAudio();
    Levels(INT32_MAX, 30);
    effects.StepAudio();
  }
  EXPECT_EQ(effects.AudioLevels(), (std::array<int32_t, 25>{})) << "a step takes the levels";
}

TEST_F(KeyboardEffectsTest, AnUnknownAudioModePlaysTheFirstStyle) {
  const auto frameOf = [&](uint8_t mode) {
    Audio(mode);
    Select(29);
    std::vector<uint32_t> frame;
    for (int level : {300, 1900, 800}) {
      Levels(level);
      effects.StepAudio();
    }
    for (int key = 0; key < 170; ++key) frame.push_back(engine.Frame().GetPacked(key));
    return frame;
  };
  // Modes 9 and 255 both render like mode 0. Mode 5 differing shows the comparison can tell styles
  // apart.
  EXPECT_EQ(frameOf(9), frameOf(0));
  EXPECT_EQ(frameOf(255), frameOf(0));
  EXPECT_NE(frameOf(5), frameOf(0));
}

TEST_F(KeyboardEffectsTest, Style4DrivesOneKeyPerColumnAndOnlyInsideTheGrid) {
  // The second argument of 1 sets sevenColorFlags.
  Audio(4, 1);
  Select(29);
  Levels(2000);  // h = 1
  effects.StepAudio();
  for (int c = 0; c < kGridColumns; ++c)
    for (int r = 0; r < kGridRows; ++r)
      if (const uint8_t key = KeyAt(c, r); key != kFirstNoKey) {
        EXPECT_EQ(Level(key), r == 1 ? 255 : 0) << "column " << c << " row " << r;
      }
  Select(29);
  Levels(0);  // h = 7: below the grid, nothing
  effects.StepAudio();
  for (int key = 0; key < kFirstNoKey; ++key) ASSERT_EQ(Level(key), 0);
}

TEST_F(KeyboardEffectsTest, AudioMode2WithSteadyLoudInputReactsAtKey51EveryThirdBlock) {
  Audio(2);
  Select(29);
  const auto column = GridPlaceOf(CKeyboardEffects::kAudioReactionKey)->column;
  // Each block of 25 loud levels adds 25. The third block brings the total to 0 and starts a wave
  // in key 51's column.
  const std::vector<int> totals = {25, 50, 0, 25, 50, 0};
  for (size_t block = 0; block < totals.size(); ++block) {
    Levels(2000);
    EXPECT_EQ(effects.AudioTriggerTotal(), totals[block]) << "block " << block;
    EXPECT_EQ(effects.Row(0)[size_t(column)] != 0, totals[block] == 0) << "block " << block;
    // Twenty-four steps let each wave pass before the next block arrives.
    for (int step = 0; step < 24; ++step) effects.StepAudio();
    ASSERT_FALSE(effects.AnyWave()) << "the wave has passed";
  }
  // Silence adds nothing; another effect or style does not count.
  Levels(0);
  // Silence leaves the total at 0, and style 0 does not add to it either.
  EXPECT_EQ(effects.AudioTriggerTotal(), 0);
  Audio(0);
  Levels(2000);
  EXPECT_EQ(effects.AudioTriggerTotal(), 0);
}

TEST_F(KeyboardEffectsTest, Effect30TakesItsColourFromThePeaks) {
  Select({.selectItem = 30, .light = 2});
  const int32_t peaks[] = {12, 34, 56, 1, 2, 3};
  engine.QueueAudioPeaks(peaks, 6);
  engine.DrainInputs();
  effects.StepPeakColour();
  // The first three peaks give the colour of every light. Brightness 2 gives level 135.
  EXPECT_EQ(At(0), (LightFrameEntry{12, 34, 56, 135}));
  EXPECT_EQ(At(169), (LightFrameEntry{12, 34, 56, 135}));
}

TEST_F(KeyboardEffectsTest, TheStreamedEffectsMoveOnWhileNobodySeesThePicture) {
  using Result = koru::CLightThread::PassResult;
  // Nobody watches the preview, yet the streamed effects 30 and 29 still tick. Effect 1 stays
  // idle.
  engine.SetPreviewActive(0);
  Select({.selectItem = 30, .light = 4, .speed = 4});
  const int32_t peaks[] = {0, 0, 99};
  engine.QueueAudioPeaks(peaks, 3);
  EXPECT_EQ(engine.RunPass({.open = true}), Result::Ticked);
  // Peaks 0, 0 and 99 become the colour (0, 0, 99) at level 255 for brightness 4.
  EXPECT_EQ(At(7), (LightFrameEntry{0, 0, 99, 255}));
  Select({.selectItem = 29, .light = 4, .speed = 4});
  EXPECT_EQ(engine.RunPass({.open = true}), Result::Ticked);
  Select(1);
  EXPECT_EQ(engine.RunPass({.open = true}), Result::Idle) << "the keyboard runs effect 1 itself";
}

}  // namespace
