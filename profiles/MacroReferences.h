#pragma once
// Keys refer to macros by their position in the device's macro list (type
// 0x70 or 0x71, p1 the position). Deleting macro m moves every later macro
// one place up, so every key list of the device is corrected with it.
#include <vector>

#include "profiles/ProfileRecords.h"

namespace koru {

// Whether a normal or Fn assignment of the list refers to macro m.
bool KeysUseMacro(const std::vector<KeyListItem>& keys, int m);
// References to m become the key's default; later ones move down by one.
// True when anything changed.
bool CorrectForDeletedMacro(std::vector<KeyListItem>& keys, int m);

}  // namespace koru
