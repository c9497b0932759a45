#pragma once
// The keyboard's factory key table: the code of each key of its picture
// ("key_N"), as the keyboard reports the key under each of its LEDs. Rows
// 126..169 stand for no key and share the code of no real key's row.
#include <span>

#include "keys/KeyCode.h"

namespace koru::keys {

inline constexpr int kKeyboardRows = 170;
// Keys 0..125 are real keys; the rest are placeholders.
inline constexpr int kKeyboardKeys = 126;
inline constexpr int kFnKey = 110;

// All 170 rows.
std::span<const KeyCode> DefaultKeyboardTable();
// The keys the Fn layer keeps for the keyboard's own functions.
std::span<const int> FnReservedKeys();

}  // namespace koru::keys
