#pragma once
// The keyboard's settings record translated to and from the page's lighting
// and system values. What comes from the device (or a file) is range-checked:
// a value the program does not know leaves the page's current one, so a
// damaged record cannot select an effect, page or level that does not exist.
#include <array>
#include <cstdint>
#include <span>

#include "profiles/ProfileRecords.h"
#include "protocol/DeviceLayouts.h"

namespace koru {

using KeyboardRecord = std::array<uint8_t, settings::kKeyboard.readLength>;

// The custom group addresses page group x 512 in 16 bits: 128 would wrap onto page 0.
inline constexpr int kMaxCustomGroups = 128;
// The audio effects follow the others: the record's voice mode selects effect this + mode.
inline constexpr int kFirstVoiceEffect = 21;
// The two effects the host computes; the keyboard keeps its own effect meanwhile.
inline constexpr int kHostEffectFirst = 29;
inline constexpr int kHostEffectLast = 30;

struct KeyboardRecordLimits {
  std::span<const int> effectCodes;  // the device's code of each effect, by effect index
  int customGroups = 0;              // entries of the custom list
};

struct KeyboardPageValues {
  LightInfoData light;
  KeyboardSystemStages stages;
  bool operator==(const KeyboardPageValues&) const = default;
};

// Device to page: `values` holds the current values and keeps each one the
// record gives no valid replacement for. Repeat, repeat delay and polling rate
// are not read back.
void ReadKeyboardRecord(const KeyboardRecord& record, const KeyboardRecordLimits& limits, KeyboardPageValues& values);

// Page to device, starting from `previous` (the record last read) so the
// bytes the program does not interpret go back as they were.
KeyboardRecord WriteKeyboardRecord(const KeyboardRecord& previous, const KeyboardPageValues& values,
                                   uint8_t activeProfile, const KeyboardRecordLimits& limits);

}  // namespace koru
