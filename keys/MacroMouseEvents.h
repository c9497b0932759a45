#pragma once
// The mouse events a macro holds, as the macro editor names and inserts them:
// a button going down or up, or a relative move by a distance. `state` is the
// event's Type with bit 7 set for "down", the form the macro image uses.
#include <cstdint>
#include <optional>
#include <span>

namespace koru::keys {

enum class MouseEventKind : uint8_t { Button, Move };

struct MacroMouseRow {
  MouseEventKind kind;
  uint8_t button;  // the button bit; moves take their distance instead
  uint8_t state;
  const char* name;  // text id
};

// Left, right, middle, forward, back (down then up each), then the moves
// left, right, up and down.
std::span<const MacroMouseRow> MacroMouseEventTable();

enum class MoveDirection : int { Left = 0, Right = 1, Up = 2, Down = 3 };
const MacroMouseRow& MoveRow(MoveDirection direction);
// The button row of a button bit going down or up; none for an unknown bit.
std::optional<int> FindMouseButtonRow(uint8_t button, bool down);
// The name of a macro event of Type `type` (1, 4 or 5) with Button `button`;
// null where there is none (Types 2 and 3, unknown buttons).
const char* MacroMouseEventName(uint8_t type, uint8_t button, bool down);
// The name of a key event (Type 10: a usage; Type 9: a modifier bit); null when none.
const char* MacroKeyEventName(uint8_t type, uint8_t button);

}  // namespace koru::keys
