#pragma once
// A progress ring: a disc in the background colour with an arc in the
// foreground colour, filled clockwise from the bottom, around a white centre.
// It can also spin as a busy sign; the spin always ends by itself.
#include <cstdint>
#include <functional>

#include "toolkit/controls/CProgressUI.h"

inline constexpr const char* kCircleProgressClass = "CircleProgress";

class CCircleProgressUI : public CProgressUI {
 public:
  // Width of the ring around the white centre.
  static constexpr int kRingWidth = 10;
  // The busy arc: its length, and how far and how often it moves on.
  static constexpr int kBusyArcDegrees = 90;
  static constexpr int kBusyStepDegrees = 15;
  static constexpr unsigned kBusyStepMs = 50;
  static constexpr unsigned kBusyTimer = 1;
  static constexpr unsigned kDefaultBusyLimitMs = 30000;

  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;

  // Degrees of the ring the value fills: (value - min) / (max - min) of a
  // turn, truncated; 0 when min and max are equal.
  int GetSweepDegrees() const;

  // Spins a short arc instead of showing the value, for at most `limitMs`;
  // then the ring shows its value again and the time-out handler runs. False
  // (and no spin) without a window or with no time at all.
  bool StartBusy(unsigned limitMs = kDefaultBusyLimitMs);
  // Ends a spin early; the time-out handler does not run.
  void StopBusy();
  bool IsBusy() const { return m_busy; }
  // Where the busy arc starts now, in degrees clockwise from the bottom.
  int GetBusyAngle() const { return m_busyAngle; }
  void SetBusyTimeoutHandler(std::function<void()> handler) { m_onBusyTimeout = std::move(handler); }

  // A hidden ring stops spinning.
  void SetVisible(bool visible = true) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(QPainter& painter) override;
  void PaintForeImage(QPainter& painter) override;

 private:
  bool m_busy = false;
  int m_busyAngle = 0;
  std::uint64_t m_busyStarted = 0;
  unsigned m_busyLimitMs = 0;
  std::function<void()> m_onBusyTimeout;
};
