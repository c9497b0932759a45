/*
 * Shows a picture through a window the size of the button, and lets the user drag to move that
 * window across the picture. SetHandImage reads the picture's size and starts the window at the
 * picture's top-left corner. When the picture is larger than the view, ComposeWindow writes an
 * image description with a source rectangle; otherwise the picture is drawn whole. While the mouse
 * drags, PanAxis shifts the window and the description is rebuilt, and PaintStatusImage draws it
 * over the button's own images. SetPos fits a picture that was named before the control had a
 * size.
 */
#include "controls/CHandImgSelectButtonUI.h"

#include <algorithm>
#include <array>
#include <utility>

#include "controls/CHandImgButtonUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CRenderEngine.h"

using koru::ui::EqualsNoCase;

// Looks the name up without regard to case in a fixed table. A name not in the table gives 0,
// which SetAttribute takes as no cursor to set.
int CursorIdByName(std::string_view name) {
  static constexpr std::array<std::pair<const char*, int>, 14> kCursors{{
      {"arrow", 32512},
      {"ibeam", 32513},
      {"wait", 32514},
      {"cross", 32515},
      {"uparrow", 32516},
      {"size", 32640},
      {"icon", 32641},
      {"sizenwse", 32642},
      {"sizenesw", 32643},
      {"sizewe", 32644},
      {"sizens", 32645},
      {"sizeall", 32646},
      {"no", 32648},
      {"hand", 32649},
  }};
  for (const auto& [cursorName, id] : kCursors) {
    if (EqualsNoCase(name, cursorName)) return id;
  }
  return 0;
}

std::string CHandImgSelectButtonUI::GetClass() const { return kHandImgSelectButtonClass; }

UISize CHandImgSelectButtonUI::ViewSize() const {
  // Markup sets the picture before the first layout; the fixed size stands in until then.
  UISize size{GetWidth(), GetHeight()};
  // Each axis falls back on its own, so a control with only a width laid out still takes its fixed
  // height.
  if (size.cx <= 0) size.cx = GetFixedWidth();
  if (size.cy <= 0) size.cy = GetFixedHeight();
  return size;
}

void CHandImgSelectButtonUI::SetHandImage(std::string_view image) {
  m_handImage = image;
  // Without a manager, or when the picture cannot be loaded, only the name is kept: the window
  // stays as it was and nothing is composed.
  if (!m_pManager) return;
  auto picture = m_pManager->GetImageEx(m_handImage);
  if (!picture) return;
  m_pictureWidth = picture->width;
  m_pictureHeight = picture->height;
  UISize view = ViewSize();
  // For example, a 100x80 view over a 300x200 picture starts with source 0,0,100,80.
  m_sourceWindow = {0, 0, view.cx, view.cy};
  // A view at least as large as the picture on both axes draws the picture whole, with no source
  // rectangle.
  if (view.cx < m_pictureWidth || view.cy < m_pictureHeight) ComposeWindow();
  else m_composedImage = m_handImage;
  Invalidate();
}

void CHandImgSelectButtonUI::ComposeWindow() {
  const UIRect& w = m_sourceWindow;
  m_composedImage = "file='" + m_handImage + "' source='" + std::to_string(w.left) + "," + std::to_string(w.top) + "," +
                    std::to_string(w.right) + "," + std::to_string(w.bottom) + "'";
}

void CHandImgSelectButtonUI::SetPos(const UIRect& rc, bool needInvalidate) {
  // Read before the base call updates the size, so only the first sizing counts.
  bool firstSize = GetWidth() <= 0 || GetHeight() <= 0;
  CButtonUI::SetPos(rc, needInvalidate);
  // A picture named before the control had a size is fitted once it has one.
  if (firstSize && !m_handImage.empty() && m_sourceWindow.IsEmpty() && !rc.IsEmpty()) SetHandImage(m_handImage);
}

// Moves [low, high) along one axis, clamped so that low stays at or above 0 and high at or below
// extent; the window moves against the mouse. Example: with extent 300 and a window of 0..100, a
// delta of -30 gives step min(30, 200) = 30 and a window of 30..130. A delta of +50 from there
// gives step min(50, 30) = 30 and a window of 0..100 again.
void CHandImgSelectButtonUI::PanAxis(int delta, int extent, int& low, int& high) {
  if (delta < 0 && high < extent) {
    int step = std::min(-delta, extent - high);
    low += step;
    high += step;
  } else if (delta >= 0 && low > 0) {
    int step = std::min(delta, low);
    low -= step;
    high -= step;
  }
}

void CHandImgSelectButtonUI::DoEvent(TEventUI& event) {
  // With the mouse disabled, every mouse event goes to the base button, so no drag starts.
  if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_CONTEXTMENU) {
    CButtonUI::DoEvent(event);
    return;
  }
  // When HandleHoverNotify takes the event, the base button still gets it too.
  if (HandleHoverNotify(*this, m_uButtonState, event)) {
    CButtonUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (m_rcItem.Contains(event.ptMouse) && IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        m_lastPoint = event.ptMouse;
        Invalidate();
      }
      m_dragging = true;
      return;
    case UIEVENT_BUTTONUP:
      // Releasing the button clears pushed and captured together and ends any drag.
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
      }
      m_dragging = false;
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_dragging) {
        // Each axis is panned on its own, so a diagonal move stopped at one edge still moves along
        // the other.
        PanAxis(event.ptMouse.x - m_lastPoint.x, m_pictureWidth, m_sourceWindow.left, m_sourceWindow.right);
        PanAxis(event.ptMouse.y - m_lastPoint.y, m_pictureHeight, m_sourceWindow.top, m_sourceWindow.bottom);
        // The next delta is measured from this point, so each move pans only by what the mouse
        // moved since the last event.
        m_lastPoint = event.ptMouse;
        if (!m_handImage.empty()) ComposeWindow();
      }
      // While the button is captured, pushed follows whether the pointer is inside the item.
      if (m_uButtonState & UISTATE_CAPTURED) {
        if (m_rcItem.Contains(event.ptMouse)) m_uButtonState |= UISTATE_PUSHED;
        else m_uButtonState &= ~UISTATE_PUSHED;
      }
      Invalidate();
      return;
    default:
      CButtonUI::DoEvent(event);
  }
}

void CHandImgSelectButtonUI::SetAttribute(std::string_view name, std::string_view value) {
  if (EqualsNoCase(name, "handimage")) {
    SetHandImage(value);
  } else if (EqualsNoCase(name, "cursor") && !value.empty()) {
    // An unknown cursor name leaves the cursor unchanged.
    if (int id = CursorIdByName(value)) SetCursor(id);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void CHandImgSelectButtonUI::PaintStatusImage(QPainter& painter) {
  CButtonUI::PaintStatusImage(painter);
  // The window is drawn over the base button's status images.
  if (!m_composedImage.empty()) DrawImage(painter, m_composedImage);
}
