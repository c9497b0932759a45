/*
 * Renumbers a macro key code from its library number to a slot index, growing the shared used list
 * so that repeated numbers share one slot.
 */
#include "devices/core/MacroSlots.h"

#include <algorithm>

#include "keys/KeyCode.h"

namespace koru {

bool AssignMacroSlot(KeyAssignment& code, int macroCount, std::vector<int>& used) {
  if (!KeyCode::FromPacked(code.Packed()).IsMacro()) return true;
  if (code.b1 >= macroCount) return false;
  auto it = std::find(used.begin(), used.end(), code.b1);
  if (it == used.end()) it = used.insert(used.end(), code.b1);
  // Example: with used {7, 2}, code 2 becomes slot 1 and a new code 5 is appended as slot 2.
  code.b1 = static_cast<uint8_t>(it - used.begin());
  return true;
}

}  // namespace koru
