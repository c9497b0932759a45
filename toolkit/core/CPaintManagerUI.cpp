/*
 * Runs one window's control tree: lays it out, paints it into an off-screen image, routes mouse,
 * keyboard, timer and notification traffic to controls, and caches fonts, images and parsed image
 * strings. A single process-wide state holds paths, the list of live managers and shared fonts,
 * default attributes and styles; lookups try the window's own table before the shared one. The
 * host drives it: input handlers convert device points to logical ones, and Pump runs queued tasks
 * and notifications, due timers and then Paint. Calls into control code raise m_dispatchDepth, and
 * controls removed meanwhile are deleted only when the outermost EndDispatch returns, after
 * ReapObjects has cleared every pointer the manager held to them.
 */
#include "toolkit/core/CPaintManagerUI.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "platform/DebugOutput.h"
#include "toolkit/controls/CScrollBarUI.h"
#include "toolkit/core/CContainerUI.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CRenderEngine.h"
#include "toolkit/core/CResourceManager.h"

using koru::ui::EqualsNoCase;
using koru::ui::ToLower;

namespace {

// A font and whether it lives in the process-wide table rather than one window's.
struct FontSlot {
  QFont font;
  bool shared = false;
};

struct ProcessState {
  std::string instancePath;
  std::string resourcePath;
  std::vector<CPaintManagerUI*> managers;
  std::map<int, FontSlot> sharedFonts;
  std::map<std::string, std::string> sharedDefaults;
  std::map<std::string, std::string> sharedStyles;
};

ProcessState& Process() {
  // A function-local static is built on first use, so a manager created during static
  // initialisation still finds it.
  static ProcessState state;
  return state;
}

QFont MakeFont(std::string_view family, int size, bool bold, bool underline, bool italic) {
  QFont font(QString::fromUtf8(family.data(), static_cast<int>(family.size())));
  // A size of 0 or less becomes 1 pixel.
  font.setPixelSize(std::max(1, size));
  font.setBold(bold);
  font.setUnderline(underline);
  font.setItalic(italic);
  return font;
}

// Lets a string_view find a std::string key.
struct NameHash {
  using is_transparent = void;
  // is_transparent together with std::equal_to<> lets the maps below be searched with a
  // string_view without building a std::string.
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

struct CPaintManagerUI::Resources {
  QImage image;
  std::map<int, FontSlot> fonts;
  // Used only when neither a window default nor a shared default (slot -1) has been set; see
  // GetFont.
  FontSlot defaultFont{MakeFont("Sans Serif", 12, false, false, false), false};
  bool hasDefaultFont = false;
  // Prepared for one render scale at a time: a change of DPI or ratio empties it.
  std::unordered_map<std::string, std::shared_ptr<const TImageInfo>, NameHash, std::equal_to<>> images;
  double imagesScale = 1.0;
  std::unordered_map<std::string, TDrawInfo, NameHash, std::equal_to<>> drawInfos;
};

CPaintManagerUI::CPaintManagerUI() : m_res(std::make_unique<Resources>()) { Process().managers.push_back(this); }

CPaintManagerUI::~CPaintManagerUI() {
  auto& managers = Process().managers;
  // The manager leaves the process list first, and its pointers are cleared before the root is
  // deleted, so control destructors that reach the manager find none of them set.
  managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
  RemoveAllTimers();
  CControlUI* root = m_pRoot;
  m_pRoot = nullptr;
  m_pFocus = m_pEventHover = m_pEventClick = nullptr;
  m_pPopup = nullptr;
  delete root;
  for (CControlUI* control : m_delayedCleanup) delete control;
  m_delayedCleanup.clear();
}

void CPaintManagerUI::Init(IPaintHost* host, std::string_view name) {
  m_pHost = host;
  m_toolTip.SetHost(host);
  m_sName = name;
}

std::uint64_t CPaintManagerUI::GetTickCount() const { return m_pHost ? m_pHost->NowMs() : 0; }

void CPaintManagerUI::SetInstancePath(std::string_view path) { Process().instancePath = koru::ui::NormalizePath(path); }
std::string CPaintManagerUI::GetInstancePath() { return Process().instancePath; }
void CPaintManagerUI::SetResourcePath(std::string_view path) { Process().resourcePath = koru::ui::NormalizePath(path); }
std::string CPaintManagerUI::GetResourcePath() { return Process().resourcePath; }
std::vector<CPaintManagerUI*> CPaintManagerUI::GetAllManagers() { return Process().managers; }

// ---- control tree ----------------------------------------------------------

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  // Focus, hover and press are dropped first so no event targets the old tree; the old root is
  // reaped and queued, which deletes it at once outside a dispatch. The next Pump sends window
  // init for the new root.
  if (!root) return false;
  SetFocus(nullptr);
  m_pEventHover = m_pEventClick = nullptr;
  if (m_pRoot && m_pRoot != root) {
    CControlUI* old = m_pRoot;
    m_pRoot = nullptr;
    ReapObjects(old);
    AddDelayedCleanup(old);
  }
  m_pRoot = root;
  m_bWindowInitSent = false;
  root->SetManager(this, nullptr, true);
  InitControls(root, nullptr);
  NeedUpdate();
  return true;
}

void CPaintManagerUI::RegisterName(CControlUI* control) {
  if (control->GetName().empty()) return;
  std::string key = ToLower(control->GetName());
  // Names are stored lower-case and try_emplace keeps the first control registered; a later
  // control with the same name takes the entry only when the holder leaves or is renamed.
  m_nameMap.try_emplace(key, control);
}

void CPaintManagerUI::InitControls(CControlUI* control, CControlUI*) {
  if (!control) return;
  // The callback always returns null, so the walk visits the whole subtree and registers every
  // named control.
  control->FindControl(
      [this](CControlUI* c) -> CControlUI* {
        RegisterName(c);
        return nullptr;
      },
      UIFIND_ALL);
}

void CPaintManagerUI::RenameControl(CControlUI* control, std::string_view oldName) {
  if (!oldName.empty()) {
    auto it = m_nameMap.find(ToLower(oldName));
    // The entry is dropped only if it belongs to this control; another control of the tree still
    // bearing the old name then takes it over.
    if (it != m_nameMap.end() && it->second == control) {
      m_nameMap.erase(it);
      if (m_pRoot) {
        if (CControlUI* other = FindSubControlByName(m_pRoot, oldName); other && other != control) RegisterName(other);
      }
    }
  }
  RegisterName(control);
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (!control) return;
  // The whole subtree leaves: collect it first, the pointers stay valid until deleted.
  std::vector<CControlUI*> leaving;
  control->FindControl(
      [&leaving](CControlUI* c) -> CControlUI* {
        leaving.push_back(c);
        return nullptr;
      },
      UIFIND_ALL);
  // The starting control is added if the walk did not yield it.
  if (std::find(leaving.begin(), leaving.end(), control) == leaving.end()) leaving.push_back(control);
  // n is fixed before the loop, so bars appended here are not scanned again; container searches
  // never visit scroll bars, which is why they are added by hand.
  for (size_t i = 0, n = leaving.size(); i < n; ++i) {
    if (auto* container = dynamic_cast<CContainerUI*>(leaving[i])) {
      if (container->GetVerticalScrollBar()) leaving.push_back(container->GetVerticalScrollBar());
      if (container->GetHorizontalScrollBar()) leaving.push_back(container->GetHorizontalScrollBar());
    }
  }
  std::vector<std::string> renamed;
  for (CControlUI* c : leaving) {
    if (c == m_pFocus) m_pFocus = nullptr;
    if (c == m_pEventHover) m_pEventHover = nullptr;
    if (c == m_pEventClick) {
      m_pEventClick = nullptr;
      // Mouse capture ends with the pressed control.
      if (m_pHost) m_pHost->SetCapture(false);
    }
    if (m_pPopup && dynamic_cast<CControlUI*>(m_pPopup) == c) m_pPopup = nullptr;
    m_toolTip.Forget(c);
    KillTimer(c);
    if (!c->GetName().empty()) {
      auto it = m_nameMap.find(ToLower(c->GetName()));
      if (it != m_nameMap.end() && it->second == c) {
        m_nameMap.erase(it);
        renamed.push_back(c->GetName());
      }
    }
    for (auto& [group, members] : m_optionGroups) {
      members.erase(std::remove(members.begin(), members.end(), c), members.end());
    }
    // The leaving control no longer points at this manager.
    c->m_pManager = nullptr;
  }
  {
    std::lock_guard lock(m_queueMutex);
    // Queued notifications sent by leaving controls are dropped, so Pump never delivers a pointer
    // to them.
    m_asyncNotify.erase(std::remove_if(m_asyncNotify.begin(), m_asyncNotify.end(),
                                       [&](const TNotifyUI& n) {
                                         return std::find(leaving.begin(), leaving.end(), n.pSender) != leaving.end();
                                       }),
                        m_asyncNotify.end());
  }
  // A name the leaving control held may still belong to another control of the window.
  if (m_pRoot && control != m_pRoot) {
    for (const std::string& name : renamed) {
      CControlUI* other = m_pRoot->FindControl(
          [&](CControlUI* c) -> CControlUI* {
            return (std::find(leaving.begin(), leaving.end(), c) == leaving.end() && EqualsNoCase(c->GetName(), name))
                       ? c
                       : nullptr;
          },
          UIFIND_ALL);
      if (other) RegisterName(other);
    }
  }
  Invalidate(control->GetPos());
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  if (!control) return;
  // Outside any dispatch no handler is running, so the control is deleted at once.
  if (m_dispatchDepth == 0) {
    delete control;
    return;
  }
  m_delayedCleanup.push_back(control);
}

void CPaintManagerUI::EndDispatch() {
  // Only the outermost dispatch deletes; the loop repeats because deleting a control may queue
  // further controls.
  if (--m_dispatchDepth > 0) return;
  while (!m_delayedCleanup.empty()) {
    std::vector<CControlUI*> doomed;
    doomed.swap(m_delayedCleanup);
    for (CControlUI* control : doomed) delete control;
  }
}

CControlUI* CPaintManagerUI::FindControl(std::string_view name) const {
  auto it = m_nameMap.find(ToLower(name));
  return it == m_nameMap.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindControl(UIPoint logicalPt) const { return HitTest(logicalPt); }

CControlUI* CPaintManagerUI::HitTest(UIPoint pt) const {
  // An open popup takes points inside its rectangle before the tree does.
  if (m_pPopup && m_pPopup->GetPopupRect().Contains(pt)) return m_pPopup->PopupHitTest(pt);
  return m_pRoot ? m_pRoot->HitTest(pt) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, std::string_view name) {
  if (!parent || name.empty()) return nullptr;
  // Returns the first match in pre-order, this control included.
  return parent->FindControl(
      [name](CControlUI* c) -> CControlUI* { return EqualsNoCase(c->GetName(), name) ? c : nullptr; },
      UIFIND_ALL | UIFIND_ME_FIRST);
}

std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent, std::string_view className) {
  std::vector<CControlUI*> out;
  if (!parent) return out;
  parent->FindControl(
      [&](CControlUI* c) -> CControlUI* {
        if (c->GetClass() == className) out.push_back(c);
        return nullptr;
      },
      UIFIND_ALL | UIFIND_ME_FIRST);
  return out;
}

// ---- window ----------------------------------------------------------------

void CPaintManagerUI::SetClientSize(UISize size) {
  // An unchanged size does nothing; a new one is laid out at once rather than waiting for the next
  // paint.
  if (size == m_szClient) return;
  m_szClient = size;
  NeedUpdate();
  if (m_pRoot) {
    LayoutIfNeeded();
    SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWSIZE);
  }
}

