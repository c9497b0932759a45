/*
 * Drives a tooltip through Idle, Waiting, Shown and Dismissed states from pointer moves, presses
 * and timer firings, and publishes in an atomic the time its next step is due, with 0 meaning
 * none. Track starts the delay for a new control. Fire shows the text once the delay passes and
 * hides it when the showing time ends. Hide is the only place that asks the host to remove the
 * tip.
 */
#include "toolkit/core/CToolTipTracker.h"

#include <string>

#include "toolkit/core/CControlUI.h"
#include "toolkit/core/IPaintHost.h"

bool CToolTipTracker::Track(CControlUI* control, std::uint64_t now) {
  // For the same control, Shown and Dismissed stay as they are, so a dismissed control stays
  // silent until the pointer reaches another one.
  if (control == m_control) {
    // The pointer has not come to rest yet: the delay starts again.
    if (m_state == State::Waiting) SetDue(now + kShowDelayMs);
    return false;
  }
  Hide();
  m_control = control;
  if (control == nullptr || control->GetToolTip().empty()) {
    m_state = State::Idle;
    SetDue(0);
    return false;
  }
  m_state = State::Waiting;
  SetDue(now + kShowDelayMs);
  return true;
}

void CToolTipTracker::Dismiss(CControlUI* control) {
  Hide();
  m_control = control;
  m_state = State::Dismissed;
  SetDue(0);
}

void CToolTipTracker::Forget(const CControlUI* control) {
  if (control == nullptr || control != m_control) return;
  Hide();
  m_control = nullptr;
  m_state = State::Idle;
  SetDue(0);
}

std::optional<std::uint64_t> CToolTipTracker::Due() const {
  std::uint64_t due = m_due.load(std::memory_order_acquire);
  return due == 0 ? std::nullopt : std::optional<std::uint64_t>(due);
}

void CToolTipTracker::Fire(std::uint64_t now, UIPoint devicePt) {
  std::uint64_t due = m_due.load(std::memory_order_acquire);
  if (due == 0 || due > now) return;
  if (m_state == State::Waiting) {
    // The text is read now, so a language switch during the delay shows the new one.
    std::string text = m_control ? m_control->GetToolTip() : std::string();
    if (text.empty() || !m_control->IsVisible()) {
      m_state = State::Idle;
      SetDue(0);
      return;
    }
    m_state = State::Shown;
    SetDue(now + kShowTimeMs);
    if (m_host) m_host->ShowToolTip(text, devicePt);
    return;
  }
  // The showing time is over.
  Hide();
  m_state = State::Dismissed;
  SetDue(0);
}

void CToolTipTracker::Hide() {
  if (m_state != State::Shown) return;
  m_state = State::Idle;
  if (m_host) m_host->HideToolTip();
}
