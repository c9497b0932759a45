#pragma once
// The headset's lights as it takes them: plain HID output reports of 17 bytes
// rather than commands. Each of its two light controllers (0x22, 0x44) gets
// every colour plane of the 13 lights in two blocks, lights 0..6 and 7..12;
// a frame is twelve reports in a fixed order. A value is colour x level / 256,
// at most 247.
//
// Used on the user-interface thread only (the tab item's refresh).
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

class CHidDevice;
class CLightFrame;

namespace koru::headset {

inline constexpr int kLightCount = 13;
inline constexpr size_t kReportSize = 17;
inline constexpr size_t kReportsPerFrame = 12;
inline constexpr uint8_t kReportId = 0xFF;
inline constexpr uint8_t kMaxValue = 247;
// Report bytes: controller, block, then the values from byte 4.
inline constexpr size_t kController = 1;
inline constexpr size_t kBlock = 2;
inline constexpr size_t kValues = 4;
// The lower block holds lights 0..6, the upper one lights 7..12.
inline constexpr int kLowerBlockLights = 7;

using LightReport = std::array<uint8_t, kReportSize>;
using FrameReports = std::array<LightReport, kReportsPerFrame>;

uint8_t ColourValue(uint8_t colour, uint8_t level);

// The frame's first 13 lights (further ones are not the headset's) as the
// twelve reports, in the order the headset takes them. A six-value report
// repeats in its byte 10 the seventh value of the report before it.
FrameReports BuildFrameReports(const CLightFrame& frame);

// Sends a frame's reports, each only when its bytes differ from what that
// report last carried: a still effect costs nothing after its first frame.
class CLightReportSender {
 public:
  // The reports that changed, through the endpoint's output report. A report
  // that fails is tried again with the next frame. Returns how many went out.
  int Send(CHidDevice& endpoint, const FrameReports& reports);
  // The headset may show anything now (plugged anew, lit by someone else):
  // the next frame goes out whole.
  void Forget() { known_.reset(); }

 private:
  FrameReports sent_{};
  std::bitset<kReportsPerFrame> known_;
};

}  // namespace koru::headset