void CPaintManagerUI::SetWindowAttribute(std::string_view name, std::string_view value) {
  using namespace koru::ui;
  if (EqualsNoCase(name, "size")) {
    UISize size = ParseSize(value);
    SetInitSize(size);
    // The initial size becomes the client size only while no size has been set.
    if (m_szClient.cx == 0 && m_szClient.cy == 0) m_szClient = size;
  } else if (EqualsNoCase(name, "caption")) {
    SetCaptionRect(ParseRect(value));
  } else if (EqualsNoCase(name, "sizebox")) {
    SetSizeBox(ParseRect(value));
  } else if (EqualsNoCase(name, "mininfo")) {
    SetMinInfo(ParseSize(value));
  } else if (EqualsNoCase(name, "maxinfo")) {
    SetMaxInfo(ParseSize(value));
  } else if (EqualsNoCase(name, "roundcorner")) {
    SetRoundCorner(ParseSize(value));
  } else if (EqualsNoCase(name, "defaultfontcolor")) {
    SetDefaultFontColor(ParseColor(value));
  } else if (EqualsNoCase(name, "disabledfontcolor")) {
    SetDefaultDisabledColor(ParseColor(value));
  } else if (EqualsNoCase(name, "selectedcolor")) {
    m_dwDefaultSelectedBkColor = ParseColor(value);
  }
}

