/*
 * Ties a toolkit window to its platform peer and its paint manager. Creation registers the window
 * under a handle tied to the creating thread's queue, asks the backend for a peer, then delivers
 * WM_CREATE. Messages go through DeliverMessage to HandleMessage and then DefWindowProc.
 * DispatchScope counts handlers on the stack, so OnFinalMessage, which may delete the window, runs
 * only after the outermost one returns. Paint and wake requests set an atomic flag and wake the
 * queue; PumpIfDue later clears the flag and pumps the manager when a request or a timer is due.
 */
#include "toolkit/window/CWindowWnd.h"

#include <algorithm>
#include <cmath>

#include <QImage>

#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/ThreadQueue.h"
#include "toolkit/window/WindowRegistry.h"

// The paint manager's view of the window: clock, wake-ups and repaints.
class CWindowWnd::PaintHost : public IPaintHost {
 public:
  PaintHost(CWindowWnd& window, std::shared_ptr<koru::ThreadQueue> queue)
      : m_window(window), m_queue(std::move(queue)) {}

  std::uint64_t NowMs() const override { return koru::WindowBackend().NowMs(); }
  // Both kinds of request only set the flag and wake the queue; the manager runs later, from
  // PumpIfDue.
  void WakeUp() override { Request(); }
  void RequestPaint() override { Request(); }
  // The peer is first resized to the manager's device size, then the logical dirty corners are
  // converted to device pixels for the peer.
  void OnPainted(const UIRect& dirty) override {
    m_window.SyncSizeWithManager();
    if (!m_window.m_peer || !m_window.m_pManager) return;
    CPaintManagerUI& pm = *m_window.m_pManager;
    UIPoint topLeft = pm.ToDevice({dirty.left, dirty.top});
    UIPoint bottomRight = pm.ToDevice({dirty.right, dirty.bottom});
    m_window.m_peer->Invalidate({topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
  }
  void SetCapture(bool on) override {
    if (m_window.m_peer) m_window.m_peer->SetCapture(on);
  }
  void SetCursor(int cursor) override {
    if (m_window.m_peer) m_window.m_peer->SetCursor(cursor);
  }
  void ShowToolTip(std::string_view text, UIPoint devicePt) override {
    if (m_window.m_peer) m_window.m_peer->ShowToolTip(text, devicePt);
  }
  void HideToolTip() override {
    if (m_window.m_peer) m_window.m_peer->HideToolTip();
  }

  // Reads and clears the flag in one step, so a request that arrives between the read and the
  // clear is not lost.
  bool TakeRequest() { return m_requested.exchange(false, std::memory_order_acq_rel); }

 private:
  void Request() {
    // The flag is stored before the wake, so the woken thread finds it set.
    m_requested.store(true, std::memory_order_release);
    m_queue->Wake();
  }

  CWindowWnd& m_window;
  std::shared_ptr<koru::ThreadQueue> m_queue;
  std::atomic<bool> m_requested{false};
};

// Shared between the window and ShowModal, so the modal loop can still read the result after the
// window is deleted.
struct CWindowWnd::ModalState {
  bool ended = false;
  unsigned result = 0;
};

// Counts the handlers of this window on the stack; the last one to leave
// delivers a final message that was held back meanwhile.
class CWindowWnd::DispatchScope {
 public:
  explicit DispatchScope(CWindowWnd& window) : m_window(window) { ++m_window.m_dispatchDepth; }
  ~DispatchScope() {
    if (--m_window.m_dispatchDepth == 0 && m_window.m_finalPending) {
      HWND hwnd = m_window.m_finalPending;
      m_window.m_finalPending = nullptr;
      m_window.OnFinalMessage(hwnd);  // may delete the window: nothing touches it afterwards
    }
  }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  CWindowWnd& m_window;
};

// Binds to the constructing thread's queue; CreatePlaced binds again to the queue of the thread
// that creates the window.
CWindowWnd::CWindowWnd() : m_queue(koru::ThreadQueue::ForCurrentThread()) {
  m_paintHost = std::make_unique<PaintHost>(*this, m_queue);
}

CWindowWnd::~CWindowWnd() {
  // A window deleted without DestroyWindow still leaves the registry.
  if (m_hWnd) {
    HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    m_peer.reset();
    koru::UnregisterWindow(hwnd);
  }
}

HWND CWindowWnd::Create(HWND owner, std::string_view name, unsigned style, unsigned exStyle, int x, int y, int cx,
                        int cy) {
  return CreatePlaced(owner, name, style, exStyle, {x, y}, {cx, cy});
}

HWND CWindowWnd::Create(HWND owner, std::string_view name, unsigned style, unsigned exStyle, const UIRect& rc) {
  return CreatePlaced(owner, name, style, exStyle, {rc.left, rc.top}, {rc.GetWidth(), rc.GetHeight()});
}

HWND CWindowWnd::CreatePlaced(HWND owner, std::string_view name, unsigned style, unsigned exStyle, UIPoint origin,
                              UISize size) {
  // A second Create returns the existing handle and changes nothing.
  if (m_hWnd) return m_hWnd;
  m_queue = koru::ThreadQueue::ForCurrentThread();
  m_paintHost = std::make_unique<PaintHost>(*this, m_queue);
  m_hOwner = owner;
  m_hWnd = koru::RegisterWindow(this, m_queue);
  m_queue->Windows().push_back(m_hWnd);

  koru::WindowCreateParams params;
  params.owner = owner;
  params.className = GetWindowClassName();
  params.title = name;
  params.style = style;
  params.exStyle = exStyle;
  params.rect = DefaultRect(origin, size);
  // The peer exists before WM_CREATE, so handlers can already show, size or title the window.
  m_peer = koru::WindowBackend().CreatePeer(*this, params);

  HWND hwnd = m_hWnd;
  {
    // If a WM_CREATE handler destroys the window, the final message waits until this block ends.
    DispatchScope scope(*this);
    // A handler returning -1 cancels creation.
    if (DeliverMessage(WM_CREATE, 0, 0) == -1) {
      DestroyWindow();
      return nullptr;
    }
    // A handler destroyed the window without returning -1.
    if (!m_hWnd) return nullptr;
    // The rectangle is computed again here because a manager attached during WM_CREATE can now
    // supply its client or initial size.
    if (m_peer) m_peer->SetGeometry(DefaultRect(origin, size));
    if (style & WS_VISIBLE) ShowWindow(true, !(exStyle & WS_EX_NOACTIVATE));
  }
  // Leaving the scope may have delivered the final message and deleted this object, so only the
  // local handle is checked.
  return ::IsWindow(hwnd) ? hwnd : nullptr;
}

// Example: with the default size, no manager and a work area at {0,0}, the result is
// {40,40,440,340}. A manager's logical size is converted to device pixels before use.
UIRect CWindowWnd::DefaultRect(UIPoint origin, UISize size) const {
  if (size.cx == CW_USEDEFAULT || size.cy == CW_USEDEFAULT || size.cx <= 0 || size.cy <= 0) {
    size = {400, 300};
    if (m_pManager) {
      UISize logical = m_pManager->GetClientSize();
      if (logical.cx <= 0 || logical.cy <= 0) logical = m_pManager->GetInitSize();
      if (logical.cx > 0 && logical.cy > 0) {
        UIPoint device = m_pManager->ToDevice({logical.cx, logical.cy});
        size = {device.x, device.y};
      }
    }
  }
  if (origin.x == CW_USEDEFAULT || origin.y == CW_USEDEFAULT) {
    UIRect work = koru::WindowBackend().GetWorkArea({0, 0});
    origin = {work.left + 40, work.top + 40};
  }
  return {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
}

// Order matters: WM_DESTROY runs while the handle is still valid, and timers stop so no WM_TIMER
// reaches a dead window. A running modal loop is told to end before the peer and the registry
// entry go.
bool CWindowWnd::DestroyWindow() {
  if (!m_hWnd) return false;
  HWND hwnd = m_hWnd;
  DispatchScope scope(*this);
  DeliverMessage(WM_DESTROY, 0, 0);
  if (m_pManager) {
    m_pManager->RemoveAllTimers();
    m_pManager->SetWindowTimerHandler(nullptr);
  }
  if (m_modal) m_modal->ended = true;
  m_peer.reset();
  m_hWnd = nullptr;
  koru::UnregisterWindow(hwnd);
  // Called directly, not through DeliverMessage, because the handle is already cleared.
  HandleMessage(WM_NCDESTROY, 0, 0);
  // A deferred final message also requires DestroyWindow to run inside some scope; the local scope
  // above guarantees this.
  m_finalPending = hwnd;  // delivered when the scope (and any outer handler) ends
  return true;
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::AttachPaintManager(CPaintManagerUI& manager) {
  m_pManager = &manager;
  manager.Init(m_paintHost.get(), GetWindowClassName());
  // A popup (menu, about box, message) shows at its owner's scale; a host
  // that knows the popup's own screen may change the ratio later.
  if (CWindowWnd* owner = koru::WindowFromHandle(m_hOwner); owner && owner->m_pManager) {
    manager.SetDPI(owner->m_pManager->GetDPI());
    manager.SetDevicePixelRatio(owner->m_pManager->GetDevicePixelRatio());
  }
  // The handler captures this; DestroyWindow removes it, so no timer calls into a destroyed
  // window.
  manager.SetWindowTimerHandler([this](unsigned id) { DeliverMessage(WM_TIMER, id, 0); });
}

LRESULT CWindowWnd::DeliverMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  DispatchScope scope(*this);
  return HandleMessage(message, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWindowWnd::DefWindowProc(unsigned message, WPARAM wParam, LPARAM) {
  switch (message) {
    // wParam becomes the modal result, so Close(ret) ends a ShowModal with ret.
    case WM_CLOSE:
      if (m_modal) {
        m_modal->result = static_cast<unsigned>(wParam);
        m_modal->ended = true;
      }
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      if (!m_peer) return 0;
      // The low four bits of a system command are masked off before the command is matched.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          m_peer->Minimize();
          break;
        case SC_MAXIMIZE:
          m_peer->Maximize();
          break;
        case SC_RESTORE:
          m_peer->Restore();
          break;
        // Closing is routed through WM_CLOSE, so the window's own handler can refuse it or hide
        // instead.
        case SC_CLOSE:
          PostMessage(WM_CLOSE, 0, 0);
          break;
        default:
          break;
      }
      return 0;
    case WM_SIZE:
      if (m_pManager) {
        // The width sits in the low 16 bits and the height in the next 16. For example, 0x012C0190
        // unpacks to 400 by 300 device pixels.
        UIPoint device{static_cast<int>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF)};
        UIPoint logical = m_pManager->ToLogical(device);
        m_pManager->SetClientSize({logical.x, logical.y});
      }
      return 0;
    default:
      return 0;
  }
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (!m_peer) return;
  if (show) SyncSizeWithManager();
  m_peer->Show(show, takeFocus);
}

// Disables an enabled owner while the loop runs. The owner is looked up again by handle
// afterwards, since it may have been destroyed. Returns 0 when the window goes away without a
// WM_CLOSE result.
unsigned CWindowWnd::ShowModal() {
  if (!m_hWnd) return 0;
  HWND hwnd = m_hWnd;
  HWND owner = m_hOwner;
  auto state = std::make_shared<ModalState>();
  m_modal = state;
  CWindowWnd* ownerWindow = koru::WindowFromHandle(owner);
  bool ownerWasEnabled = ownerWindow && ownerWindow->m_peer && ownerWindow->m_peer->IsEnabled();
  if (ownerWasEnabled) ownerWindow->m_peer->SetEnabled(false);
  ShowWindow(true, true);
  // `this` may be deleted by its final message during the loop: only the
  // shared state and the handles are used from here on.
  koru::RunMessageLoopUntil([&] { return state->ended || !::IsWindow(hwnd); });
  if (ownerWasEnabled) {
    if (CWindowWnd* again = koru::WindowFromHandle(owner); again && again->m_peer) {
      again->m_peer->SetEnabled(true);
      again->m_peer->BringToFront();
    }
  }
  return state->result;
}

void CWindowWnd::Close(unsigned ret) {
  if (m_hWnd) PostMessage(WM_CLOSE, ret, 0);
}

void CWindowWnd::CenterWindow() {
  if (!m_peer) return;
  SyncSizeWithManager();
  UIRect rc = m_peer->GetGeometry();
  UIRect area;
  CWindowWnd* owner = koru::WindowFromHandle(m_hOwner);
  // A hidden or minimized owner cannot serve as the centering area, so the work area around the
  // window itself is used instead.
  if (owner && owner->m_peer && owner->m_peer->IsVisible() && !owner->m_peer->IsMinimized()) {
    area = owner->m_peer->GetGeometry();
  } else {
    area = koru::WindowBackend().GetWorkArea(rc.Center());
  }
  UIRect work = koru::WindowBackend().GetWorkArea(area.Center());
  int x = area.left + (area.GetWidth() - rc.GetWidth()) / 2;
  int y = area.top + (area.GetHeight() - rc.GetHeight()) / 2;
  // Keep the window on the screen when the owner sits near an edge.
  x = std::clamp(x, work.left, std::max(work.left, work.right - rc.GetWidth()));
  y = std::clamp(y, work.top, std::max(work.top, work.bottom - rc.GetHeight()));
  m_peer->SetGeometry({x, y, x + rc.GetWidth(), y + rc.GetHeight()});
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  if (!m_peer) return;
  UIRect rc = m_peer->GetGeometry();
  // A negative value keeps that dimension as it is.
  if (cx >= 0) rc.right = rc.left + cx;
  if (cy >= 0) rc.bottom = rc.top + cy;
  m_peer->SetGeometry(rc);
  DeliverMessage(WM_SIZE, static_cast<WPARAM>(rc.GetWidth()) | (static_cast<WPARAM>(rc.GetHeight()) << 16), 0);
}

void CWindowWnd::SyncSizeWithManager() {
  if (!m_peer || !m_pManager) return;
  // A null image means the manager has not painted yet, so it has no size to impose.
  if (m_pManager->GetImage().isNull()) return;
  // Device pixels: the image has more when the screen's pixel ratio is above 1.
  const UISize size = m_pManager->GetDeviceSize();
  UIRect rc = m_peer->GetGeometry();
  if (rc.GetWidth() == size.cx && rc.GetHeight() == size.cy) return;
  m_peer->SetGeometry({rc.left, rc.top, rc.left + size.cx, rc.top + size.cy});
}

void CWindowWnd::SetIcon(std::string_view image) {
  if (m_peer) m_peer->SetIcon(image);
}

void CWindowWnd::SetWindowText(std::string_view title) {
  if (m_peer) m_peer->SetTitle(title);
}

bool CWindowWnd::IsVisible() const { return m_peer && m_peer->IsVisible(); }
bool CWindowWnd::IsMinimized() const { return m_peer && m_peer->IsMinimized(); }
bool CWindowWnd::IsMaximized() const { return m_peer && m_peer->IsMaximized(); }

void CWindowWnd::BringToFront() {
  if (m_peer) m_peer->BringToFront();
}

void CWindowWnd::SetTopmost(bool topmost) {
  if (m_peer) m_peer->SetTopmost(topmost);
}

UIRect CWindowWnd::GetWindowRect() const { return m_peer ? m_peer->GetGeometry() : UIRect{}; }

void CWindowWnd::MoveWindow(const UIRect& rc) {
  if (!m_peer) return;
  UIRect old = m_peer->GetGeometry();
  m_peer->SetGeometry(rc);
  // WM_SIZE is sent only when the size changes; a pure move sends nothing.
  if (old.GetWidth() != rc.GetWidth() || old.GetHeight() != rc.GetHeight()) {
    DeliverMessage(WM_SIZE, static_cast<WPARAM>(rc.GetWidth()) | (static_cast<WPARAM>(rc.GetHeight()) << 16), 0);
  }
}

LRESULT CWindowWnd::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

bool CWindowWnd::PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

bool CWindowWnd::SetTimer(unsigned id, unsigned elapseMs) {
  return m_hWnd && m_pManager && m_pManager->SetTimer(nullptr, id, elapseMs);
}

bool CWindowWnd::KillTimer(unsigned id) { return m_pManager && m_pManager->KillTimer(nullptr, id); }

bool CWindowWnd::PumpIfDue(std::uint64_t now) {
  if (!m_pManager || !m_hWnd) return false;
  // The flag is taken on every call, so one request causes one pump at most.
  bool requested = m_paintHost->TakeRequest();
  std::optional<std::uint64_t> due = m_pManager->NextTimerDue();
  if (!requested && !(due && *due <= now)) return false;
  DispatchScope scope(*this);
  m_pManager->Pump();
  return true;
}

std::optional<std::uint64_t> CWindowWnd::NextDue() const {
  return m_pManager && m_hWnd ? m_pManager->NextTimerDue() : std::nullopt;
}

// Reports whether a logical point should drag the window instead of going to a control.
bool CWindowWnd::IsCaptionPoint(UIPoint pt) const {
  if (!m_pManager) return false;
  UIRect caption = m_pManager->GetCaptionRect();
  UISize client = m_pManager->GetClientSize();
  // The caption's right edge counts from the window's right side.
  bool inside =
      pt.x >= caption.left && pt.x < client.cx - caption.right && pt.y >= caption.top && pt.y < caption.bottom;
  if (!inside) return false;
  // Controls that act on a press keep it; labels and plain areas drag the window.
  if (m_pManager->IsUpdateNeeded()) m_pManager->Paint();  // hit-testing needs a current layout
  CControlUI* hit = m_pManager->FindControl(pt);
  if (!hit) return true;
  return !(hit->GetInterface("Button") || hit->GetInterface("Option") || hit->GetInterface("Edit") ||
           hit->GetInterface("Combo") || hit->GetInterface("Slider") || hit->GetInterface("ScrollBar"));
}

void CWindowWnd::WithManager(const std::function<void(CPaintManagerUI&)>& action) {
  if (!m_pManager || !m_hWnd) return;
  // Any destruction caused by the action defers the final message until the action returns, so the
  // manager reference stays valid.
  DispatchScope scope(*this);
  action(*m_pManager);
}
