#pragma once
// When a control's tooltip is on the screen: after the pointer has rested on
// the control for kShowDelayMs, until the pointer leaves it, a button, key or
// wheel is used, or kShowTimeMs have passed. After a press or the timeout the
// control shows no tip again until the pointer has been on another one.
// The paint manager feeds it the hot control and fires it from its timers;
// the host puts the text on the screen.
#include <atomic>
#include <cstdint>
#include <optional>

#include "toolkit/core/UIDefs.h"

class CControlUI;
class IPaintHost;

class CToolTipTracker {
 public:
  static constexpr std::uint64_t kShowDelayMs = 500;
  static constexpr std::uint64_t kShowTimeMs = 10000;

  void SetHost(IPaintHost* host) { m_host = host; }
  // The pointer moved and is over `control` (null: over none). Answers true
  // when a wait began that the host's loop does not know of yet.
  bool Track(CControlUI* control, std::uint64_t now);
  // A press, key or wheel over `control`.
  void Dismiss(CControlUI* control);
  // `control` leaves the window.
  void Forget(const CControlUI* control);
  // When Fire has work: the end of the delay or of the showing time.
  std::optional<std::uint64_t> Due() const;
  // Shows the tip at `devicePt` (window pixels) once the delay is over; hides it when its time is up.
  void Fire(std::uint64_t now, UIPoint devicePt);
  bool IsShown() const { return m_state == State::Shown; }

 private:
  enum class State { Idle, Waiting, Shown, Dismissed };
  void Hide();
  void SetDue(std::uint64_t due) { m_due.store(due, std::memory_order_release); }

  IPaintHost* m_host = nullptr;
  CControlUI* m_control = nullptr;
  State m_state = State::Idle;
  // 0 when nothing is due; read by the loop that computes its wait.
  std::atomic<std::uint64_t> m_due{0};
};
