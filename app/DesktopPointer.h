#pragma once
// The mouse profile's pointer values on their way to the desktop: only when
// the user opted in (kApplyPointerToDesktopValue = 1 in the program's
// settings), through the backend of the desktop in use.
#include <functional>
#include <memory>

#include "platform/DesktopPointerSettings.h"

namespace koru {

class SettingsStore;

using DesktopPointerFactory = std::function<std::unique_ptr<IDesktopPointerSettings>()>;

// Hands `values` to `backend` when the user opted in; a null backend is made
// with `make` on the first such call only (`looked` remembers it was tried, so
// a desktop without one is not looked for again). False when nothing was
// applied or the desktop refused a value.
bool ApplyPointerValuesIfChosen(const SettingsStore& settings, std::shared_ptr<IDesktopPointerSettings>& backend,
                                bool& looked, const DesktopPointerFactory& make, const PointerValues& values);

}  // namespace koru
