/*
 * Animates one device's lights into its frame. RunPass is the light thread's entry: it drains the
 * input queue, decides from the channel and visibility whether to animate, and then AnimateOneTick
 * steps the selected effect or the custom effect, with light records drawn after it. Other threads
 * never touch per-light or kind state directly. They queue inputs, and DrainInputs applies them in
 * order on the light thread, so a reset runs there too. The effect steps share phase_, colorIndex_
 * and the blink state, so one effect may inherit another's position.
 */
#include "devices/core/LightingEngine.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "devices/core/LightingTables.h"

using namespace koru::lighting;

namespace koru {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The default clock: whole milliseconds since the steady clock's epoch, which only moves forward.
uint64_t SteadyMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

namespace effect_input {

// A null pointer gives all zeros. For example, count 30 keeps the first 25 values, and a value of
// -5 becomes 0 while 3000 becomes 2000.
AudioLevels AudioLevels::From(const int32_t* values, int count) {
  AudioLevels block;
  if (values == nullptr) return block;
  const int kept = std::clamp(count, 0, kAudioLevelCount);
  for (int i = 0; i < kept; ++i) block.levels[size_t(i)] = std::clamp(values[i], 0, kMaxAudioLevel);
  return block;
}

AudioPeaks AudioPeaks::From(const int32_t* values, int count) {
  AudioPeaks peaks;
  if (values == nullptr) return peaks;
  const int kept = std::clamp(count, 0, kAudioPeakCount);
  // Each value is clamped before narrowing, so 300 becomes 255 rather than wrapping to 44.
  for (int i = 0; i < kept; ++i) peaks.values[size_t(i)] = static_cast<uint8_t>(std::clamp(values[i], 0, 255));
  return peaks;
}

}  // namespace effect_input

CLightingEngine::CLightingEngine() : clock_(SteadyMs) {
  // Both buffers keep their room, so draining allocates nothing.
  inputs_.reserve(kMaxQueuedInputs);
  draining_.reserve(kMaxQueuedInputs);
}

void CLightingEngine::SetLightCount(int count) {
  frame_.Resize(std::clamp(count, 0, kMaxLights));
  // The light records are replaced by an empty list, timed at the current clock.
  lightRecords_.Replace({}, clock_());
}

void CLightingEngine::SetClock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(SteadyMs); }

void CLightingEngine::SetLightInfo(const LightInfoData& info) {
  std::lock_guard lock(lightInfoLock_);
  lightInfo_ = info;
}

LightInfoData CLightingEngine::GetLightInfo() const {
  std::lock_guard lock(lightInfoLock_);
  return lightInfo_;
}

void CLightingEngine::ReplaceCustomEffect(std::vector<LightEffectStep> steps) {
  customEffect_.Replace(std::move(steps), clock_());
}

void CLightingEngine::ReplaceLightList(std::vector<LightInfoData> records) {
  lightRecords_.Replace(std::move(records), clock_());
}

void CLightingEngine::SetAudioLightInfo(const AudioLightInfoData& info) {
  std::lock_guard lock(lightInfoLock_);
  audioLightInfo_ = info;
}

AudioLightInfoData CLightingEngine::GetAudioLightInfo() const {
  std::lock_guard lock(lightInfoLock_);
  return audioLightInfo_;
}

// Only queued here, so the reset itself runs on the light thread at the next drain.
void CLightingEngine::ResetEffectState() { Queue(effect_input::Reset{}); }

// Clears the phase, colour index, ripple, per-light state and tick counter, then lets the kind
// prepare the currently selected effect. The blink state and last toggle time are kept.
void CLightingEngine::ResetNow() {
  SetPhase(0);
  colorIndex_.store(0, kRelaxed);
  ripple_.Clear();
  perLight_ = {};
  ticks_ = 0;
  if (setup_.kindEffects != nullptr) setup_.kindEffects->OnReset(GetLightInfo().selectItem);
}

// ---- Effect steps

void CLightingEngine::ShowStep(const WheelColour& colour, uint8_t level) {
  frame_.Fill(LightFrameEntry::Of(colour, level));
}