void CPaintManagerUI::SetDPI(int dpi) {
  if (dpi <= 0 || dpi == m_nDPI) return;
  m_nDPI = dpi;
  ResetDPIAssets();
  NeedUpdate();
  Invalidate();
}

void CPaintManagerUI::SetAllDPI(int dpi) {
  for (CPaintManagerUI* manager : Process().managers) manager->SetDPI(dpi);
}

void CPaintManagerUI::SetDevicePixelRatio(double ratio) {
  // Ratios outside 0.25..8 are ignored, NaN too, since every comparison with it is false; so are
  // changes below 1e-6.
  if (!(ratio >= 0.25 && ratio <= 8.0) || std::abs(ratio - m_fPixelRatio) < 1e-6) return;
  m_fPixelRatio = ratio;
  ResetDPIAssets();
  Invalidate();
}

void CPaintManagerUI::ResetDPIAssets() {
  // SVG images are rendered for a scale; bitmaps are scaled when drawn.
  m_res->images.clear();
  // The cache records the scale it now matches; GetImageEx compares against it.
  m_res->imagesScale = GetRenderScale();
}

UISize CPaintManagerUI::GetDeviceSize() const {
  // Rounded to nearest: 101 logical pixels at scale 1.5 give 151.5 + 0.5, which truncates to 152.
  return {static_cast<int>(m_szClient.cx * GetScale() + 0.5), static_cast<int>(m_szClient.cy * GetScale() + 0.5)};
}

// Logical units are 96 per inch. Device to logical truncates, logical to device rounds up: at 144
// DPI device 101 gives 67, and logical 67 gives (9648 + 95)/96 = 101.
UIPoint CPaintManagerUI::ToLogical(UIPoint pt) const { return {pt.x * 96 / m_nDPI, pt.y * 96 / m_nDPI}; }

UIPoint CPaintManagerUI::ToDevice(UIPoint pt) const { return {(pt.x * m_nDPI + 95) / 96, (pt.y * m_nDPI + 95) / 96}; }

// ---- notifications, tasks and timers -----------------------------------------

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  // Null and duplicate listeners are refused.
  if (!notifier || std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) return false;
  m_notifiers.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
  if (it == m_notifiers.end()) return false;
  m_notifiers.erase(it);
  return true;
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  if (async) {
    // Any thread may queue; the record is completed on the user-interface thread.
    {
      std::lock_guard lock(m_queueMutex);
      m_asyncNotify.push_back(msg);
      // The timestamp is set under the lock, on the queued copy.
      m_asyncNotify.back().dwTimestamp = GetTickCount();
    }
    if (m_pHost) m_pHost->WakeUp();
    return;
  }
  // While silenced, synchronous notifications are dropped.
  if (m_silentDepth > 0) return;
  msg.dwTimestamp = GetTickCount();
  DeliverNotify(msg);
}

void CPaintManagerUI::SendNotify(CControlUI* control, std::string_view type, std::uintptr_t wParam,
                                 std::intptr_t lParam, bool async) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void CPaintManagerUI::DeliverNotify(TNotifyUI& msg) {
  // The virtual window name comes from the sender unless already set, and the mouse point is the
  // last one seen.
  if (msg.sVirtualWnd.empty() && msg.pSender) msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
  msg.ptMouse = m_ptLastMouse;
  ++m_dispatchDepth;
  // A listener may remove another listener while we iterate.
  std::vector<INotifyUI*> notifiers = m_notifiers;
  for (INotifyUI* notifier : notifiers) {
    // A listener from the copy is called only if it is still registered.
    if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) notifier->Notify(msg);
  }
  EndDispatch();
}

void CPaintManagerUI::PostTask(std::function<void()> task) {
  {
    std::lock_guard lock(m_queueMutex);
    m_tasks.push_back(std::move(task));
  }
  if (m_pHost) m_pHost->WakeUp();
}

