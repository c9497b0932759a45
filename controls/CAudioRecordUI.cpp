/*
 * Keeps a fixed window of 500 levels and paints them as bars on white. PushSample and SetSamples
 * clamp every level through Clamped and then invalidate. Painting reads the array as it stands and
 * passes both colours through the paint manager's adjustment when a manager is attached.
 */
#include "controls/CAudioRecordUI.h"

#include <algorithm>

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CRenderEngine.h"

namespace {

constexpr std::int32_t kRampLength = 256;
constexpr UIColor kPaper = 0xFFFFFFFF;
constexpr UIColor kInk = 0xFF000000;

std::int32_t Clamped(std::int32_t level) { return std::clamp(level, 0, CAudioRecordUI::kFullScale); }

}  // namespace

CAudioRecordUI::CAudioRecordUI() {
  for (std::int32_t i = 0; i < kRampLength; ++i) m_samples[static_cast<std::size_t>(i)] = i;
}

std::string CAudioRecordUI::GetClass() const { return kAudioRecordClass; }

void* CAudioRecordUI::GetInterface(std::string_view name) {
  if (koru::ui::EqualsNoCase(name, kAudioRecordClass)) return this;
  return CLabelUI::GetInterface(name);
}

void CAudioRecordUI::PushSample(std::int32_t level) {
  // The last sample falls off the end. Slot 0 is left holding a moved-from value, which the next
  // line overwrites.
  std::shift_right(m_samples.begin(), m_samples.end(), 1);
  m_samples.front() = Clamped(level);
  Invalidate();
}

void CAudioRecordUI::SetSamples(std::span<const std::int32_t> levels) {
  const std::size_t taken = std::min(levels.size(), kSampleCount);
  std::transform(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(taken), m_samples.begin(), Clamped);
  std::fill(m_samples.begin() + static_cast<std::ptrdiff_t>(taken), m_samples.end(), 0);
  Invalidate();
}

UIColor CAudioRecordUI::Adjusted(UIColor color) const { return m_pManager ? m_pManager->AdjustColor(color) : color; }

void CAudioRecordUI::PaintBkColor(QPainter& painter) {
  CRenderEngine::DrawColor(painter, m_rcItem, Adjusted(kPaper));
  const UIColor ink = Adjusted(kInk);
  const long long height = m_rcItem.GetHeight();
  // Bars sit two pixels apart, so a control 11 pixels wide draws samples 0..5 and hides the rest.
  for (std::size_t pos = 0; pos < kSampleCount && 2 * static_cast<long long>(pos) < m_rcItem.GetWidth(); ++pos) {
    // Bar top measured from the control's top. With a height of 100 and a level of 4096, the
    // offset is 100 - 4096*100/8192 = 50, so the bar fills the lower half.
    const auto offset = static_cast<int>(height - m_samples[pos] * height / kFullScale);
    const int x = m_rcItem.left + 2 * static_cast<int>(pos);
    // The bottom row stays white; a level of 0 draws no bar.
    CRenderEngine::DrawColor(painter, {x, m_rcItem.top + offset, x + 1, m_rcItem.bottom - 1}, ink);
  }
}
