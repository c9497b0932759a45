#pragma once
// A mouse's DPI stages store slider positions; this maps them to the DPI
// values the page shows and back, from the mouse's device information.
#include <cstdint>
#include <span>

namespace koru {

class DpiScale {
 public:
  // The sensor whose positions above kCurveStart count kCurveStep DPI each.
  static constexpr uint16_t kCurvedSensor = 0x3325;
  static constexpr int kCurveStart = 48;
  static constexpr int kCurveStep = 200;

  DpiScale() = default;
  DpiScale(uint16_t sensor, int step, int maxPosition, int lowest);
  // From the 34-byte device information block.
  static DpiScale FromDeviceInfo(std::span<const uint8_t> info);

  int MaxPosition() const { return maxPosition_; }
  int Lowest() const { return lowest_; }
  // A mouse that reports a step of 0 offers one value only: its edit is not typed into.
  bool IsTypable() const { return step_ > 0; }
  // The value at a position, clamped into the slider's range.
  int ValueAt(int position) const;
  // The edit's maximum: the value shown at the slider's end.
  int MaxValue() const { return ValueAt(maxPosition_); }
  // A typed value back to a position: below the lowest counts as the lowest,
  // whole steps are counted (truncating), the result lies in the slider's range.
  int PositionFor(int value) const;

 private:
  bool Curved() const { return sensor_ == kCurvedSensor; }

  uint16_t sensor_ = 0;
  int step_ = 0;
  int maxPosition_ = 0;
  int lowest_ = 0;
};

}  // namespace koru
