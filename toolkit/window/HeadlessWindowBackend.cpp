/*
 * Implements the test window host: peers that keep window state in fields, a tray peer, and a
 * virtual clock that advances only on request. Simulated input goes through the site's
 * WithManager, converted from logical to device points by the paint manager, and raw presses are
 * offered to FilterRawInput first. AdvanceTime raises a target under the backend mutex and wakes
 * every registered thread queue. Each woken loop then calls Wait, which moves the clock one step
 * towards the target before it sleeps again.
 */
#include "toolkit/window/HeadlessWindowBackend.h"

#include <algorithm>

#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/headless/HeadlessHost.h"
#include "toolkit/window/CWindowWnd.h"
#include "toolkit/window/ThreadQueue.h"
#include "toolkit/window/WindowRegistry.h"

namespace koru {

HeadlessWindowPeer::HeadlessWindowPeer(IWindowSite& site, const WindowCreateParams& params)
    : m_site(site), m_rect(params.rect), m_title(params.title) {}

// Activation is delivered only when a hidden window is shown with activate set; showing an already
// visible window sends nothing, and any show clears the minimised state.
void HeadlessWindowPeer::Show(bool show, bool activate) {
  bool was = m_visible;
  m_visible = show;
  if (show) m_minimized = false;
  if (show && activate && !was) m_site.Deliver(WM_ACTIVATE, WA_ACTIVE, 0);
}

// Moves the pointer first so hover state matches the press, then offers press and release to the
// raw input filter; each half reaches the manager only when the filter did not take it.
void HeadlessWindowPeer::ClickAt(UIPoint logical) {
  if (!m_enabled || !m_visible) return;
  m_site.WithManager([&](CPaintManagerUI& pm) {
    UIPoint device = pm.ToDevice(logical);
    pm.OnMouseMove(device);
    if (!pm.FilterRawInput({.button = true, .code = kRawLeftButton, .down = true, .repeat = false, .pt = device}))
      pm.OnButtonDown(device);
    if (!pm.FilterRawInput({.button = true, .code = kRawLeftButton, .down = false, .repeat = false, .pt = device}))
      pm.OnButtonUp(device);
  });
}

// The filter's answer is ignored: a raw key has no fallback path into the manager.
void HeadlessWindowPeer::PressRawKey(std::uint16_t evdev, bool down, bool repeat) {
  if (!m_enabled || !m_visible) return;
  m_site.WithManager([&](CPaintManagerUI& pm) {
    pm.FilterRawInput({.button = false, .code = evdev, .down = down, .repeat = repeat, .pt = {}});
  });
}

void HeadlessWindowPeer::PressRawButton(std::uint16_t button, bool down, UIPoint logical) {
  if (!m_enabled || !m_visible) return;
  m_site.WithManager([&](CPaintManagerUI& pm) {
    pm.FilterRawInput({.button = true, .code = button, .down = down, .repeat = false, .pt = pm.ToDevice(logical)});
  });
}

// A missing manager gives nullopt here; a name FindControl cannot resolve is rejected by the
// pointer overload.
std::optional<UIPoint> HeadlessWindowPeer::ControlCentre(std::string_view name) {
  CPaintManagerUI* pm = m_site.Manager();
  return pm != nullptr ? ControlCentre(pm->FindControl(name)) : std::nullopt;
}

std::optional<UIPoint> HeadlessWindowPeer::ControlCentre(CControlUI* control) {
  CPaintManagerUI* pm = m_site.Manager();
  if (!pm || !m_enabled || !m_visible || !control) return std::nullopt;
  pm->Paint();  // positions are current only after a pending layout
  // A hidden control or one laid out with an empty rectangle has no point to click, so callers
  // report false.
  if (!control->IsVisible() || control->GetPos().IsEmpty()) return std::nullopt;
  return control->GetPos().Center();
}

bool HeadlessWindowPeer::ClickControl(std::string_view name) {
  std::optional<UIPoint> centre = ControlCentre(name);
  if (centre) ClickAt(*centre);
  return centre.has_value();
}

bool HeadlessWindowPeer::ClickControl(CControlUI* control) {
  std::optional<UIPoint> centre = ControlCentre(control);
  if (centre) ClickAt(*centre);
  return centre.has_value();
}

// Only a move is sent, so the pointer rests on the control without pressing; ControlCentre's
// checks decide the result.
bool HeadlessWindowPeer::HoverControl(std::string_view name) {
  std::optional<UIPoint> centre = ControlCentre(name);
  if (!centre) return false;
  m_site.WithManager([&](CPaintManagerUI& pm) { pm.OnMouseMove(pm.ToDevice(*centre)); });
  return true;
}

void HeadlessWindowPeer::LeaveWindow() {
  m_site.WithManager([](CPaintManagerUI& pm) { pm.OnMouseLeaveWindow(); });
}

void HeadlessWindowPeer::Drag(UIPoint from, UIPoint to) {
  if (!m_enabled || !m_visible) return;
  // On a caption point the peer's own rectangle moves instead of sending input, because the window
  // itself is being dragged.
  if (m_site.IsCaptionPoint(from)) {
    CPaintManagerUI* pm = m_site.Manager();
    // The offset is logical and m_rect is in device pixels, so it is converted by the manager;
    // without a manager the logical offset is used as is.
    UIPoint delta = pm ? pm->ToDevice({to.x - from.x, to.y - from.y}) : UIPoint{to.x - from.x, to.y - from.y};
    m_rect.Offset(delta.x, delta.y);
    return;
  }
  m_site.WithManager([&](CPaintManagerUI& pm) {
    pm.OnMouseMove(pm.ToDevice(from));
    pm.OnButtonDown(pm.ToDevice(from));
    // The move carries the left-button state so the manager sees it as a drag and not a hover.
    pm.OnMouseMove(pm.ToDevice(to), UIKEYSTATE_LBUTTON);
    pm.OnButtonUp(pm.ToDevice(to));
  });
}

void HeadlessWindowPeer::SetActive(bool active) {
  // A handler may destroy the window and this peer with it: only locals are used after a delivery.
  HWND hwnd = m_site.Handle();
  ::SendMessage(hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
  if (!active) ::SendMessage(hwnd, WM_KILLFOCUS, 0, 0);
}

HeadlessTrayPeer::~HeadlessTrayPeer() {
  // Clears the backend's pointer so LastTray never returns a destroyed tray.
  if (m_backend.m_lastTray == this) m_backend.m_lastTray = nullptr;
}

HeadlessWindowBackend::HeadlessWindowBackend() { EnsureGuiApplication(); }

std::unique_ptr<IWindowPeer> HeadlessWindowBackend::CreatePeer(IWindowSite& site, const WindowCreateParams& params) {
  return std::make_unique<HeadlessWindowPeer>(site, params);
}

std::unique_ptr<ITrayPeer> HeadlessWindowBackend::CreateTray(std::function<void(LPARAM)> onMouse) {
  // The tray copies availability as it is now; SetTrayAvailable affects only trays created
  // afterwards.
  auto tray = std::make_unique<HeadlessTrayPeer>(*this, std::move(onMouse), m_trayAvailable);
  m_lastTray = tray.get();
  return tray;
}

void HeadlessWindowBackend::PrepareThread(ThreadQueue& queue) {
  std::lock_guard lock(m_mutex);
  // Drops queues of threads that have ended so the list does not keep growing across tests.
  std::erase_if(m_queues, [](const std::weak_ptr<ThreadQueue>& q) { return q.expired(); });
  m_queues.push_back(queue.weak_from_this());
}

bool HeadlessWindowBackend::AdvanceVirtualTime(ThreadQueue&, std::optional<std::uint64_t> dueMs) {
  std::lock_guard lock(m_mutex);
  std::uint64_t now = m_now.load(std::memory_order_acquire);
  if (now >= m_target) return false;
  // One step at a time: to the next due timer when it lies within the target,
  // so that timers fire in order and see their own due time.
  std::uint64_t step = (dueMs && *dueMs <= m_target) ? std::max(*dueMs, now) : m_target;
  m_now.store(step, std::memory_order_release);
  return true;
}

void HeadlessWindowBackend::Wait(ThreadQueue& queue, std::optional<std::uint64_t> dueMs) {
  // After a step the loop returns at once to fire what is now due; only at the target does the
  // thread sleep, with no deadline, until AdvanceTime or other work wakes it.
  if (AdvanceVirtualTime(queue, dueMs)) return;
  queue.WaitForWork(std::nullopt);
}

void HeadlessWindowBackend::AdvanceTime(std::uint64_t ms) {
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  {
    std::lock_guard lock(m_mutex);
    // Adding to the larger of target and clock lets two calls before the loops run accumulate: at
    // 1000, advancing 500 twice gives a target of 2000.
    m_target = std::max(m_target, m_now.load(std::memory_order_acquire)) + ms;
    for (auto& weak : m_queues) {
      if (auto queue = weak.lock()) queues.push_back(std::move(queue));
    }
  }
  // Queues are woken after the backend lock is released, so no queue's waker runs while m_mutex is
  // held.
  for (auto& queue : queues) queue->Wake();
}

HeadlessWindowPeer* HeadlessWindowBackend::PeerOf(HWND hwnd) {
  CWindowWnd* window = WindowFromHandle(hwnd);
  // A window whose peer is not a headless one gives null, as does a handle with no window.
  return window ? dynamic_cast<HeadlessWindowPeer*>(window->Peer()) : nullptr;
}

HeadlessWindowBackend& UseHeadlessWindowBackend() {
  // A headless backend already installed is reused, so repeated calls share one clock.
  if (auto* headless = dynamic_cast<HeadlessWindowBackend*>(SharedWindowBackend().get())) return *headless;
  auto backend = std::make_shared<HeadlessWindowBackend>();
  SetWindowBackend(backend);
  return *backend;
}

}  // namespace koru