// The phase walks the 128-entry breathing curve in the direction given by fx. Each return to phase
// 0 moves the colour 16 wheel positions on, through 0, 16 … 176 and back to 0. The level is curve
// × brightness / 256, so a peak of 255 at brightness level 4 gives 254. Returns the light count.
int CLightingEngine::StepBreath() {
  const LightInfoData info = GetLightInfo();
  const uint8_t phase = PhaseStep(info.fx, kBreathingLength, phase_.load(kRelaxed), 1);
  phase_.store(phase, kRelaxed);
  uint8_t colour = colorIndex_.load(kRelaxed);
  if (phase == 0) {
    colour = colour + 16 >= kWheelLength ? 0 : colour + 16;
    colorIndex_.store(colour, kRelaxed);
  }
  ShowStep(info.multiColor ? WheelAt(colour) : StaticColour(info), Scale(BreathingAt(phase), BrightnessOf(info.light)));
  return frame_.Size();
}

// The colour walks the four palette entries, moving on one entry per breath.
void CLightingEngine::StepBreathPalette() {
  const LightInfoData info = GetLightInfo();
  const uint8_t phase = PhaseStep(info.fx, kBreathingLength, phase_.load(kRelaxed), 1);
  phase_.store(phase, kRelaxed);
  // Another effect may have left a wheel position here.
  uint8_t colour = colorIndex_.load(kRelaxed);
  if (colour >= kPaletteLength) colour = 0;
  if (phase == 0) colour = colour + 1 >= kPaletteLength ? 0 : colour + 1;
  colorIndex_.store(colour, kRelaxed);
  ShowStep(PaletteAt(colour), Scale(BreathingAt(phase), BrightnessOf(info.light)));
}

void CLightingEngine::StepStatic() {
  const LightInfoData info = GetLightInfo();
  ShowStep(StaticColour(info), BrightnessOf(info.light));
}

void CLightingEngine::StepSpectrum() {
  const LightInfoData info = GetLightInfo();
  // One wheel position per step, so a full turn takes 192 steps.
  const uint8_t phase = PhaseStep(info.fx, kWheelLength, phase_.load(kRelaxed), 1);
  phase_.store(phase, kRelaxed);
  ShowStep(WheelAt(phase), BrightnessOf(info.light));
}

// The interval is SpeedTicksOf(speed) × 200 ms, which is 1600 ms at speed 0 and 200 ms at speed 4.
// With lastToggleMs_ at 0, the first flip comes once the clock reads at least that interval.
bool CLightingEngine::ToggleBlinkWhenDue(uint8_t speed) {
  const uint64_t now = clock_();
  if (now - lastToggleMs_.load(kRelaxed) < uint64_t{SpeedTicksOf(speed)} * kBlinkMsPerTick) return false;
  blinkOn_.store(!blinkOn_.load(kRelaxed), kRelaxed);
  lastToggleMs_.store(now, kRelaxed);
  return true;
}

void CLightingEngine::StepBlink() {
  const LightInfoData info = GetLightInfo();
  uint8_t phase = phase_.load(kRelaxed);
  // Both flips, on and off, move the colour 16 wheel positions on, so each visible flash shows a
  // colour 32 positions past the last.
  if (ToggleBlinkWhenDue(info.speed)) phase = phase + 16 >= kWheelLength ? 0 : phase + 16;
  phase_.store(phase, kRelaxed);
  if (!blinkOn_.load(kRelaxed)) return StepLightsOff();
  ShowStep(info.multiColor ? WheelAt(phase) : StaticColour(info), BrightnessOf(info.light));
}

void CLightingEngine::StepBlinkPalette() {
  const LightInfoData info = GetLightInfo();
  // Another effect may have left a wheel position here.
  uint8_t phase = phase_.load(kRelaxed) >= kPaletteLength ? 0 : phase_.load(kRelaxed);
  if (ToggleBlinkWhenDue(info.speed)) phase = phase + 1 >= kPaletteLength ? 0 : phase + 1;
  phase_.store(phase, kRelaxed);
  if (!blinkOn_.load(kRelaxed)) return StepLightsOff();
  ShowStep(PaletteAt(phase), BrightnessOf(info.light));
}

void CLightingEngine::StepLightsOff() { frame_.Fill({}); }

// ---- The light thread's pass

