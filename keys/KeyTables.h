#pragma once
// The key tables: every key the program can name, with its text id, its
// Windows virtual-key code (the index of an assignment built from the table),
// its key code, and how a keyboard event reaches the program: as a set-1 scan
// code from a keyboard hook, or as a Linux evdev code.
//
// A row number is the same in KeyTable and ScanCodeTable; the language files
// resolve the text ids ("keyboard_key_A") to display names.
#include <cstdint>
#include <optional>
#include <span>

#include "keys/KeyCode.h"

namespace koru::keys {

struct KeyTableRow {
  const char* name;     // text id
  uint16_t virtualKey;  // 0x101 is Enter with the extended flag (Num Enter); 0 where the key has none
  KeyCode code;
};

struct ScanCodeRow {
  uint16_t virtualKey;
  uint8_t scanCode;  // set 1
  uint8_t extended;  // 1 when the scan code arrives with the extended bit
  uint16_t evdev;    // linux/input-event-codes.h KEY_*, 0 where none
};

inline constexpr int kKeyTableRows = 142;
inline constexpr int kScanCodeRows = 113;
inline constexpr int kLayoutKeys = 126;
// KeyTable rows 0..7 are the modifier keys, in the order of their bits.
inline constexpr int kModifierRows = 8;
// The name list of the keys has one more entry than KeyTable: a key with no code.
inline constexpr const char* kColourKeyName = "keyboard_key_COLOR";
// An X11 key code (and Qt's native scan code on X11 and Wayland) is the evdev code + 8.
inline constexpr int kX11KeycodeOffset = 8;

std::span<const KeyTableRow> KeyTable();
// Rows 0..112 of KeyTable; the keys after them arrive with no scan code of their own.
std::span<const ScanCodeRow> ScanCodeTable();
// The code of each on-screen key of the keyboard's key assignment panel ("keyboard_key_" + position).
std::span<const KeyCode> LayoutKeyTable();

// First KeyTable row whose type, p1 and p2 equal the code's.
std::optional<int> FindKeyTableRow(KeyCode code);
// First ScanCodeTable row of a scan code and extended flag, as a keyboard hook reports them.
std::optional<int> FindScanCodeRow(uint8_t scanCode, bool extended);
// The ScanCodeTable (and KeyTable) row of an evdev key code; none for 0.
std::optional<int> FindEvdevRow(int evdev);
// The evdev code of a KeyTable row, 0 where the key has none.
int EvdevOfRow(int row);
// First LayoutKeyTable position whose p1 and p2 equal the code's.
std::optional<int> FindLayoutKey(KeyCode code);

}  // namespace koru::keys
