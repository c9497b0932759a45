/*
 * Holds named amounts and paints them as a pie with a legend, or as pillars over a name band.
 * Layout helpers (SlotRect, GetPillarRect, GetPieRect, GetSliceAngles) derive every shape from
 * m_rcItem and the items at call time, so nothing is cached between paints. DoPaint picks the
 * view. The histogram may clear its image names when drawing them fails, and later paints then
 * fall back to colour or no shadow.
 */
#include "controls/CChartViewUI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CRenderEngine.h"

namespace {

// The series colours, the skin's accent first.
constexpr std::array<UIColor, 6> kSeriesColours = {0xFF22D3EE, 0xFFA78BFA, 0xFFF59E0B,
                                                   0xFF3B82F6, 0xFFEC4899, 0xFF9AA4B2};
// Side of the legend's colour square; in a 20-pixel row it starts (20 - 12) / 2 = 4 pixels down.
constexpr int kSwatch = 12;
// The pie's top, in the render engine's clockwise degrees from the x axis.
constexpr double kPieStart = -90;

// Colours repeat every six items: item 7 takes 7 % 6 = 1, the second colour.
UIColor SeriesColour(const CPaintManagerUI* manager, std::size_t index) {
  const UIColor colour = kSeriesColours[index % kSeriesColours.size()];
  return manager ? manager->AdjustColor(colour) : colour;
}

// NaN, infinities and negatives fail; 0 passes.
bool Acceptable(double value) { return std::isfinite(value) && value >= 0; }

}  // namespace

void* CChartViewUI::GetInterface(std::string_view name) {
  if (koru::ui::EqualsNoCase(name, kChartViewTag)) return this;
  return CControlUI::GetInterface(name);
}

bool CChartViewUI::AddItem(std::string_view text, double value) { return AddItemAt(m_items.size(), text, value); }

bool CChartViewUI::AddItemAt(std::size_t index, std::string_view text, double value) {
  // An index equal to the count appends, which is how AddItem works.
  if (index > m_items.size() || !Acceptable(value)) return false;
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), Item{std::string(text), value});
  Invalidate();
  return true;
}

bool CChartViewUI::RemoveItemAt(std::size_t index) {
  if (index >= m_items.size()) return false;
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
  Invalidate();
  return true;
}

void CChartViewUI::RemoveAllItems() {
  m_items.clear();
  Invalidate();
}

const CChartViewUI::Item* CChartViewUI::GetItem(std::size_t index) const {
  return index < m_items.size() ? &m_items[index] : nullptr;
}

void CChartViewUI::SetViewMode(int mode) {
  if (mode != kPie && mode != kHistogram) return;
  m_viewMode = mode;
  Invalidate();
}

void CChartViewUI::SetAttribute(std::string_view name, std::string_view value) {
  // The base sees every attribute first. Only the chart's own names reach Invalidate; any other
  // name returns early.
  CControlUI::SetAttribute(name, value);
  // The chart's own names and words are matched exactly.
  if (name == "view") {
    // A value word not matched here leaves the mode as it is.
    if (value == "pie") SetViewMode(kPie);
    else if (value == "histpgram") SetViewMode(kHistogram);
  } else if (name == "shadowimage") {
    m_shadowImage = value;
  } else if (name == "shadowimageheight") {
    m_shadowImageHeight = koru::ui::ParseInt(value);
  } else if (name == "pillarimage") {
    m_pillarImage = value;
  } else if (name == "pillarimagewidth") {
    m_pillarImageWidth = koru::ui::ParseInt(value);
  } else if (name == "showhtml") {
    // Only the exact word "true" sets the flag; anything else, "TRUE" included, clears it.
    m_showHtml = value == "true";
  } else if (name == "showtext") {
    m_showText = value == "true";
  } else if (name == "font") {
    m_fontIndex = koru::ui::ParseInt(value, -1);
  } else if (name == "textcolor") {
    m_textColor = koru::ui::ParseColor(value);
  } else {
    return;
  }
  Invalidate();
}

// Splits the width by integer division, so slots meet without gaps: width 100 with 3 items gives
// 0-33, 33-66 and 66-100. Callers pass index below the count, so count is at least 1 here.
UIRect CChartViewUI::SlotRect(std::size_t index) const {
  const long long width = m_rcItem.GetWidth();
  const auto count = static_cast<long long>(m_items.size());
  const auto i = static_cast<long long>(index);
  return {m_rcItem.left + static_cast<int>(i * width / count), m_rcItem.top,
          m_rcItem.left + static_cast<int>((i + 1) * width / count), m_rcItem.bottom - TextBand()};
}

std::optional<UIRect> CChartViewUI::GetPillarRect(std::size_t index) const {
  if (index >= m_items.size()) return std::nullopt;
  const UIRect slot = SlotRect(index);
  const int slotWidth = slot.GetWidth();
  // A set pillar width is capped at the slot's width; without one the pillar takes half the slot,
  // at least 1. A 33-wide slot gives 16, centred at left + 8.
  const int width = m_pillarImageWidth > 0 ? std::min(m_pillarImageWidth, slotWidth) : std::max(1, slotWidth / 2);
  const int left = slot.left + (slotWidth - width) / 2;
  const double largest = std::max_element(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
                           return a.value < b.value;
                         })->value;
  const int plotHeight = std::max(0, slot.GetHeight());
  // All amounts 0: no pillar has any height.
  const int height = largest > 0 ? static_cast<int>(std::lround(m_items[index].value / largest * plotHeight)) : 0;
  return UIRect{left, slot.bottom - height, left + width, slot.bottom};
}

