/*
 * Applies a mouse profile's pointer values to the desktop only when the settings opt in, creating
 * the backend at most once.
 */
#include "app/DesktopPointer.h"

#include "platform/qt/SettingsStore.h"

namespace koru {

bool ApplyPointerValuesIfChosen(const SettingsStore& settings, std::shared_ptr<IDesktopPointerSettings>& backend,
                                bool& looked, const DesktopPointerFactory& make, const PointerValues& values) {
  if (settings.ReadDword(kProgramSettingsSection, kApplyPointerToDesktopValue, 0) != 1) return false;
  // A null result or an empty factory still sets looked, so later calls return false without
  // trying again.
  if (!backend && !looked && make) backend = make();
  looked = true;
  return backend && backend->Apply(values);
}

}  // namespace koru
