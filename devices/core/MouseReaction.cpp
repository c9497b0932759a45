/*
 * Restarts every light on any key event by marking its reaction and zeroing its ripple level,
 * whichever key was reported.
 */
#include "devices/core/MouseReaction.h"

namespace koru {

void CMouseReaction::OnKeyEvent(const effect_input::KeyEvent&) {
  CLightingEngine::PerLight& lights = engine_.Lights();
  for (int light = 0; light < engine_.LightCount(); ++light) {
    lights.reaction[static_cast<size_t>(light)] = 1;
    engine_.Ripple().SetLevel(light, 0);
  }
}

}  // namespace koru