int CChartViewUI::LegendWidth() const { return m_showText ? m_rcItem.GetWidth() / 3 : 0; }

UIRect CChartViewUI::GetPieRect() const {
  const int areaWidth = m_rcItem.GetWidth() - LegendWidth();
  // The square's side is the smaller of the area left of the legend and the control's height,
  // never below 0. The square is centred in that area and vertically in the control.
  const int side = std::max(0, std::min(areaWidth, m_rcItem.GetHeight()));
  const int left = m_rcItem.left + (areaWidth - side) / 2;
  const int top = m_rcItem.top + (m_rcItem.GetHeight() - side) / 2;
  return {left, top, left + side, top + side};
}

std::optional<std::pair<double, double>> CChartViewUI::GetSliceAngles(std::size_t index) const {
  if (index >= m_items.size()) return std::nullopt;
  // With amounts 1, 1, 2 the total is 4. Item 2 starts after 1 + 1, at 180 degrees, and sweeps
  // 180.
  const double total = std::accumulate(m_items.begin(), m_items.end(), 0.0,
                                       [](double sum, const Item& item) { return sum + item.value; });
  // An empty total has no slices to share out.
  if (total <= 0) return std::pair{0.0, 0.0};
  double before = 0;
  for (std::size_t i = 0; i < index; ++i) before += m_items[i].value;
  return std::pair{before / total * 360, m_items[index].value / total * 360};
}

std::string CChartViewUI::DestOf(const UIRect& rc) const {
  // Offsets relative to the control: with the control's left at 10, a rect starting at 15 gives 5.
  return "dest='" + std::to_string(rc.left - m_rcItem.left) + "," + std::to_string(rc.top - m_rcItem.top) + "," +
         std::to_string(rc.right - m_rcItem.left) + "," + std::to_string(rc.bottom - m_rcItem.top) + "'";
}

void CChartViewUI::DoPaint(QPainter& painter, const UIRect& paint) {
  // Nothing is drawn when the dirty area misses the control.
  if (!paint.Intersects(m_rcItem)) return;
  CControlUI::DoPaint(painter, paint);
  if (m_viewMode == kHistogram) PaintHistogram(painter);
  else PaintPie(painter);
}

void CChartViewUI::PaintPie(QPainter& painter) {
  if (m_items.empty()) return;
  const UIRect pie = GetPieRect();
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    // Angles from GetSliceAngles count from the top, so kPieStart turns them into the engine's
    // frame.
    const auto [start, sweep] = *GetSliceAngles(i);
    CRenderEngine::DrawPie(painter, pie, kPieStart + start, sweep, SeriesColour(m_pManager, i));
  }
  if (!m_showText) return;
  const int left = m_rcItem.right - LegendWidth();
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const int top = m_rcItem.top + static_cast<int>(i) * kLegendRow;
    // Rows stack down from the top. The first row that does not fit whole ends the legend.
    if (top + kLegendRow > m_rcItem.bottom) break;
    const int swatchTop = top + (kLegendRow - kSwatch) / 2;
    CRenderEngine::DrawColor(painter, {left, swatchTop, left + kSwatch, swatchTop + kSwatch},
                             SeriesColour(m_pManager, i));
    CRenderEngine::DrawText(painter, m_pManager, {left + kSwatch + 6, top, m_rcItem.right, top + kLegendRow},
                            m_items[i].text, m_textColor, m_fontIndex,
                            UI_TEXT_VCENTER | UI_TEXT_SINGLELINE | UI_TEXT_END_ELLIPSIS);
  }
}

void CChartViewUI::PaintHistogram(QPainter& painter) {
  const int band = TextBand();
  if (!m_shadowImage.empty()) {
    const int height = std::max(0, m_shadowImageHeight);
    // The shadow spans the full width, just above the name band.
    const UIRect shadow{m_rcItem.left, m_rcItem.bottom - height - band, m_rcItem.right, m_rcItem.bottom - band};
    // An image that cannot be drawn is not tried again; an empty place is no failure.
    if (!shadow.Intersect(m_rcItem).IsEmpty() && !DrawImage(painter, m_shadowImage, DestOf(shadow)))
      m_shadowImage.clear();
  }
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const UIRect pillar = *GetPillarRect(i);
    if (!pillar.IsEmpty()) {
      // An empty image name makes drawn false, so colour is used at once.
      const bool drawn = !m_pillarImage.empty() && DrawImage(painter, m_pillarImage, DestOf(pillar));
      if (!drawn) {
        // A pillar image that cannot be drawn is given up like the shadow; colour stands in.
        m_pillarImage.clear();
        CRenderEngine::DrawColor(painter, pillar, SeriesColour(m_pManager, i));
      }
    }
    // Names are drawn in the band under every slot, even when the pillar is empty.
    if (band > 0) {
      const UIRect slot = SlotRect(i);
      CRenderEngine::DrawText(painter, m_pManager, {slot.left, slot.bottom, slot.right, m_rcItem.bottom},
                              m_items[i].text, m_textColor, m_fontIndex,
                              UI_TEXT_CENTER | UI_TEXT_VCENTER | UI_TEXT_SINGLELINE | UI_TEXT_END_ELLIPSIS);
    }
  }
}
