/*
 * Holds the macro editor's mouse events and names macro events by their Type and Button. Button
 * rows come first, each button bit with its down row (state 0x81) then its up row (0x01); the four
 * move rows follow from kFirstMove in MoveDirection order, so MoveRow can index them directly. Key
 * events are named from KeyTable instead.
 */
#include "keys/MacroMouseEvents.h"

#include <iterator>

#include "keys/KeyTables.h"

namespace koru::keys {
namespace {

using enum MouseEventKind;
constexpr MacroMouseRow kRows[] = {
    {Button, 0x01, 0x81, "mouse_key_left"},     {Button, 0x01, 0x01, "mouse_key_left"},
    {Button, 0x02, 0x81, "mouse_key_right"},    {Button, 0x02, 0x01, "mouse_key_right"},
    {Button, 0x04, 0x81, "mouse_key_middle"},   {Button, 0x04, 0x01, "mouse_key_middle"},
    {Button, 0x10, 0x81, "mouse_key_forward"},  {Button, 0x10, 0x01, "mouse_key_forward"},
    {Button, 0x08, 0x81, "mouse_key_back"},     {Button, 0x08, 0x01, "mouse_key_back"},
    {Move, 0, 0x84, "mouse_move_to_left_text"}, {Move, 0, 0x04, "mouse_move_to_right_text"},
    {Move, 0, 0x85, "mouse_move_to_up_text"},   {Move, 0, 0x05, "mouse_move_to_down_text"},
};
constexpr int kFirstMove = 10;
// Keeps kFirstMove true: a new button row must move it.
static_assert(std::size(kRows) == kFirstMove + 4);

}  // namespace

std::span<const MacroMouseRow> MacroMouseEventTable() { return kRows; }

// Relies on the enum values 0..3 following the row order: Up (2) gives row 12,
// "mouse_move_to_up_text".
const MacroMouseRow& MoveRow(MoveDirection direction) { return kRows[kFirstMove + static_cast<int>(direction)]; }

std::optional<int> FindMouseButtonRow(uint8_t button, bool down) {
  const uint8_t state = down ? 0x81 : 0x01;
  for (int row = 0; row < kFirstMove; ++row) {
    if (kRows[row].button == button && kRows[row].state == state) return row;
  }
  return std::nullopt;
}

const char* MacroMouseEventName(uint8_t type, uint8_t button, bool down) {
  if (type == 1) {
    const std::optional<int> row = FindMouseButtonRow(button, down);
    return row ? kRows[*row].name : nullptr;
  }
  if (type == 4 || type == 5) {
    // Type 4 going down gives 0x84, the left move row; going up gives 0x04, the right move row.
    const uint8_t state = static_cast<uint8_t>(type | (down ? 0x80 : 0));
    for (int row = kFirstMove; row < static_cast<int>(std::size(kRows)); ++row) {
      if (kRows[row].state == state) return kRows[row].name;
    }
  }
  return nullptr;
}

const char* MacroKeyEventName(uint8_t type, uint8_t button) {
  const auto table = KeyTable();
  if (type == 10) {
    // Type 10 carries the key's usage as p2 of a keyboard code with no modifier bits.
    const std::optional<int> row = FindKeyTableRow(KeyCode::Keyboard(0, button));
    return row ? table[static_cast<size_t>(*row)].name : nullptr;
  }
  if (type == 9) {
    // Only an exact match of a modifier row's p1 names the event, unlike PartsOf, which tests
    // bits.
    for (int row = 0; row < kModifierRows; ++row) {
      if (table[static_cast<size_t>(row)].code.p1 == button) return table[static_cast<size_t>(row)].name;
    }
  }
  return nullptr;
}

}  // namespace koru::keys
