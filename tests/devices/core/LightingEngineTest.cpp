/*
 * Runs the lighting engine on its own, with a clock the test moves by hand. Each Step* method
 * advances one effect by one step and writes the frame of light entries; Set* methods place the
 * phase or the light info in between. RunPass decides whether a pass animates, from the channel
 * state, the preview switch, whether the picture is shown and whether the device takes streamed
 * frames. Key inputs wait in a bounded queue until TakeInputs empties it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/core/LightingEngine.h"
#include "devices/core/LightingTables.h"

using namespace koru::lighting;

namespace {

// The engine reads time through a lambda that captures this clock, so the clock must outlive the
// engine; it is declared before the engine in the fixture for that reason.
struct ManualClock {
  uint64_t now = 1000;
  koru::CLightingEngine::Clock Function() {
    return [this] { return now; };
  }
};

// The engine alone: no page, no control, no window.
class LightingEngineTest : public testing::Test {
 protected:
  // The clock has to be set before any step that reads time.
  void SetUp() override {
    engine.SetClock(clock.Function());
    engine.SetLightCount(4);
  }
  void Light(LightInfoData info) { engine.SetLightInfo(info); }
  LightFrameEntry Entry(int i = 0) const { return engine.Frame().Get(i); }

  ManualClock clock;
  koru::CLightingEngine engine;
};

// fx 0 runs the phase backward, and each full breath of kBreathingLength steps moves the colour 16
// wheel positions. Twelve breaths cover the 192 positions, so after 176 the colour returns to 0.
TEST_F(LightingEngineTest, MulticolourBreathingTakesTheNextColourEachBreath) {
  Light({.light = 4, .fx = 0, .multiColor = 1});
  std::vector<int> visited;
  for (int breath = 0; breath < 13; ++breath) {
    for (int step = 0; step < kBreathingLength; ++step) engine.StepBreath();
    visited.push_back(engine.GetColorIndex());
  }
  EXPECT_EQ(visited, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 0, 16}));
  // At the start of a breath the lights are dark, in the wheel colour of the breath.
  EXPECT_EQ(Entry(3), LightFrameEntry::Of(kColourWheel[16], 0));
  // Stepping backward from phase 0 wraps to 127, the curve's last entry, which is dark.
  engine.StepBreath();
  EXPECT_EQ(engine.GetPhase(), 127);
  EXPECT_EQ(Entry(), LightFrameEntry::Of(kColourWheel[16], 0));
  // Stepping back from 64 to 63 reaches the curve's top of 255.
  engine.SetPhase(64);
  engine.StepBreath();  // the top of the curve at full brightness
  EXPECT_EQ(Entry(), LightFrameEntry::Of(kColourWheel[16], 254));
}

TEST_F(LightingEngineTest, BreathingScalesTheCurveByTheBrightness) {
  // Brightness 2 gives 135, so full curve values are scaled to 255 * 135 / 256.
  Light({.light = 2, .fx = 1, .red = 10, .green = 20, .blue = 30});
  engine.SetPhase(62);
  EXPECT_EQ(engine.StepBreath(), 4);
  EXPECT_EQ(Entry(2), (LightFrameEntry{10, 20, 30, static_cast<uint8_t>(255 * 135 / 256)}));
}

TEST_F(LightingEngineTest, BlinkingTogglesAfterTheIntervalOfItsSpeed) {
  // The blink interval for speeds 0 to 4, in clock units.
  const int intervals[] = {1600, 1200, 800, 400, 200};
  clock.now = 100000;
  for (int speed = 0; speed < 5; ++speed) {
    // Each speed gets a fresh engine, so no toggle time carries over from the speed before.
    koru::CLightingEngine blinking;
    blinking.SetClock(clock.Function());
    blinking.SetLightCount(2);
    blinking.SetLightInfo({.light = 4, .speed = static_cast<uint8_t>(speed), .red = 255});
    blinking.StepBlink();  // the first step toggles
    const bool first = blinking.IsBlinkOn();
    // One unit short of the interval does not toggle; the next unit does.
    clock.now += intervals[speed] - 1;
    blinking.StepBlink();
    EXPECT_EQ(blinking.IsBlinkOn(), first) << "speed " << speed;
    clock.now += 1;
    blinking.StepBlink();
    EXPECT_NE(blinking.IsBlinkOn(), first) << "speed " << speed;
    const LightFrameEntry lit{255, 0, 0, 255};
    EXPECT_EQ(blinking.Frame().Get(1), blinking.IsBlinkOn() ? lit : LightFrameEntry{});
  }
}

TEST_F(LightingEngineTest, PaletteEffectsStartFromTheirOwnColoursAfterAWheelEffect) {
  // Five breaths of 16 positions leave the colour at 80, past the end of the palette.
  Light({.light = 4, .fx = 1, .multiColor = 1});
  for (int step = 0; step < 5 * kBreathingLength; ++step) engine.StepBreath();
  ASSERT_GE(engine.GetColorIndex(), kPaletteLength);
  // A palette effect brings a wheel position back inside the palette before reading it.
  engine.StepBreathPalette();
  EXPECT_LT(engine.GetColorIndex(), kPaletteLength);
  EXPECT_EQ(Entry().red, kPalette[engine.GetColorIndex()].red);

  // The same holds for the phase of palette blinking, which is also out of range here.
  engine.SetPhase(176);
  clock.now += 5000;
  engine.StepBlinkPalette();
  EXPECT_LT(engine.GetPhase(), kPaletteLength);
}

TEST_F(LightingEngineTest, LevelsOutsideTheTablesAreClampedNotRead) {
  // Brightness 200 and speed 90 are clamped to the top levels, giving 255 and the fastest blink,
  // and are never used as table indexes.
  Light({.selectItem = 0, .light = 200, .speed = 90, .red = 1, .green = 2, .blue = 3});
  engine.StepStatic();
  EXPECT_EQ(Entry(), (LightFrameEntry{1, 2, 3, 255}));
  engine.StepBlink();
  clock.now += 200;  // speed 90 blinks as the fastest level
  engine.StepBlink();
  engine.StepSpectrum();
  EXPECT_EQ(Entry().level, 255);
}

TEST_F(LightingEngineTest, SpectrumWalksTheWheelInTheDirectionOfFx) {
  // Brightness 3 gives level 195; fx 0 steps backward from 0 and wraps to 191.
  Light({.light = 3, .fx = 0});
  engine.StepSpectrum();
  EXPECT_EQ(engine.GetPhase(), 191);
  EXPECT_EQ(Entry(), LightFrameEntry::Of(kColourWheel[191], 195));
  // fx 1 steps forward: 191 wraps to 0 and then moves on to 1.
  Light({.light = 3, .fx = 1});
  engine.StepSpectrum();
  engine.StepSpectrum();
  EXPECT_EQ(engine.GetPhase(), 1);
}

TEST_F(LightingEngineTest, FrameEntriesAreReachableOnlyInsideTheLightCount) {
  // The packed form has red in the lowest byte and level in the highest: 0x80302010 is {0x10,
  // 0x20, 0x30, 0x80}.
  engine.Frame().SetPacked(3, 0x80302010);
  EXPECT_EQ(engine.Frame().GetPacked(3), 0x80302010u);
  EXPECT_EQ(Entry(3), (LightFrameEntry{0x10, 0x20, 0x30, 0x80}));
  // Indexes outside the four lights are ignored when written and read as 0.
  engine.Frame().SetPacked(4, 0x11111111);
  engine.Frame().SetPacked(-1, 0x11111111);
  EXPECT_EQ(engine.Frame().GetPacked(4), 0u);
  EXPECT_EQ(engine.Frame().GetPacked(-1), 0u);
  engine.StepLightsOff();
  EXPECT_EQ(engine.Frame().GetPacked(3), 0u);
}

// One pass as the light thread runs it, for each state of the channel and of
// who sees the picture. Static red at speed 0 steps on every 8th pass.
TEST(LightingEnginePassTest, APassAnimatesOnlyWhenTheChannelIsFreeAndSomeoneLooks) {
  using Result = koru::CLightThread::PassResult;
  using Channel = koru::CLightingEngine::ChannelState;
  // A single effect slot: effect 6 steps the static colour once every 8 passes at every speed
  // level.
  constexpr koru::CLightingEngine::EffectSlot kStatic[] = {
      {.effect = 6, .step = [](koru::CLightingEngine& e) { e.StepStatic(); }, .ticks = {8, 8, 8, 8, 8}}};
  struct Case {
    const char* name;
    Channel channel;
    int preview;
    bool shown;
    bool streams;
    Result result;
    bool animates;
  } const cases[] = {
      {"closed", {.open = false}, 1, true, false, Result::Idle, false},
      {"a settings write is under way", {.open = true, .busy = true}, 1, true, false, Result::Ticked, false},
      {"synchronised lighting paints", {.open = true, .syncMember = true}, 1, true, false, Result::Ticked, false},
      {"preview off", {.open = true}, 0, true, false, Result::Idle, false},
      {"another tab shows", {.open = true}, 1, false, false, Result::Idle, false},
      {"unseen, but the device takes the frames", {.open = true}, 0, false, true, Result::Ticked, true},
      {"open, free and seen", {.open = true}, 1, true, false, Result::Ticked, true},
  };
  // Each case builds a fresh engine, so no pass count carries over from the case before.
  for (const Case& c : cases) {
    koru::CLightingEngine engine;
    engine.Configure({.effects = kStatic, .streamsFrames = c.streams});
    engine.SetLightCount(2);
    engine.SetLightInfo({.selectItem = 6, .light = 4, .red = 255});
    engine.SetPreviewActive(c.preview);
    engine.SetPictureShown(c.shown);
    // Eight passes are enough for exactly one static step when the pass animates.
    for (int pass = 0; pass < 8; ++pass) EXPECT_EQ(engine.RunPass(c.channel), c.result) << c.name;
    const LightFrameEntry lit{255, 0, 0, 255};
    EXPECT_EQ(engine.Frame().Get(1), c.animates ? lit : LightFrameEntry{}) << c.name;
  }
}

}  // namespace

// The queue holds kMaxQueuedInputs entries. Queuing 6 more drops the six oldest, keys 0 to 5, so
// key 6 comes out first.
TEST(LightingEngineInputsTest, InputsWaitInOrderTheOldestGoWhenFullAndAResetDropsWhatCameBefore) {
  using koru::CLightingEngine;
  namespace in = koru::effect_input;
  CLightingEngine engine;
  const int queued = static_cast<int>(CLightingEngine::kMaxQueuedInputs) + 6;
  for (int key = 0; key < queued; ++key) engine.QueueKeyEvent(key, key % 2 == 0);
  auto inputs = engine.TakeInputs();
  ASSERT_EQ(inputs.size(), CLightingEngine::kMaxQueuedInputs);
  EXPECT_EQ(std::get<in::KeyEvent>(inputs.front()), (in::KeyEvent{6, true}));
  EXPECT_EQ(std::get<in::KeyEvent>(inputs.back()), (in::KeyEvent{queued - 1, false}));
  EXPECT_TRUE(engine.TakeInputs().empty());

  // The reset drops key 1, queued before it, and the reset itself stays at the front. With max - 1
  // places left for max + 6 keys, the seven oldest (0 to 6) are dropped and key 7 follows the
  // reset.
  engine.QueueKeyEvent(1, true);
  engine.ResetEffectState();
  for (int key = 0; key < queued; ++key) engine.QueueKeyEvent(key, true);
  inputs = engine.TakeInputs();
  ASSERT_EQ(inputs.size(), CLightingEngine::kMaxQueuedInputs);
  EXPECT_TRUE(std::holds_alternative<in::Reset>(inputs.front())) << "a pending reset is never dropped";
  EXPECT_EQ(std::get<in::KeyEvent>(inputs[1]), (in::KeyEvent{7, true}));
}
