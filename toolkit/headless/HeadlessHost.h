#pragma once
// A window host with no display: a virtual clock that only moves when told,
// and a record of capture, cursor and tooltip requests.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/core/IPaintHost.h"

namespace koru {

// Creates the process's QGuiApplication on the offscreen platform when none
// exists yet; fonts and images need one. Safe to call repeatedly.
void EnsureGuiApplication();

// What a headless window was asked to show as a tooltip.
class ToolTipRecord {
 public:
  void Show(std::string_view text, UIPoint devicePt) {
    m_text = text;
    m_point = devicePt;
    m_shown = true;
    ++m_showCount;
  }
  void Hide() { m_shown = false; }
  bool IsShown() const { return m_shown; }
  // The text shown now, or shown last when hidden.
  const std::string& Text() const { return m_text; }
  UIPoint Point() const { return m_point; }
  int ShowCount() const { return m_showCount; }

 private:
  std::string m_text;
  UIPoint m_point;
  bool m_shown = false;
  int m_showCount = 0;
};

class HeadlessHost : public IPaintHost {
 public:
  std::uint64_t NowMs() const override { return m_now.load(std::memory_order_acquire); }
  void SetNow(std::uint64_t ms) { m_now.store(ms, std::memory_order_release); }
  void WakeUp() override { m_wakeups.fetch_add(1, std::memory_order_relaxed); }
  void SetCapture(bool on) override { m_captured = on; }
  void SetCursor(int cursor) override { m_cursor = cursor; }
  void ShowToolTip(std::string_view text, UIPoint devicePt) override { m_toolTip.Show(text, devicePt); }
  void HideToolTip() override { m_toolTip.Hide(); }

  bool IsCaptured() const { return m_captured; }
  int GetCursor() const { return m_cursor; }
  int GetWakeUps() const { return m_wakeups.load(std::memory_order_relaxed); }
  const ToolTipRecord& ToolTip() const { return m_toolTip; }

 private:
  std::atomic<std::uint64_t> m_now{1000};
  std::atomic<int> m_wakeups{0};
  bool m_captured = false;
  int m_cursor = 0;
  ToolTipRecord m_toolTip;
};

}  // namespace koru