bool CPaintManagerUI::SetTimer(CControlUI* control, unsigned id, unsigned elapseMs) {
  // A zero interval becomes 1 ms; at 0, a fired timer would still be due after re-arming and fire
  // on every round of ProcessTimers.
  if (elapseMs == 0) elapseMs = 1;
  std::uint64_t now = GetTickCount();
  {
    std::lock_guard lock(m_timerMutex);
    for (Timer& t : m_timers) {
      // Re-arming a (control, id) pair restarts its interval and gives it a new serial, so it
      // sorts after timers armed earlier for the same due time. A null control names a window
      // timer.
      if (t.control == control && t.id == id) {
        t.elapse = elapseMs;
        t.due = now + elapseMs;
        t.serial = ++m_timerSerial;
        if (m_pHost) m_pHost->WakeUp();
        return true;
      }
    }
    m_timers.push_back({control, id, elapseMs, now + elapseMs, ++m_timerSerial});
  }
  if (m_pHost) m_pHost->WakeUp();
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, unsigned id) {
  std::lock_guard lock(m_timerMutex);
  auto it = std::find_if(m_timers.begin(), m_timers.end(),
                         [&](const Timer& t) { return t.control == control && t.id == id; });
  if (it == m_timers.end()) return false;
  m_timers.erase(it);
  return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  std::lock_guard lock(m_timerMutex);
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.control == control; }),
                 m_timers.end());
}

void CPaintManagerUI::RemoveAllTimers() {
  std::lock_guard lock(m_timerMutex);
  m_timers.clear();
}

bool CPaintManagerUI::HasTimer(CControlUI* control, unsigned id) const {
  std::lock_guard lock(m_timerMutex);
  return std::any_of(m_timers.begin(), m_timers.end(),
                     [&](const Timer& t) { return t.control == control && t.id == id; });
}

std::optional<std::uint64_t> CPaintManagerUI::NextTimerDue() const {
  std::lock_guard lock(m_timerMutex);
  // The tooltip's due time counts too, so the host wakes for it.
  std::optional<std::uint64_t> next = m_toolTip.Due();
  for (const Timer& t : m_timers) {
    if (!next || t.due < *next) next = t.due;
  }
  return next;
}

int CPaintManagerUI::ProcessTimers() {
  std::uint64_t now = GetTickCount();
  int fired = 0;
  // Each round takes the earliest due timer, so timers fire in time order and
  // a handler that kills or re-arms timers is seen by the next round.
  for (int guard = 0; guard < 100000; ++guard) {
    // At most 100000 timers fire per call.
    CControlUI* control = nullptr;
    unsigned id = 0;
    {
      std::lock_guard lock(m_timerMutex);
      Timer* next = nullptr;
      for (Timer& t : m_timers) {
        // Ties on the due time break by serial, which is arming order.
        if (t.due <= now && (!next || t.due < next->due || (t.due == next->due && t.serial < next->serial))) next = &t;
      }
      if (!next) break;
      control = next->control;
      id = next->id;
      // The next due time steps one interval from the scheduled time, keeping a steady rhythm:
      // elapse 100, due 1000, now 1050 give 1100. If that is still past, it jumps ahead: due 1000,
      // now 1350 give 1450.
      next->due += next->elapse;
      // A host that fell far behind does not replay every missed tick.
      if (next->due <= now) next->due = now + next->elapse;
    }
    ++fired;
    // A timer with no control goes to the window timer handler, if one is set.
    if (control) {
      SendEvent(control, UIEVENT_TIMER, m_ptLastMouse, 0, id);
    } else if (m_windowTimerHandler) {
      ++m_dispatchDepth;
      m_windowTimerHandler(id);
      EndDispatch();
    }
  }
  if (std::optional<std::uint64_t> due = m_toolTip.Due(); due && *due <= now) {
    m_toolTip.Fire(now, ToDevice(m_ptLastMouse));
    ++fired;
  }
  return fired;
}

int CPaintManagerUI::Pump() {
  int handled = 0;
  // Layout runs before window init, so its handlers see positioned controls.
  LayoutIfNeeded();
  if (m_pRoot && !m_bWindowInitSent) {
    m_bWindowInitSent = true;
    SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT);
    ++handled;
  }
  // Queues are swapped out under the lock and run without it, so tasks and listeners may post
  // more; the loop repeats until both are empty.
  for (;;) {
    std::vector<std::function<void()>> tasks;
    std::vector<TNotifyUI> notes;
    {
      std::lock_guard lock(m_queueMutex);
      tasks.swap(m_tasks);
      notes.swap(m_asyncNotify);
    }
    if (tasks.empty() && notes.empty()) break;
    for (auto& task : tasks) {
      ++m_dispatchDepth;
      task();
      EndDispatch();
      ++handled;
    }
    for (TNotifyUI& note : notes) {
      DeliverNotify(note);
      ++handled;
    }
  }
  // Timers run after the queues, and the paint comes last so it shows everything they changed.
  handled += ProcessTimers();
  Paint();
  return handled;
}

// ---- focus and input ----------------------------------------------------------

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == m_pFocus) return;
  ++m_dispatchDepth;
  // The old focus is cleared before it gets KILLFOCUS, so its handler sees no focus.
  if (CControlUI* old = m_pFocus) {
    m_pFocus = nullptr;
    SendEvent(old, UIEVENT_KILLFOCUS, m_ptLastMouse);
  }
  // A new target is taken only if it belongs to this manager and is visible and enabled; otherwise
  // focus ends empty.
  if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
    m_pFocus = control;
    SendEvent(control, UIEVENT_SETFOCUS, m_ptLastMouse);
  }
  EndDispatch();
}

