/*
 * Converts between the page's lighting, DPI-stage, polling, screen and correction values and the
 * mouse's fixed-size settings record. WriteMouseRecord starts from a zeroed record, so any field
 * it does not set goes out as 0, and it clamps values to their ranges. ReadMouseRecord copies back
 * only the lighting and the active stage, and it skips any out-of-range byte so the current value
 * stays.
 */
#include "devices/core/MouseSettingsRecord.h"

#include <algorithm>

namespace koru {
namespace {

namespace ms = settings::mouse;
constexpr uint8_t kMaxLevel = settings::keyboard::kMaxLevel;

void Put16(MouseRecord& r, size_t at, uint16_t value) {
  r[at] = static_cast<uint8_t>(value);
  r[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

MouseRecord WriteMouseRecord(const MouseRecordValues& values, uint8_t activeProfile, const MouseScreen& screen,
                             std::span<const int> effectCodes) {
  MouseRecord r{};
  const LightInfoData& light = values.light;
  r[ms::kActiveProfile] = activeProfile;
  // The custom effects run on the host only; the mouse shows effect 0 meanwhile.
  const int effect = light.selectItem >= ms::kFirstCustomEffect ? 0 : light.selectItem;
  // An effect index with no device code leaves the effect byte at 0.
  if (effect < static_cast<int>(effectCodes.size())) r[ms::kEffect] = static_cast<uint8_t>(effectCodes[size_t(effect)]);
  r[ms::kBrightness] = std::min(light.light, kMaxLevel);
  // Speed is stored inverted against kMaxLevel: page speed 0 writes kMaxLevel, and page kMaxLevel
  // writes 0.
  r[ms::kSpeed] = static_cast<uint8_t>(kMaxLevel - std::min(light.speed, kMaxLevel));
  r[ms::kDirection] = light.fx;
  r[ms::kMultiColour] = light.multiColor;
  r[ms::kRed] = light.red;
  r[ms::kGreen] = light.green;
  r[ms::kBlue] = light.blue;
  r[ms::kPollingRate] = static_cast<uint8_t>(std::min<uint16_t>(values.system.reportRate, ms::kMaxPollingRate));
  r[ms::kActiveStage] = static_cast<uint8_t>(std::clamp(values.activeStage, 0, ms::kStages - 1));
  // Writes only as many stages as are given, at most kStages, each kStageBytes apart from
  // kFirstStage: flag, XY mode, two 16-bit DPI values, then colour.
  for (size_t i = 0; i < values.stages.size() && i < size_t{ms::kStages}; ++i) {
    const DpiStage& stage = values.stages[i];
    const size_t at = ms::kFirstStage + i * ms::kStageBytes;
    r[at] = stage.active;
    r[at + 1] = stage.xyMode;
    Put16(r, at + 2, stage.dpiX);
    Put16(r, at + 4, stage.dpiY);
    r[at + 6] = stage.red;
    r[at + 7] = stage.green;
    r[at + 8] = stage.blue;
  }
  r[ms::kScreenFlag] = screen.flag;
  Put16(r, ms::kScreenWidth, screen.width);
  Put16(r, ms::kScreenHeight, screen.height);
  // The first correction entry with a nonzero select supplies both values; with none selected they
  // stay 0.
  const auto chosen =
      std::find_if(values.correct.begin(), values.correct.end(), [](const CorrectItem& c) { return c.select != 0; });
  if (chosen != values.correct.end()) {
    r[ms::kCorrectMinSq] = chosen->minSq;
    r[ms::kCorrectPixThresh] = chosen->pixThresh;
  }
  return r;
}

void ReadMouseRecord(const MouseRecord& r, std::span<const int> effectCodes, int stageCount,
                     MouseRecordReading& values) {
  LightInfoData& light = values.light;
  const auto code = std::find(effectCodes.begin(), effectCodes.end(), r[ms::kEffect]);
  // The effect index is the position of the stored code in effectCodes; an unknown code keeps the
  // current effect.
  if (code != effectCodes.end()) light.selectItem = static_cast<uint8_t>(code - effectCodes.begin());
  if (r[ms::kBrightness] <= kMaxLevel) light.light = r[ms::kBrightness];
  // Reverses the inversion done on write; a byte above kMaxLevel keeps the current speed.
  if (r[ms::kSpeed] <= kMaxLevel) light.speed = static_cast<uint8_t>(kMaxLevel - r[ms::kSpeed]);
  light.multiColor = r[ms::kMultiColour];
  light.red = r[ms::kRed];
  light.green = r[ms::kGreen];
  light.blue = r[ms::kBlue];
  // The stage must be below both the page's stage count and kStages.
  if (r[ms::kActiveStage] < std::min(stageCount, ms::kStages)) values.activeStage = r[ms::kActiveStage];
}

}  // namespace koru
