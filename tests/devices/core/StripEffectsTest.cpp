// The flow and wave effects of the mouse, the mouse pad and the headset.
#include <gtest/gtest.h>

#include "devices/core/EffectTables.h"
#include "devices/core/LightingEngine.h"
#include "devices/core/LightingTables.h"

namespace {

using namespace koru::lighting;
using koru::CLightingEngine;
namespace strip = koru::strip;

// Each test gets a fresh engine with 15 lights; the light indices 0 to 14 read below assume this
// count.
class StripEffectsTest : public testing::Test {
 protected:
  void SetUp() override { engine.SetLightCount(15); }
  // Reads one light's entry from the engine's current frame, so it shows only what the last step
  // wrote.
  LightFrameEntry At(int light) const { return engine.Frame().Get(light); }
  CLightingEngine engine;
};

TEST_F(StripEffectsTest, MouseFlowColoursEachGroupAlike) {
  engine.SetLightInfo({.light = 4, .fx = 1, .multiColor = 1});
  strip::StepMouseFlow(engine);
  // With multiColor set, every light of a mouse group shows the same wheel colour at full level,
  // and each group sits 7 wheel entries past the one before: group 0 at entry 1, group 2 at entry
  // 15. Negative entries in a group's light list are skipped.
  for (int group = 0; group < strip::kMouseGroups; ++group)
    for (int light : strip::kMouseGroupLights[group])
      if (light >= 0) {
        EXPECT_EQ(At(light), LightFrameEntry::Of(WheelAt(1 + 7 * group), 255)) << "light " << light;
      }
  // Single colour: the static colour at the flow curve's level, 7 entries apart.
  engine.SetLightInfo({.light = 2, .fx = 1, .red = 5, .green = 6, .blue = 7});
  engine.SetPhase(0);
  strip::StepMouseFlow(engine);
  // With .light 2 the curve is scaled to 135, where .light 4 gives 255; light 14 reads entry 43,
  // six 7-entry steps past light 13's entry 1.
  EXPECT_EQ(At(13), (LightFrameEntry{5, 6, 7, Scale(FlowAt(1), 135)}));
  EXPECT_EQ(At(14), (LightFrameEntry{5, 6, 7, Scale(FlowAt(1 + 42), 135)}));
}

TEST_F(StripEffectsTest, PadAndHeadsetFlowsSpreadTheWheelOverTheStrip) {
  struct Case {
    void (*step)(CLightingEngine&);
    // Wheel entries between neighbouring lights: 7 on the pad, 16 on the headset.
    int apart;
  } const cases[] = {{strip::StepPadFlow, 7}, {strip::StepHeadsetFlow, 16}};
  for (const Case& c : cases) {
    engine.SetLightInfo({.light = 4, .fx = 1, .multiColor = 1});
    engine.SetPhase(10);
    c.step(engine);
    // From phase 10, light 0 reads wheel entry 12 and each further light adds apart, so headset
    // light 2 reads entry 44.
    for (int light = 0; light < 15; ++light)
      EXPECT_EQ(At(light), LightFrameEntry::Of(WheelAt(11 + 1 + c.apart * light), 255)) << light;
  }
  // The headset's single colour moves three entries of the flow curve a step.
  engine.SetLightInfo({.light = 4, .fx = 1, .red = 9});
  engine.SetPhase(0);
  strip::StepHeadsetFlow(engine);
  // From phase 0 the step leaves phase 3, and light 2 reads flow entry 24, which is 3 + 1 + 20.
  EXPECT_EQ(engine.GetPhase(), 3);
  EXPECT_EQ(At(2).level, Scale(FlowAt(3 + 1 + 20), 255));
}

TEST_F(StripEffectsTest, ThePairWaveLightsBothEndsOfAPairAlikeAndMovesOn) {
  engine.SetLightInfo({.light = 4, .fx = 1, .multiColor = 1});
  int litPairs = 0;
  // Forty steps give the wave time to light some pairs; after every step, pair n (light n and
  // light 15 - n) must match.
  for (int step = 0; step < 40; ++step) {
    strip::StepPairWave(engine, 7);
    for (int pair = 1; pair <= strip::kPairCount; ++pair) {
      ASSERT_EQ(At(pair), At(15 - pair)) << "pair " << pair;
      if (At(pair).level != 0) ++litPairs;
    }
  }
  EXPECT_GT(litPairs, 0);
  // Light 0 belongs to no pair, so it is still empty after the last step.
  EXPECT_EQ(At(0), LightFrameEntry{}) << "outside the pairs";
}

TEST_F(StripEffectsTest, TheWavesLightEveryLightInTurn) {
  struct Case {
    const char* name;
    void (*step)(CLightingEngine&);
    int lights;
  } const cases[] = {
      {"mouse wave", strip::StepMouseWave, 15},
      {"mouse fade", strip::StepMouseFade, 15},
      {"strip wave", [](CLightingEngine& e) { strip::StepStripWave(e, 6); }, 14},
  };
  for (const Case& c : cases) {
    // A fresh engine per case keeps one effect's phase and frame out of the next.
    CLightingEngine wave;
    wave.SetLightCount(15);
    wave.SetLightInfo({.light = 4, .fx = 1, .multiColor = 1});
    std::vector<bool> lit(15, false);
    // A light counts once it is lit in any of the 120 steps; the strip wave has to reach only 14
    // of the 15.
    for (int step = 0; step < 120; ++step) {
      c.step(wave);
      for (int light = 0; light < 15; ++light)
        lit[size_t(light)] = lit[size_t(light)] || wave.Frame().Get(light).level != 0;
    }
    int count = 0;
    for (bool on : lit) count += on ? 1 : 0;
    EXPECT_GE(count, c.lights) << c.name;
  }
}

}  // namespace