bool CPaintManagerUI::SetNextTabControl(bool forward) {
  if (!m_pRoot) return false;
  std::vector<CControlUI*> order;
  m_pRoot->FindControl(
      [&order](CControlUI* c) -> CControlUI* {
        // Tab order: keyboard-enabled, enabled, visible non-container controls that answer the
        // "Edit" interface, in pre-order over visible subtrees.
        if (c->IsKeyboardEnabled() && c->IsEnabled() && c->IsVisible() && !dynamic_cast<CContainerUI*>(c) &&
            c->GetInterface("Edit")) {
          order.push_back(c);
        }
        return nullptr;
      },
      UIFIND_VISIBLE | UIFIND_ME_FIRST);
  if (order.empty()) return false;
  auto it = std::find(order.begin(), order.end(), m_pFocus);
  size_t next;
  // Without a current focus in the list, forward starts at the first and backward at the last;
  // otherwise it wraps: with three controls, back from 0 gives (0 + 3 - 1) % 3 = 2.
  if (it == order.end()) next = forward ? 0 : order.size() - 1;
  else {
    size_t pos = static_cast<size_t>(it - order.begin());
    next = forward ? (pos + 1) % order.size() : (pos + order.size() - 1) % order.size();
  }
  SetFocus(order[next]);
  return true;
}

void CPaintManagerUI::SetPopup(IPopupUI* popup) {
  if (popup == m_pPopup) return;
  IPopupUI* old = m_pPopup;
  m_pPopup = popup;
  // Both the old and the new popup area are repainted.
  if (old) Invalidate(old->GetPopupRect());
  if (popup) Invalidate(popup->GetPopupRect());
}

void CPaintManagerUI::SendEvent(CControlUI* target, int type, UIPoint pt, unsigned keyState, std::uintptr_t wParam,
                                std::intptr_t lParam, char32_t key) {
  if (!target) return;
  TEventUI event;
  event.Type = type;
  event.pSender = target;
  event.dwTimestamp = GetTickCount();
  event.ptMouse = pt;
  event.wKeyState = keyState;
  event.wParam = wParam;
  event.lParam = lParam;
  event.chKey = key;
  // The depth keeps controls the handler removes alive until it returns.
  ++m_dispatchDepth;
  target->DoEvent(event);
  EndDispatch();
}

UIPoint CPaintManagerUI::TakeMouse(UIPoint devicePt) {
  // The mouse point is stored in logical units, and pending layout runs first so hit tests use
  // current positions.
  m_ptLastMouse = ToLogical(devicePt);
  LayoutIfNeeded();
  return m_ptLastMouse;
}

void CPaintManagerUI::UpdateHot(CControlUI* hit, UIPoint pt, unsigned keyState) {
  // The old hover is cleared before it gets MOUSELEAVE; the new one gets MOUSEENTER, then
  // SETCURSOR goes to m_pEventHover as it stands after that handler, and is skipped if it is null.
  if (hit == m_pEventHover) return;
  if (CControlUI* old = m_pEventHover) {
    m_pEventHover = nullptr;
    SendEvent(old, UIEVENT_MOUSELEAVE, pt, keyState);
  }
  m_pEventHover = hit;
  if (hit) {
    SendEvent(hit, UIEVENT_MOUSEENTER, pt, keyState);
    SendEvent(m_pEventHover, UIEVENT_SETCURSOR, pt);
  }
}

void CPaintManagerUI::TrackToolTip() {
  if (m_toolTip.Track(m_pEventHover, GetTickCount()) && m_pHost) m_pHost->WakeUp();
}

void CPaintManagerUI::OnMouseMove(UIPoint devicePt, unsigned keyState) {
  UIPoint pt = TakeMouse(devicePt);
  CControlUI* hit = HitTest(pt);
  // While a button is held the pressed control keeps the mouse, and others do not light up.
  if (!m_pEventClick) {
    UpdateHot(hit, pt, keyState);
    TrackToolTip();
  }
  // Moves go to the pressed control while one is held, otherwise to the hit control; SendEvent
  // ignores a null target.
  SendEvent(m_pEventClick ? m_pEventClick : hit, UIEVENT_MOUSEMOVE, pt, keyState);
}

void CPaintManagerUI::OnMouseLeaveWindow() {
  if (m_pEventClick) return;
  UpdateHot(nullptr, m_ptLastMouse, 0);
  TrackToolTip();
}

void CPaintManagerUI::OnButtonDown(UIPoint devicePt, unsigned keyState) {
  UIPoint pt = TakeMouse(devicePt);
  // A press outside the open popup closes it; the manager forgets the popup before ClosePopup
  // runs, and the press still goes on to the control beneath.
  if (m_pPopup && !m_pPopup->GetPopupRect().Contains(pt)) {
    IPopupUI* popup = m_pPopup;
    m_pPopup = nullptr;
    Invalidate(popup->GetPopupRect());
    popup->ClosePopup();
  }
  CControlUI* hit = HitTest(pt);
  UpdateHot(hit, pt, keyState);
  DismissToolTip();
  if (!hit) {
    SetFocus(nullptr);
    return;
  }
  // A keyboard-enabled target takes focus; any other target clears the focus of a different
  // control. The target then gets capture and BUTTONDOWN.
  if (hit->IsKeyboardEnabled() && hit->IsEnabled()) SetFocus(hit);
  else if (m_pFocus && m_pFocus != hit) SetFocus(nullptr);
  m_pEventClick = hit;
  if (m_pHost) m_pHost->SetCapture(true);
  SendEvent(hit, UIEVENT_BUTTONDOWN, pt, keyState);
}

