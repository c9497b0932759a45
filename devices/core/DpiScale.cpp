/*
 * Converts between the slider positions a mouse's DPI stages store and the DPI values shown. The
 * scale is linear, step × position + lowest, except on the curved sensor, where positions past
 * kCurveStart add kCurveStep each. PositionFor inverts this by truncating and clamping.
 */
#include "devices/core/DpiScale.h"

#include <algorithm>

#include "protocol/DeviceLayouts.h"

namespace koru {

// Negative inputs are raised to 0, so a mouse reporting garbage still yields a usable scale.
DpiScale::DpiScale(uint16_t sensor, int step, int maxPosition, int lowest)
    : sensor_(sensor), step_(std::max(step, 0)), maxPosition_(std::max(maxPosition, 0)), lowest_(std::max(lowest, 0)) {}

DpiScale DpiScale::FromDeviceInfo(std::span<const uint8_t> info) {
  if (info.size() < info::kSize) return {};
  return {info::Read16(info.data(), info::kSensorCode), info[info::kDpiStep],
          info::Read16(info.data(), info::kMaxDpiPosition), info::Read16(info.data(), info::kLowestDpi)};
}

int DpiScale::ValueAt(int position) const {
  const int s = std::clamp(position, 0, maxPosition_);
  // Curved example with step 50 and lowest 100: position 50 gives 50 × 48 + 100 + 200 × 2 = 2900.
  if (Curved() && s > kCurveStart) return step_ * kCurveStart + lowest_ + kCurveStep * (s - kCurveStart);
  return s * step_ + lowest_;
}

int DpiScale::PositionFor(int value) const {
  if (step_ == 0) return 0;
  const int v = std::max(value, lowest_);
  const int curveStartValue = step_ * kCurveStart + lowest_;
  const int position =
      Curved() && v > curveStartValue ? kCurveStart + (v - curveStartValue) / kCurveStep : (v - lowest_) / step_;
  return std::clamp(position, 0, maxPosition_);
}

}  // namespace koru
