#include "devices/core/EffectTables.h"

#include "devices/core/KeyboardLayout.h"
#include "devices/core/LightingTables.h"

namespace koru {
namespace {

using Engine = CLightingEngine;
using Ticks = std::array<uint8_t, 5>;

constexpr Ticks kCommonTicks{8, 6, 4, 2, 1};
constexpr Ticks kKeyboardTicks{8, 5, 3, 1, 0};
constexpr Ticks kEveryTick{0, 0, 0, 0, 0};
constexpr Ticks kMouseWaveTicks{16, 12, 8, 4, 2};

void ColumnsWave(Engine& e) { StepColumnsWave(e); }
void Spectrum(Engine& e) { e.StepSpectrum(); }
void Breath(Engine& e) { e.StepBreath(); }
void Static(Engine& e) { e.StepStatic(); }
void Blink(Engine& e) { e.StepBlink(); }
void BreathPalette(Engine& e) { e.StepBreathPalette(); }
void BlinkPalette(Engine& e) { e.StepBlinkPalette(); }
void Off(Engine& e) { e.StepLightsOff(); }
// Flow and the two waves are drawn by the lighting panel's work; until then
// they keep the frame as it is.
void Flow(Engine&) {}
void Wave(Engine&) {}
void Wave2(Engine&) {}

// The keyboard's own effect engine adds the rest of its effects.
constexpr Engine::EffectSlot kKeyboard[] = {
    {.effect = 1, .step = ColumnsWave, .ticks = kKeyboardTicks},
    {.effect = 4, .step = Spectrum, .ticks = kKeyboardTicks},
    {.effect = 5, .step = Breath, .ticks = kKeyboardTicks},
    {.effect = 6, .step = Static, .ticks = kKeyboardTicks},
    {.effect = 20, .step = Off, .ticks = kKeyboardTicks},
    {.effect = 26, .step = BreathPalette, .ticks = kKeyboardTicks},
    {.effect = 27, .step = BlinkPalette, .ticks = kEveryTick},
    {.effect = 34, .step = Blink, .ticks = kEveryTick},
};

constexpr Engine::EffectSlot kMouse[] = {
    {.effect = 0, .step = Flow, .ticks = kCommonTicks},
    {.effect = 1, .step = Spectrum, .ticks = kCommonTicks},
    {.effect = 2, .step = Breath, .ticks = kCommonTicks},
    {.effect = 3, .step = Static, .ticks = kCommonTicks},
    {.effect = 4, .step = Blink, .ticks = kCommonTicks},
    {.effect = 5, .step = Wave, .ticks = kMouseWaveTicks},
    {.effect = 6, .step = Wave2, .ticks = kCommonTicks},
    {.effect = 7, .step = BreathPalette, .ticks = kCommonTicks},
    {.effect = 8, .step = BlinkPalette, .ticks = kCommonTicks},
    {.effect = 10, .step = Off, .ticks = kCommonTicks},
};

constexpr Engine::EffectSlot kLightStrip[] = {
    {.effect = 0, .step = Flow, .ticks = kCommonTicks},   {.effect = 1, .step = Spectrum, .ticks = kCommonTicks},
    {.effect = 2, .step = Breath, .ticks = kCommonTicks}, {.effect = 3, .step = Static, .ticks = kCommonTicks},
    {.effect = 4, .step = Blink, .ticks = kCommonTicks},  {.effect = 6, .step = Wave2, .ticks = kCommonTicks},
    {.effect = 7, .step = Wave, .ticks = kCommonTicks},   {.effect = 8, .step = Off, .ticks = kCommonTicks},
};

}  // namespace

std::span<const CLightingEngine::EffectSlot> KeyboardEffects() { return kKeyboard; }
std::span<const CLightingEngine::EffectSlot> MouseEffects() { return kMouse; }
std::span<const CLightingEngine::EffectSlot> LightStripEffects() { return kLightStrip; }

void StepColumnsWave(CLightingEngine& engine) {
  using namespace lighting;
  using namespace keyboard;
  const LightInfoData info = engine.GetLightInfo();
  const uint8_t phase = PhaseStep(info.fx, kWheelLength, engine.GetPhase(), 1);
  engine.SetPhase(phase);
  const uint8_t level = BrightnessOf(info.light);
  for (int column = 0; column < kGridColumns; ++column) {
    const LightFrameEntry entry = info.multiColor ? LightFrameEntry::Of(WheelAt(phase + column * 7), level)
                                                  : LightFrameEntry::Of(CLightingEngine::StaticColour(info),
                                                                        Scale(FlowAt(phase + column * 4), level));
    for (int row = 0; row < kGridRows; ++row) {
      const uint8_t key = KeyAt(column, row);
      if (key != kFirstNoKey) engine.Frame().Set(key, entry);
    }
  }
}

}  // namespace koru
