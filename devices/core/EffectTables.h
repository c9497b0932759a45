#pragma once
// Which effect number each device kind animates with which step, and how many
// light-thread ticks a step takes at each speed level.
#include <span>

#include "devices/core/LightingEngine.h"

namespace koru {

std::span<const CLightingEngine::EffectSlot> KeyboardEffects();
std::span<const CLightingEngine::EffectSlot> MouseEffects();
// The mouse pad's and the headset's: both are strips of light zones.
std::span<const CLightingEngine::EffectSlot> LightStripEffects();

// The keyboard's effect 1: the grid's columns take wheel colours 7 apart that
// move with the phase; in single colour the flow curve moves across them instead.
void StepColumnsWave(CLightingEngine& engine);

}  // namespace koru
