/*
 * Converts the mouse profile's pointer stages to desktop values, clamping each number to the
 * pointer page's range (speed 0 becomes 1) and treating any non-zero switch as on.
 */
#include "devices/PointerSettings.h"

#include <algorithm>

namespace koru::pointer {

PointerValues ToDesktop(const MouseSystemStages& stages) {
  PointerValues values;
  values.speed = std::clamp<int>(stages.mouseSpeed, 1, 20);
  values.wheelLines = std::clamp<int>(stages.wheelScrollLines, 1, 20);
  values.doubleClickMs = std::clamp<int>(stages.doubleClickTime, 200, 900);
  values.precision = stages.pointerPrecision != 0;
  values.pageScroll = stages.scrollPage != 0;
  return values;
}

}  // namespace koru::pointer
