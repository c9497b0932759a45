/*
 * Finds and repairs the key assignments that refer to a macro by its list position, for use when a
 * macro is deleted. An assignment counts as a macro reference when b0 is 0x70 or 0x71, and its b1
 * is compared with the macro position.
 */
#include "profiles/MacroReferences.h"

namespace koru {
namespace {

bool IsMacroReference(const KeyAssignment& a) { return a.b0 == 0x70 || a.b0 == 0x71; }

// With m = 2: b1 of 2 becomes the fallback, 5 becomes 4, and 1 is left alone and reported as
// unchanged.
bool Correct(KeyAssignment& a, const KeyAssignment& fallback, int m) {
  if (!IsMacroReference(a)) return false;
  if (a.b1 == m) {
    a = fallback;
    return true;
  }
  if (a.b1 > m) {
    --a.b1;
    return true;
  }
  return false;
}

}  // namespace

bool KeysUseMacro(const std::vector<KeyListItem>& keys, int m) {
  for (const KeyListItem& item : keys) {
    for (const KeyAssignment* a : {&item.assignment, &item.fnAssignment}) {
      if (IsMacroReference(*a) && a->b1 == m) return true;
    }
  }
  return false;
}

bool CorrectForDeletedMacro(std::vector<KeyListItem>& keys, int m) {
  bool changed = false;
  for (KeyListItem& item : keys) {
    // The default assignment is the fallback for both the normal and the Fn slot; |= is used so
    // that both are always corrected.
    changed |= Correct(item.assignment, item.defaultAssignment, m);
    changed |= Correct(item.fnAssignment, item.defaultAssignment, m);
  }
  return changed;
}

}  // namespace koru
