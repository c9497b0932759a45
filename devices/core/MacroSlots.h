#pragma once
// The devices number the macros their key tables use by slot: a macro's
// position in the downloaded image, in order of first use.
#include <vector>

#include "profiles/ProfileRecords.h"

namespace koru {

// Replaces a macro code's number by its slot (appending a new macro to
// `used`); false, leaving the code, for a number beyond the library. Other
// codes pass unchanged.
bool AssignMacroSlot(KeyAssignment& code, int macroCount, std::vector<int>& used);

}  // namespace koru