void CPaintManagerUI::OnButtonUp(UIPoint devicePt, unsigned keyState) {
  UIPoint pt = TakeMouse(devicePt);
  CControlUI* target = m_pEventClick;
  // The press is cleared before BUTTONUP is sent, so the handler already sees no pressed control.
  m_pEventClick = nullptr;
  if (m_pHost) m_pHost->SetCapture(false);
  if (!target) return;
  SendEvent(target, UIEVENT_BUTTONUP, pt, keyState);
  // The hot control may have changed while the mouse was captured.
  UpdateHot(HitTest(pt), pt, keyState);
  TrackToolTip();
}

void CPaintManagerUI::OnDoubleClick(UIPoint devicePt, unsigned keyState) {
  UIPoint pt = TakeMouse(devicePt);
  CControlUI* hit = HitTest(pt);
  DismissToolTip();
  if (!hit) return;
  // A double click captures the mouse like a press; the next button-up releases it.
  m_pEventClick = hit;
  if (m_pHost) m_pHost->SetCapture(true);
  SendEvent(hit, UIEVENT_DBLCLICK, pt, keyState);
}

void CPaintManagerUI::OnRightButtonDown(UIPoint devicePt) {
  UIPoint pt = TakeMouse(devicePt);
  DismissToolTip();
  SendEvent(HitTest(pt), UIEVENT_RBUTTONDOWN, pt);
}

void CPaintManagerUI::OnRightButtonUp(UIPoint devicePt) {
  UIPoint pt = TakeMouse(devicePt);
  SendEvent(HitTest(pt), UIEVENT_RBUTTONUP, pt);
  OnContextMenu(devicePt);
}

void CPaintManagerUI::OnContextMenu(UIPoint devicePt) {
  UIPoint pt = TakeMouse(devicePt);
  SendEvent(HitTest(pt), UIEVENT_CONTEXTMENU, pt);
}

void CPaintManagerUI::OnWheel(UIPoint devicePt, int delta, unsigned keyState) {
  UIPoint pt = TakeMouse(devicePt);
  DismissToolTip();
  // A positive delta becomes wParam 0 and anything else 1; lParam keeps the raw delta.
  SendEvent(HitTest(pt), UIEVENT_SCROLLWHEEL, pt, keyState, delta > 0 ? 0 : 1, delta);
}

bool CPaintManagerUI::FilterRawInput(const RawInputEvent& event) {
  if (!m_rawInputFilter) return false;
  // The filter may replace itself (a capture that ends on this event).
  const auto filter = m_rawInputFilter;
  return filter(event);
}

void CPaintManagerUI::OnKeyDown(unsigned key, unsigned keyState) {
  DismissToolTip();
  if (key == UIKEY_TAB) {
    // Tab moves focus forward and Shift+Tab backward; the focused control never receives the Tab
    // key.
    SetNextTabControl((keyState & UIKEYSTATE_SHIFT) == 0);
    return;
  }
  SendEvent(m_pFocus, UIEVENT_KEYDOWN, m_ptLastMouse, keyState, 0, 0, key);
}

void CPaintManagerUI::OnKeyUp(unsigned key, unsigned keyState) {
  SendEvent(m_pFocus, UIEVENT_KEYUP, m_ptLastMouse, keyState, 0, 0, key);
}

void CPaintManagerUI::OnChar(char32_t ch) { SendEvent(m_pFocus, UIEVENT_CHAR, m_ptLastMouse, 0, 0, 0, ch); }

// ---- layout and painting --------------------------------------------------------

void CPaintManagerUI::NeedUpdate() {
  m_bUpdateNeeded = true;
  // The flag is consumed by LayoutIfNeeded; the host is asked to schedule a paint.
  if (m_pHost) m_pHost->RequestPaint();
}

void CPaintManagerUI::Invalidate() { Invalidate({0, 0, m_szClient.cx, m_szClient.cy}); }

void CPaintManagerUI::Invalidate(const UIRect& rc) {
  // Only the part inside the client area counts. The host is asked to paint only when the dirty
  // area goes from empty to non-empty, since later calls just enlarge the union.
  UIRect clipped = rc.Intersect({0, 0, m_szClient.cx, m_szClient.cy});
  if (clipped.IsEmpty()) return;
  bool wasEmpty = m_rcDirty.IsEmpty();
  m_rcDirty = m_rcDirty.Union(clipped);
  if (wasEmpty && m_pHost) m_pHost->RequestPaint();
}

void CPaintManagerUI::LayoutIfNeeded() {
  if (!m_bUpdateNeeded || !m_pRoot) return;
  m_bUpdateNeeded = false;
  // Controls that change size during layout ask again; a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    m_pRoot->SetPos({0, 0, m_szClient.cx, m_szClient.cy}, false);
    if (!m_bUpdateNeeded) break;
    m_bUpdateNeeded = false;
  }
  // After four rounds any leftover request is dropped, and the whole window is repainted.
  m_bUpdateNeeded = false;
  Invalidate();
}

