#include "windows/CAuxiliaryWnd.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/DebugOutput.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/window/WindowRegistry.h"

namespace {

constexpr std::array<int, 7> kAcceptedDpi = {48, 72, 96, 120, 144, 168, 192};

// Dialogs belong to the thread that made them, so the one-of-a-kind rule is per thread.
std::map<std::string, HWND, std::less<>>& OpenDialogs() {
  thread_local std::map<std::string, HWND, std::less<>> open;
  return open;
}

}  // namespace

int CAuxiliaryWnd::AcceptedDpi(int requested, std::string_view errorLine) {
  if (std::find(kAcceptedDpi.begin(), kAcceptedDpi.end(), requested) != kAcceptedDpi.end()) return requested;
  koru::DebugOutput(errorLine);
  return kDefaultDpi;
}

void CAuxiliaryWnd::ApplyDpi(int requested) {
  const int dpi = AcceptedDpi(requested, DpiErrorLine());
  // Only this window's manager: every other window keeps its own scale.
  if (dpi == m_pm.GetDPI()) return;
  m_pm.SetDPI(dpi);
  if (koru::IWindowPeer* peer = Peer()) {
    // Resized now rather than at the next paint, so that centring sees the new size.
    const UISize size = m_pm.GetDeviceSize();
    const UIRect rc = peer->GetGeometry();
    if (size.cx > 0 && size.cy > 0) peer->SetGeometry({rc.left, rc.top, rc.left + size.cx, rc.top + size.cy});
  }
}

HWND CAuxiliaryWnd::OpenDialogOf(std::string_view className) {
  auto& open = OpenDialogs();
  auto it = open.find(className);
  if (it == open.end()) return nullptr;
  if (::IsWindow(it->second)) return it->second;
  open.erase(it);
  return nullptr;
}

void CAuxiliaryWnd::CloseOpenDialogs() {
  for (const auto& [kind, hwnd] : OpenDialogs()) ::PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void CAuxiliaryWnd::NotifyLanguageChanged(WPARAM language) {
  // Copied first: a handler may open or close dialogs.
  const auto open = OpenDialogs();
  for (const auto& [kind, hwnd] : open) ::SendMessage(hwnd, kDialogLanguageChanged, language, 0);
}

unsigned CAuxiliaryWnd::RunModal(std::unique_ptr<CAuxiliaryWnd> dialog, const OpenParams& params,
                                 const std::function<void()>& prepare) {
  const std::string kind = dialog->GetWindowClassName();
  if (OpenDialogOf(kind) != nullptr) return 0;
  const HWND owner = params.owner;
  const bool hadOwner = owner != nullptr && ::IsWindow(owner);
  // From here the dialog deletes itself at its final message, even when Create fails.
  CAuxiliaryWnd* window = dialog.release();
  const HWND hwnd = window->Create(owner, params.title, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, params.cx, params.cy);
  if (hwnd == nullptr) return 0;
  OpenDialogs()[kind] = hwnd;
  if (prepare) prepare();
  window->ApplyDpi(params.dpi);
  if (params.place) {
    params.place(*window);
  } else {
    window->CenterWindow();
  }
  // `window` may be deleted once the loop has run: only the handles are used afterwards.
  const unsigned result = window->ShowModal();
  // A quit request ends the loop with the dialog still open; it must not outlive the question.
  if (::IsWindow(hwnd)) ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  if (auto it = OpenDialogs().find(kind); it != OpenDialogs().end() && it->second == hwnd) OpenDialogs().erase(it);
  if (hadOwner && !::IsWindow(owner)) return 0;
  return result;
}

void CAuxiliaryWnd::OnLanguageChanged() {
  m_pm.NeedUpdate();
  m_pm.Invalidate();
}

LRESULT CAuxiliaryWnd::HandleMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kDialogLanguageChanged:
      OnLanguageChanged();
      return 0;
    case WM_DPICHANGED:
      // The new DPI in the low word; the window stays centred on its owner.
      ApplyDpi(static_cast<int>(wParam & 0xFFFF));
      CenterWindow();
      return 0;
    default:
      return WindowImplBase::HandleMessage(message, wParam, lParam);
  }
}

LRESULT CAuxiliaryWnd::OnSysCommand(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) {
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    // The window manager's close ends this dialog with 0, not the program.
    handled = true;
    Close(0);
    return 0;
  }
  return WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
}

void CAuxiliaryWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}
