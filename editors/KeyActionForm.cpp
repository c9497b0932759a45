/*
 * Translates between the key panel's form values and a KeyCode of type, p1 and p2. BuildKeyAction
 * picks by category: it reads a lookup table row, packs the typed numbers into bit fields, or
 * falls back to the stored or factory action. ShowKeyAction goes the other way, choosing the
 * category from the action's type and unpacking its fields. The modifier helpers map a captured
 * modifier row to its box and a box to its p1 bit.
 */
#include "editors/KeyActionForm.h"

#include <charconv>
#include <optional>
#include <span>

#include "keys/ActionTables.h"
#include "keys/KeyTables.h"

namespace koru::keyset {
namespace {

// An empty row (-1) or a row past the table gives nullopt, and callers then keep the stored
// action.
std::optional<KeyCode> TableRow(std::span<const keys::ActionRow> table, int row) {
  if (row < 0 || row >= static_cast<int>(table.size())) return std::nullopt;
  return table[static_cast<size_t>(row)].code;
}

// It keeps the low 8 bits, e.g. "300" gives 300 & 0xFF = 44, and text that is not a number gives
// 0.
uint8_t Low8(std::string_view text) { return static_cast<uint8_t>(ReadNumber(text) & 0xFF); }

uint8_t DelayAndSpeed(std::string_view delay, std::string_view speed) {
  // Delay fills the high nibble and speed the low one: delay "3" and speed "20" (20 & 0x0F = 4)
  // give 0x34.
  return static_cast<uint8_t>((Low8(delay) & 0x0F) << 4 | (Low8(speed) & 0x0F));
}

int RowOr(std::optional<int> row, int none) { return row ? *row : none; }

}  // namespace

int ReadNumber(std::string_view text) {
  int value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // The '+' is skipped by hand because from_chars accepts only '-'. Trailing text or overflow
  // makes the whole edit read 0, e.g. "12a" gives 0.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return 0;
  return value;
}

KeyCode BuildKeyAction(const KeyActionForm& form, KeyCode stored, KeyCode defaults, PanelKind kind, int macroCount) {
  switch (form.category) {
    case kMouseButton:
      return TableRow(keys::MouseButtonTable(), form.mouseButton).value_or(stored);
    case kDpi:
      return TableRow(keys::DpiActionTable(), form.dpi).value_or(stored);
    case kMedia:
      return TableRow(keys::MediaActionTable(), form.media).value_or(stored);
    case kSystem:
      return TableRow(keys::SystemActionTable(), form.system).value_or(stored);
    case kShortcut:
      return TableRow(keys::ShortcutActionTable(), form.shortcut).value_or(stored);
    case kSwing: {
      // The count keeps 7 bits and right sets bit 7, so 5 to the right gives p2 0x85.
      const uint8_t count = Low8(form.swingCount) & 0x7F;
      return {0x11, DelayAndSpeed(form.swingDelay, form.swingSpeed),
              static_cast<uint8_t>(form.swingDirection == 1 ? count | 0x80 : count)};
    }
    case kWheel: {
      const uint8_t count = Low8(form.wheelCount) & 0x7F;
      // Down is the count's two's complement: 3 down is 0xFD.
      const uint8_t p2 = form.wheelDirection == 1 ? static_cast<uint8_t>((128 - count) | 0x80) : count;
      return {0x12, DelayAndSpeed(form.wheelDelay, form.wheelSpeed), p2};
    }
    case kFire:
      // Interval and shots go to p1 and p2 with 8 bits each and no table check.
      return {0x14, Low8(form.fireInterval), Low8(form.fireShots)};
    case kKeyboardKey:
      if (kind == PanelKind::Keyboard) {
        // No key checked keeps the key's action; it never falls to the first key.
        if (form.layoutKey < 0 || form.layoutKey >= keys::kLayoutKeys) return stored;
        return keys::LayoutKeyTable()[static_cast<size_t>(form.layoutKey)];
      }
      // The usage is the one captured last (held in the stored action).
      return {0x20, ModifierBitsOfBox(form.modifierBox),
              static_cast<uint8_t>(form.keyTextId.empty() || stored.type != 0x20 ? 0 : stored.p2)};
    case kMacro: {
      // A macro index that is none or past macroCount keeps the stored action.
      if (form.macro < 0 || form.macro >= macroCount) return stored;
      const auto p1 = static_cast<uint8_t>(form.macro);
      // Repeat mode stores its count in p2 under type 0x71. The other modes use type 0x70 with the
      // mode in p2, and an out-of-range mode becomes 0.
      if (form.playMode == kRepeatPlayMode) return {0x71, p1, Low8(form.repeatCount)};
      return {0x70, p1,
              static_cast<uint8_t>(form.playMode >= 0 && form.playMode < kRepeatPlayMode ? form.playMode : 0)};
    }
    case kGunKey:
      if (form.gun < 0 || form.gun >= kGunSlots) return stored;
      return {0x72, static_cast<uint8_t>(form.gun), 0};
    default:
      // kDefault and any unknown category give the factory action.
      return defaults;
  }
}

void ShowKeyAction(KeyCode action, KeyCode defaults, int macroCount, KeyActionForm& form) {
  // Equality with the factory action is checked before the type, so a factory action always shows
  // as kDefault whatever its type.
  if (action == defaults) {
    form.category = kDefault;
    return;
  }
  const auto number = [](int value) { return std::to_string(value); };
  switch (action.type) {
    case 0x10:
      form.category = kMouseButton;
      form.mouseButton = RowOr(keys::FindActionRow(keys::MouseButtonTable(), action), -1);
      return;
    case 0x11:
      form.category = kSwing;
      form.swingDelay = number(action.p1 >> 4);
      form.swingSpeed = number(action.p1 & 0x0F);
      form.swingCount = number(action.p2 & 0x7F);
      form.swingDirection = (action.p2 & 0x80) != 0 ? 1 : 0;
      return;
    case 0x12:
      form.category = kWheel;
      form.wheelDelay = number(action.p1 >> 4);
      form.wheelSpeed = number(action.p1 & 0x0F);
      if ((action.p2 & 0x80) != 0) {
        // This inverts the wheel packing: p2 0xFD gives 0xFD & 0x7F = 125, then 128 - 125 = 3
        // down.
        form.wheelCount = number(128 - (action.p2 & 0x7F));
        form.wheelDirection = 1;
      } else {
        form.wheelCount = number(action.p2);
        form.wheelDirection = 0;
      }
      return;
    case 0x13:
      form.category = kDpi;
      form.dpi = RowOr(keys::FindActionRow(keys::DpiActionTable(), action), -1);
      return;
    case 0x14:
      form.category = kFire;
      form.fireInterval = number(action.p1);
      form.fireShots = number(action.p2);
      return;
    case 0x20: {
      form.category = kKeyboardKey;
      // Both pages' fields are filled, since the form does not know which device it shows.
      form.layoutKey = RowOr(keys::FindLayoutKey(action), -1);
      // The mouse page's capture field: the key's name and its one modifier box.
      const std::optional<int> row = keys::FindKeyTableRow(KeyCode::Keyboard(0, action.p2));
      form.keyTextId = action.p2 != 0 && row ? keys::KeyTable()[static_cast<size_t>(*row)].name : "";
      form.modifierBox = 0;
      // p1 must equal one modifier row's p1 exactly, and the last matching row wins; a p1 that
      // matches no row leaves box 0.
      for (int r = 0; r < keys::kModifierRows; ++r) {
        if (action.p1 == keys::KeyTable()[static_cast<size_t>(r)].code.p1) form.modifierBox = ModifierBoxOfRow(r);
      }
      // A keyboard action that also appears in the shortcut table shows as that shortcut instead.
      if (const std::optional<int> shortcut = keys::FindActionRow(keys::ShortcutActionTable(), action)) {
        form.category = kShortcut;
        form.shortcut = *shortcut;
      }
      return;
    }
    case 0x30:
      form.category = kMedia;
      form.media = RowOr(keys::FindActionRow(keys::MediaActionTable(), action), -1);
      return;
    case 0x40:
      form.category = kSystem;
      form.system = RowOr(keys::FindActionRow(keys::SystemActionTable(), action), -1);
      return;
    case 0x70:
    case 0x71: {
      form.category = kMacro;
      // An index at or past macroCount shows no macro and no play mode, and hides the repeat
      // count.
      const bool known = action.p1 < macroCount;
      form.macro = known ? action.p1 : -1;
      if (action.type == 0x70) {
        form.playMode = known && action.p2 < kRepeatPlayMode ? action.p2 : -1;
        form.repeatVisible = false;
      } else {
        form.playMode = known ? kRepeatPlayMode : -1;
        form.repeatVisible = known;
        form.repeatCount = number(action.p2);
      }
      return;
    }
    case 0x72:
      form.category = kGunKey;
      form.gun = action.p1 < kGunSlots ? action.p1 : -1;
      return;
    // Type 0xB0 shows the shortcut category with no row selected.
    case 0xB0:
      form.category = kShortcut;
      form.shortcut = -1;
      return;
    default:
      form.category = kNoCategory;
      return;
  }
}

int ModifierBoxOfRow(int keyTableRow) {
  if (keyTableRow < 0 || keyTableRow >= keys::kModifierRows) return -1;
  // Rows 0..3 are the left Ctrl, Shift, Alt, Win; 4..7 the right ones.
  return keyTableRow % 4 + 1;
}

uint8_t ModifierBitsOfBox(int box) {
  // Box 3 gives 1 << 2 = 0x04; box 0, a negative box, or a box of 5 or more gives 0.
  if (box <= 0 || box >= kModifierBoxes) return 0;
  return static_cast<uint8_t>(1u << (box - 1));
}

}  // namespace koru::keyset
