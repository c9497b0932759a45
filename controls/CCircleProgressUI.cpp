#include "controls/CCircleProgressUI.h"

#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CRenderEngine.h"

namespace {

// The bottom of the ellipse, in the render engine's clockwise degrees.
constexpr int kStartDegrees = 90;
constexpr UIColor kCentreColour = 0xFFFFFFFF;

}  // namespace

std::string CCircleProgressUI::GetClass() const { return kCircleProgressClass; }

void* CCircleProgressUI::GetInterface(std::string_view name) {
  if (koru::ui::EqualsNoCase(name, kCircleProgressClass)) return this;
  return CProgressUI::GetInterface(name);
}

int CCircleProgressUI::GetSweepDegrees() const {
  // The base keeps min <= value <= max, so the result lies in 0..360.
  const long long span = static_cast<long long>(m_nMax) - m_nMin;
  if (span <= 0) return 0;
  const long long done = static_cast<long long>(m_nValue) - m_nMin;
  return static_cast<int>(done * 360 / span);
}

bool CCircleProgressUI::StartBusy(unsigned limitMs) {
  if (m_pManager == nullptr || limitMs == 0) return false;
  m_busy = true;
  m_busyAngle = 0;
  m_busyStarted = m_pManager->GetTickCount();
  m_busyLimitMs = limitMs;
  m_pManager->SetTimer(this, kBusyTimer, kBusyStepMs);
  Invalidate();
  return true;
}

void CCircleProgressUI::StopBusy() {
  if (!m_busy) return;
  m_busy = false;
  if (m_pManager) m_pManager->KillTimer(this, kBusyTimer);
  Invalidate();
}

void CCircleProgressUI::SetVisible(bool visible) {
  if (!visible) StopBusy();
  CProgressUI::SetVisible(visible);
}

void CCircleProgressUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kBusyTimer && m_pManager) {
    m_pManager->KillTimer(this, kBusyTimer);
    if (!m_busy) return;
    if (m_pManager->GetTickCount() - m_busyStarted >= m_busyLimitMs) {
      StopBusy();
      // The handler may delete the window and this control with it: it runs
      // from a copy, and nothing comes after it.
      if (std::function<void()> handler = m_onBusyTimeout) handler();
      return;
    }
    m_busyAngle = (m_busyAngle + kBusyStepDegrees) % 360;
    m_pManager->SetTimer(this, kBusyTimer, kBusyStepMs);
    Invalidate();
    return;
  }
  CProgressUI::DoEvent(event);
}

void CCircleProgressUI::PaintBkColor(QPainter& painter) {
  if (m_dwBackColor == 0) return;
  CRenderEngine::DrawEllipse(painter, m_rcItem, m_pManager ? m_pManager->AdjustColor(m_dwBackColor) : m_dwBackColor);
}

void CCircleProgressUI::PaintForeImage(QPainter& painter) {
  // The bar image of the base is not drawn: the arc takes its place.
  const UIColor fore = m_pManager ? m_pManager->AdjustColor(m_dwForeColor) : m_dwForeColor;
  if (m_busy) CRenderEngine::DrawPie(painter, m_rcItem, kStartDegrees + m_busyAngle, kBusyArcDegrees, fore);
  else CRenderEngine::DrawPie(painter, m_rcItem, kStartDegrees, GetSweepDegrees(), fore);
  const UIRect centre = m_rcItem.Deflate({kRingWidth, kRingWidth, kRingWidth, kRingWidth});
  CRenderEngine::DrawEllipse(painter, centre, kCentreColour);
}
