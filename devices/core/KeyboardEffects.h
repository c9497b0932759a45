#pragma once
// The keyboard's effect engine: its numbered effects on top of the shared
// lighting machinery, the reactions to its keys, the audio styles of effect 29
// and the peak colour of effect 30. It plugs itself into a lighting engine's
// effect slots and owns the state only the keyboard's effects need; the
// per-key wheel position, level and reaction state are the engine's per-light
// state and ripple levels.
//
// Threads: everything here runs on the light thread (or whoever steps the
// engine). Other threads reach it only through the engine's input queue
// (QueueKeyEvent, QueueAudioLevels, QueueAudioPeaks, ResetEffectState).
#include <array>
#include <cstdint>
#include <mutex>
#include <random>
#include <span>

#include "devices/core/KeyboardEffectTables.h"
#include "devices/core/KeyboardLayout.h"
#include "devices/core/LightingEngine.h"

namespace koru {

class CKeyboardEffects final : public IKindEffects {
 public:
  static constexpr uint8_t kAudioEffect = 29;
  static constexpr uint8_t kPeakColourEffect = 30;
  static constexpr int kAudioStyles = 7;
  // The key whose reaction the audio starts in style 2.
  static constexpr int kAudioReactionKey = 51;
  // Key reactions and the per-key states cover keys 0..169.
  static constexpr int kKeys = 170;
  // The four wave rows: one byte per grid column, bit r for grid row r;
  // they move left, right, up and down.
  static constexpr int kWaveRows = 4;
  using WaveRow = std::array<uint8_t, keyboard::kGridColumns>;

  // Configures `engine` with the keyboard's effect table and this state.
  explicit CKeyboardEffects(CLightingEngine& engine, uint32_t seed = 7315);
  CKeyboardEffects(const CKeyboardEffects&) = delete;
  CKeyboardEffects& operator=(const CKeyboardEffects&) = delete;

  // The random effects (7, 10, 15, 25, 33) draw from this generator; tests
  // seed it for repeatable runs. Not while the light thread runs.
  void Seed(uint32_t seed) { random_.seed(seed); }

  // Effect 19's colours by key (the keyboard's custom light page). Any thread:
  // the step copies them under a lock, so a colour never goes back to an old one.
  void SetCustomColours(std::span<const WheelColour> colours);

  // ---- IKindEffects (light thread)
  void OnKeyEvent(const effect_input::KeyEvent& event) override;
  void OnAudioLevels(const effect_input::AudioLevels& block) override;
  void OnAudioPeaks(const effect_input::AudioPeaks& peaks) override;
  void OnReset(uint8_t effect) override;

  // ---- The effect steps, one per effect number.
  void StepColumnsWave();    // 1
  void StepColumnSweep();    // 2
  void StepKeyOrderFlow();   // 3
  void StepBreath();         // 5
  void StepStatic();         // 6
  void StepReactive();       // 7 and 25
  void StepWaveReactive();   // 8 and 9
  void StepRain();           // 10
  void StepWheelWalk();      // 11
  void StepRowsWave();       // 12
  void StepCentreWaves();    // 13
  void StepScript();         // 14
  void StepTwinkle();        // 15 and 33
  void StepEdgeWaves();      // 16
  void StepFixedColour();    // 17
  void StepRingsWave();      // 18
  void StepCustomLevels();   // 19
  void StepStrips();         // 24
  void StepAudio();          // 29
  void StepPeakColour();     // 30
  void StepKeyOrderSweep();  // 32

  // The keyboard's wave steps: the four wave rows move one place, and every
  // key under a set bit lights fully.
  void StepWaveRows();
  void LightWaveKeys();
  // A reaction of effects 8 and 9: the key's grid column seeds the wave rows.
  void StartWaveAt(int key);

  // ---- State, for tests.
  const WaveRow& Row(int row) const { return waveRows_[static_cast<size_t>(row)]; }
  const std::array<int32_t, effect_input::kAudioLevelCount>& AudioLevels() const { return audioLevels_; }
  const effect_input::AudioPeaks& Peaks() const { return peaks_; }
  int AudioTriggerTotal() const { return audioTriggerTotal_; }
  uint8_t AudioColourPhase() const { return audioColourPhase_; }
  uint8_t AudioOffset() const { return audioOffset_; }
  bool AnyWave() const;

 private:
  struct AudioTerms;
  void ClearWaveRows() { waveRows_ = {}; }
  void SeedColumn(int column, uint8_t bits);
  int Random(int bound) { return static_cast<int>(random_() % static_cast<uint32_t>(bound)); }
  void Paint(int key, const WheelColour& colour, uint8_t level);
  WheelColour ColourAt(int position) const;
  // The reactive effects' frame: each key's colour at brightness × level / 256.
  void ShowKeyLevels(int lastKey);

  // The audio styles; each takes the levels of this step.
  void AudioColumnBars(const AudioTerms& terms, bool peaks);
  void AudioCentreBars(const AudioTerms& terms);
  void AudioReactive(const AudioTerms& terms);
  void AudioRings(const AudioTerms& terms);
  void AudioRowBars(const AudioTerms& terms);
  void AudioAlternatingBars(const AudioTerms& terms);
  // A bar key decays unless its inner neighbour is still lit (at least `lit`).
  void DecayBarKey(int key, int inner, bool barStart, int lit, int curve);
  void ShowAudioKey(const AudioTerms& terms, int key, int cp);

  CLightingEngine& engine_;
  std::minstd_rand random_;
  std::mutex customLock_;
  std::array<WheelColour, kKeys> customColours_{};
  // Light thread only.
  LightInfoData info_;
  std::array<WaveRow, kWaveRows> waveRows_{};
  std::array<int32_t, effect_input::kAudioLevelCount> audioLevels_{};
  effect_input::AudioPeaks peaks_;
  uint8_t audioColourPhase_ = 0;
  uint8_t audioOffset_ = 0;
  uint32_t audioSteps_ = 0;
  std::array<uint8_t, keyboard::kGridColumns> peakFlags_{};
  int audioTriggerTotal_ = 0;
  int scriptStep_ = 0;
  int sweepPlace_ = 0;
  bool scriptLastKeyLit_ = false;
};

}  // namespace koru
