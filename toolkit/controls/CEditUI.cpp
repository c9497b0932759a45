/*
 * A single-line text field that keeps its text as UTF-32 code points in m_chars and mirrors it as
 * UTF-8 in m_sText after each change. The caret and the anchor are code-point indices into
 * m_chars, and the selection is the range between them in either order. Edits by code go through
 * SetText or ReplaceSel. Edits by the user happen in DoEvent and end in Changed, which resyncs
 * m_sText and sends "textchanged". Painting measures the widths of prefixes with the field's font
 * to place the selection, the caret and a horizontal scroll that keeps the caret visible.
 */
#include "toolkit/controls/CEditUI.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CRenderEngine.h"

using koru::ui::EqualsNoCase;

namespace {
// Converting to code points makes lengths, the maximum and caret positions count characters rather
// than UTF-8 bytes.
std::u32string ToChars(std::string_view utf8) {
  QList<uint> ucs4 = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())).toUcs4();
  return std::u32string(ucs4.begin(), ucs4.end());
}

std::string ToUtf8(const std::u32string& chars) {
  return QString::fromUcs4(chars.data(), static_cast<int>(chars.size())).toStdString();
}
}  // namespace

CEditUI::CEditUI() {
  m_uTextStyle = UI_TEXT_VCENTER | UI_TEXT_SINGLELINE;
  // Four pixels of padding on the left and right keep the caret and the text off the field's
  // edges.
  m_rcTextPadding = {4, 0, 4, 0};
  m_nCursor = 32513;  // text beam
}

std::string CEditUI::GetClass() const { return std::string(DUI_CTR_EDIT) + "UI"; }

void* CEditUI::GetInterface(std::string_view name) {
  if (EqualsNoCase(name, DUI_CTR_EDIT)) return this;
  return CLabelUI::GetInterface(name);
}

int CEditUI::Length() const { return static_cast<int>(m_chars.size()); }

void CEditUI::SetText(std::string_view text) {
  std::u32string chars = ToChars(text);
  // Text set from code obeys the limit, like typed text.
  if (m_iMaxChar > 0 && static_cast<int>(chars.size()) > m_iMaxChar) chars.resize(static_cast<size_t>(m_iMaxChar));
  m_chars = std::move(chars);
  m_sText = ToUtf8(m_chars);
  m_iCaret = m_iAnchor = Length();
  Invalidate();
}

void CEditUI::SetMaxChar(int max) {
  m_iMaxChar = std::max(0, max);
  // Lowering the limit below the current length truncates the text through SetText. That also
  // moves the caret to the end and sends no notification.
  if (m_iMaxChar > 0 && Length() > m_iMaxChar) SetText(m_sText);
}

void CEditUI::SetReadOnly(bool on) {
  m_bReadOnly = on;
  Invalidate();
}

void CEditUI::SetPasswordMode(bool on) {
  m_bPasswordMode = on;
  Invalidate();
}

void CEditUI::SetSel(int start, int end) {
  // A negative end, or one past the text, means the end of the text, which is how SetSelAll
  // selects everything. The caret goes at the end position, so it may lie before the anchor.
  if (end < 0 || end > Length()) end = Length();
  start = std::clamp(start, 0, Length());
  m_iAnchor = start;
  m_iCaret = end;
  Invalidate();
}

// The pair is returned in order, whichever way the selection was made.
std::pair<int, int> CEditUI::GetSel() const { return {std::min(m_iAnchor, m_iCaret), std::max(m_iAnchor, m_iCaret)}; }

