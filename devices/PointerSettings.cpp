#include "devices/PointerSettings.h"

#include <algorithm>

namespace koru::pointer {

int Clamp(PointerSetting setting, int value) {
  switch (setting) {
    case PointerSetting::Speed:
      return std::clamp(value, kMinSpeed, kMaxSpeed);
    case PointerSetting::WheelLines:
      return std::clamp(value, kMinWheelLines, kMaxWheelLines);
    case PointerSetting::DoubleClickTime:
      return std::clamp(value, kMinDoubleClickMs, kMaxDoubleClickMs);
    case PointerSetting::Precision:
    case PointerSetting::PageScroll:
      return value != 0 ? 1 : 0;
  }
  return 0;
}

void Set(MouseSystemStages& stages, PointerSetting setting, int value) {
  const auto v = static_cast<uint16_t>(Clamp(setting, value));
  switch (setting) {
    case PointerSetting::Speed:
      stages.mouseSpeed = v;
      break;
    case PointerSetting::WheelLines:
      stages.wheelScrollLines = v;
      break;
    case PointerSetting::DoubleClickTime:
      stages.doubleClickTime = v;
      break;
    case PointerSetting::Precision:
      stages.pointerPrecision = v;
      break;
    case PointerSetting::PageScroll:
      stages.scrollPage = v;
      break;
  }
}

int Get(const MouseSystemStages& stages, PointerSetting setting) {
  switch (setting) {
    case PointerSetting::Speed:
      return Clamp(setting, stages.mouseSpeed);
    case PointerSetting::WheelLines:
      return Clamp(setting, stages.wheelScrollLines);
    case PointerSetting::DoubleClickTime:
      return Clamp(setting, stages.doubleClickTime);
    case PointerSetting::Precision:
      return Clamp(setting, stages.pointerPrecision);
    case PointerSetting::PageScroll:
      return Clamp(setting, stages.scrollPage);
  }
  return 0;
}

PointerValues ToDesktop(const MouseSystemStages& stages) {
  PointerValues values;
  values.speed = Get(stages, PointerSetting::Speed);
  values.wheelLines = Get(stages, PointerSetting::WheelLines);
  values.doubleClickMs = Get(stages, PointerSetting::DoubleClickTime);
  values.precision = Get(stages, PointerSetting::Precision) != 0;
  values.pageScroll = Get(stages, PointerSetting::PageScroll) != 0;
  return values;
}

}  // namespace koru::pointer
