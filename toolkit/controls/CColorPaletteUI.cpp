/*
 * A colour picker that stores its colour as whole hue, saturation and value numbers. The field
 * above maps x to hue and y to saturation, and the bar below maps x to value. A press decides
 * whether a drag belongs to the field or the bar. PickAt turns each pointer position into the
 * matching numbers, and the release sends "colorchanged". A colour set from code is also kept
 * exactly in m_exact until the next pick, because the HSV numbers alone may not rebuild it.
 */
#include "toolkit/controls/CColorPaletteUI.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CRenderEngine.h"

using koru::ui::EqualsNoCase;

CColorPaletteUI::CColorPaletteUI() = default;

std::string CColorPaletteUI::GetClass() const { return std::string(DUI_CTR_COLORPALETTE) + "UI"; }

void* CColorPaletteUI::GetInterface(std::string_view name) {
  if (EqualsNoCase(name, DUI_CTR_COLORPALETTE)) return this;
  return CControlUI::GetInterface(name);
}

UIColor CColorPaletteUI::GetSelectColor() const {
  // A colour set from code reads back unchanged. Otherwise the HSV numbers are converted and the
  // alpha is forced to opaque.
  if (m_exact) return *m_exact;
  QColor c = QColor::fromHsv(m_nHue, m_nSaturation, m_nValue);
  return 0xFF000000u | (static_cast<UIColor>(c.rgb()) & 0x00FFFFFFu);
}

void CColorPaletteUI::SetSelectColor(UIColor color) {
  // The alpha is forced opaque before converting. The HSV numbers are stored only so the field and
  // its markers can be drawn.
  QColor c = QColor::fromRgb(static_cast<QRgb>(color | 0xFF000000u));
  int h, s, v;
  c.getHsv(&h, &s, &v);
  // Greys have no hue; keep the previous one so the field does not jump.
  if (h >= 0) m_nHue = h;
  m_nSaturation = s;
  m_nValue = v;
  m_exact = color | 0xFF000000u;
  Invalidate();
}

void CColorPaletteUI::SetPalletHeight(int height) {
  // A negative height is stored as 0, which means the field fills the space the bar leaves.
  m_nPalletHeight = std::max(0, height);
  Invalidate();
}

void CColorPaletteUI::SetBarHeight(int height) {
  m_nBarHeight = std::max(0, height);
  Invalidate();
}

UIRect CColorPaletteUI::GetPalletRect() const {
  UIRect rc = m_rcItem;
  int gap = m_nBarHeight > 0 ? 4 : 0;
  // With a bar shown there is a 4-pixel gap. For example, an item from 0 to 100 with a bar of 12
  // gives a field bottom of 100 - 12 - 4 = 84. A set field height of 50 gives min(100, top + 50).
  rc.bottom = m_nPalletHeight > 0 ? std::min(rc.bottom, rc.top + m_nPalletHeight) : rc.bottom - m_nBarHeight - gap;
  return rc;
}

UIRect CColorPaletteUI::GetBarRect() const {
  UIRect rc = m_rcItem;
  // The bar always sits at the bottom of the item and takes m_nBarHeight pixels.
  rc.top = rc.bottom - m_nBarHeight;
  return rc;
}

