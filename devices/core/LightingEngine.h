#pragma once
// The lighting of one device, without any control: the lighting record, the
// light frame and the animation that writes it (effect steps, phase, colour
// and blink state, the custom effect and light record players, the ripple
// state). A page owns one and shows its frame; the light thread drives it one
// pass per tick; tests step it directly.
//
// Threads: the light thread runs RunPass, AnimateOneTick and the steps; any
// other thread may read the frame and the state. The frame and the animation
// state are atomics, the lighting record sits behind a lock, the custom effect
// and the light records behind their players' locks. Key events, audio blocks
// and effect resets from other threads wait in a locked queue that each pass
// drains before it steps, so the per-light effect state (and a kind's own,
// IKindEffects) is only ever touched by the light thread. SetLightCount,
// SetClock and Configure must not run while a pass may.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <variant>
#include <vector>

#include "devices/core/CustomEffectPlayer.h"
#include "devices/core/LightFrame.h"
#include "devices/core/LightRecordPlayer.h"
#include "devices/core/LightThread.h"
#include "devices/core/RippleState.h"
#include "profiles/ProfileRecords.h"

namespace koru {

class CLightingEngine;

// What reaches the effects from outside the light thread, checked on arrival.
namespace effect_input {
inline constexpr int kAudioLevelCount = 25;
inline constexpr int kAudioPeakCount = 6;
// Audio levels come from another process: anything outside is clamped in.
inline constexpr int32_t kMaxAudioLevel = 2000;

struct KeyEvent {
  int key = 0;  // key index on the picture, not an LED
  bool pressed = false;
  bool operator==(const KeyEvent&) const = default;
};
// One block of the audio companion's levels: at most 25 are kept, each clamped
// to 0..kMaxAudioLevel; missing ones are 0.
struct AudioLevels {
  std::array<int32_t, kAudioLevelCount> levels{};
  static AudioLevels From(const int32_t* values, int count);
};
// The companion's six peak values; the first three are a colour. Each 0..255.
struct AudioPeaks {
  std::array<uint8_t, kAudioPeakCount> values{};
  static AudioPeaks From(const int32_t* values, int count);
};
struct Reset {};
}  // namespace effect_input

// A kind's own effect state (the keyboard's): it hears the inputs on the light
// thread, before the pass that may step it.
class IKindEffects {
 public:
  virtual ~IKindEffects() = default;
  virtual void OnKeyEvent(const effect_input::KeyEvent& event) = 0;
  virtual void OnAudioLevels(const effect_input::AudioLevels& block) = 0;
  virtual void OnAudioPeaks(const effect_input::AudioPeaks& peaks) = 0;
  // The effect changed (or restarts): clear the state and prepare `effect`.
  virtual void OnReset(uint8_t effect) = 0;
};

class CLightingEngine {
 public:
  // Milliseconds of a monotonic clock; called from the light thread.
  using Clock = std::function<uint64_t()>;
  using EffectStep = void (*)(CLightingEngine& engine);
  // One effect a kind animates: its step and the ticks per step by speed level.
  struct EffectSlot {
    uint8_t effect;
    EffectStep step;
    std::array<uint8_t, 5> ticks;
    // The device shows this effect from our frames, so it moves on even when
    // nobody sees the picture.
    bool streamed = false;
  };
  // What a device kind animates and how.
  struct Setup {
    // An effect without a slot plays the custom effect.
    std::span<const EffectSlot> effects;
    // The mouse plays no per-light records.
    bool playsLightRecords = true;
    // The device takes its frames from this program, so the frame moves on
    // even when nobody sees the picture.
    bool streamsFrames = false;
    // The kind's own effect state, if any; it outlives the engine's passes.
    IKindEffects* kindEffects = nullptr;
  };
  // The channel as one pass sees it.
  struct ChannelState {
    bool open = false;
    // A settings write is under way.
    bool busy = false;
    // Synchronised lighting paints the frame itself.
    bool syncMember = false;
  };

  static constexpr int kMaxLights = 170;

  CLightingEngine();
  CLightingEngine(const CLightingEngine&) = delete;
  CLightingEngine& operator=(const CLightingEngine&) = delete;

  void Configure(const Setup& setup) { setup_ = setup; }
  IKindEffects* KindEffects() const { return setup_.kindEffects; }
  // At most kMaxLights; every light becomes dark and every light record goes.
  void SetLightCount(int count);
  int LightCount() const { return frame_.Size(); }
  // An empty clock is the steady clock.
  void SetClock(Clock clock);
  uint64_t NowMs() const { return clock_(); }

