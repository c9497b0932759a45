/*
 * Implements the keyboard's own lighting effects on top of a shared lighting engine. The
 * constructor hands the engine a slot table that maps each effect number to a step function and a
 * ticks-per-step table, and passes itself as the kind effects, which Run later casts back in order
 * to call member steps. Key events, audio level blocks and peaks arrive through the On* methods.
 * These set per-key reaction states, colours and ripple levels, store the latest levels, or seed
 * the wave fronts in waveRows_. Each step re-reads the light info into info_, may advance the
 * engine phase, and paints the engine frame, mostly from ripple levels through ShowKeyLevels or
 * ShowAudioKey. OnReset clears this object's own counters and reseeds per-key colours for the new
 * effect.
 */
#include "devices/core/KeyboardEffects.h"

#include <algorithm>
#include <utility>

#include "devices/core/LightingTables.h"

namespace koru {
namespace {

using namespace keyboard;
using namespace lighting;
using Engine = CLightingEngine;

constexpr int kMainKeys = kFirstNoKey;  // keys 0..125 are real keys
// A mask with bit r set for each grid row r; the wave fronts keep one such bit set per column.
constexpr uint8_t kAllRows = (1u << kGridRows) - 1;

// The engine's kind-effects pointer is the object that the constructor registered, so this cast
// only holds while the engine is configured with a CKeyboardEffects.
CKeyboardEffects& Of(Engine& engine) { return static_cast<CKeyboardEffects&>(*engine.KindEffects()); }

// Turns a member step into a plain function of the engine, which is the form the slot table
// stores.
template <void (CKeyboardEffects::*Step)()>
void Run(Engine& engine) {
  (Of(engine).*Step)();
}
// Steps that the engine provides itself, wrapped for the same slot signature.
void Spectrum(Engine& e) { e.StepSpectrum(); }
void Off(Engine& e) { e.StepLightsOff(); }
void BreathPalette(Engine& e) { e.StepBreathPalette(); }
void BlinkPalette(Engine& e) { e.StepBlinkPalette(); }
void Blink(Engine& e) { e.StepBlink(); }

using K = CKeyboardEffects;
// One slot per effect number; numbers without a slot (21–23, 28, 31) have no keyboard step.
// Several effects share a step that branches on selectItem or on input: 7 and 25, 8 and 9, 15 and
// 33. Only 29 and 30, the two that draw on audio input, are marked streamed.
constexpr Engine::EffectSlot kKeyboard[] = {
    {.effect = 1, .step = Run<&K::StepColumnsWave>, .ticks = kSpeedA},
    {.effect = 2, .step = Run<&K::StepColumnSweep>, .ticks = kSpeedB},
    {.effect = 3, .step = Run<&K::StepKeyOrderFlow>, .ticks = kSpeedA},
    {.effect = 4, .step = Spectrum, .ticks = kSpeedA},
    {.effect = 5, .step = Run<&K::StepBreath>, .ticks = kSpeedA},
    {.effect = 6, .step = Run<&K::StepStatic>, .ticks = kSpeedA},
    {.effect = 7, .step = Run<&K::StepReactive>, .ticks = kSpeedA},
    {.effect = 8, .step = Run<&K::StepWaveReactive>, .ticks = kSpeedA},
    {.effect = 9, .step = Run<&K::StepWaveReactive>, .ticks = kSpeedA},
    {.effect = 10, .step = Run<&K::StepRain>, .ticks = kSpeedA},
    {.effect = 11, .step = Run<&K::StepWheelWalk>, .ticks = kSpeedA},
    {.effect = 12, .step = Run<&K::StepRowsWave>, .ticks = kSpeedA},
    {.effect = 13, .step = Run<&K::StepCentreWaves>, .ticks = kSpeedA},
    {.effect = 14, .step = Run<&K::StepScript>, .ticks = kSpeedA},
    {.effect = 15, .step = Run<&K::StepTwinkle>, .ticks = kSpeedA},
    {.effect = 16, .step = Run<&K::StepEdgeWaves>, .ticks = kSpeedA},
    {.effect = 17, .step = Run<&K::StepFixedColour>, .ticks = kSpeedC},
    {.effect = 18, .step = Run<&K::StepRingsWave>, .ticks = kSpeedA},
    {.effect = 19, .step = Run<&K::StepCustomLevels>, .ticks = kSpeedC},
    {.effect = 20, .step = Off, .ticks = kSpeedA},
    {.effect = 24, .step = Run<&K::StepStrips>, .ticks = kSpeedA},
    {.effect = 25, .step = Run<&K::StepReactive>, .ticks = kSpeedA},
    {.effect = 26, .step = BreathPalette, .ticks = kSpeedA},
    {.effect = 27, .step = BlinkPalette, .ticks = kSpeedZ},
    {.effect = 29, .step = Run<&K::StepAudio>, .ticks = kSpeedAudio, .streamed = true},
    {.effect = 30, .step = Run<&K::StepPeakColour>, .ticks = kSpeedA, .streamed = true},
    {.effect = 32, .step = Run<&K::StepKeyOrderSweep>, .ticks = kSpeedZ},
    {.effect = 33, .step = Run<&K::StepTwinkle>, .ticks = kSpeedZ},
    {.effect = 34, .step = Blink, .ticks = kSpeedZ},
};

// Quietness of one audio level: 600 for silence down to 0 for the loudest.
// Levels arrive clamped to 0..2000, but the summed bands of styles 5 and 6
// reach beyond; louder than the scale still shows as loudest (0), never as a
// substitute value that would read as quiet.
int Quietness(int32_t level) { return std::max(0, 600 - level * 600 / effect_input::kMaxAudioLevel); }

// A wheel position moved on by `by`, kept on the wheel.
uint8_t WheelPlus(int position, int by) { return static_cast<uint8_t>((position + by) % kWheelLength); }

// Every set row bit also sets the rows on either side, clipped to the grid: 0b000100 becomes
// 0b001110, and bit 0 becomes 0b11 because the shift below row 0 is dropped.
uint8_t SpreadRows(uint8_t bits) { return static_cast<uint8_t>((bits | bits << 1 | bits >> 1) & kAllRows); }

}  // namespace

// A snapshot of one audio step's inputs, built fresh by StepAudio and passed to the style it
// selects.
struct CKeyboardEffects::AudioTerms {
  // The levels block consumed by this step; all zero, meaning silence, when no block arrived since
  // the last step.
  std::array<int32_t, effect_input::kAudioLevelCount> v{};
  AudioLightInfoData audio;
  uint8_t level = 0;  // the brightness level
  // True to colour lit keys from the wheel, false to use the foreground colour.
  bool wheel = false;
  WheelColour fg;
  // Background colour, shown at full brightness on keys whose level is 9 or less.
  WheelColour bk;

