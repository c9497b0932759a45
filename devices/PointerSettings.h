#pragma once
// The mouse profile's pointer values ("SystemStages") as the desktop takes
// them. They live in the profile only; the mouse never gets them, and the
// desktop only when the user chose so (platform/DesktopPointerSettings.h).
#include "platform/DesktopPointerSettings.h"
#include "profiles/ProfileRecords.h"

namespace koru::pointer {

// A hand-edited profile may hold anything: the values come clamped to what
// the pointer page offers.
PointerValues ToDesktop(const MouseSystemStages& stages);

}  // namespace koru::pointer
