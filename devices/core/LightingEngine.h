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
// and the light records behind their players' locks. SetLightCount and
// SetClock must not run while a pass may.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "devices/core/CustomEffectPlayer.h"
#include "devices/core/LightFrame.h"
#include "devices/core/LightRecordPlayer.h"
#include "devices/core/LightThread.h"
#include "devices/core/RippleState.h"
#include "profiles/ProfileRecords.h"

namespace koru {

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
  // A new effect starts from its beginning.
  void ResetEffectState();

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

  // A key under an LED went down or up (the keyboard's notifications). Queued
  // from the user-interface thread for the reactive effects, which take them on
  // the light thread; beyond kMaxQueuedKeyEvents the oldest are dropped.
  struct KeyEvent {
    int led = 0;
    bool pressed = false;
    bool operator==(const KeyEvent&) const = default;
  };
  static constexpr size_t kMaxQueuedKeyEvents = 64;
  void QueueKeyEvent(int led, bool pressed);
  std::vector<KeyEvent> TakeKeyEvents();

  // The static colour and level of a lighting record.
  static WheelColour StaticColour(const LightInfoData& info) { return {info.red, info.green, info.blue}; }

 private:
  void ShowStep(const WheelColour& colour, uint8_t level);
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
  std::mutex keyEventLock_;
  std::vector<KeyEvent> keyEvents_;
  // Light thread only.
  int ticks_ = 0;
};

}  // namespace koru