  int Q(int i) const { return Quietness(v[static_cast<size_t>(i)]); }
  // Sums first..last inclusive but always divides by 3, so a wide band overshoots the level scale:
  // seven levels of 2000 give 14000 / 3 = 4666, which Quietness turns into 0.
  int32_t Band(int first, int last) const {
    int32_t sum = 0;
    for (int i = first; i <= last; ++i) sum += v[static_cast<size_t>(i)];
    return sum / 3;
  }
};

// random_ is seeded here, so the same seed repeats the same random colours and drops.
CKeyboardEffects::CKeyboardEffects(CLightingEngine& engine, uint32_t seed) : engine_(engine), random_(seed) {
  engine_.Configure({.effects = kKeyboard, .kindEffects = this});
}

// ---- Inputs

void CKeyboardEffects::OnKeyEvent(const effect_input::KeyEvent& event) {
  // Events for keys outside 0..kKeys-1 are ignored.
  if (event.key < 0 || event.key >= kKeys) return;
  const uint8_t effect = engine_.GetLightInfo().selectItem;
  auto& lights = engine_.Lights();
  CRippleState& ripple = engine_.Ripple();
  const auto key = static_cast<size_t>(event.key);
  // State 1 means rising and 2 means falling; StepReactive reads and clears these.
  const uint8_t state = event.pressed ? 1 : 2;
  switch (effect) {
    case 8:
    case 9:
      // Only presses start a wave in effects 8 and 9; releases are ignored.
      if (event.pressed) StartWaveAt(event.key);
      break;
    case 7:
      // Both a press and a release set the key to full level with a fresh random colour.
      // StepReactive then keeps a held key at full, and fades a released key by 5 per step.
      lights.reaction[key] = state;
      ripple.SetLevel(event.key, 255);
      lights.wheel[key] = static_cast<uint8_t>(Random(kWheelLength));
      break;
    case 25: {
      // The key and its grid neighbours rise together in one colour, and fall together.
      const uint8_t colour = static_cast<uint8_t>(Random(kWheelLength));
      const auto react = [&](int k) {
        // Neighbours outside the grid arrive as kFirstNoKey, and this check drops them.
        if (k < 0 || k >= kMainKeys) return;
        lights.reaction[size_t(k)] = state;
        if (event.pressed) lights.wheel[size_t(k)] = colour;
      };
      react(event.key);
      // Only the pressed key jumps to full; its neighbours rise from their current level by 15 per
      // step in StepReactive.
      if (event.pressed) ripple.SetLevel(event.key, 255);
      // A key that is not in the grid reacts alone.
      if (const auto place = GridPlaceOf(event.key)) {
        react(KeyAt(place->column - 1, place->row));
        react(KeyAt(place->column + 1, place->row));
        react(KeyAt(place->column, place->row - 1));
        react(KeyAt(place->column, place->row + 1));
      }
      break;
    }
    default:
      break;
  }
}

void CKeyboardEffects::OnAudioLevels(const effect_input::AudioLevels& block) {
  // Levels are kept for every effect, but only StepAudio consumes them, and it clears them when it
  // does.
  audioLevels_ = block.levels;
  const uint8_t effect = engine_.GetLightInfo().selectItem;
  const uint8_t mode = engine_.GetAudioLightInfo().audioMode;
  // The level trigger below runs only for audio style 2.
  if (effect != kAudioEffect || mode != 2) return;
  int quiet = 0;
  for (int32_t level : block.levels) quiet += Quietness(level);
  const int average = quiet / effect_input::kAudioLevelCount;
  // Average quietness 0..600 becomes 25..0 added per block. The loudest blocks fire on the third
  // block (25, 50, 75), an average of 300 adds 13 and fires on the sixth (78), and silence adds 0
  // and never fires.
  audioTriggerTotal_ += 25 - average * 25 / 600;
  if (audioTriggerTotal_ >= 71) {
    audioTriggerTotal_ = 0;
    StartWaveAt(kAudioReactionKey);
  }
}

void CKeyboardEffects::OnAudioPeaks(const effect_input::AudioPeaks& peaks) { peaks_ = peaks; }

void CKeyboardEffects::OnReset(uint8_t effect) {
  // The engine has cleared the per-key state, the levels and the phase. The
  // last peak colour stays: it is what the companion last said, and effect
  // 30 shows it until the next block.
  waveRows_ = {};
  // Cleared so that StepAudio does not play a block that arrived before the reset.
  audioLevels_ = {};
  audioColourPhase_ = 0;
  audioOffset_ = 0;
  audioSteps_ = 0;
  peakFlags_ = {};
  audioTriggerTotal_ = 0;
  scriptStep_ = 0;
  sweepPlace_ = 0;
  scriptLastKeyLit_ = false;
  auto& lights = engine_.Lights();
  // Seeds per-key colours, and sometimes phases, for the effect that starts now.
  switch (effect) {
    case 13:
    case 16:
      break;  // their steps seed the waves
    case 15:
    case 33:
      // Random phases and colours keep the twinkles out of step with each other from the first
      // step.
      for (int key = 0; key < kKeys; ++key) {
        lights.phase[size_t(key)] = static_cast<uint8_t>(Random(kBreathingLength));
        lights.wheel[size_t(key)] = static_cast<uint8_t>(Random(kWheelLength));
      }
      break;
    case 24:
      break;  // the strips start from wheel position 0
    default:
      // Start positions spread over the board, a diagonal rainbow.
      for (int key = 0; key < kKeys; ++key) {
        // Grid keys take column*8 + row*4 around the wheel (column 2, row 3 gives 28); keys not in
        // the grid take key*5.
        const auto place = GridPlaceOf(key);
        lights.wheel[size_t(key)] =
            place ? WheelPlus(place->column * 8, place->row * 4) : static_cast<uint8_t>(key * 5 % kWheelLength);
      }
      break;
  }
}

// ---- Helpers

void CKeyboardEffects::Paint(int key, const WheelColour& colour, uint8_t level) {
  engine_.Frame().Set(key, LightFrameEntry::Of(colour, level));
}

// With multiColor off the position is ignored and every key shows the static colour.
WheelColour CKeyboardEffects::ColourAt(int position) const {
  return info_.multiColor != 0 ? WheelAt(position) : CLightingEngine::StaticColour(info_);
}

// The shared tail of the ripple-driven steps: each key shows its own wheel colour at the
// brightness scaled by its ripple level.
void CKeyboardEffects::ShowKeyLevels(int lastKey) {
  const uint8_t level = BrightnessOf(info_.light);
  const auto& lights = engine_.Lights();
  for (int key = 0; key < lastKey; ++key)
    Paint(key, ColourAt(lights.wheel[size_t(key)]), Scale(level, engine_.Ripple().Level(key)));
}

// Lets the centre and edge waves reseed only after every front has left the grid.
bool CKeyboardEffects::AnyWave() const {
  for (const WaveRow& row : waveRows_)
    for (uint8_t bits : row)
      if (bits != 0) return true;
  return false;
}

// Sets the bits into all four fronts, so one seed spreads left, right and along the column in both
// directions. Columns outside the grid are ignored.
void CKeyboardEffects::SeedColumn(int column, uint8_t bits) {
  if (column < 0 || column >= kGridColumns) return;
  for (WaveRow& row : waveRows_) row[size_t(column)] |= bits;
}

// A key that is not in the grid starts no wave.
void CKeyboardEffects::StartWaveAt(int key) {
  if (const auto place = GridPlaceOf(key)) SeedColumn(place->column, static_cast<uint8_t>(1u << place->row));
}

// Front 0 moves one column left and front 1 one column right, with row spread; fronts 2 and 3
// shift one row within their column, toward lower and higher rows. Bits that pass a grid edge are
// dropped. For example, a seed at column 5, row bit 0b100 becomes 0b1110 at columns 4 and 6, 0b10
// and 0b1000 at column 5.
void CKeyboardEffects::StepWaveRows() {
  // Sideways fronts widen by a row each step, so a press spreads as a diamond.
  WaveRow left{}, right{};
  // The new sideways fronts are built from the old ones in separate arrays, so each front moves
  // exactly one column per step.
  for (int c = 0; c < kGridColumns; ++c) {
    const uint8_t l = waveRows_[0][size_t(c)];
    const uint8_t r = waveRows_[1][size_t(c)];
    if (c > 0) left[size_t(c - 1)] = SpreadRows(l);
    if (c + 1 < kGridColumns) right[size_t(c + 1)] = SpreadRows(r);
  }
  waveRows_[0] = left;
  waveRows_[1] = right;
  for (uint8_t& bits : waveRows_[2]) bits = static_cast<uint8_t>(bits >> 1);
  for (uint8_t& bits : waveRows_[3]) bits = static_cast<uint8_t>((bits << 1) & kAllRows);
}

// Lights every key under any front to full level. A key keeps the colour it already had unless it
// had faded to 0.
void CKeyboardEffects::LightWaveKeys() {
  auto& lights = engine_.Lights();
  const uint8_t phase = engine_.GetPhase();
  for (int c = 0; c < kGridColumns; ++c) {
    const auto column = size_t(c);
    const uint8_t bits = waveRows_[0][column] | waveRows_[1][column] | waveRows_[2][column] | waveRows_[3][column];
    for (int r = 0; bits != 0 && r < kGridRows; ++r) {
      const uint8_t key = KeyAt(c, r);
      // Bits that fall on a grid place without a key light nothing.
      if ((bits & (1u << r)) == 0 || key == kFirstNoKey) continue;
      // A key that was dark takes the colour of its column now.
      if (engine_.Ripple().Level(key) == 0) lights.wheel[key] = WheelPlus(phase, c * 8);
      engine_.Ripple().SetLevel(key, 255);
    }
  }
}

// ---- Steps that move colours across the board

void CKeyboardEffects::StepColumnsWave() {
  info_ = engine_.GetLightInfo();
  // The phase moves one place per step, with fx passed to PhaseStep, and each column is offset
  // from it.
  const uint8_t phase = PhaseStep(info_.fx, kWheelLength, engine_.GetPhase(), 1);
  engine_.SetPhase(phase);
  const uint8_t level = BrightnessOf(info_.light);
  for (int c = 0; c < kGridColumns; ++c) {
    // Multicolour gives column c the wheel colour 7c places on. A single colour instead varies
    // brightness along the flow curve, 4c places on.
    const LightFrameEntry entry = info_.multiColor ? LightFrameEntry::Of(WheelAt(phase + c * 7), level)
                                                   : LightFrameEntry::Of(CLightingEngine::StaticColour(info_),
                                                                         Scale(FlowAt(phase + c * 4), level));
    for (int r = 0; r < kGridRows; ++r)
      if (const uint8_t key = KeyAt(c, r); key != kFirstNoKey) engine_.Frame().Set(key, entry);
  }
}

void CKeyboardEffects::StepColumnSweep() {
  info_ = engine_.GetLightInfo();
  const uint8_t phase = PhaseStep(info_.fx, kWheelLength, engine_.GetPhase(), 1);
  engine_.SetPhase(phase);
  const uint8_t level = BrightnessOf(info_.light);
  for (int c = 0; c < kGridColumns; ++c) {
    // Like the columns wave, but with colour offsets of 2 per column and breathing brightness 7
    // places apart per column.
    const LightFrameEntry entry = info_.multiColor ? LightFrameEntry::Of(WheelAt(phase + c * 2), level)
                                                   : LightFrameEntry::Of(CLightingEngine::StaticColour(info_),
                                                                         Scale(BreathingAt(phase + c * 7), level));
    for (int r = 0; r < kGridRows; ++r)
      if (const uint8_t key = KeyAt(c, r); key != kFirstNoKey) engine_.Frame().Set(key, entry);
  }
}

void CKeyboardEffects::StepKeyOrderFlow() {
  info_ = engine_.GetLightInfo();
  const uint8_t phase = PhaseStep(info_.fx, kWheelLength, engine_.GetPhase(), 1);
  engine_.SetPhase(phase);
  const uint8_t level = BrightnessOf(info_.light);
  // Only keys in the sweep order are painted, each 5 wheel places after the one before it.
  for (int i = 0; i < kKeyOrderLength; ++i) {
    const int position = phase + i * 5;
    Paint(kKeyOrder[size_t(i)], ColourAt(position), info_.multiColor ? level : Scale(FlowAt(position), level));
  }
}

void CKeyboardEffects::StepRowsWave() {
  info_ = engine_.GetLightInfo();
  const uint8_t phase = PhaseStep(info_.fx, kWheelLength, engine_.GetPhase(), 1);
  engine_.SetPhase(phase);
  const uint8_t level = BrightnessOf(info_.light);
  for (int r = 0; r < kGridRows; ++r) {
    // Rows are offset 24 wheel places in colour, or 16 places along the flow curve.
    const LightFrameEntry entry = info_.multiColor ? LightFrameEntry::Of(WheelAt(phase + r * 24), level)
                                                   : LightFrameEntry::Of(CLightingEngine::StaticColour(info_),
                                                                         Scale(FlowAt(phase + r * 16), level));
    for (int c = 0; c < kGridColumns; ++c)
      if (const uint8_t key = KeyAt(c, r); key != kFirstNoKey) engine_.Frame().Set(key, entry);
  }
}

void CKeyboardEffects::StepRingsWave() {
  info_ = engine_.GetLightInfo();
  const uint8_t phase = PhaseStep(info_.fx, kWheelLength, engine_.GetPhase(), 1);
  engine_.SetPhase(phase);
  const uint8_t level = BrightnessOf(info_.light);
  // Outermost ring first, so the frame fill happens before any ring key is set and the inner rings
  // are never overwritten.
  for (int k = kRingCount - 1; k >= 0; --k) {
    const int position = phase + k * 7;
    const LightFrameEntry entry =
        LightFrameEntry::Of(ColourAt(position), info_.multiColor ? level : Scale(FlowAt(position), level));
    // The keys outside the rings go with the outermost ring.
    if (k == kRingCount - 1) engine_.Frame().Fill(entry);
    for (uint8_t key : kRings[size_t(k)])
      if (key < kFirstNoKey) engine_.Frame().Set(key, entry);
  }
}

void CKeyboardEffects::StepBreath() {
  info_ = engine_.GetLightInfo();
  const uint8_t phase = PhaseStep(info_.fx, kBreathingLength, engine_.GetPhase(), 1);
  engine_.SetPhase(phase);
  const uint8_t level = Scale(BreathingAt(phase), BrightnessOf(info_.light));
  // The whole frame breathes in one colour. With multicolour, the grid keys are then repainted in
  // column colours 8 apart at the same level, and keys off the grid keep wheel position 0.
  engine_.Frame().Fill(LightFrameEntry::Of(ColourAt(0), level));
  if (info_.multiColor == 0) return;
  for (int c = 0; c < kGridColumns; ++c)
    for (int r = 0; r < kGridRows; ++r)
      if (const uint8_t key = KeyAt(c, r); key != kFirstNoKey) Paint(key, WheelAt(c * 8), level);
}

void CKeyboardEffects::StepStatic() {
  info_ = engine_.GetLightInfo();
  const uint8_t level = BrightnessOf(info_.light);
  if (info_.multiColor == 0)
    return engine_.Frame().Fill(LightFrameEntry::Of(CLightingEngine::StaticColour(info_), level));
  // Multicolour: the rings go out in steps of 12 wheel places, and every key outside them takes
  // the outermost ring's colour, 132.
  engine_.Frame().Fill(LightFrameEntry::Of(WheelAt((kRingCount - 1) * 12), level));
  for (int k = 0; k < kRingCount; ++k)
    for (uint8_t key : kRings[size_t(k)])
      if (key < kFirstNoKey) Paint(key, WheelAt(k * 12), level);
}

void CKeyboardEffects::StepFixedColour() {
  info_ = engine_.GetLightInfo();
  // fx 1, 2 and 3 pick wheel positions 25, 70 and 95; any other fx gives 174.
  const int position = info_.fx == 1 ? 25 : info_.fx == 2 ? 70 : info_.fx == 3 ? 95 : 174;
  engine_.Frame().Fill(LightFrameEntry::Of(WheelAt(position), BrightnessOf(info_.light)));
}

void CKeyboardEffects::SetCustomColours(std::span<const WheelColour> colours) {
  // The same lock is held by StepCustomLevels, so a step never paints a half-copied set.
  std::lock_guard lock(customLock_);
  // Cleared first, so keys past the end of a short span get a default colour; colours beyond the
  // table's size are dropped.
  customColours_ = {};
  std::copy_n(colours.begin(), std::min(colours.size(), customColours_.size()), customColours_.begin());
}

void CKeyboardEffects::StepCustomLevels() {
  info_ = engine_.GetLightInfo();
  const uint8_t level = BrightnessOf(info_.light);
  std::lock_guard lock(customLock_);
  for (int key = 0; key < kKeys; ++key) Paint(key, customColours_[size_t(key)], level);
}

// Each key's own wheel position moves on every step, starting from the positions OnReset seeded.
void CKeyboardEffects::StepWheelWalk() {
  info_ = engine_.GetLightInfo();
  const uint8_t level = BrightnessOf(info_.light);
  auto& lights = engine_.Lights();
  for (int key = 0; key < kKeys; ++key) {
    uint8_t& position = lights.wheel[size_t(key)];
    position = PhaseStep(info_.fx, kWheelLength, position, 1);
    Paint(key, WheelAt(position), level);
  }
}

void CKeyboardEffects::StepPeakColour() {
  info_ = engine_.GetLightInfo();
  // The first three peak values are taken as one colour. OnReset leaves peaks_ alone, so the
  // colour shown survives an effect change.
  const WheelColour colour{peaks_.values[0], peaks_.values[1], peaks_.values[2]};
  engine_.Frame().Fill(LightFrameEntry::Of(colour, BrightnessOf(info_.light)));
}

// ---- Reactive, random and scripted steps

void CKeyboardEffects::StepReactive() {
  info_ = engine_.GetLightInfo();
  auto& lights = engine_.Lights();
  CRippleState& ripple = engine_.Ripple();
  for (int key = 0; key < kMainKeys; ++key) {
    const uint8_t state = lights.reaction[size_t(key)];
    // A rising key gains 15 per step, capped at 255, so a neighbour in effect 25 reaches full from
    // 0 in 17 steps.
    if (state == 1) ripple.SetLevel(key, static_cast<uint8_t>(std::min(ripple.Level(key) + 15, 255)));
    if (state == 2) {
      // A falling key loses 5 per step, so 51 steps from full. At 0 its state returns to idle.
      const int level = std::max(ripple.Level(key) - 5, 0);
      ripple.SetLevel(key, static_cast<uint8_t>(level));
      if (level == 0) lights.reaction[size_t(key)] = 0;
    }
  }
  ShowKeyLevels(kKeys);
}

void CKeyboardEffects::StepWaveReactive() {
  info_ = engine_.GetLightInfo();
  // fx 1 is passed to PhaseStep in place of info_.fx, so this phase, which colours newly lit keys,
  // does not follow the fx setting.
  engine_.SetPhase(PhaseStep(1, kWheelLength, engine_.GetPhase(), 1));
  auto& lights = engine_.Lights();
  for (int key = 0; key < kMainKeys; ++key) {
    // Effect 8: a lit key's own colour moves on.
    if (info_.selectItem == 8 && engine_.Ripple().Level(key) != 0)
      lights.wheel[size_t(key)] = WheelPlus(lights.wheel[size_t(key)], 7);
    // Decaying before the fronts move lets the keys under a front show at full in this step.
    engine_.Ripple().Decay(key, 9);
  }
  StepWaveRows();
  LightWaveKeys();
  ShowKeyLevels(kKeys);
}

void CKeyboardEffects::StepCentreWaves() {
  info_ = engine_.GetLightInfo();
  engine_.SetPhase(PhaseStep(1, kWheelLength, engine_.GetPhase(), 1));
  for (int key = 0; key < kMainKeys; ++key) engine_.Ripple().Decay(key, 13);
  StepWaveRows();
  // Reseeded after the move, so a new full-height wave from column 10 lights in the same step the
  // old one left.
  if (!AnyWave()) SeedColumn(10, kAllRows);
  LightWaveKeys();
  ShowKeyLevels(kKeys);
}

void CKeyboardEffects::StepEdgeWaves() {
  info_ = engine_.GetLightInfo();
  engine_.SetPhase(PhaseStep(1, kWheelLength, engine_.GetPhase(), 1));
  for (int key = 0; key < kMainKeys; ++key) engine_.Ripple().Decay(key, 16);
  StepWaveRows();
  if (!AnyWave()) {
    // Seeding the fronts directly, not through SeedColumn, sends each edge wave sideways only.
    waveRows_[1][0] = kAllRows;                 // from the left edge, moving right
    waveRows_[0][kGridColumns - 1] = kAllRows;  // from the right edge, moving left
  }
  LightWaveKeys();
  ShowKeyLevels(kKeys);
}

void CKeyboardEffects::StepRain() {
  info_ = engine_.GetLightInfo();
  auto& lights = engine_.Lights();
  for (int key = 0; key < kMainKeys; ++key) engine_.Ripple().Decay(key, 10);
  for (int drop = 0; drop < 6; ++drop) {
    // Six drops per step at random places in the sweep order; one key may be hit twice, and keys
    // outside the order never get drops.
    const uint8_t key = kKeyOrder[size_t(Random(kKeyOrderLength))];
    engine_.Ripple().SetLevel(key, 255);
    lights.wheel[key] = static_cast<uint8_t>(Random(kWheelLength));
  }
  ShowKeyLevels(kKeys);
}

void CKeyboardEffects::StepTwinkle() {
  info_ = engine_.GetLightInfo();
  const uint8_t level = BrightnessOf(info_.light);
  auto& lights = engine_.Lights();
  for (int key = 0; key < kMainKeys; ++key) {
    const auto k = size_t(key);
    lights.phase[k] = static_cast<uint8_t>((lights.phase[k] + 1) % kBreathingLength);
    // A key picks a new random colour each time its breathing phase wraps to 0, that is, at its
    // dimmest.
    if (lights.phase[k] == 0) lights.wheel[k] = static_cast<uint8_t>(Random(kWheelLength));
    Paint(key, ColourAt(lights.wheel[k]), Scale(BreathingAt(lights.phase[k]), level));
  }
}

void CKeyboardEffects::StepStrips() {
  info_ = engine_.GetLightInfo();
  auto& lights = engine_.Lights();
  for (int key = 0; key < kMainKeys; ++key) engine_.Ripple().Decay(key, 24);
  // A strip every third step.
  if (lights.steps++ % 3 == 0) {
    const int strip = sweepPlace_;
    sweepPlace_ = (sweepPlace_ + 1) % kStripCount;
    for (uint8_t key : Strip(strip)) {
      engine_.Ripple().SetLevel(key, 255);
      // Strip n has colour 21n, so strip 8 (11 keys) gets 168.
      lights.wheel[key] = static_cast<uint8_t>(strip * 21 % kWheelLength);
    }
  }
  ShowKeyLevels(kKeys);
}

void CKeyboardEffects::StepKeyOrderSweep() {
  info_ = engine_.GetLightInfo();
  auto& lights = engine_.Lights();
  for (int key = 0; key < kMainKeys; ++key) engine_.Ripple().Decay(key, 32);
  // Non-zero fx walks forward through the order and zero walks backward; adding kKeyOrderLength -
  // 1 keeps the remainder non-negative, so from place 0 a backward step reaches 106.
  sweepPlace_ =
      info_.fx != 0 ? (sweepPlace_ + 1) % kKeyOrderLength : (sweepPlace_ + kKeyOrderLength - 1) % kKeyOrderLength;
  const uint8_t key = kKeyOrder[size_t(sweepPlace_)];
  engine_.Ripple().SetLevel(key, 255);
  lights.wheel[key] = static_cast<uint8_t>(sweepPlace_ * 2 % kWheelLength);
  ShowKeyLevels(kKeys);
}

// scriptStep_ 0..9 lights the groups and 10..19 the pairs, each in colour 19 per stage. From 20, a
// wave runs from kScriptReactionKey until kScriptLastKey has lit and faded again, or 60 wave steps
// have passed. Then the script starts over at 0.
void CKeyboardEffects::StepScript() {
  constexpr int kWaveStage = kScriptGroupCount + kScriptPairCount;
  // A wave that never reaches the last key still ends.
  constexpr int kLongestWave = 60;
  info_ = engine_.GetLightInfo();
  auto& lights = engine_.Lights();
  CRippleState& ripple = engine_.Ripple();
  for (int key = 0; key < kMainKeys; ++key) ripple.Decay(key, 14);
  const auto light = [&](uint8_t key, int colour) {
    // Free places (170) and other indexes past the real keys are skipped.
    if (key >= kFirstNoKey) return;
    ripple.SetLevel(key, 255);
    lights.wheel[key] = static_cast<uint8_t>(colour % kWheelLength);
  };
  if (scriptStep_ < kScriptGroupCount) {
    for (uint8_t key : kScriptGroups[size_t(scriptStep_)]) light(key, scriptStep_ * 19);
  } else if (scriptStep_ < kWaveStage) {
    const int pair = scriptStep_ - kScriptGroupCount;
    for (uint8_t key : kScriptPairs[size_t(pair)]) light(key, pair * 19);
  } else {
    if (scriptStep_ == kWaveStage) {
      waveRows_ = {};
      scriptLastKeyLit_ = false;
      light(kScriptReactionKey, 0);
      StartWaveAt(kScriptReactionKey);
    }
    StepWaveRows();
    LightWaveKeys();
    // Latched, so a last key that is dark only because the wave has not reached it yet does not
    // end the script.
    if (ripple.Level(kScriptLastKey) != 0) scriptLastKeyLit_ = true;
    const bool over =
        (scriptLastKeyLit_ && ripple.Level(kScriptLastKey) == 0) || scriptStep_ - kWaveStage >= kLongestWave;
    // Set to -1 so that the increment below restarts the script at 0.
    if (over) scriptStep_ = -1;
  }
  ++scriptStep_;
  ShowKeyLevels(kKeys);
}

// ---- Effect 29: the audio styles

void CKeyboardEffects::StepAudio() {
  info_ = engine_.GetLightInfo();
  AudioTerms terms;
  // The levels of this step; a step without a new block sees silence.
  terms.v = std::exchange(audioLevels_, {});
  terms.audio = engine_.GetAudioLightInfo();
  // A style from a file that this program does not know plays the first one.
  if (terms.audio.audioMode >= kAudioStyles) terms.audio.audioMode = 0;
  terms.level = BrightnessOf(info_.light);
  terms.wheel = terms.audio.sevenColorFlags != 0;
  terms.fg = {terms.audio.fgColorR, terms.audio.fgColorG, terms.audio.fgColorB};
  terms.bk = {terms.audio.bkColorR, terms.audio.bkColorG, terms.audio.bkColorB};
  ++audioSteps_;
  // Style 3 moves its colour phase itself, by the loudness it measures.
  if (terms.audio.audioMode != 3) audioColourPhase_ = PhaseStep(info_.fx, kWheelLength, audioColourPhase_, 1);
  switch (terms.audio.audioMode) {
    case 0:
      AudioColumnBars(terms, false);
      // audioOffset_ runs 0..24. Style 0 moves it every 31 steps, styles 1 and 6 every step.
      if (audioSteps_ % 31 == 0) audioOffset_ = PhaseStep(info_.fx, 25, audioOffset_, 1);
      break;
    case 1:
      AudioCentreBars(terms);
      audioOffset_ = PhaseStep(info_.fx, 25, audioOffset_, 1);
      break;
    case 2:
      AudioReactive(terms);
      break;
    case 3:
      AudioRings(terms);
      break;
    case 4:
      AudioColumnBars(terms, true);
      break;
    case 5:
      AudioRowBars(terms);
      break;
    case 6:
      AudioAlternatingBars(terms);
      audioOffset_ = PhaseStep(info_.fx, 25, audioOffset_, 1);
      break;
    default:
      break;
  }
}

// A key fades only when it starts its bar, has no key before it, or the key before it has dimmed
// below `lit`. A bar therefore fades key by key from its start; otherwise a key holds its level.
void CKeyboardEffects::DecayBarKey(int key, int inner, bool barStart, int lit, int curve) {
  CRippleState& ripple = engine_.Ripple();
  if (barStart || inner >= kFirstNoKey || ripple.Level(inner) < lit) ripple.Decay(key, curve);
}

void CKeyboardEffects::ShowAudioKey(const AudioTerms& terms, int key, int cp) {
  const int level = engine_.Ripple().Level(key);
  // Above 9 the key shows the wheel or foreground colour scaled by its level; at 9 or less it
  // shows the background at full brightness.
  if (level > 9) Paint(key, terms.wheel ? WheelAt(cp) : terms.fg, Scale(terms.level, level));
  else Paint(key, terms.bk, terms.level);
}

void CKeyboardEffects::AudioColumnBars(const AudioTerms& terms, bool peaks) {
  CRippleState& ripple = engine_.Ripple();
  auto& lights = engine_.Lights();
  int cp = audioColourPhase_;
  for (int c = 0; c < kGridColumns; ++c) {
    // Style 4 rotates which level feeds which column by audioOffset_; style 0 uses level c for
    // column c.
    const int quiet = peaks ? terms.Q((audioOffset_ + 1 + c) % effect_input::kAudioLevelCount) : terms.Q(c);
    // Rows h and below are lit, with h = (quiet + 100) * rows / 600. With six rows, for example,
    // the loudest level gives h = 1 (rows 1..5), and silence gives h = 7, which lights nothing.
    const int h = (quiet + 100) * kGridRows / 600;
    for (int r = 0; r < kGridRows; ++r) {
      const uint8_t key = KeyAt(c, r);
      if (key != kFirstNoKey) DecayBarKey(key, KeyAt(c, r - 1), r == 0, peaks ? 5 : 10, 29);
    }
    if (!peaks) {
      for (int r = h; r < kGridRows; ++r)
        if (const uint8_t key = KeyAt(c, r); key != kFirstNoKey) ripple.SetLevel(key, 255);
    } else {
      // One key per column, held until the column's bottom key has faded.
      const uint8_t bottom = KeyAt(c, kGridRows - 1);
      // A column's peak key is freed once the column's bottom key has faded below 10, or at once
      // if that place has no key.
      if (peakFlags_[size_t(c)] != 0 && (bottom == kFirstNoKey || ripple.Level(bottom) < 10)) peakFlags_[size_t(c)] = 0;
      const uint8_t key = KeyAt(c, h);  // no key for a row outside the grid
      if (peakFlags_[size_t(c)] == 0 && key != kFirstNoKey) {
        ripple.SetLevel(key, 255);
        lights.wheel[key] = static_cast<uint8_t>(cp);
        peakFlags_[size_t(c)] = 1;
      }
    }
    for (int r = 0; r < kGridRows; ++r)
      if (const uint8_t key = KeyAt(c, r); key != kFirstNoKey) ShowAudioKey(terms, key, peaks ? lights.wheel[key] : cp);
    cp = WheelPlus(cp, 10);
  }
}

void CKeyboardEffects::AudioCentreBars(const AudioTerms& terms) {
  CRippleState& ripple = engine_.Ripple();
  for (int r = 0; r < kGridRows; ++r) {
    // Each row splits at column 8/9, with a bar toward the split on each side. The left bar covers
    // a..8 from a rotated level and the right bar 9..21-b from level 1+2r. Both give 2 for the
    // loudest level and 14 for silence, so silence lights neither half.
    const int a = (terms.Q((audioOffset_ + 3 * (r + 1)) % effect_input::kAudioLevelCount) + 100) * 12 / 600;
    const int b = (terms.Q(1 + 2 * r) + 100) * 12 / 600;
    int cp = audioColourPhase_;
    for (int c = 0; c < kGridColumns; ++c, cp = WheelPlus(cp, 7)) {
      const uint8_t key = KeyAt(c, r);
      if (key == kFirstNoKey) continue;
      // Each half fades starting from its outer end: column 0 on the left, columns 21 and up on
      // the right.
      if (c <= 8) DecayBarKey(key, KeyAt(c - 1, r), c == 0, 10, 29);
      else DecayBarKey(key, KeyAt(c + 1, r), c >= 21, 10, 29);
      if ((c >= a && c <= 8) || (c >= 9 && c <= 21 - b)) ripple.SetLevel(key, 255);
      ShowAudioKey(terms, key, cp);
    }
  }
}

void CKeyboardEffects::AudioReactive(const AudioTerms& terms) {
  StepWaveRows();
  LightWaveKeys();
  auto& lights = engine_.Lights();
  for (int key = 0; key < kKeys; ++key) {
    // All kKeys keys fade and step their colour by 9, so keys lit by the fronts cycle colour as
    // they fade.
    engine_.Ripple().Decay(key, 29);
    uint8_t& position = lights.wheel[size_t(key)];
    position = PhaseStep(1, kWheelLength, position, 9);
    ShowAudioKey(terms, key, position);
  }
}

void CKeyboardEffects::AudioRings(const AudioTerms& terms) {
  int quiet = 0;
  for (int i = 0; i < effect_input::kAudioLevelCount; ++i) quiet += terms.Q(i);
  // The average quietness, scaled to 0..20: 20 for silence and 0 for the loudest. It is used both
  // as the phase step and as the ring cut-off.
  const int loudness = quiet / effect_input::kAudioLevelCount * 20 / 600;
  audioColourPhase_ = PhaseStep(info_.fx, kWheelLength, audioColourPhase_, static_cast<uint8_t>(loudness));
  CRippleState& ripple = engine_.Ripple();
  auto& lights = engine_.Lights();
  int cp = audioColourPhase_;
  for (int k = 0; k < kRingCount; ++k, cp = WheelPlus(cp, 9)) {
    for (uint8_t key : kRings[size_t(k)]) {
      if (key >= kFirstNoKey) continue;
      // Rings below 20 minus that value light: an average of 300 gives 10, so rings 0..9 light and
      // 10..11 fade; silence lights none, and the loudest lights all 12. Only keys in the rings
      // are painted by this style.
      if (k < 20 - loudness) {
        ripple.SetLevel(key, 255);
        lights.wheel[key] = static_cast<uint8_t>(cp);
      } else {
        ripple.Decay(key, 0);
      }
      Paint(key, WheelAt(lights.wheel[key]), Scale(terms.level, ripple.Level(key)));
    }
  }
}

void CKeyboardEffects::AudioRowBars(const AudioTerms& terms) {
  const int32_t bands[kGridRows] = {terms.Band(0, 1),  terms.Band(2, 4),   terms.Band(5, 7),
                                    terms.Band(8, 11), terms.Band(12, 16), terms.Band(17, 23)};
  CRippleState& ripple = engine_.Ripple();
  for (int r = 0; r < kGridRows; ++r) {
    // Row r uses band 5 - r, counted from the last band. Columns 0..last light, with last = C -
    // (quiet + 100) * C / 600; silence gives a negative last and lights nothing.
    const int last = kGridColumns - (Quietness(bands[kGridRows - 1 - r]) + 100) * kGridColumns / 600;
    int cp = audioColourPhase_;
    for (int c = 0; c < kGridColumns; ++c, cp = WheelPlus(cp, 3)) {
      const uint8_t key = KeyAt(c, r);
      if (key == kFirstNoKey) continue;
      // Each row bar fades starting from its far end, columns 21 and up.
      DecayBarKey(key, KeyAt(c + 1, r), c >= 21, 10, 29);
      if (c <= last) ripple.SetLevel(key, 255);
      ShowAudioKey(terms, key, cp);
    }
  }
}

void CKeyboardEffects::AudioAlternatingBars(const AudioTerms& terms) {
  const int32_t bands[kGridRows] = {terms.Band(0, 1),  terms.Band(2, 3),   terms.Band(4, 6),
                                    terms.Band(7, 10), terms.Band(11, 15), terms.Band(16, 20)};
  CRippleState& ripple = engine_.Ripple();
  int cp = audioColourPhase_;
  for (int r = 0; r < kGridRows; ++r) {
    // Quietness scaled to 0..C; silence gives C, so neither form of row drives any column.
    const int quiet = Quietness(bands[r]) * kGridColumns / 600;
    const bool even = r % 2 == 0;
    // Odd rows mirror the even ones (columns 0..22 - quiet), so silence
    // drives no column in either; only columns inside the grid are driven.
    const int first = even ? quiet : 0;
    const int last = even ? kGridColumns - 1 : kGridColumns - 1 - quiet;
    for (int c = 0; c < kGridColumns; ++c) {
      const uint8_t key = KeyAt(c, r);
      if (key == kFirstNoKey) continue;
      if (even) DecayBarKey(key, KeyAt(c - 1, r), c <= 1, 10, 29);
      else DecayBarKey(key, KeyAt(c + 1, r), c >= 21, 10, 29);
      if (c >= first && c <= last) ripple.SetLevel(key, 255);
      ShowAudioKey(terms, key, cp);
      // The colour moves on only past lit keys in wheel mode, and carries on from row to row.
      if (terms.wheel && ripple.Level(key) > 9) cp = WheelPlus(cp, 2);
    }
  }
}

}  // namespace koru
