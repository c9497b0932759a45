#include "keys/KeyText.h"

#include "keys/ActionTables.h"
#include "keys/DefaultKeyTable.h"
#include "keys/KeyTables.h"

namespace koru::keys {
namespace {

constexpr uint8_t kKeyboardType = 0x20;

std::optional<KeyText> IdOf(std::span<const ActionRow> table, std::optional<int> row) {
  if (!row) return std::nullopt;
  return KeyText::Id(table[*row].name);
}

// The names of the keys that make up a keyboard code: its modifier keys, then
// its key, in table order. A modifier row counts when its bit is set in p1 and
// a key row when its usage is p2, so that Ctrl+Shift+A reads so; a usage
// without a row names nothing, rather than the modifiers alone or every key.
std::vector<std::string> PartsOf(KeyCode code) {
  std::vector<std::string> parts;
  bool keyNamed = code.p2 == 0;
  for (const KeyTableRow& row : KeyTable()) {
    if (row.code.type != code.type) continue;
    const bool modifierRow = row.code.p1 != 0 && row.code.p2 == 0;
    const bool keyRow = row.code.p1 == 0 && row.code.p2 != 0;
    if (modifierRow && (code.p1 & row.code.p1) == row.code.p1) {
      parts.emplace_back(row.name);
    } else if (keyRow && row.code.p2 == code.p2 && !keyNamed) {
      parts.emplace_back(row.name);
      keyNamed = true;
    }
  }
  if (!keyNamed) parts.clear();
  return parts;
}

std::optional<KeyText> KeyboardKeyText(KeyCode code, KeyTextFor target) {
  // Keyboard codes are named by keyboard rows only: a modifier combination
  // whose bytes happen to equal a media key's is still a combination.
  for (const KeyTableRow& row : KeyTable()) {
    if (row.code.type == kKeyboardType && row.code.p1 == code.p1 && row.code.p2 == code.p2)
      return KeyText::Id(row.name);
  }
  if (code.p1 == 0 && code.p2 == 0)
    return KeyText::Id(target == KeyTextFor::KeyboardFnLayer ? "close_text" : "com_key_nothing");
  // The normal layer names a Ctrl shortcut by what it does; elsewhere it is Right Ctrl and its key.
  if (target == KeyTextFor::KeyboardNormalLayer) {
    if (std::optional<KeyText> shortcut = IdOf(ShortcutActionTable(), FindActionRow(ShortcutActionTable(), code)))
      return shortcut;
  }
  std::vector<std::string> parts = PartsOf(code);
  if (parts.empty()) return std::nullopt;
  return KeyText{std::move(parts), {}};
}

std::optional<KeyText> SpecialKeyText(KeyCode code) {
  if (code.type == 0xA0 && code.p1 == 0x02) return KeyText::Id("mouse_key_smart_key");
  if (code.type == 0xA0 && code.p1 == 0x00) return KeyText::Id("com_key_nothing");
  if (const char* name = KeyNameOfCode(code)) return KeyText::Id(name);
  return std::nullopt;
}

}  // namespace

std::string KeyText::Display(const std::function<std::string(std::string_view id)>& textOf) const {
  if (ids.empty()) return literal;
  std::string text;
  for (const std::string& id : ids) {
    if (!text.empty()) text += '+';
    text += textOf(id);
  }
  return text;
}

std::optional<KeyText> KeyTextOf(KeyCode code, KeyTextFor target, std::span<const std::string> macroNames) {
  const bool mouse = target == KeyTextFor::Mouse;
  switch (code.type) {
    case 0x00:
    case 0x20:
      return KeyboardKeyText(code, target);
    case 0x10:
      return IdOf(MouseButtonTable(), FindActionRowByP1(MouseButtonTable(), code));
    case 0x11:
      return KeyText::Id((code.p2 & 0x80) != 0 ? "mouse_key_right_Swing" : "mouse_key_left_Swing");
    case 0x12:
      return KeyText::Id((code.p2 & 0x80) != 0 ? "mouse_key_down_Swing" : "mouse_key_up_Swing");
    case 0x13:
      return IdOf(DpiActionTable(), FindActionRowByP1(DpiActionTable(), code));
    case 0x14:
      return KeyText::Id("mouse_key_fire_key");
    case 0x16:
      return KeyText::Id("mouse_key_DPI_shift");
    case 0x22:
      // Document commands 0..8 are named as the first nine Ctrl shortcuts.
      if (code.p1 == 0 && code.p2 <= 8) return KeyText::Id(ShortcutActionTable()[code.p2].name);
      return std::nullopt;
    case 0x23:
      if (code.p1 == 0 && code.p2 == 0) return KeyText::Id("show_window");
      return std::nullopt;
    case 0x30:
      return IdOf(MediaActionTable(), FindActionRow(MediaActionTable(), code));
    case 0x40:
      return IdOf(SystemActionTable(), FindActionRow(SystemActionTable(), code));
    case 0x70:
    case 0x71:
      if (code.p1 < macroNames.size()) return KeyText::Literal(macroNames[code.p1]);
      return std::nullopt;
    case 0x72:
      if (!mouse) break;
      if (code.p1 < kGunSlotNames.size()) return KeyText::Id(kGunSlotNames[code.p1]);
      return std::nullopt;
    case 0xA0:
      return SpecialKeyText(code);
    case 0xD0:
      if (mouse) break;
      return SpecialKeyText(code);
    case 0x15:
    case 0x21:
    case 0x50:
    case 0x60:
    case 0xB0:
    case 0xC0:
      return std::nullopt;
    default:
      break;
  }
  return KeyText::Literal(kUnknownActionText);
}

const char* KeyNameOfCode(KeyCode code) {
  std::optional<int> row = FindKeyTableRow(code);
  return row ? KeyTable()[*row].name : nullptr;
}

const char* DefaultKeyName(int key) {
  std::span<const KeyCode> table = DefaultKeyboardTable();
  if (key < 0 || key >= static_cast<int>(table.size())) return nullptr;
  return KeyNameOfCode(table[key]);
}

}  // namespace koru::keys
