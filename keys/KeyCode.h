#pragma once
// A key's code as the devices, the key tables and the profiles hold it: three
// bytes, type then two parameters (a keyboard usage, a mouse button, a macro
// number, ...). The profiles store it packed as type << 16 | p1 << 8 | p2.
#include <cstdint>

namespace koru {

struct KeyCode {
  uint8_t type = 0;
  uint8_t p1 = 0;
  uint8_t p2 = 0;

  static constexpr KeyCode FromPacked(uint32_t packed) {
    return {static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed)};
  }
  // A keyboard key: modifier bits in p1, the HID keyboard usage in p2.
  static constexpr KeyCode Keyboard(uint8_t modifiers, uint8_t usage) { return {0x20, modifiers, usage}; }
  // A media key: the HID consumer usage, low byte in p1.
  static constexpr KeyCode Consumer(uint16_t usage) {
    return {0x30, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)};
  }
  constexpr uint32_t Packed() const { return uint32_t{type} << 16 | uint32_t{p1} << 8 | p2; }
  constexpr bool IsNone() const { return type == 0 && p1 == 0 && p2 == 0; }
  // A macro (by play mode or by repeat count): p1 is the macro's number in a
  // profile, its slot in the downloaded image on the device.
  constexpr bool IsMacro() const { return type == 0x70 || type == 0x71; }
  bool operator==(const KeyCode&) const = default;
};

}  // namespace koru
