/*
 * A device-picture button that layers its zone light and assignment marks over the base button's
 * status images. Colour, level and on/off are packed by PackState into one atomic word, so writers
 * on any thread and the painter each see a single consistent triple. Mark and image setters
 * repaint only on change. Double clicks are handled here rather than by the base.
 */
#include "controls/CDeviceKeyButtonUI.h"

#include <algorithm>

#include "toolkit/core/CPaintManagerUI.h"

using koru::ui::EqualsNoCase;

namespace {
// Sits just above the level byte in bits 32..39.
constexpr std::uint64_t kOnBit = std::uint64_t(1) << 40;
}

// Starts as red at level 200, switched off.
CDeviceKeyButtonUI::CDeviceKeyButtonUI() : m_lightState(PackState(KeyLightColour::Of(255, 0, 0), 200, false)) {}

std::string CDeviceKeyButtonUI::GetClass() const { return kDeviceKeyButtonClass; }

std::uint64_t CDeviceKeyButtonUI::PackState(KeyLightColour colour, int level, bool on) {
  // Level 300 is stored as 255, and -5 as 0.
  auto clamped = static_cast<std::uint64_t>(std::clamp(level, 0, 255));
  return std::uint64_t(colour.word) | clamped << 32 | (on ? kOnBit : 0);
}

bool CDeviceKeyButtonUI::SetLightState(KeyLightColour colour, int level, bool on) {
  const auto state = PackState(colour, level, on);
  // exchange returns the previous word, so an identical call reports no change.
  return m_lightState.exchange(state, std::memory_order_relaxed) != state;
}

KeyLightColour CDeviceKeyButtonUI::GetLightColour() const {
  return {static_cast<std::uint32_t>(m_lightState.load(std::memory_order_relaxed))};
}

int CDeviceKeyButtonUI::GetLightLevel() const {
  return static_cast<int>((m_lightState.load(std::memory_order_relaxed) >> 32) & 0xFF);
}

bool CDeviceKeyButtonUI::IsLightOn() const { return (m_lightState.load(std::memory_order_relaxed) & kOnBit) != 0; }

void CDeviceKeyButtonUI::SetHideKeySetImage(int hide) {
  if (hide == m_hideKeySetImage) return;
  m_hideKeySetImage = hide;
  Invalidate();
}

void CDeviceKeyButtonUI::SetHideKeyUnsetImage(int hide) {
  if (hide == m_hideKeyUnsetImage) return;
  m_hideKeyUnsetImage = hide;
  Invalidate();
}

void CDeviceKeyButtonUI::SetKeyMark(int mark) {
  if (mark == m_keyMark) return;
  m_keyMark = mark;
  Invalidate();
}

void CDeviceKeyButtonUI::SetBandSelected(int selected) {
  // Stored only; no repaint follows.
  if (selected != m_bandSelected) m_bandSelected = selected;
}

void CDeviceKeyButtonUI::DoEvent(TEventUI& event) {
  // A double click inside an enabled button marks it pushed and captured and notifies the manager.
  // The base never sees the event.
  if (event.Type == UIEVENT_DBLCLICK && IsMouseEnabled() && IsEnabled() && m_rcItem.Contains(event.ptMouse)) {
    m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_DBCLICK);
    Invalidate();
    return;
  }
  CButtonUI::DoEvent(event);
}

void CDeviceKeyButtonUI::SetAttribute(std::string_view name, std::string_view value) {
  if (EqualsNoCase(name, "lightimage")) {
    m_lightImage = value;
    Invalidate();
  } else if (EqualsNoCase(name, "keysetimage")) {
    m_keySetImage = value;
    Invalidate();
  } else if (EqualsNoCase(name, "keyunsetimage")) {
    m_keyUnsetImage = value;
    Invalidate();
  } else if (EqualsNoCase(name, "gmnametextcolor")) {
    // Accepted for the markup's sake; the picture names no game-mode keys.
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void CDeviceKeyButtonUI::PaintStatusImage(QPainter& painter) {
  // A key the user may not pick is dimmed over its light, not under it.
  const bool dimmed = !IsEnabled() && !GetDisabledImage().empty();
  if (!dimmed) CButtonUI::PaintStatusImage(painter);
  // One load, so colour, level and on/off all come from the same SetLightState call.
  std::uint64_t light = m_lightState.load(std::memory_order_relaxed);
  if ((light & kOnBit) && !m_lightImage.empty()) {
    const KeyLightColour colour{static_cast<std::uint32_t>(light)};
    int level = static_cast<int>((light >> 32) & 0xFF);
    DrawImage(painter, m_lightImage, colour.DrawingColour(), level, true);
  }
  // The unset mark is drawn under the set mark.
  if (m_hideKeyUnsetImage == 0 && !m_keyUnsetImage.empty()) DrawImage(painter, m_keyUnsetImage);
  if (m_hideKeySetImage == 0 && !m_keySetImage.empty()) DrawImage(painter, m_keySetImage);
  if (dimmed) DrawImage(painter, GetDisabledImage());
}
