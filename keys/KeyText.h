#pragma once
// What a key's assignment is called on the device picture: the text a key
// button shows in its tooltip and compares with the name of its factory code.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keys/KeyCode.h"

namespace koru::keys {

// The keyboard names its two layers apart (an empty Fn entry reads "off"); the
// mouse names gun keys and shortcuts its own way.
enum class KeyTextFor { KeyboardNormalLayer, KeyboardFnLayer, Mouse };

// Either text ids, each resolved by the language and shown joined by "+"
// (ids may hold a "+" themselves: "keyboard_key_Num +"), or a text shown as it
// stands (a macro's own name).
struct KeyText {
  std::vector<std::string> ids;
  std::string literal;

  static KeyText Id(std::string id) { return {{std::move(id)}, {}}; }
  static KeyText Literal(std::string text) { return {{}, std::move(text)}; }
  std::string Display(const std::function<std::string(std::string_view id)>& textOf) const;
  bool operator==(const KeyText&) const = default;
};

// Shown for a code of a type the program does not know.
inline constexpr const char* kUnknownActionText = "关闭";

// The text of a code; none when the code has no name (the button keeps what it shows).
std::optional<KeyText> KeyTextOf(KeyCode code, KeyTextFor target, std::span<const std::string> macroNames);

// The KeyTable name of a code (type, p1 and p2 compared); null when none.
const char* KeyNameOfCode(KeyCode code);
// The name of a keyboard key's factory code (a row of DefaultKeyboardTable()); null when none.
const char* DefaultKeyName(int key);

}  // namespace koru::keys
