#pragma once
// The values the keyboard's system page sets, with the ranges its controls
// offer. Locks, polling rate and voice sensitivity live in the keyboard's
// settings record as well; repeat rate and delay only in the profile.
#include "protocol/DeviceLayouts.h"

enum class KeyboardSetting {
  WinFlag,           // "winlockflag_option": the Windows key is locked
  WFlag,             // "wflag_option"
  Key6Flag,          // "6flag_option": six-key rollover
  Repeat,            // "repeat_rate_slider"
  RepeatDelay,       // "repeat_delay_check_" + N: (N + 1) x 250 ms
  PollingRate,       // "polling_rate_option_" + N
  VoiceSensitivity,  // "voice_sensitivity": how strongly the audio effects react
};

namespace koru::kbsystem {

inline constexpr int kMaxRepeat = 31;
inline constexpr int kMaxRepeatDelay = 3;
inline constexpr int kRepeatDelayStepMs = 250;
inline constexpr int kMaxPollingRate = settings::keyboard::kMaxPollingRate;
inline constexpr int kMinVoiceSensitivity = 1;
inline constexpr int kMaxVoiceSensitivity = 10;
// Used when the factory profile cannot be read.
inline constexpr int kFactoryRepeat = 31;
inline constexpr int kFactoryRepeatDelay = 1;

// Whether the page accepts `value` for `setting`.
constexpr bool InRange(KeyboardSetting setting, int value) {
  switch (setting) {
    case KeyboardSetting::WinFlag:
    case KeyboardSetting::WFlag:
    case KeyboardSetting::Key6Flag:
      return value == 0 || value == 1;
    case KeyboardSetting::Repeat:
      return value >= 0 && value <= kMaxRepeat;
    case KeyboardSetting::RepeatDelay:
      return value >= 0 && value <= kMaxRepeatDelay;
    case KeyboardSetting::PollingRate:
      return value >= 0 && value <= kMaxPollingRate;
    case KeyboardSetting::VoiceSensitivity:
      return value >= kMinVoiceSensitivity && value <= kMaxVoiceSensitivity;
  }
  return false;
}

// The settings the keyboard keeps in its record (and so are written to it).
constexpr bool InKeyboardRecord(KeyboardSetting setting) {
  return setting != KeyboardSetting::Repeat && setting != KeyboardSetting::RepeatDelay;
}

}  // namespace koru::kbsystem
