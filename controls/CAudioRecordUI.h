#pragma once
// A level trace: one black bar per sample, one pixel wide with a pixel of gap,
// on white. Sample 0 is drawn at the left; new samples come in there and push
// the older ones right, so a narrow trace shows the newest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "toolkit/controls/CLabelUI.h"

inline constexpr const char* kAudioRecordClass = "AudioRecord";

class CAudioRecordUI : public CLabelUI {
 public:
  static constexpr std::size_t kSampleCount = 500;
  // The level that fills the control's full height.
  static constexpr std::int32_t kFullScale = 8192;
  using Samples = std::array<std::int32_t, kSampleCount>;

  // Starts with a ramp: samples 0..255 hold 0..255, the rest 0.
  CAudioRecordUI();
  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;

  const Samples& GetSamples() const { return m_samples; }
  // Levels are kept within 0..kFullScale, so no bar reaches outside the control.
  // The newest level goes to sample 0; the oldest falls off.
  void PushSample(std::int32_t level);
  // Replaces the trace, newest first; at most kSampleCount levels are taken,
  // the samples after them become 0.
  void SetSamples(std::span<const std::int32_t> levels);

  void PaintBkColor(QPainter& painter) override;
  // The base's fore image is not drawn.
  void PaintForeImage(QPainter&) override {}

 private:
  UIColor Adjusted(UIColor color) const;

  Samples m_samples{};
};
