#pragma once
// What the mouse page offers the main window for its pointer page: the DPI
// stages' colours (picked in the colour picker) and the pointer values. The
// mouse page implements it beside its page class; the window reaches it
// through the page adapter, and every other kind simply lacks it.
// User-interface thread only.
#include <cstdint>
#include <optional>

#include "devices/PointerSettings.h"
#include "profiles/ProfileRecords.h"

namespace koru {

class IMousePointerPage {
 public:
  // The colour of DPI stage `stage` as opaque ARGB (0xFF, red, green, blue);
  // nothing for a stage the profile has not.
  virtual std::optional<std::uint32_t> DpiStageColour(int stage) const = 0;
  // The stage's red, green and blue bytes from `argb`; the DPI controls show
  // it, the profile is saved and the mouse's settings are written.
  virtual void SetDpiStageColour(int stage, std::uint32_t argb) = 0;
  // A value from its control into the profile's "SystemStages"
  // (koru::pointer::Set clamps it), and the profile saved. The mouse never gets it.
  virtual void ApplyPointerSetting(PointerSetting setting, int value) = 0;
  // The profile's pointer values as they are now.
  virtual MouseSystemStages PointerValues() const = 0;

 protected:
  ~IMousePointerPage() = default;
};

}  // namespace koru
