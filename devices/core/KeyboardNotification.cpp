/*
 * Turns a 16-bit notification code into a KeyboardNotification. Exact codes are tested before the
 * key ranges, and the profile codes are matched on the high byte only. The mouse decoder reuses
 * the keyboard one and drops key events.
 */
#include "devices/core/KeyboardNotification.h"

#include "protocol/DeviceLayouts.h"

namespace koru {

KeyboardNotification DecodeKeyboardNotification(uint16_t code) {
  using Kind = KeyboardNotification::Kind;
  if (code == notify::kReload) return {Kind::Reload};
  if (code == notify::kReloadProfile) return {Kind::ReloadProfile};
  // The offset from the pressed base is the LED.
  if (code >= notify::kKeyPressedBase && code < notify::kKeyReleasedBase)
    return {Kind::KeyDown, code - notify::kKeyPressedBase};
  // Releases cover the 256 codes from their base.
  if (code >= notify::kKeyReleasedBase && code < notify::kKeyReleasedBase + 256)
    return {Kind::KeyUp, code - notify::kKeyReleasedBase};
  const uint16_t high = code & 0xFF00;
  // The low four bits give the profile and, with state, bits 4 to 7 give the state: a low byte of
  // 0x32 means state 3 and profile 2.
  if (high == notify::kProfileSwitch) return {.kind = Kind::ProfileSwitch, .profile = uint8_t(code & 0x0F)};
  if (high == notify::kProfileAndState)
    return {.kind = Kind::ProfileSwitch,
            .profile = uint8_t(code & 0x0F),
            .hasState = true,
            .state = uint8_t((code >> 4) & 0x0F)};
  return {};
}

KeyboardNotification DecodeMouseNotification(uint16_t code) {
  using Kind = KeyboardNotification::Kind;
  if (code == notify::kMouseReaction) return {Kind::Reaction};
  const KeyboardNotification decoded = DecodeKeyboardNotification(code);
  // The mouse has no per-key events, so key codes decode to None.
  if (decoded.kind == Kind::KeyDown || decoded.kind == Kind::KeyUp) return {};
  return decoded;
}

}  // namespace koru
