#pragma once
// Which effect number each device kind animates with which step, and how many
// light-thread ticks a step takes at each speed level. The keyboard's table
// belongs to its own effect engine (KeyboardEffects.h).
#include <span>

#include "devices/core/LightingEngine.h"

namespace koru {

std::span<const CLightingEngine::EffectSlot> MouseEffects();
std::span<const CLightingEngine::EffectSlot> MousePadEffects();
std::span<const CLightingEngine::EffectSlot> HeadsetEffects();

// The flow and wave steps of the mouse and the light strips (mouse pad,
// headset), public for the tests.
namespace strip {

// Flow: light (or group) g takes wheel[phase + start + g × wheelApart]; in
// single colour the phase runs over the flow curve in steps of flowStep and
// light g takes the static colour at flow[phase + start + g × flowApart].
struct FlowShape {
  int wheelApart;
  int flowStep;
  int flowApart;
  int start;
};
// The mouse lights its zones in seven groups of up to three lights (-1: none).
inline constexpr int kMouseGroups = 7;
extern const int kMouseGroupLights[kMouseGroups][3];
// The pad's and the headset's pairs of lights that light together, from the
// ends of the strip inwards: (1, 14), (2, 13), … (7, 8).
inline constexpr int kPairCount = 7;

void StepMouseFlow(CLightingEngine& engine);
void StepPadFlow(CLightingEngine& engine);
void StepHeadsetFlow(CLightingEngine& engine);
// Mouse effect 5: a trigger runs round the trigger row and the groups light as it passes.
void StepMouseWave(CLightingEngine& engine);
// Mouse effect 6: every light fades in and out by 15 a step, in its own colour.
void StepMouseFade(CLightingEngine& engine);
// Strip effect 7: the pairs light as a trigger runs along the first 8 places.
void StepPairWave(CLightingEngine& engine, int curve);
// Strip effect 6: every light follows the trigger row, taking a new colour
// unless the row's first trigger holds it.
void StepStripWave(CLightingEngine& engine, int curve);

}  // namespace strip
}  // namespace koru
