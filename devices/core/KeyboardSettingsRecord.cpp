/*
 * Converts the keyboard's settings record to and from the page's lighting and system values.
 * Reading tests each limited byte and keeps the page's current value when the byte is out of
 * range. Writing starts from the previous record so that untouched bytes go back unchanged.
 * Effects pass between page index and device code through limits.effectCodes, and speed is
 * reversed in both directions.
 */
#include "devices/core/KeyboardSettingsRecord.h"

#include <algorithm>

namespace koru {
namespace {

namespace kb = settings::keyboard;

// The custom-group count is capped at kMaxCustomGroups whatever the limits report.
int CustomGroupLimit(const KeyboardRecordLimits& limits) { return std::min(limits.customGroups, kMaxCustomGroups); }

// Gives the index of the first matching code, or -1; with duplicate codes the lowest index wins.
int EffectOfCode(const KeyboardRecordLimits& limits, uint8_t code) {
  const auto it = std::find(limits.effectCodes.begin(), limits.effectCodes.end(), code);
  return it == limits.effectCodes.end() ? -1 : static_cast<int>(it - limits.effectCodes.begin());
}

}  // namespace

void ReadKeyboardRecord(const KeyboardRecord& r, const KeyboardRecordLimits& limits, KeyboardPageValues& values) {
  LightInfoData& light = values.light;
  const int effectCount = static_cast<int>(limits.effectCodes.size());
  // kKeepEffect, or a code with no effect, keeps the page's current selection.
  if (r[kb::kEffect] != kb::kKeepEffect) {
    const int effect = EffectOfCode(limits, r[kb::kEffect]);
    if (effect >= 0) light.selectItem = static_cast<uint8_t>(effect);
  }
  // A voice mode is taken only if its effect exists: with 31 effects, mode 9 gives effect 30 and
  // is accepted, while mode 10 gives 31 and is not. When the switch is set, that audio effect
  // replaces the effect read above.
  if (kFirstVoiceEffect + r[kb::kVoiceMode] < effectCount) {
    light.voiceLedMode = r[kb::kVoiceMode];
    if (r[kb::kVoiceModeSwitch] != 0) light.selectItem = static_cast<uint8_t>(kFirstVoiceEffect + r[kb::kVoiceMode]);
  }
  light.voiceLedModeSwitch = r[kb::kVoiceModeSwitch];
  if (r[kb::kBrightness] <= kb::kMaxLevel) light.light = r[kb::kBrightness];
  // The device stores speed reversed, so a device byte of 0 becomes kMaxLevel on the page and
  // kMaxLevel becomes 0.
  if (r[kb::kSpeed] <= kb::kMaxLevel) light.speed = static_cast<uint8_t>(kb::kMaxLevel - r[kb::kSpeed]);
  light.fx = r[kb::kDirection];
  light.multiColor = r[kb::kMultiColour];
  light.red = r[kb::kRed];
  light.green = r[kb::kGreen];
  light.blue = r[kb::kBlue];
  light.zzccLedMode = r[kb::kLedMode];
  if (r[kb::kCustomGroup] < CustomGroupLimit(limits)) light.customGroup = r[kb::kCustomGroup];
  light.voiceSensitivity = r[kb::kVoiceSensitivity];
  values.stages.wFlag = r[kb::kWFlag];
  values.stages.key6Flag = r[kb::kKey6Flag];
  values.stages.winFlag = r[kb::kWinFlag];
}

KeyboardRecord WriteKeyboardRecord(const KeyboardRecord& previous, const KeyboardPageValues& values,
                                   uint8_t activeProfile, const KeyboardRecordLimits& limits) {
  KeyboardRecord r = previous;
  const LightInfoData& light = values.light;
  r[kb::kActiveProfile] = activeProfile;
  // An effect without a device code, and the host-driven ones, leave the keyboard's own effect running.
  const int effect = light.selectItem;
  // An index past the code list, or one of the host-computed effects 29 and 30, writes kKeepEffect
  // so the keyboard keeps running its own effect.
  const bool known = effect < static_cast<int>(limits.effectCodes.size());
  const bool hostDriven = effect >= kHostEffectFirst && effect <= kHostEffectLast;
  r[kb::kEffect] = known && !hostDriven ? static_cast<uint8_t>(limits.effectCodes[effect]) : kb::kKeepEffect;
  // Page values are clamped rather than skipped, so an out-of-range brightness is written as
  // kMaxLevel.
  r[kb::kBrightness] = std::min(light.light, kb::kMaxLevel);
  // The speed is clamped first and then reversed, mirroring the read.
  r[kb::kSpeed] = static_cast<uint8_t>(kb::kMaxLevel - std::min(light.speed, kb::kMaxLevel));
  r[kb::kDirection] = light.fx;
  r[kb::kMultiColour] = light.multiColor;
  r[kb::kRed] = light.red;
  r[kb::kGreen] = light.green;
  r[kb::kBlue] = light.blue;
  r[kb::kCleared] = 0;
  r[kb::kLedMode] = light.zzccLedMode;
  r[kb::kWFlag] = static_cast<uint8_t>(values.stages.wFlag);
  r[kb::kKey6Flag] = static_cast<uint8_t>(values.stages.key6Flag);
  r[kb::kWinFlag] = static_cast<uint8_t>(values.stages.winFlag);
  // A polling rate above the limit leaves the previous record's byte in place.
  if (values.stages.pollingRate <= kb::kMaxPollingRate)
    r[kb::kPollingRate] = static_cast<uint8_t>(values.stages.pollingRate);
  // A custom group outside the capped count likewise keeps the previous byte.
  if (light.customGroup < CustomGroupLimit(limits)) r[kb::kCustomGroup] = light.customGroup;
  r[kb::kVoiceModeSwitch] = light.voiceLedModeSwitch;
  r[kb::kVoiceMode] = light.voiceLedMode;
  r[kb::kVoiceSensitivity] = light.voiceSensitivity;
  return r;
}

}  // namespace koru
