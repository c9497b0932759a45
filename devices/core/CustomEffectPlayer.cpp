/*
 * Plays a list of custom light effect steps, drawing the current one into a light frame on each
 * pass. PlayPass, under the same lock Replace takes, picks the current step, ticks the shared
 * counter, lets Advance move the phase by the step's mode and speed, lets Draw fill the frame from
 * that phase, and moves on once the step's time has passed. Counter, phase and blink state are
 * reset neither between steps nor by Replace, so each step continues from where the previous one
 * left off.
 */
#include "devices/core/CustomEffectPlayer.h"

#include <algorithm>

#include "devices/core/LightFrame.h"
#include "devices/core/LightingTables.h"

using namespace koru::lighting;

void CCustomEffectPlayer::Replace(std::vector<LightEffectStep> steps, uint64_t nowMs) {
  std::lock_guard lock(lock_);
  steps_ = std::move(steps);
  index_ = 0;
  stepStartMs_ = nowMs;
}

size_t CCustomEffectPlayer::StepCount() const {
  std::lock_guard lock(lock_);
  return steps_.size();
}

size_t CCustomEffectPlayer::CurrentStep() const {
  std::lock_guard lock(lock_);
  return index_;
}

void CCustomEffectPlayer::PlayPass(CLightFrame& frame, uint8_t blinkSpeed, uint64_t nowMs) {
  std::lock_guard lock(lock_);
  // An index past the list restarts at step 0; an empty list draws a blank frame and leaves all
  // state as it was.
  if (index_ >= steps_.size()) index_ = 0;
  if (steps_.empty()) {
    frame.Fill({});
    return;
  }
  const LightEffectStep& step = steps_[index_];
  // The counter runs 0..254 and wraps to 0 after 254, so it never holds 255.
  counter_ = counter_ == 254 ? 0 : static_cast<uint8_t>(counter_ + 1);
  Advance(step);
  Draw(frame, step, blinkSpeed, nowMs);

  // Negative times count as 0. A step moves on only once more than its time has passed: a 100 ms
  // step begun at 1000 moves on at the first pass at 1101 or later, and the last step wraps to the
  // first.
  const uint64_t duration = static_cast<uint64_t>(std::max(step.time, 0));
  if (nowMs - stepStartMs_ > duration) {
    index_ = index_ + 1 >= steps_.size() ? 0 : index_ + 1;
    stepStartMs_ = nowMs;
  }
}

void CCustomEffectPlayer::Advance(const LightEffectStep& step) {
  const uint8_t mode = step.light.selectItem;
  // Spectrum takes its pass count from the fast speed table, every other mode from SpeedTicksOf;
  // the phase moves once the counter reaches that count.
  const uint8_t due =
      mode == kSpectrum ? kFastSpeedTicks[ClampLevel(step.light.speed)] : SpeedTicksOf(step.light.speed);
  const bool reached = counter_ >= due;
  switch (mode) {
    // Breathing moves one phase per due tick and, each time the phase wraps to 0, moves the
    // multicolour hue on by 16 wheel places, wrapping to 0.
    case kBreathing:
      if (!reached) return;
      phase_ = phase_ + 1 >= kBreathingLength ? 0 : phase_ + 1;
      if (phase_ == 0) breathColour_ = breathColour_ + 16 >= kWheelLength ? 0 : breathColour_ + 16;
      counter_ = 0;
      return;
    case kSteady:
      if (!reached) return;
      // Steady cycles the phase through 0..8; its own drawing ignores the phase, but the next step
      // inherits it.
      phase_ = phase_ + 1 >= 9 ? 0 : phase_ + 1;
      counter_ = 0;
      return;
    // Blinking moves the phase on every pass whatever its speed and only resets the counter when
    // due; the on and off toggling is timed in Draw.
    case kBlinking:
      phase_ = phase_ + 1 >= kBreathingLength ? 0 : phase_ + 1;
      if (reached) counter_ = 0;
      return;
    case kFlow:
    case kSpectrum:
      if (!reached) return;
      phase_ = phase_ + 1 >= kWheelLength ? 0 : phase_ + 1;
      counter_ = 0;
      return;
    default:
      return;
  }
}

void CCustomEffectPlayer::Draw(CLightFrame& frame, const LightEffectStep& step, uint8_t blinkSpeed, uint64_t nowMs) {
  const LightInfoData& light = step.light;
  const uint8_t level = BrightnessOf(light.light);
  const WheelColour own{light.red, light.green, light.blue};
  switch (light.selectItem) {
    case kBreathing: {
      const WheelColour colour = light.multiColor ? WheelAt(breathColour_) : own;
      frame.Fill(LightFrameEntry::Of(colour, Scale(BreathingAt(phase_), level)));
      return;
    }
    case kSteady:
      frame.Fill(LightFrameEntry::Of(own, level));
      return;
    case kBlinking: {
      // The blink interval is the page's blink speed in ticks times kBlinkMsPerTick; at each
      // toggle the multicolour blink colour is taken 14 wheel places past the phase, or 0 when
      // that would pass the wheel's end.
      const uint64_t interval = uint64_t{SpeedTicksOf(blinkSpeed)} * kBlinkMsPerTick;
      if (nowMs - lastToggleMs_ >= interval) {
        blinkOn_ = !blinkOn_;
        lastToggleMs_ = nowMs;
        blinkColour_ = phase_ + 14 >= kWheelLength ? 0 : phase_ + 14;
      }
      if (!blinkOn_) {
        frame.Fill({});
        return;
      }
      frame.Fill(LightFrameEntry::Of(light.multiColor ? WheelAt(blinkColour_) : own, level));
      return;
    }
    case kFlow:
      DrawFlow(frame, light, level);
      return;
    case kSpectrum:
      frame.Fill(LightFrameEntry::Of(WheelAt(phase_), level));
      return;
    default:  // kHold and modes this program does not know keep the frame
      return;
  }
}

void CCustomEffectPlayer::DrawFlow(CLightFrame& frame, const LightInfoData& light, uint8_t level) const {
  // fx 0 starts one place past the phase, wrapping to 0; any other fx runs downward as 192 minus
  // the phase, with phase 0 giving 191.
  int position = light.fx == 0 ? (phase_ + 1 >= kWheelLength ? 0 : phase_ + 1) : (phase_ == 0 ? 191 : 192 - phase_);
  if (light.multiColor) {
    // Multicolour gives each frame entry the wheel colour 12 places further on than the entry
    // before.
    for (int i = 0; i < frame.Size(); ++i, position += 12) frame.Set(i, LightFrameEntry::Of(WheelAt(position), level));
    return;
  }
  const WheelColour own{light.red, light.green, light.blue};
  // A single colour keeps the step's colour and lets the flow table, read 12 places further on per
  // entry, scale the brightness.
  int flow = position + 12;
  for (int i = 0; i < frame.Size(); ++i, flow += 12) frame.Set(i, LightFrameEntry::Of(own, Scale(level, FlowAt(flow))));
}
