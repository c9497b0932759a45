#pragma once
// The pointer values of the mouse's cursor page, with the ranges its controls
// offer. They live in the mouse profile ("SystemStages") only; the mouse never
// gets them, and the desktop only when the user chose so.
#include "platform/DesktopPointerSettings.h"
#include "profiles/ProfileRecords.h"

enum class PointerSetting {
  Speed,            // "pointer_speed_slider": 1..20
  WheelLines,       // "scroll_speed_slider": lines per wheel notch, 1..100
  DoubleClickTime,  // "double_click_slider": 200..900 ms
  Precision,        // "pointer_precision_check": the pointer accelerates
  PageScroll,       // "scrolls_page_check": a notch scrolls a page
};

namespace koru::pointer {

inline constexpr int kMinSpeed = 1;
inline constexpr int kMaxSpeed = 20;
inline constexpr int kMinWheelLines = 1;
inline constexpr int kMaxWheelLines = 100;
inline constexpr int kMinDoubleClickMs = 200;
inline constexpr int kMaxDoubleClickMs = 900;

// `value` clamped to the setting's range (switches: 0 or 1).
int Clamp(PointerSetting setting, int value);
// Stores a value (clamped) into the profile's record.
void Set(MouseSystemStages& stages, PointerSetting setting, int value);
// The value a control shows (clamped: a hand-edited profile may hold anything).
int Get(const MouseSystemStages& stages, PointerSetting setting);
// The record's values as the desktop takes them.
PointerValues ToDesktop(const MouseSystemStages& stages);

}  // namespace koru::pointer