std::string CEditUI::GetSelText() const {
  auto [from, to] = GetSel();
  return ToUtf8(m_chars.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

bool CEditUI::Accepts(char32_t ch) const {
  // Control characters and DEL are refused. In digits-only mode, only the ASCII digits 0 to 9
  // pass.
  if (ch < 0x20 || ch == 0x7F) return false;
  if (m_bNumberOnly && (ch < U'0' || ch > U'9')) return false;
  return true;
}

// This returns whether anything was removed and leaves the caret collapsed at the start of the old
// selection. It does not resync m_sText, so callers must.
bool CEditUI::DeleteSelection() {
  auto [from, to] = GetSel();
  if (from == to) return false;
  m_chars.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  m_iCaret = m_iAnchor = from;
  return true;
}

// Characters are filtered first, and the room is measured after the selection is removed, so the
// freed space counts. For example, with a maximum of 10, a length of 8 and 3 characters selected,
// 5 remain, so inserting "abcdefg" keeps "abcde".
void CEditUI::ReplaceSel(std::string_view text, bool notify) {
  if (m_bReadOnly) return;
  std::u32string insert;
  for (char32_t ch : ToChars(text)) {
    if (Accepts(ch)) insert.push_back(ch);
  }
  bool deleted = DeleteSelection();
  if (m_iMaxChar > 0) {
    int room = m_iMaxChar - Length();
    if (room < static_cast<int>(insert.size())) insert.resize(static_cast<size_t>(std::max(0, room)));
  }
  // Nothing changed, so there is no redraw and no notification. An empty insert over a selection
  // still counts as a deletion.
  if (insert.empty() && !deleted) return;
  m_chars.insert(static_cast<size_t>(m_iCaret), insert);
  m_iCaret = m_iAnchor = m_iCaret + static_cast<int>(insert.size());
  m_sText = ToUtf8(m_chars);
  Invalidate();
  if (notify && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

// This always sends "textchanged". It is used for edits made by the user.
void CEditUI::Changed() {
  m_sText = ToUtf8(m_chars);
  Invalidate();
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

void CEditUI::MoveCaret(int pos, bool extend) {
  m_iCaret = std::clamp(pos, 0, Length());
  // Extending leaves the anchor in place, which is how Shift with the arrow keys or with a click
  // grows the selection.
  if (!extend) m_iAnchor = m_iCaret;
  Invalidate();
}

// The method returns the first index whose glyph midpoint lies right of the pointer. In password
// mode it measures the mask characters, so hits match what is drawn. For example, with prefix
// widths 0, 10 and 22, x = 4 gives 0 and x = 15 gives 1.
int CEditUI::CaretFromPoint(UIPoint pt) const {
  if (!m_pManager) return Length();
  QFontMetrics metrics(m_pManager->GetFont(m_iFont));
  int x = pt.x - (m_rcItem.left + m_rcTextPadding.left);
  std::u32string shown = m_bPasswordMode ? std::u32string(m_chars.size(), m_cPasswordChar) : m_chars;
  for (int i = 0; i < Length(); ++i) {
    int left = metrics.horizontalAdvance(QString::fromUcs4(shown.data(), i));
    int right = metrics.horizontalAdvance(QString::fromUcs4(shown.data(), i + 1));
    if (x < (left + right) / 2) return i;
  }
  return Length();
}

void CEditUI::DoEvent(TEventUI& event) {
  bool shift = (event.wKeyState & UIKEYSTATE_SHIFT) != 0;
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      CLabelUI::DoEvent(event);
      if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_SETFOCUS);
      return;
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      // Losing focus collapses the selection onto the caret.
      m_iAnchor = m_iCaret;
      if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_KILLFOCUS);
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!IsEnabled()) return;
      // A double click selects everything. A single press places the caret, or extends from the
      // anchor with Shift, and starts a drag selection that the button-up ends.
      if (event.Type == UIEVENT_DBLCLICK) {
        SetSelAll();
      } else {
        MoveCaret(CaretFromPoint(event.ptMouse), shift);
        m_bSelecting = true;
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_bSelecting) MoveCaret(CaretFromPoint(event.ptMouse), true);
      return;
    case UIEVENT_BUTTONUP:
      m_bSelecting = false;
      return;
    case UIEVENT_MOUSEENTER:
      m_bHot = true;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_bHot = false;
      Invalidate();
      return;
    case UIEVENT_CHAR:
      // A key is refused whole when the result would pass the limit. The selection it replaces is
      // counted as freed. For example, with a maximum of 5, a length of 5 and 2 characters
      // selected, after is 4, so the key is accepted.
      if (!IsEnabled() || m_bReadOnly || !Accepts(event.chKey)) return;
      {
        auto [from, to] = GetSel();
        int after = Length() - (to - from) + 1;
        if (m_iMaxChar > 0 && after > m_iMaxChar) return;  // full: the key is refused
        DeleteSelection();
        m_chars.insert(static_cast<size_t>(m_iCaret), 1, event.chKey);
        m_iCaret = m_iAnchor = m_iCaret + 1;
        Changed();
      }
      return;
    case UIEVENT_KEYDOWN:
      if (!IsEnabled()) return;
      // Caret movement works in read-only mode too. Only the keys below that change text check
      // m_bReadOnly.
      switch (event.chKey) {
        case UIKEY_LEFT:
          MoveCaret(m_iCaret - 1, shift);
          return;
        case UIKEY_RIGHT:
          MoveCaret(m_iCaret + 1, shift);
          return;
        case UIKEY_HOME:
          MoveCaret(0, shift);
          return;
        case UIKEY_END:
          MoveCaret(Length(), shift);
          return;
        case UIKEY_RETURN:
          if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
          return;
        case UIKEY_BACK:
          if (m_bReadOnly) return;
          // With a selection, Backspace removes only the selection. Otherwise it removes the
          // character before the caret, and at position 0 there is nothing to do and no
          // notification.
          if (!DeleteSelection()) {
            if (m_iCaret == 0) return;
            m_chars.erase(static_cast<size_t>(m_iCaret - 1), 1);
            m_iCaret = m_iAnchor = m_iCaret - 1;
          }
          Changed();
          return;
        case UIKEY_DELETE:
          if (m_bReadOnly) return;
          if (!DeleteSelection()) {
            // Delete removes the character at the caret, and the caret stays where it is.
            if (m_iCaret >= Length()) return;
            m_chars.erase(static_cast<size_t>(m_iCaret), 1);
          }
          Changed();
          return;
        case UIKEY_A:
          if (event.wKeyState & UIKEYSTATE_CONTROL) SetSelAll();
          return;
        default:
          return;
      }
    default:
      CLabelUI::DoEvent(event);
  }
}

void CEditUI::SetAttribute(std::string_view name, std::string_view value) {
  using namespace koru::ui;
  if (EqualsNoCase(name, "maxchar")) SetMaxChar(ParseInt(value));
  else if (EqualsNoCase(name, "readonly")) SetReadOnly(ParseBool(value));
  else if (EqualsNoCase(name, "numberonly")) SetNumberOnly(ParseBool(value));
  else if (EqualsNoCase(name, "password")) SetPasswordMode(ParseBool(value));
  else if (EqualsNoCase(name, "passwordchar")) {
    // Only the first code point is used. An empty value keeps the current mask character.
    std::u32string chars = ToChars(value);
    if (!chars.empty()) m_cPasswordChar = chars.front();
  } else if (EqualsNoCase(name, "selectioncolor")) m_dwSelectionColor = ParseColor(value);
  else if (EqualsNoCase(name, "nativebkcolor")) SetBkColor(ParseColor(value));
  else if (EqualsNoCase(name, "caretcolor")) m_dwCaretColor = ParseColor(value);
  else if (EqualsNoCase(name, "normalimage")) m_sNormalImage = value;
  else if (EqualsNoCase(name, "hotimage")) m_sHotImage = value;
  else if (EqualsNoCase(name, "focusedimage")) m_sFocusedImage = value;
  else if (EqualsNoCase(name, "disabledimage")) m_sDisabledImage = value;
  else if (EqualsNoCase(name, "text")) SetText(value);
  else if (EqualsNoCase(name, "tipvalue")) SetTipValue(value);
  else if (EqualsNoCase(name, "tipvaluecolor")) SetTipValueColor(ParseColor(value));
  else CLabelUI::SetAttribute(name, value);
}

void CEditUI::SetTipValue(std::string_view tip) {
  if (tip == m_sTipValue) return;
  m_sTipValue = tip;
  Invalidate();
}

void CEditUI::SetTipValueColor(UIColor color) {
  if (color == m_dwTipValueColor) return;
  m_dwTipValueColor = color;
  Invalidate();
}

void CEditUI::PaintStatusImage(QPainter& painter) {
  const std::string* image = &m_sNormalImage;
  // The disabled image comes first, then the focused image, then the hot image.
  if (!IsEnabled() && !m_sDisabledImage.empty()) image = &m_sDisabledImage;
  else if (IsFocused() && !m_sFocusedImage.empty()) image = &m_sFocusedImage;
  else if (m_bHot && !m_sHotImage.empty()) image = &m_sHotImage;
  if (!image->empty()) DrawImage(painter, *image);
}

void CEditUI::PaintText(QPainter& painter) {
  if (!m_pManager) return;
  std::u32string shown = m_bPasswordMode ? std::u32string(m_chars.size(), m_cPasswordChar) : m_chars;
  UIRect rc = m_rcItem.Deflate(m_rcTextPadding);
  // The hint shows only while the text is empty and the field has no focus. It is cut with an
  // ellipsis when too long.
  if (shown.empty() && !IsFocused() && !m_sTipValue.empty()) {
    CRenderEngine::DrawText(painter, m_pManager, rc, m_sTipValue, m_dwTipValueColor, m_iFont,
                            m_uTextStyle | UI_TEXT_END_ELLIPSIS);
    return;
  }
  const QFont& font = m_pManager->GetFont(m_iFont);
  QFontMetrics metrics(font);
  auto advance = [&](int count) { return metrics.horizontalAdvance(QString::fromUcs4(shown.data(), count)); };
  // Keep the caret in view: text scrolls left when it is longer than the field.
  int caretX = advance(m_iCaret);
  // For example, in a field 100 pixels wide with the caret 150 pixels into the text, the shift is
  // 52 and the caret is drawn 98 pixels from the left edge.
  int shift = std::max(0, caretX - rc.GetWidth() + 2);
  painter.save();
  // Clipping to the padded rectangle keeps scrolled text inside the field. The save and restore
  // pair limits the clip to this paint.
  painter.setClipRect(QRect(rc.left, rc.top, rc.GetWidth(), rc.GetHeight()), Qt::IntersectClip);
  auto [from, to] = GetSel();
  // The selection band is drawn only while the field has focus, as tall as the font and centred
  // down the field.
  if (IsFocused() && from != to) {
    UIRect sel{rc.left + advance(from) - shift, rc.top + (rc.GetHeight() - metrics.height()) / 2,
               rc.left + advance(to) - shift, rc.top + (rc.GetHeight() + metrics.height()) / 2};
    CRenderEngine::DrawColor(painter, sel, m_dwSelectionColor);
  }
  // The text rectangle starts at the scrolled left edge and reaches far to the right, so the whole
  // string is laid out in one line. Centre, right and ellipsis styles are removed so the glyphs
  // line up with the measured advances.
  UIRect textRect{rc.left - shift, rc.top, rc.right + 10000, rc.bottom};
  CRenderEngine::DrawText(painter, m_pManager, textRect, ToUtf8(shown), GetStateTextColor(), m_iFont,
                          (m_uTextStyle & ~(UI_TEXT_CENTER | UI_TEXT_RIGHT | UI_TEXT_END_ELLIPSIS)));
  // A read-only field draws no caret. The one-pixel caret uses the same vertical band as the
  // selection.
  if (IsFocused() && !m_bReadOnly) {
    int x = rc.left + caretX - shift;
    UIRect caret{x, rc.top + (rc.GetHeight() - metrics.height()) / 2, x + 1,
                 rc.top + (rc.GetHeight() + metrics.height()) / 2};
    CRenderEngine::DrawColor(painter, caret, m_dwCaretColor);
  }
  painter.restore();
}
