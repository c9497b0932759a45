#pragma once
// The mouse's reaction notification: every light starts its rise again (the
// fade effect's state), on the light thread like every effect input.
#include "devices/core/LightingEngine.h"

namespace koru {

class CMouseReaction : public IKindEffects {
 public:
  explicit CMouseReaction(CLightingEngine& engine) : engine_(engine) {}
  // Any key event: the mouse reports one for all its lights.
  void OnKeyEvent(const effect_input::KeyEvent& event) override;
  void OnAudioLevels(const effect_input::AudioLevels&) override {}
  void OnAudioPeaks(const effect_input::AudioPeaks&) override {}
  void OnReset(uint8_t) override {}

 private:
  CLightingEngine& engine_;
};

}  // namespace koru
