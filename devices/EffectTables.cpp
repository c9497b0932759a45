/*
 * Holds one table per device family. Each table pairs an effect code the page plays with a step
 * function and five tick values, and each table is handed out as a span. The step functions are
 * plain free functions, so the tables can be constexpr arrays of function pointers. The spans view
 * static storage and stay valid for the whole run. One effect code can name different steps in
 * different tables, so a page must use its own family's table.
 */
#include "devices/EffectTables.h"

#include "devices/CKestroKeyboardDevice.h"

namespace koru {
namespace {

using Page = CKestroUSBDevice;
using Ticks = std::array<uint8_t, 5>;

constexpr Ticks kCommonTicks{8, 6, 4, 2, 1};
constexpr Ticks kKeyboardTicks{8, 5, 3, 1, 0};
// These all-zero ticks are used only by the keyboard's effects 27 and 34.
constexpr Ticks kEveryTick{0, 0, 0, 0, 0};
// Each value is twice the one at the same place in kCommonTicks: 16 against 8, down to 2 against
// 1. Only the mouse's effect 5 uses it.
constexpr Ticks kMouseWaveTicks{16, 12, 8, 4, 2};

// Only the keyboard's table holds it.
void ColumnsWave(Page& p) { static_cast<CKestroKeyboardDevice&>(p).StepColumnsWave(); }
void Flow(Page& p) { p.StepFlowEffect(); }
void Spectrum(Page& p) { p.StepSpectrumEffect(); }
void Breath(Page& p) { p.StepBreathEffect(); }
void Static(Page& p) { p.StepStaticEffect(); }
void Blink(Page& p) { p.StepBlinkEffect(); }
void Wave(Page& p) { p.StepWaveEffect(); }
void Wave2(Page& p) { p.StepWaveEffect2(); }
void BreathPalette(Page& p) { p.StepBreathPaletteEffect(); }
void BlinkPalette(Page& p) { p.StepBlinkPaletteEffect(); }
void Off(Page& p) { p.StepLightsOff(); }

// The keyboard's own effect engine adds the rest of its effects.
constexpr Page::EffectSlot kKeyboard[] = {
    {.effect = 1, .step = ColumnsWave, .ticks = kKeyboardTicks},
    {.effect = 4, .step = Spectrum, .ticks = kKeyboardTicks},
    {.effect = 5, .step = Breath, .ticks = kKeyboardTicks},
    {.effect = 6, .step = Static, .ticks = kKeyboardTicks},
    {.effect = 20, .step = Off, .ticks = kKeyboardTicks},
    {.effect = 26, .step = BreathPalette, .ticks = kKeyboardTicks},
    {.effect = 27, .step = BlinkPalette, .ticks = kEveryTick},
    {.effect = 34, .step = Blink, .ticks = kEveryTick},
};

constexpr Page::EffectSlot kMouse[] = {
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

// The codes differ from the mouse's table: here 6 steps Wave2 and 7 steps Wave, while the mouse
// has 5 for Wave and 6 for Wave2. Code 5 has no slot here, and Off is 8 instead of 10.
constexpr Page::EffectSlot kLightStrip[] = {
    {.effect = 0, .step = Flow, .ticks = kCommonTicks},   {.effect = 1, .step = Spectrum, .ticks = kCommonTicks},
    {.effect = 2, .step = Breath, .ticks = kCommonTicks}, {.effect = 3, .step = Static, .ticks = kCommonTicks},
    {.effect = 4, .step = Blink, .ticks = kCommonTicks},  {.effect = 6, .step = Wave2, .ticks = kCommonTicks},
    {.effect = 7, .step = Wave, .ticks = kCommonTicks},   {.effect = 8, .step = Off, .ticks = kCommonTicks},
};

}  // namespace

std::span<const CKestroUSBDevice::EffectSlot> KeyboardEffects() { return kKeyboard; }
std::span<const CKestroUSBDevice::EffectSlot> MouseEffects() { return kMouse; }
std::span<const CKestroUSBDevice::EffectSlot> LightStripEffects() { return kLightStrip; }

}  // namespace koru