  // The lighting record the effects follow.
  void SetLightInfo(const LightInfoData& info);
  LightInfoData GetLightInfo() const;
  void ReplaceCustomEffect(std::vector<LightEffectStep> steps);
  void ReplaceLightList(std::vector<LightInfoData> records);
  // A new effect starts from its beginning: queued, done by the next pass.
  void ResetEffectState();
  // The audio light settings (style, colours) the audio effects follow.
  void SetAudioLightInfo(const AudioLightInfoData& info);
  AudioLightInfoData GetAudioLightInfo() const;

  // The effect steps; each writes every light of the frame.
  int StepBreath();
  void StepBreathPalette();
  void StepStatic();
  void StepSpectrum();
  void StepBlink();
  void StepBlinkPalette();
  void StepLightsOff();

  // One pass of the light thread: animates one tick when the channel is open
  // and free and someone sees the picture (or the device streams frames).
  CLightThread::PassResult RunPass(const ChannelState& channel);
  // The animation of one tick, whatever the channel's state.
  void AnimateOneTick();

  // Whether anyone sees the animation: the preview is on, the picture shows.
  void SetPreviewActive(int on) { previewActive_.store(on, std::memory_order_relaxed); }
  int GetPreviewActive() const { return previewActive_.load(std::memory_order_relaxed); }
  void SetPictureShown(bool shown) { pictureShown_.store(shown, std::memory_order_relaxed); }
  bool IsPictureShown() const { return pictureShown_.load(std::memory_order_relaxed); }

  CLightFrame& Frame() { return frame_; }
  const CLightFrame& Frame() const { return frame_; }
  CRippleState& Ripple() { return ripple_; }
  const CRippleState& Ripple() const { return ripple_; }
  uint8_t GetPhase() const { return phase_.load(std::memory_order_relaxed); }
  void SetPhase(uint8_t phase) { phase_.store(phase, std::memory_order_relaxed); }
  uint8_t GetColorIndex() const { return colorIndex_.load(std::memory_order_relaxed); }
  bool IsBlinkOn() const { return blinkOn_.load(std::memory_order_relaxed); }

  // Inputs for the effects, from any thread; the light thread takes them at
  // the start of its next pass. Beyond kMaxQueuedInputs the oldest go (never
  // a pending reset); a reset drops what waited before it.
  using Input =
      std::variant<effect_input::KeyEvent, effect_input::AudioLevels, effect_input::AudioPeaks, effect_input::Reset>;
  static constexpr size_t kMaxQueuedInputs = 64;
  void QueueKeyEvent(int key, bool pressed) { Queue(effect_input::KeyEvent{key, pressed}); }
  void QueueAudioLevels(const int32_t* values, int count) { Queue(effect_input::AudioLevels::From(values, count)); }
  void QueueAudioPeaks(const int32_t* values, int count) { Queue(effect_input::AudioPeaks::From(values, count)); }
  void Queue(const Input& input);
  // What waits, oldest first, emptying the queue (for tests; a pass drains it itself).
  std::vector<Input> TakeInputs();
  // Hands the queued inputs to the effects; every pass starts with it. Light thread.
  void DrainInputs();

  // Per-light effect state beside the ripple level: a wheel position, a
  // reaction state (0 none, 1 rising or pressed, 2 falling or released) and a
  // phase. Light thread only.
  struct PerLight {
    std::array<uint8_t, CRippleState::kLevelCount> wheel{};
    std::array<uint8_t, CRippleState::kLevelCount> reaction{};
    std::array<uint8_t, CRippleState::kLevelCount> phase{};
    // Steps taken by the wave effects (some act every second step).
    uint32_t steps = 0;
  };
  PerLight& Lights() { return perLight_; }
  const PerLight& Lights() const { return perLight_; }

  // The static colour and level of a lighting record.
  static WheelColour StaticColour(const LightInfoData& info) { return {info.red, info.green, info.blue}; }

 private:
  void ShowStep(const WheelColour& colour, uint8_t level);
  const EffectSlot* SlotOf(uint8_t effect) const;
  void ResetNow();
  // Flips the blink state when the interval of `speed` has passed since the last flip.
  bool ToggleBlinkWhenDue(uint8_t speed);

  Setup setup_;
  Clock clock_;
  CLightFrame frame_;
  CRippleState ripple_;
  CCustomEffectPlayer customEffect_;
  CLightRecordPlayer lightRecords_;

  mutable std::mutex lightInfoLock_;
  LightInfoData lightInfo_;
  std::atomic<int> previewActive_{1};
  std::atomic<bool> pictureShown_{true};
  std::atomic<uint8_t> phase_{0};
  std::atomic<uint8_t> colorIndex_{0};
  std::atomic<bool> blinkOn_{false};
  std::atomic<uint64_t> lastToggleMs_{0};
  AudioLightInfoData audioLightInfo_;
  std::mutex inputLock_;
  std::vector<Input> inputs_;
  // Light thread only.
  std::vector<Input> draining_;
  PerLight perLight_;
  int ticks_ = 0;
};

}  // namespace koru