CLightThread::PassResult CLightingEngine::RunPass(const ChannelState& channel) {
  using Result = CLightThread::PassResult;
  // Inputs never pile up for a later pass to replay, whatever the channel does.
  DrainInputs();
  // Idle makes the thread wait 100 ms instead of one tick.
  if (!channel.open) return Result::Idle;
  // The frame waits rather than interleave with a settings write.
  if (channel.busy || channel.syncMember) return Result::Ticked;
  // Nobody sees the picture (hidden or inactive window, another tab selected)
  // and the device runs its own effect: the animation rests and picks up
  // where it was.
  const bool seen = previewActive_.load(kRelaxed) != 0 && pictureShown_.load(kRelaxed);
  // When nobody sees the frame, only an effect whose slot is streamed keeps moving. The custom
  // effect has no slot and therefore rests.
  if (!seen && !setup_.streamsFrames) {
    const EffectSlot* slot = SlotOf(GetLightInfo().selectItem);
    if (slot == nullptr || !slot->streamed) return Result::Idle;
  }
  AnimateOneTick();
  return Result::Ticked;
}

// A linear search that returns the first slot for the effect. Null means the custom effect plays.
const CLightingEngine::EffectSlot* CLightingEngine::SlotOf(uint8_t effect) const {
  const auto& table = setup_.effects;
  const auto slot = std::find_if(table.begin(), table.end(), [&](const EffectSlot& s) { return s.effect == effect; });
  return slot == table.end() ? nullptr : &*slot;
}

void CLightingEngine::AnimateOneTick() {
  // Draining here too covers callers that animate directly without RunPass.
  DrainInputs();
  ++ticks_;
  const LightInfoData info = GetLightInfo();
  if (const EffectSlot* slot = SlotOf(info.selectItem)) {
    // ticks_ counts passes since the last step. With ticks {8, 6, 4, 2, 1} at speed 2, the effect
    // steps every fourth tick, 16 times a second. A count of 0 steps on every tick. A slot without
    // a step still uses up its ticks.
    if (ticks_ >= slot->ticks[static_cast<size_t>(ClampLevel(info.speed))]) {
      if (slot->step != nullptr) slot->step(*this);
      ticks_ = 0;
    }
  } else {
    // The custom effect gets every pass and paces itself from the speed and the time.
    customEffect_.PlayPass(frame_, info.speed, clock_());
  }
  // Light records are drawn after the effect into the same frame.
  if (setup_.playsLightRecords) lightRecords_.PlayPass(frame_, clock_());
}

void CLightingEngine::Queue(const Input& input) {
  std::lock_guard lock(inputLock_);
  // Whatever waited before a reset belongs to the effect that goes.
  if (std::holds_alternative<effect_input::Reset>(input)) inputs_.clear();
  if (inputs_.size() >= kMaxQueuedInputs) {
    const bool resetFirst = std::holds_alternative<effect_input::Reset>(inputs_.front());
    // When the queue is full, the oldest entry goes, unless it is a reset at the front; then the
    // entry after it goes instead.
    inputs_.erase(inputs_.begin() + (resetFirst ? 1 : 0));
  }
  inputs_.push_back(input);
}

std::vector<CLightingEngine::Input> CLightingEngine::TakeInputs() {
  std::lock_guard lock(inputLock_);
  std::vector<Input> taken;
  taken.swap(inputs_);
  // The swap left inputs_ with no capacity, so the room is restored.
  inputs_.reserve(kMaxQueuedInputs);
  return taken;
}

void CLightingEngine::DrainInputs() {
  // Clearing first means the swap below hands inputs_ an empty buffer that still has its capacity,
  // so the two buffers trade capacity and nothing is allocated.
  draining_.clear();
  {
    std::lock_guard lock(inputLock_);
    if (inputs_.empty()) return;
    // Only the swap happens under the lock. Queue callers wait just that long, and the inputs are
    // handled without the lock.
    draining_.swap(inputs_);
  }
  IKindEffects* kind = setup_.kindEffects;
  // Inputs are handled in arrival order. Inputs after a reset reach the freshly cleared state.
  // Without kind effects only resets act.
  for (const Input& input : draining_) {
    if (std::holds_alternative<effect_input::Reset>(input)) {
      ResetNow();
    } else if (kind == nullptr) {
      continue;
    } else if (const auto* key = std::get_if<effect_input::KeyEvent>(&input)) {
      kind->OnKeyEvent(*key);
    } else if (const auto* levels = std::get_if<effect_input::AudioLevels>(&input)) {
      kind->OnAudioLevels(*levels);
    } else if (const auto* peaks = std::get_if<effect_input::AudioPeaks>(&input)) {
      kind->OnAudioPeaks(*peaks);
    }
  }
  draining_.clear();
}

}  // namespace koru
