#pragma once
// Which LED sits under which key, learnt from the keyboard, and the two key
// tables the keyboard is sent (normal and Fn layer), with the macros they
// use. Only keys 0..125 are real: the placeholder rows share the code of key
// 104, so they never take an LED or an entry.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "keys/DefaultKeyTable.h"
#include "profiles/ProfileRecords.h"

namespace koru {

inline constexpr uint8_t kNoLed = 255;
inline constexpr size_t kKeyCodeBytes = 3;

struct KeyLedMaps {
  std::array<uint8_t, keys::kKeyboardRows> keyToLed;
  std::array<uint8_t, keys::kKeyboardRows> keyToFrame;
  KeyLedMaps() { Clear(); }
  void Clear();

  // ledKeyCodes: 3 bytes per LED (its key's factory code); ledFramePos: per LED
  // its frame and light-page position. The first LED carrying a key's code
  // wins; a position at or beyond the LED count is not used, so nothing is
  // ever written past the frame.
  static KeyLedMaps Build(std::span<const uint8_t> ledKeyCodes, std::span<const uint8_t> ledFramePos);
};

// The macro numbers the key list uses, in order of first use (a key's normal
// layer before its Fn layer); a macro's position here is its slot in the
// downloaded macro image. Numbers at or beyond macroCount are not counted.
std::vector<int> CollectUsedMacros(const KeyLedMaps& maps, std::span<const KeyListItem> keyList, int macroCount);

struct KeyTables {
  std::vector<uint8_t> normal;
  std::vector<uint8_t> fn;
};

// Both tables (LED order, 3 bytes per LED), starting from the keyboard's own
// codes. A macro code carries its slot; a macro beyond the library falls back
// to the key's default (normal layer) or to nothing (Fn layer). A key list
// shorter than the keyboard's keys counts the missing keys as unassigned.
KeyTables BuildKeyTables(std::span<const uint8_t> ledKeyCodes, const KeyLedMaps& maps,
                         std::span<const KeyListItem> keyList, int macroCount);

}  // namespace koru
