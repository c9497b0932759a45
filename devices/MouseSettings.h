#pragma once
// What the user sets on the mouse page's DPI, system and pointer pages; the
// main window reads the control and hands the value over.
namespace koru {

enum class MouseSetting {
  DpiPosition,       // a stage's slider position
  DpiStageEnabled,   // 0 or 1
  DpiStageSelected,  // the stage becomes the one in use
  DpiColour,         // red << 16 | green << 8 | blue
  PollingRate,       // 0..3
  PointerSpeed,      // 1..20
  DoubleClickTime,   // ms, 200..900
  WheelLines,        // 1..20
  PointerPrecision,  // 0 or 1
  ScrollPage,        // 0 or 1
};

}  // namespace koru
