#pragma once
// A chart of named amounts, as a pie or as a histogram of pillars with the
// names in a band below. GetClass is the plain control's.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/core/CControlUI.h"

inline constexpr const char* kChartViewTag = "ChartView";

class CChartViewUI : public CControlUI {
 public:
  enum ViewMode { kPie = 0, kHistogram = 1 };
  // Height of the name band under the pillars when names are shown.
  static constexpr int kTextBand = 25;
  // Height of one legend row beside the pie.
  static constexpr int kLegendRow = 20;

  struct Item {
    std::string text;
    double value = 0;
  };

  void* GetInterface(std::string_view name) override;

  // Amounts are finite and not negative; others are refused (false).
  bool AddItem(std::string_view text, double value);
  // False when `index` lies past the end.
  bool AddItemAt(std::size_t index, std::string_view text, double value);
  bool RemoveItemAt(std::size_t index);
  void RemoveAllItems();
  std::size_t GetItemCount() const { return m_items.size(); }
  // Null when out of range.
  const Item* GetItem(std::size_t index) const;

  int GetViewMode() const { return m_viewMode; }
  void SetViewMode(int mode);
  const std::string& GetShadowImage() const { return m_shadowImage; }
  int GetShadowImageHeight() const { return m_shadowImageHeight; }
  const std::string& GetPillarImage() const { return m_pillarImage; }
  int GetPillarImageWidth() const { return m_pillarImageWidth; }
  bool IsShowHtml() const { return m_showHtml; }
  bool IsShowText() const { return m_showText; }
  int GetFont() const { return m_fontIndex; }
  UIColor GetTextColor() const { return m_textColor; }

  // Where the histogram draws item `index`'s pillar: its height is the
  // item's share of the largest amount. Null when out of range.
  std::optional<UIRect> GetPillarRect(std::size_t index) const;
  // The square the pie is drawn in, and item `index`'s slice as start and
  // sweep in degrees clockwise from the top.
  UIRect GetPieRect() const;
  std::optional<std::pair<double, double>> GetSliceAngles(std::size_t index) const;

  void SetAttribute(std::string_view name, std::string_view value) override;
  void DoPaint(QPainter& painter, const UIRect& paint) override;

 private:
  int TextBand() const { return m_showText ? kTextBand : 0; }
  int LegendWidth() const;
  UIRect SlotRect(std::size_t index) const;
  void PaintPie(QPainter& painter);
  void PaintHistogram(QPainter& painter);
  // `rc` relative to the control, as an image's dest.
  std::string DestOf(const UIRect& rc) const;

  std::vector<Item> m_items;
  int m_viewMode = kPie;
  std::string m_shadowImage;
  int m_shadowImageHeight = 0;
  std::string m_pillarImage;
  int m_pillarImageWidth = 0;
  bool m_showHtml = false;
  bool m_showText = true;
  int m_fontIndex = -1;
  UIColor m_textColor = 0xFF9AA4B2;
};