UIRect CPaintManagerUI::Paint() {
  LayoutIfNeeded();
  QImage& image = m_res->image;
  const UISize device = GetDeviceSize();
  // The image's pixel size is the device size times the pixel ratio, rounded.
  const int w = static_cast<int>(std::lround(device.cx * m_fPixelRatio));
  const int h = static_cast<int>(std::lround(device.cy * m_fPixelRatio));
  if (image.width() != w || image.height() != h) {
    image = QImage(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(m_fPixelRatio);
    // A new image starts transparent, so the whole client area becomes dirty.
    m_rcDirty = {0, 0, m_szClient.cx, m_szClient.cy};
  }
  UIRect dirty = m_rcDirty;
  m_rcDirty = {};
  if (dirty.IsEmpty() || !m_pRoot) return {};
  {
    // The painter addresses image pixels (strips and pixel-for-pixel copies
    // rely on it); the ratio only labels the image for whoever shows it. The
    // image is not shared, so relabelling copies nothing.
    image.setDevicePixelRatio(1.0);
    QPainter painter(&image);
    const double scale = GetRenderScale();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The painter is scaled by the render scale, so controls and the clip work in logical
    // coordinates.
    painter.scale(scale, scale);
    QRect clip(dirty.left, dirty.top, dirty.GetWidth(), dirty.GetHeight());
    painter.setClipRect(clip);
    // The dirty area is cleared to transparent in Source mode unless the root covers every pixel
    // of it.
    if (!RootPaintsEveryPixel(dirty)) {
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      CRenderEngine::FillInStrips(painter, clip, Qt::transparent);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    ++m_dispatchDepth;
    m_pRoot->DoPaint(painter, dirty);
    if (m_pPopup) m_pPopup->PaintPopup(painter);
    EndDispatch();
  }
  image.setDevicePixelRatio(m_fPixelRatio);
  if (m_pHost) m_pHost->OnPainted(dirty);
  return dirty;
}

// A root with an opaque, square-cornered background over the whole area
// covers what was there; clearing it first would be wasted.
bool CPaintManagerUI::RootPaintsEveryPixel(const UIRect& area) const {
  // Requires a visible root with no corner rounding, an opaque first colour, a second colour that
  // is 0 or opaque, and a root rectangle containing the whole area.
  if (!m_pRoot->IsVisible() || m_pRoot->GetBorderRound().cx != 0 || m_pRoot->GetBorderRound().cy != 0) return false;
  const UIColor top = m_pRoot->GetBkColor(), bottom = m_pRoot->GetBkColor2();
  if ((top >> 24) != 0xFF || (bottom != 0 && (bottom >> 24) != 0xFF)) return false;
  return m_pRoot->GetPos().Intersect(area) == area;
}

const QImage& CPaintManagerUI::GetImage() const { return m_res->image; }

bool CPaintManagerUI::SaveImage(const std::string& pngPath) const {
  return m_res->image.save(QString::fromStdString(pngPath), "PNG");
}

// ---- fonts -------------------------------------------------------------------------

void CPaintManagerUI::AddFont(int id, std::string_view family, int size, bool bold, bool underline, bool italic,
                              bool shared) {
  // Shared fonts go into the process table and serve every window that has no font of its own in
  // that slot.
  FontSlot slot{MakeFont(family, size, bold, underline, italic), shared};
  if (shared) Process().sharedFonts[id] = slot;
  else m_res->fonts[id] = slot;
  Invalidate();
  NeedUpdate();
}

void CPaintManagerUI::SetDefaultFont(std::string_view family, int size, bool bold, bool underline, bool italic,
                                     bool shared) {
  if (shared) {
    Process().sharedFonts[-1] = FontSlot{MakeFont(family, size, bold, underline, italic), true};
  } else {
    m_res->defaultFont = FontSlot{MakeFont(family, size, bold, underline, italic), false};
    m_res->hasDefaultFont = true;
  }
  Invalidate();
  NeedUpdate();
}

void CPaintManagerUI::RemoveAllFonts() {
  m_res->fonts.clear();
  m_res->hasDefaultFont = false;
  Invalidate();
}

void CPaintManagerUI::RemoveAllSharedFonts() { Process().sharedFonts.clear(); }

bool CPaintManagerUI::HasFont(int id) const {
  // True if either the window's or the shared table has the slot; the default font does not count.
  return m_res->fonts.count(id) != 0 || Process().sharedFonts.count(id) != 0;
}

const QFont& CPaintManagerUI::GetFont(int id) const {
  // Window fonts win over shared ones; an unknown slot falls back to the default font.
  if (auto it = m_res->fonts.find(id); it != m_res->fonts.end()) return it->second.font;
  auto& shared = Process().sharedFonts;
  if (auto it = shared.find(id); it != shared.end()) return it->second.font;
  if (m_res->hasDefaultFont) return m_res->defaultFont.font;
  if (auto it = shared.find(-1); it != shared.end()) return it->second.font;
  return m_res->defaultFont.font;
}

// ---- images ------------------------------------------------------------------------

namespace {

bool IsOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  // Only premultiplied images are scanned; any other format with an alpha channel counts as not
  // opaque.
  if (image.format() != QImage::Format_ARGB32_Premultiplied) return false;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(line[x]) != 255) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const TImageInfo> CPaintManagerUI::GetImageEx(std::string_view name, UIColor mask) {
  if (name.empty()) return nullptr;
  // The cache is dropped if the render scale changed since it was filled.
  if (m_res->imagesScale != GetRenderScale()) ResetDPIAssets();
  // Most images have no mask: their key is the bare name, found without building a string.
  if (mask == 0) {
    if (auto it = m_res->images.find(name); it != m_res->images.end()) return it->second;
  }
  // A masked entry's key is the name, a unit-separator character and the mask in decimal, so one
  // file with different masks is cached separately.
  std::string key = mask == 0 ? std::string(name) : std::string(name) + '\x1f' + std::to_string(mask);
  if (auto it = m_res->images.find(key); it != m_res->images.end()) return it->second;

  std::string relative = CResourceManager::GetInstance().GetImagePath(name);
  // An absolute path is used as is; a relative one is joined to the resource path.
  std::string path = relative.front() == '/' ? relative : koru::ui::JoinPath(GetResourcePath(), relative);
  auto info = std::make_shared<TImageInfo>();
  QString qpath = QString::fromStdString(path);
  if (qpath.endsWith(".svg", Qt::CaseInsensitive)) {
    QSvgRenderer svg(qpath);
    if (svg.isValid()) {
      QSize natural = svg.defaultSize();
      info->width = natural.width();
      info->height = natural.height();
      // SVGs are rendered at their natural size times the render scale, rounded, while width and
      // height keep the natural size: 16×16 at scale 1.5 gives 24×24 pixels.
      QSize pixels(static_cast<int>(natural.width() * GetRenderScale() + 0.5),
                   static_cast<int>(natural.height() * GetRenderScale() + 0.5));
      info->image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      info->image.fill(Qt::transparent);
      QPainter painter(&info->image);
      svg.render(&painter);
    }
  } else if (info->image.load(qpath)) {
    info->image = info->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    info->width = info->image.width();
    info->height = info->image.height();
  }
  if (info->image.isNull()) {
    if (koru::DebugOutputEnabled()) koru::DebugOutput("image not loaded: " + path);
    // Remember the failure, so that a missing image costs one lookup per paint.
    m_res->images[key] = nullptr;
    return nullptr;
  }
  if (mask != 0) {
    // Pixels of the mask colour become transparent.
    QImage masked = info->image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is ignored in the comparison, since the pixel and the mask are both forced to full
    // alpha; matching pixels become fully transparent.
    QRgb key = static_cast<QRgb>(mask | 0xFF000000u);
    for (int y = 0; y < masked.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
      for (int x = 0; x < masked.width(); ++x) {
        if ((line[x] | 0xFF000000u) == key) line[x] = 0;
      }
    }
    info->image = masked.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  // An image without a see-through pixel is copied rather than blended.
  if (IsOpaque(info->image)) info->image = info->image.convertToFormat(QImage::Format_RGB32);
  m_res->images[key] = info;
  return info;
}

void CPaintManagerUI::RemoveAllImages() {
  m_res->images.clear();
  Invalidate();
}

const TDrawInfo& CPaintManagerUI::GetDrawInfo(std::string_view imageString) {
  // Each distinct string is parsed once and kept for the manager's life; the returned reference
  // stays valid because map nodes do not move.
  auto it = m_res->drawInfos.find(imageString);
  if (it == m_res->drawInfos.end())
    it = m_res->drawInfos.emplace(std::string(imageString), CRenderEngine::ParseImageString(imageString)).first;
  return it->second;
}

// ---- defaults, styles, groups ---------------------------------------------------------

void CPaintManagerUI::AddDefaultAttributeList(std::string_view className, std::string_view list, bool shared) {
  (shared ? Process().sharedDefaults : m_defaultAttrs)[ToLower(className)] = list;
}

// Keys are lower-case; the window's table is tried before the shared one, and the result is empty
// if neither has the class.
std::string CPaintManagerUI::GetDefaultAttributeList(std::string_view className) const {
  std::string key = ToLower(className);
  if (auto it = m_defaultAttrs.find(key); it != m_defaultAttrs.end()) return it->second;
  auto& shared = Process().sharedDefaults;
  if (auto it = shared.find(key); it != shared.end()) return it->second;
  return {};
}

void CPaintManagerUI::AddStyle(std::string_view name, std::string_view list, bool shared) {
  (shared ? Process().sharedStyles : m_styles)[ToLower(name)] = list;
}

std::string CPaintManagerUI::GetStyle(std::string_view name) const {
  std::string key = ToLower(name);
  if (auto it = m_styles.find(key); it != m_styles.end()) return it->second;
  auto& shared = Process().sharedStyles;
  if (auto it = shared.find(key); it != shared.end()) return it->second;
  return {};
}

void CPaintManagerUI::AddOptionGroup(std::string_view group, CControlUI* control) {
  auto& members = m_optionGroups[std::string(group)];
  // A control is added to a group at most once.
  if (std::find(members.begin(), members.end(), control) == members.end()) members.push_back(control);
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(std::string_view group) const {
  auto it = m_optionGroups.find(std::string(group));
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(std::string_view group, CControlUI* control) {
  auto it = m_optionGroups.find(std::string(group));
  if (it == m_optionGroups.end()) return;
  auto& members = it->second;
  members.erase(std::remove(members.begin(), members.end(), control), members.end());
  // A group is erased once its last member leaves.
  if (members.empty()) m_optionGroups.erase(it);
}

// ---- colour adjustment ---------------------------------------------------------------

UIColor CPaintManagerUI::GetAdjustColor(UIColor color, short H, short S, short L) {
  // H 180, S 100 and L 100 are the identity: no hue shift, saturation and lightness times 1.
  if (H == 180 && S == 100 && L == 100) return color;
  QColor c = QColor::fromRgba(color);
  float h, s, l, a;
  c.getHslF(&h, &s, &l, &a);
  // Qt reports hue -1 for achromatic colours; it is taken as 0.
  if (h < 0) h = 0;
  // H turns the hue by H - 180 degrees, wrapped into 0..1: 270 adds a quarter turn. S and L scale
  // by percent, clamped to 0..1: L 150 turns lightness 0.4 into 0.6.
  h += (H - 180) / 360.0f;
  while (h < 0) h += 1.0f;
  while (h >= 1.0f) h -= 1.0f;
  s = std::clamp(s * S / 100.0f, 0.0f, 1.0f);
  l = std::clamp(l * L / 100.0f, 0.0f, 1.0f);
  QColor out = QColor::fromHslF(h, s, l, a);
  return static_cast<UIColor>(out.rgba());
}

void CPaintManagerUI::SetHSL(bool use, short H, short S, short L) {
  m_bUseHSL = use;
  // Hue is kept to 0..360 and saturation and lightness to 0..200 percent.
  m_H = std::clamp<short>(H, 0, 360);
  m_S = std::clamp<short>(S, 0, 200);
  m_L = std::clamp<short>(L, 0, 200);
  Invalidate();
}

UIColor CPaintManagerUI::AdjustColor(UIColor color) const {
  return m_bUseHSL ? GetAdjustColor(color, m_H, m_S, m_L) : color;
}
