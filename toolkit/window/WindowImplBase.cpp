/*
 * Provides a window base that builds its content from a skin file when the window is created and
 * handles the standard caption buttons. HandleMessage offers each message to HandleCustomMessage
 * first, then to one of a few overridable On handlers, and finally to CWindowWnd's default
 * handling. Clicks reach the window as notifications once OnCreate registers it with its paint
 * manager; buttons named closebtn, minbtn, maxbtn and restorebtn are turned into a close or system
 * commands.
 */
#include "toolkit/window/WindowImplBase.h"

#include "platform/DebugOutput.h"
#include "toolkit/controls/CButtonUI.h"
#include "toolkit/core/CControlUI.h"

using koru::ui::EqualsNoCase;

WindowImplBase::~WindowImplBase() { m_pm.RemoveNotifier(this); }

CControlUI* WindowImplBase::CreateControl(std::string_view) { return nullptr; }

void WindowImplBase::SetDPI(int dpi) { m_pm.SetDPI(dpi); }

LRESULT WindowImplBase::HandleCustomMessage(unsigned, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnCreate(unsigned, WPARAM, LPARAM, bool& handled) {
  handled = true;
  AttachPaintManager(m_pm);
  CDialogBuilder builder;
  // With folder skin and file main.xml the builder gets the joined path; an empty folder passes
  // the file name alone.
  std::string skin = GetSkinFolder().empty() ? GetSkinFile() : koru::ui::JoinPath(GetSkinFolder(), GetSkinFile());
  CControlUI* root = builder.Create(skin, this, &m_pm);
  if (!root) {
    // A window without its markup still exists, empty, so its owner's flow goes on.
    koru::DebugOutput("window " + GetWindowClassName() + ": cannot build " + skin + ": " + builder.GetLastError());
    return 0;
  }
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  UISize size = m_pm.GetInitSize();
  // An initial size with a zero or negative side leaves the window's size unchanged.
  if (size.cx > 0 && size.cy > 0) m_pm.SetClientSize(size);
  // Each pointer is null when the control is missing or not a button; OnClick then never matches
  // it, because a null sender returns early.
  m_pCloseBtn = dynamic_cast<CButtonUI*>(m_pm.FindControl("closebtn"));
  m_pMaxBtn = dynamic_cast<CButtonUI*>(m_pm.FindControl("maxbtn"));
  m_pRestoreBtn = dynamic_cast<CButtonUI*>(m_pm.FindControl("restorebtn"));
  m_pMinBtn = dynamic_cast<CButtonUI*>(m_pm.FindControl("minbtn"));
  // Subclasses see the built tree, the caption buttons and the notifier already in place when
  // InitWindow runs.
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnClose(unsigned, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(unsigned, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnTimer(unsigned, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnKillFocus(unsigned, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // The default procedure performs the minimise, maximise or restore first, so the buttons then
  // reflect the new state.
  LRESULT result = DefWindowProc(message, wParam, lParam);
  UpdateZoomButtons();
  return result;
}

void WindowImplBase::UpdateZoomButtons() {
  // A zoomed window offers restore, a normal one maximise.
  if (m_pMaxBtn && m_pRestoreBtn) {
    // Both buttons must exist; a skin with only one leaves it as the markup made it.
    m_pMaxBtn->SetVisible(!IsMaximized());
    m_pRestoreBtn->SetVisible(IsMaximized());
  }
}

LRESULT WindowImplBase::HandleMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  // A custom handler that sets handled returns its result directly, bypassing the switch and the
  // default handling.
  LRESULT result = HandleCustomMessage(message, wParam, lParam, handled);
  if (handled) return result;
  switch (message) {
    case WM_CREATE:
      result = OnCreate(message, wParam, lParam, handled);
      break;
    case WM_CLOSE:
      result = OnClose(message, wParam, lParam, handled);
      break;
    case WM_DESTROY:
      result = OnDestroy(message, wParam, lParam, handled);
      break;
    case WM_TIMER:
      result = OnTimer(message, wParam, lParam, handled);
      break;
    case WM_KILLFOCUS:
      result = OnKillFocus(message, wParam, lParam, handled);
      break;
    case WM_SYSCOMMAND:
      result = OnSysCommand(message, wParam, lParam, handled);
      break;
    default:
      break;
  }
  if (handled) return result;
  // Handlers that leave handled false, as the defaults here do, fall through to CWindowWnd.
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_CLICK) OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (!sender) return;
  if (sender == m_pCloseBtn) {
    Close(0);
  } else if (sender == m_pMinBtn) {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (sender == m_pMaxBtn) {
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (sender == m_pRestoreBtn) {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

void WindowImplBase::OnFinalMessage(HWND) {
  m_pm.RemoveNotifier(this);
  // Removing the timers stops any from firing for a window that is already gone.
  m_pm.RemoveAllTimers();
}
