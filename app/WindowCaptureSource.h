#pragma once
// The capture source that is always there: what reaches our own window, seen
// through the paint manager's raw input filter before any control. Keys are
// consumed while it runs (the capture field and the recorder take them, not
// the focus chain); mouse buttons go on to the controls, so the stop button
// still stops. Events carry the window clock's time (the monotonic clock).
#include <string>
#include <string_view>

#include "platform/input/CaptureEvent.h"
#include "toolkit/core/CPaintManagerUI.h"

class CWindowCaptureSource : public koru::input::ICaptureSource {
 public:
  // The button whose clicks a recording leaves out.
  static constexpr std::string_view kStopButton = "macro_btn_stopredio";

  explicit CWindowCaptureSource(CPaintManagerUI& manager) : manager_(manager) {}
  ~CWindowCaptureSource() override { Stop(); }

  koru::input::CaptureScope Scope() const override { return koru::input::CaptureScope::Window; }
  bool Start(koru::input::ICaptureSink& sink, std::string& error) override;
  void Stop() override;
  bool IsRunning() const override { return sink_ != nullptr; }

 private:
  bool OnRawInput(const CPaintManagerUI::RawInputEvent& event);

  CPaintManagerUI& manager_;
  koru::input::ICaptureSink* sink_ = nullptr;
};
