/*
 * Builds the per-kind effect tables the lighting engine looks up by effect number, pairing each
 * with a step function and its tick counts per speed level. It also implements the flow and wave
 * steps for the mouse and the light strips. Each step reads the light info and the stored phase
 * from the engine, then writes the advanced phase back. It then paints the engine's frame, so
 * consecutive calls on one engine continue the animation. The wave steps also keep state in the
 * engine's ripple triggers and per-light arrays.
 */
#include "devices/core/EffectTables.h"

#include <algorithm>
#include <array>

#include "devices/core/LightingTables.h"

namespace koru {
namespace {

using Engine = CLightingEngine;
using Ticks = std::array<uint8_t, 5>;
using namespace lighting;

// Ticks per step at each of the five speed levels, slowest first, so level 0 advances every 8
// ticks and level 4 every tick.
constexpr Ticks kCommonTicks{8, 6, 4, 2, 1};
// The mouse wave runs at half the common speed at every level.
constexpr Ticks kMouseWaveTicks{16, 12, 8, 4, 2};

void Spectrum(Engine& e) { e.StepSpectrum(); }
void Breath(Engine& e) { e.StepBreath(); }
void Static(Engine& e) { e.StepStatic(); }
void Blink(Engine& e) { e.StepBlink(); }
void BreathPalette(Engine& e) { e.StepBreathPalette(); }
void BlinkPalette(Engine& e) { e.StepBlinkPalette(); }
void Off(Engine& e) { e.StepLightsOff(); }

constexpr Engine::EffectSlot kMouse[] = {
    {.effect = 0, .step = strip::StepMouseFlow, .ticks = kCommonTicks},
    {.effect = 1, .step = Spectrum, .ticks = kCommonTicks},
    {.effect = 2, .step = Breath, .ticks = kCommonTicks},
    {.effect = 3, .step = Static, .ticks = kCommonTicks},
    {.effect = 4, .step = Blink, .ticks = kCommonTicks},
    {.effect = 5, .step = strip::StepMouseWave, .ticks = kMouseWaveTicks},
    {.effect = 6, .step = strip::StepMouseFade, .ticks = kCommonTicks},
    {.effect = 7, .step = BreathPalette, .ticks = kCommonTicks},
    {.effect = 8, .step = BlinkPalette, .ticks = kCommonTicks},
    {.effect = 10, .step = Off, .ticks = kCommonTicks},
};

// The strip waves take their ripple decay curve as an argument; these wrappers fix it so they fit
// the one-argument EffectStep signature.
void StripWave(Engine& e) { strip::StepStripWave(e, 6); }
void PairWave(Engine& e) { strip::StepPairWave(e, 7); }

// The mouse pad and the headset are both strips of light zones; only their flows differ.
constexpr std::array<Engine::EffectSlot, 8> LightStripSlots(Engine::EffectStep flow) {
  // Effect 5 has no slot in the strip tables; the wave effects keep numbers 6 and 7 and Off is 8,
  // unlike the mouse's 10.
  return {{
      {.effect = 0, .step = flow, .ticks = kCommonTicks},
      {.effect = 1, .step = Spectrum, .ticks = kCommonTicks},
      {.effect = 2, .step = Breath, .ticks = kCommonTicks},
      {.effect = 3, .step = Static, .ticks = kCommonTicks},
      {.effect = 4, .step = Blink, .ticks = kCommonTicks},
      {.effect = 6, .step = StripWave, .ticks = kCommonTicks},
      {.effect = 7, .step = PairWave, .ticks = kCommonTicks},
      {.effect = 8, .step = Off, .ticks = kCommonTicks},
  }};
}
constexpr auto kMousePad = LightStripSlots(strip::StepPadFlow);
constexpr auto kHeadset = LightStripSlots(strip::StepHeadsetFlow);

// Flow over `count` places (lights or groups); paint(g, entry) shows place g.
template <typename Paint>
void Flow(Engine& engine, const strip::FlowShape& shape, int count, Paint paint) {
  // Multicolour and single colour keep their phase on different curves (wheel vs flow) but share
  // the engine's one phase value.
  const LightInfoData info = engine.GetLightInfo();
  const uint8_t level = BrightnessOf(info.light);
  if (info.multiColor != 0) {
    // Multicolour: the phase moves one wheel entry per step. With the mouse shape (start 0,
    // wheelApart 7), group g shows wheel[phase + 7g], so group 3 at phase 10 shows wheel[31].
    const uint8_t phase = PhaseStep(info.fx, kWheelLength, engine.GetPhase(), 1);
    engine.SetPhase(phase);
    for (int g = 0; g < count; ++g)
      paint(g, LightFrameEntry::Of(WheelAt(phase + shape.start + g * shape.wheelApart), level));
    return;
  }
  // A wheel phase left by another effect is brought onto the curve.
  const uint8_t phase =
      PhaseStep(info.fx, kFlowLength, engine.GetPhase() % kFlowLength, static_cast<uint8_t>(shape.flowStep));
  engine.SetPhase(phase);
  for (int g = 0; g < count; ++g)
    paint(g, LightFrameEntry::Of(CLightingEngine::StaticColour(info),
                                 Scale(FlowAt(phase + shape.start + g * shape.flowApart), level)));
}

template <typename Each>
void ForEachGroupLight(int group, Each each) {
  // Slots holding -1 are skipped, so a group lights two or three lights.
  for (int light : strip::kMouseGroupLights[group])
    if (light >= 0) each(light);
}

// Starts a trigger when none is running in the first `count` places, so a
// wave never stays dark for good.
void KeepOneTrigger(CRippleState& ripple, int count) {
  // Only the first `count` triggers are examined; when all are zero, trigger 0 is set to 1.
  for (int p = 0; p < count; ++p)
    if (ripple.Trigger(p) != 0) return;
  ripple.SetTrigger(0, 1);
}

WheelColour ColourOf(const LightInfoData& info, int position) {
  return info.multiColor != 0 ? WheelAt(position) : CLightingEngine::StaticColour(info);
}

}  // namespace

std::span<const CLightingEngine::EffectSlot> MouseEffects() { return kMouse; }
std::span<const CLightingEngine::EffectSlot> MousePadEffects() { return kMousePad; }
std::span<const CLightingEngine::EffectSlot> HeadsetEffects() { return kHeadset; }

namespace strip {

// Each row lists one group's lights. Group g pairs light g with light 13 − g, and the last group
// also includes light 14.
const int kMouseGroupLights[kMouseGroups][3] = {{0, -1, 13}, {1, -1, 12}, {2, -1, 11}, {3, -1, 10},
                                                {4, -1, 9},  {5, -1, 8},  {6, 14, 7}};

void StepMouseFlow(CLightingEngine& engine) {
  Flow(engine, {.wheelApart = 7, .flowStep = 1, .flowApart = 7, .start = 0}, kMouseGroups,
       [&](int group, LightFrameEntry entry) {
         ForEachGroupLight(group, [&](int light) { engine.Frame().Set(light, entry); });
       });
}

void StepPadFlow(CLightingEngine& engine) {
  Flow(engine, {.wheelApart = 7, .flowStep = 1, .flowApart = 7, .start = 1}, engine.Frame().Size(),
       [&](int light, LightFrameEntry entry) { engine.Frame().Set(light, entry); });
}

void StepHeadsetFlow(CLightingEngine& engine) {
  Flow(engine, {.wheelApart = 16, .flowStep = 3, .flowApart = 10, .start = 1}, engine.Frame().Size(),
       [&](int light, LightFrameEntry entry) { engine.Frame().Set(light, entry); });
}

void StepMouseWave(CLightingEngine& engine) {
  const LightInfoData info = engine.GetLightInfo();
  // The colour phase always moves one wheel entry per step here; info.fx is used below to rotate
  // the triggers instead.
  const uint8_t phase = PhaseStep(1, kWheelLength, engine.GetPhase(), 1);
  engine.SetPhase(phase);
  CRippleState& ripple = engine.Ripple();
  KeepOneTrigger(ripple, CRippleState::kTriggerCount);
  // All triggers are seeded into the ripple before rotating, so the groups react to the row as it
  // stood this step.
  ripple.SeedFromTriggers(9);
  ripple.RotateTriggers(info.fx);
  const uint8_t level = BrightnessOf(info.light);
  for (int group = 0; group < kMouseGroups; ++group) {
    // Group g follows the ripple of the light the trigger at place g seeds.
    const int rippleLevel = ripple.Decay(group + 1, 5);
    const LightFrameEntry entry = LightFrameEntry::Of(ColourOf(info, phase + group * 12), Scale(level, rippleLevel));
    ForEachGroupLight(group, [&](int light) { engine.Frame().Set(light, entry); });
  }
}

void StepMouseFade(CLightingEngine& engine) {
  const LightInfoData info = engine.GetLightInfo();
  const uint8_t level = BrightnessOf(info.light);
  CLightingEngine::PerLight& lights = engine.Lights();
  CRippleState& ripple = engine.Ripple();
  // The lights start spread over the wheel.
  if (lights.steps++ == 0)
    for (size_t i = 0; i < lights.wheel.size(); ++i) lights.wheel[i] = static_cast<uint8_t>(i * 12 % kWheelLength);
  for (int light = 0; light < engine.Frame().Size(); ++light) {
    const auto i = static_cast<size_t>(light);
    // The stored ripple level of this light is the fade's brightness; it is written back below, so
    // the fade survives between steps.
    int value = ripple.Level(light);
    // Reaction 0 is at rest, 1 is rising and 2 is falling. A light rises 15 per step until it
    // reaches 255, then falls 15 per step to 0. From 0 that is 17 steps up and 17 down.
    if (lights.reaction[i] != 2) {
      // Rising; a light at rest starts rising in its next colour.
      if (lights.reaction[i] == 0) lights.wheel[i] = static_cast<uint8_t>((lights.wheel[i] + 16) % kWheelLength);
      lights.reaction[i] = 1;
      value = std::min(value + 15, 255);
      if (value == 255) lights.reaction[i] = 2;
    } else {
      value = std::max(value - 15, 0);
      if (value == 0) lights.reaction[i] = 0;
    }
    ripple.SetLevel(light, static_cast<uint8_t>(value));
    engine.Frame().Set(light, LightFrameEntry::Of(ColourOf(info, lights.wheel[i]), Scale(level, value)));
  }
}

namespace {

// Both waves: the colour phase moves every step, the wave every other step
// (one of the first `triggers` kept alive, the ripple seeded from the
// triggers, which then rotate). Gives the new phase.
uint8_t AdvanceWave(CLightingEngine& engine, int triggers, uint8_t direction) {
  const uint8_t phase = PhaseStep(1, kWheelLength, engine.GetPhase(), 1);
  engine.SetPhase(phase);
  CRippleState& ripple = engine.Ripple();
  // steps counts calls; only even counts move the triggers, so the wave travels at half the
  // colour's rate.
  if (engine.Lights().steps++ % 2 == 0) {
    KeepOneTrigger(ripple, triggers);
    ripple.SeedFromTriggers(CRippleState::kTriggerCount);
    ripple.RotateTriggers(direction, triggers);
  }
  return phase;
}

}  // namespace

void StepPairWave(CLightingEngine& engine, int curve) {
  constexpr int kPairTriggers = 8;
  const LightInfoData info = engine.GetLightInfo();
  // The trigger row rotates one way when info.fx is 0 and the other way otherwise.
  const uint8_t phase = AdvanceWave(engine, kPairTriggers, info.fx != 0 ? 0 : 1);
  CRippleState& ripple = engine.Ripple();
  const uint8_t level = BrightnessOf(info.light);
  for (int pair = 1; pair <= kPairCount; ++pair) {
    const int value = ripple.Decay(pair, curve);
    const LightFrameEntry entry = LightFrameEntry::Of(ColourOf(info, phase + pair * 12), Scale(level, value));
    engine.Frame().Set(pair, entry);
    // The pair's mirror light: pair 1 also sets light 2 × 7 + 1 − 1 = 14, and pair 7 sets light 8.
    engine.Frame().Set(2 * kPairCount + 1 - pair, entry);
  }
}

void StepStripWave(CLightingEngine& engine, int curve) {
  const LightInfoData info = engine.GetLightInfo();
  const uint8_t phase = AdvanceWave(engine, CRippleState::kTriggerCount, info.fx);
  CRippleState& ripple = engine.Ripple();
  CLightingEngine::PerLight& lights = engine.Lights();
  // The trigger about to enter in the running direction.
  const bool hold = ripple.Trigger(info.fx != 0 ? 0 : CRippleState::kTriggerCount - 1) != 0;
  const uint8_t level = BrightnessOf(info.light);
  for (int light = 0; light < engine.Frame().Size(); ++light) {
    const auto i = static_cast<size_t>(light);
    const int value = ripple.Decay(light, curve);
    // While held, each light keeps the wheel position stored in an earlier step instead of
    // following the phase.
    if (!hold) lights.wheel[i] = static_cast<uint8_t>((phase + light * 12) % kWheelLength);
    engine.Frame().Set(light, LightFrameEntry::Of(ColourOf(info, lights.wheel[i]), Scale(level, value)));
  }
}

}  // namespace strip
}  // namespace koru
