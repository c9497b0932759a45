/*
 * Turns a light frame into the headset's twelve fixed-order output reports and sends only the ones
 * that differ from what was last sent. Building first splits the lights into red, green and blue
 * planes of level-scaled values. Each report then copies one block of one plane for one
 * controller. The sender keeps per-report state, the last bytes and whether they are known to have
 * arrived, which Forget clears.
 */
#include "devices/core/HeadsetLightReports.h"

#include <algorithm>

#include "devices/core/LightFrame.h"
#include "transport/CHidDevice.h"

namespace koru::headset {
namespace {

struct ReportSlot {
  uint8_t controller;
  uint8_t block;
};
// Blocks 0xAA..0xAC are red, green and blue of the lower lights, 0xAD..0xAF of the upper ones.
constexpr ReportSlot kOrder[kReportsPerFrame] = {
    {0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD}, {0x22, 0xAB}, {0x22, 0xAE},
    {0x44, 0xAB}, {0x44, 0xAE}, {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF},
};
constexpr uint8_t kFirstBlock = 0xAA;
constexpr uint8_t kFirstUpperBlock = 0xAD;

}  // namespace

uint8_t ColourValue(uint8_t colour, uint8_t level) {
  // Example: colour 255 at level 255 gives 65025 / 256 = 254, which is clamped down to 247.
  return static_cast<uint8_t>(std::min(colour * level / 256, int{kMaxValue}));
}

FrameReports BuildFrameReports(const CLightFrame& frame) {
  std::array<std::array<uint8_t, kLightCount>, 3> planes{};
  const int lights = std::min(frame.Size(), kLightCount);
  for (int i = 0; i < lights; ++i) {
    const LightFrameEntry e = frame.Get(i);
    const auto at = static_cast<size_t>(i);
    planes[0][at] = ColourValue(e.red, e.level);
    planes[1][at] = ColourValue(e.green, e.level);
    planes[2][at] = ColourValue(e.blue, e.level);
  }
  FrameReports reports{};
  const LightReport* before = nullptr;
  for (size_t r = 0; r < kReportsPerFrame; ++r) {
    LightReport& report = reports[r];
    const ReportSlot slot = kOrder[r];
    report[0] = kReportId;
    report[kController] = slot.controller;
    report[kBlock] = slot.block;
    const bool upper = slot.block >= kFirstUpperBlock;
    // The block's offset from 0xAA modulo 3 picks the plane: 0xAA and 0xAD read red, 0xAB and 0xAE
    // green.
    const auto& plane = planes[static_cast<size_t>((slot.block - kFirstBlock) % 3)];
    const int first = upper ? kLowerBlockLights : 0;
    const int count = upper ? kLightCount - kLowerBlockLights : kLowerBlockLights;
    for (int i = 0; i < count; ++i) report[kValues + size_t(i)] = plane[size_t(first + i)];
    // The headset's firmware reads seven values from every report.
    if (upper && before != nullptr) report[kValues + 6] = (*before)[kValues + 6];
    before = &report;
  }
  return reports;
}

int CLightReportSender::Send(CHidDevice& endpoint, const FrameReports& reports) {
  int sent = 0;
  for (size_t r = 0; r < kReportsPerFrame; ++r) {
    // Skipped only when the report is known to have arrived with exactly these bytes.
    if (known_[r] && sent_[r] == reports[r]) continue;
    if (!endpoint.SetOutputReport(reports[r].data(), static_cast<uint32_t>(kReportSize))) {
      // Clearing known forces this report to be sent again with the next frame even if its bytes
      // do not change.
      known_[r] = false;
      continue;
    }
    sent_[r] = reports[r];
    known_[r] = true;
    ++sent;
  }
  return sent;
}

}  // namespace koru::headset
