#pragma once
// What a keyboard's notification code asks for. Decoding is pure so that the
// synchronisation thread only reads and decodes, and the page acts on the
// user-interface thread.
#include <cstdint>

namespace koru {

struct KeyboardNotification {
  enum class Kind {
    None,           // ignored
    Reload,         // the settings changed on the keyboard
    ReloadProfile,  // the profile changed too
    KeyDown,        // led
    KeyUp,          // led
    ProfileSwitch,  // profile; hasState: state (the mouse: its active DPI stage)
    Reaction,       // the mouse: a reaction on every light
  };
  Kind kind = Kind::None;
  int led = 0;
  uint8_t profile = 0;
  bool hasState = false;
  uint8_t state = 0;
  bool operator==(const KeyboardNotification&) const = default;
};

KeyboardNotification DecodeKeyboardNotification(uint16_t code);
// The mouse speaks the reload and profile codes of the keyboard, and its reaction code.
KeyboardNotification DecodeMouseNotification(uint16_t code);

}  // namespace koru