void CColorPaletteUI::PickAt(UIPoint pt) {
  // Any pick drops the exact colour, so the colour is rebuilt from the HSV numbers from then on.
  m_exact.reset();
  if (m_drag == Drag::Pallet) {
    UIRect rc = GetPalletRect();
    // The offset is clamped into the rectangle, and max(1, ...) keeps a one-pixel rectangle from
    // dividing by zero. With a width of 360, x = 180 gives hue 180 * 359 / 359 = 180. Saturation
    // is 255 at the top and 0 at the bottom.
    int x = std::clamp(pt.x - rc.left, 0, std::max(1, rc.GetWidth() - 1));
    int y = std::clamp(pt.y - rc.top, 0, std::max(1, rc.GetHeight() - 1));
    m_nHue = x * 359 / std::max(1, rc.GetWidth() - 1);
    m_nSaturation = 255 - y * 255 / std::max(1, rc.GetHeight() - 1);
  } else if (m_drag == Drag::Bar) {
    UIRect rc = GetBarRect();
    int x = std::clamp(pt.x - rc.left, 0, std::max(1, rc.GetWidth() - 1));
    // The bar runs from full value at the left to 0 at the right. With a width of 256, x = 255
    // gives value 0.
    m_nValue = 255 - x * 255 / std::max(1, rc.GetWidth() - 1);
  }
  Invalidate();
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) return;
      // Only a press inside the field or the bar starts a drag.
      if (GetPalletRect().Contains(event.ptMouse)) m_drag = Drag::Pallet;
      else if (GetBarRect().Contains(event.ptMouse)) m_drag = Drag::Bar;
      PickAt(event.ptMouse);
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_drag != Drag::None) PickAt(event.ptMouse);
      return;
    case UIEVENT_BUTTONUP:
      if (m_drag != Drag::None) {
        PickAt(event.ptMouse);
        m_drag = Drag::None;
        // Drags only redraw. The notification is sent once, on release.
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_COLORCHANGED);
      }
      return;
    default:
      CControlUI::DoEvent(event);
  }
}

void CColorPaletteUI::SetAttribute(std::string_view name, std::string_view value) {
  using namespace koru::ui;
  if (EqualsNoCase(name, "palletheight")) SetPalletHeight(ParseInt(value));
  else if (EqualsNoCase(name, "barheight")) SetBarHeight(ParseInt(value));
  else if (EqualsNoCase(name, "selectcolor") || EqualsNoCase(name, "color")) SetSelectColor(ParseColor(value));
  else CControlUI::SetAttribute(name, value);
}

void CColorPaletteUI::PaintStatusImage(QPainter& painter) {
  UIRect pallet = GetPalletRect();
  if (!pallet.IsEmpty()) {
    QRectF r(pallet.left, pallet.top, pallet.GetWidth(), pallet.GetHeight());
    QLinearGradient hues(r.topLeft(), r.topRight());
    // The seven stops fall every 60 degrees, and the last one wraps to hue 0, so both ends are
    // red. Every stop uses the current value.
    for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, m_nValue));
    painter.fillRect(r, hues);
    // The fade darkens toward the bottom edge: it runs from transparent at the top to an opaque
    // grey of the current value at the bottom, which matches saturation falling to 0 there.
    QLinearGradient fade(r.topLeft(), r.bottomLeft());
    QColor grey = QColor::fromHsv(0, 0, m_nValue);
    fade.setColorAt(0, QColor(grey.red(), grey.green(), grey.blue(), 0));
    fade.setColorAt(1, grey);
    painter.fillRect(r, fade);
    // The marker position inverts the mapping in PickAt, so a picked point draws under the
    // pointer, give or take integer rounding.
    int x = pallet.left + m_nHue * std::max(1, pallet.GetWidth() - 1) / 359;
    int y = pallet.top + (255 - m_nSaturation) * std::max(1, pallet.GetHeight() - 1) / 255;
    CRenderEngine::DrawBorder(painter, {x - 4, y - 4, x + 5, y + 5}, 1, 0xFFFFFFFF, {9, 9});
  }
  UIRect bar = GetBarRect();
  if (!bar.IsEmpty()) {
    QRectF r(bar.left, bar.top, bar.GetWidth(), bar.GetHeight());
    QLinearGradient values(r.topLeft(), r.topRight());
    // The bar shows the current hue and saturation going from full brightness to black, in the
    // same direction as the value mapping in PickAt.
    values.setColorAt(0, QColor::fromHsv(m_nHue, m_nSaturation, 255));
    values.setColorAt(1, Qt::black);
    painter.fillRect(r, values);
    int x = bar.left + (255 - m_nValue) * std::max(1, bar.GetWidth() - 1) / 255;
    CRenderEngine::DrawColor(painter, {x - 1, bar.top, x + 2, bar.bottom}, 0xFFFFFFFF);
  }
}
