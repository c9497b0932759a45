/*
 * Keeps one animation state per light record and advances all of them one pass at a time under a
 * single mutex, so a Replace never interleaves with a pass. Each pass first runs every light's
 * blink clock. It then paints the light according to the record's mode (breathing, steady,
 * spectrum, blinking or dark). Unknown modes leave the light as the effect drew it.
 */
#include "devices/core/LightRecordPlayer.h"

#include <algorithm>

#include "devices/core/LightFrame.h"
#include "devices/core/LightingTables.h"

using namespace koru::lighting;

void CLightRecordPlayer::Replace(std::vector<LightInfoData> records, uint64_t nowMs) {
  std::lock_guard lock(lock_);
  records_ = std::move(records);
  // The animations are rebuilt with one default state per record index.
  animations_.assign(records_.size(), {});
  for (size_t i = 0; i < records_.size(); ++i) {
    LightAnimation& a = animations_[i];
    a.stepTicks = SpeedTicksOf(records_[i].speed);
    a.toggleIntervalMs = uint64_t{a.stepTicks} * kBlinkMsPerTick;
    // Starting the clock now makes the first toggle come one full interval after the load.
    a.toggledMs = nowMs;
  }
}

size_t CLightRecordPlayer::RecordCount() const {
  std::lock_guard lock(lock_);
  return records_.size();
}

void CLightRecordPlayer::PlayPass(CLightFrame& frame, uint64_t nowMs) {
  std::lock_guard lock(lock_);
  // Only lights that have both a record and a frame entry are played.
  const int count = std::min(static_cast<int>(records_.size()), frame.Size());
  for (int i = 0; i < count; ++i) {
    const LightInfoData& r = records_[i];
    LightAnimation& a = animations_[i];
    const uint8_t level = BrightnessOf(r.light);
    const WheelColour own{r.red, r.green, r.blue};

    // Every light's blink clock runs, so a light switched to blinking keeps
    // the rhythm of its neighbours; only a blinking light moves its colour with it.
    if (nowMs - a.toggledMs >= a.toggleIntervalMs) {
      a.on = !a.on;
      a.toggledMs = nowMs;
      // The wheel advances 14 places, and a step past the last position restarts at 0 instead of
      // carrying the remainder.
      if (r.selectItem == kBlinking) a.colour = a.colour + 14 > kWheelLength - 1 ? 0 : a.colour + 14;
    }

    switch (r.selectItem) {
      case kBreathing: {
        // An invalid record leaves the frame entry as the effect drew it; the same holds for
        // spectrum.
        if (!r.valid) break;
        const WheelColour colour = r.multiColor ? WheelAt(a.colour) : own;
        // The phase advances by the clamped speed plus 4 on each pass, so a faster speed reaches
        // the end of the breathing table in fewer passes.
        const int next = a.phase + ClampLevel(r.speed) + 4;
        if (next >= kBreathingLength) {
          a.phase = 0;
          // The breathing colour stops at the end of the wheel.
          if (a.colour < kWheelLength - 1) ++a.colour;
        } else {
          a.phase = static_cast<uint8_t>(next);
        }
        // The breathing table's value is scaled by the record's brightness level.
        frame.Set(i, LightFrameEntry::Of(colour, Scale(BreathingAt(a.phase), level)));
        break;
      }
      case kSteady:
        frame.Set(i, LightFrameEntry::Of(own, level));
        break;
      case kSpectrum:
        if (!r.valid) break;
        // The spectrum colour moves one wheel place every stepTicks passes.
        if (++a.counter >= a.stepTicks) {
          a.counter = 0;
          a.colour = a.colour >= kWheelLength - 1 ? 0 : a.colour + 1;
        }
        frame.Set(i, LightFrameEntry::Of(WheelAt(a.colour), level));
        break;
      case kBlinking:
        frame.Set(i, a.on ? LightFrameEntry::Of(r.multiColor ? WheelAt(a.colour) : own, level) : LightFrameEntry{});
        break;
      case kDark:
        frame.Set(i, {});
        break;
      default:
        break;
    }
  }
}
