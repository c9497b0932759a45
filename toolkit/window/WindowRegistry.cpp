/*
 * Keeps a process-wide map from made-up window handles to each window object and the queue of the
 * thread that owns it, and routes sends and posts through that map. A send looks up the target's
 * queue. On the owning thread it dispatches at once; from any other thread it hands the message to
 * that queue with SendFrom. A post only enqueues the message. Dispatch resolves the handle again
 * on the receiving thread, writes any payload's address into wParam or lParam, and calls the
 * window's DeliverMessage. Every access to the map happens under one mutex.
 */
#include "toolkit/window/WindowRegistry.h"

#include <mutex>
#include <unordered_map>

#include "toolkit/window/CWindowWnd.h"

namespace koru {

namespace {

// The window pointer is handed out only to its own thread, through WindowFromHandle; the queue is
// shared, so a sender that already looked it up keeps it alive after the window unregisters.
struct Entry {
  CWindowWnd* window = nullptr;
  std::shared_ptr<ThreadQueue> queue;
};

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, Entry> windows;
  // Handle counter; because it starts at 0, the first handle is 1, and a null handle never matches
  // an entry.
  std::uintptr_t next = 0;
};

Registry& Windows() {
  static Registry* registry = new Registry;  // outlives windows destroyed by static destructors
  return *registry;
}

std::uintptr_t Key(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

// Returns a copy of the shared pointer, so the caller can use the queue after the lock is dropped;
// returns null for an unknown handle.
std::shared_ptr<ThreadQueue> QueueOf(HWND hwnd) {
  Registry& registry = Windows();
  std::lock_guard lock(registry.mutex);
  auto it = registry.windows.find(Key(hwnd));
  return it == registry.windows.end() ? nullptr : it->second.queue;
}

// The payload stays owned by the message, so the address written here is valid only while the
// message lives, which covers the handler call; PayloadSlot::None leaves both parameters as the
// caller gave them.
void PlacePayload(QueuedMessage& message) {
  if (!message.payload) return;
  auto address = reinterpret_cast<std::uintptr_t>(message.payload.get());
  if (message.slot == PayloadSlot::WParam) message.wParam = address;
  if (message.slot == PayloadSlot::LParam) message.lParam = static_cast<LPARAM>(address);
}

// Answers nullopt for an unknown window. On the owning thread it calls the handler directly
// instead of queueing to itself; otherwise it passes the caller's own queue and the deadline,
// unchanged, to SendFrom.
std::optional<LRESULT> Send(QueuedMessage message, std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::shared_ptr<ThreadQueue> target = QueueOf(message.hwnd);
  if (!target) return std::nullopt;
  if (target->IsCurrentThread()) return DispatchQueuedMessage(message);
  return target->SendFrom(*ThreadQueue::ForCurrentThread(), std::move(message), deadline);
}

// False when the window is unknown or when the queue's Post refuses the message.
bool Post(QueuedMessage message) {
  std::shared_ptr<ThreadQueue> target = QueueOf(message.hwnd);
  return target && target->Post(std::move(message));
}

}  // namespace

HWND RegisterWindow(CWindowWnd* window, std::shared_ptr<ThreadQueue> queue) {
  Registry& registry = Windows();
  std::lock_guard lock(registry.mutex);
  // Handles are never reused, so a stale handle can only miss.
  auto hwnd = reinterpret_cast<HWND>(++registry.next);
  // The entry is stored under the lock before the handle is returned, so other threads can already
  // resolve it.
  registry.windows[Key(hwnd)] = Entry{window, std::move(queue)};
  return hwnd;
}

// An unknown handle returns quietly, so unregistering twice does nothing the second time.
void UnregisterWindow(HWND hwnd) {
  std::shared_ptr<ThreadQueue> queue;
  {
    Registry& registry = Windows();
    std::lock_guard lock(registry.mutex);
    auto it = registry.windows.find(Key(hwnd));
    if (it == registry.windows.end()) return;
    queue = std::move(it->second.queue);
    registry.windows.erase(it);
  }
  // Runs after the registry lock is released, so nothing DropWindow calls that takes the
  // registry's std::mutex deadlocks on it.
  queue->DropWindow(hwnd);
}

CWindowWnd* WindowFromHandle(HWND hwnd) {
  Registry& registry = Windows();
  std::lock_guard lock(registry.mutex);
  auto it = registry.windows.find(Key(hwnd));
  // Another thread's window yields null, so a window object is touched only from its own thread.
  if (it == registry.windows.end() || !it->second.queue->IsCurrentThread()) return nullptr;
  return it->second.window;
}

LRESULT DispatchQueuedMessage(QueuedMessage& message) {
  CWindowWnd* window = WindowFromHandle(message.hwnd);
  // A gone or foreign window answers 0; the payload address is placed only now, just before
  // delivery.
  if (!window) return 0;
  PlacePayload(message);
  return window->DeliverMessage(message.message, message.wParam, message.lParam);
}

std::optional<LRESULT> SendMessageTimeout(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam,
                                          std::chrono::milliseconds timeout) {
  QueuedMessage queued{hwnd, message, wParam, lParam, nullptr, PayloadSlot::None};
  // The deadline is fixed once, at the call: a 500 ms timeout means now plus 500 ms.
  return Send(std::move(queued), std::chrono::steady_clock::now() + timeout);
}

bool PostMessageWithPayload(HWND hwnd, unsigned message, std::unique_ptr<MessagePayload> payload, PayloadSlot slot,
                            WPARAM wParam, LPARAM lParam) {
  return Post(QueuedMessage{hwnd, message, wParam, lParam, std::move(payload), slot});
}

LRESULT SendMessageWithPayload(HWND hwnd, unsigned message, std::unique_ptr<MessagePayload> payload, PayloadSlot slot,
                               WPARAM wParam, LPARAM lParam) {
  // A window that is gone answers 0.
  return Send(QueuedMessage{hwnd, message, wParam, lParam, std::move(payload), slot}, std::nullopt).value_or(0);
}

LRESULT SendCopyData(HWND to, HWND from, std::uintptr_t kind, std::span<const std::uint8_t> bytes) {
  auto data = std::make_unique<COPYDATASTRUCT>();
  data->dwData = kind;
  data->bytes.assign(bytes.begin(), bytes.end());
  // The struct travels as the message's owned payload: its address goes in lParam and the sender's
  // handle in wParam, which is what CopyDataOf reads back.
  return SendMessageWithPayload(to, WM_COPYDATA, std::move(data), PayloadSlot::LParam, reinterpret_cast<WPARAM>(from));
}

bool PostMenuCommand(HWND owner, std::unique_ptr<MenuCmd> command) {
  return PostMessageWithPayload(owner, kMenuCommandMessage, std::move(command), PayloadSlot::WParam);
}

}  // namespace koru

LRESULT SendMessage(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam) {
  return koru::SendMessageWithPayload(hwnd, message, nullptr, koru::PayloadSlot::None, wParam, lParam);
}

bool PostMessage(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam) {
  return koru::PostMessageWithPayload(hwnd, message, nullptr, koru::PayloadSlot::None, wParam, lParam);
}

// The quit goes to the calling thread's own queue, not to any window.
void PostQuitMessage(int code) { koru::ThreadQueue::ForCurrentThread()->PostQuit(code); }

// The null check comes first; unlike WindowFromHandle, this is true for a live window of any
// thread.
bool IsWindow(HWND hwnd) { return hwnd && koru::QueueOf(hwnd) != nullptr; }
