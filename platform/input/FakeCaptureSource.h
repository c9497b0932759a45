#pragma once
// A capture source driven by hand, for tests of whatever records or captures
// keys: the test presses, releases and clicks, and moves a virtual clock that
// stamps the events. Events reach the sink at once, on the calling thread
// (the test's user-interface thread), and only while the source runs.
#include <cstdint>
#include <string>
#include <utility>

#include "platform/input/CaptureEvent.h"

namespace koru::input {

class FakeCaptureSource final : public ICaptureSource {
 public:
  // Everywhere with hearsOwnWindow = true behaves as the X11 source, with
  // false as the evdev reader; Window as the window's own source.
  explicit FakeCaptureSource(CaptureScope scope = CaptureScope::Window, bool hearsOwnWindow = true)
      : scope_(scope), hearsOwnWindow_(hearsOwnWindow) {}

  CaptureScope Scope() const override { return scope_; }
  bool Start(ICaptureSink& sink, std::string& error) override;
  void Stop() override { sink_ = nullptr; }
  bool IsRunning() const override { return sink_ != nullptr; }
  bool HearsOwnWindow() const override { return hearsOwnWindow_; }

  // Every Start fails with this reason while it is not empty.
  void FailStarts(std::string error) { startError_ = std::move(error); }
  int StartCount() const { return starts_; }

  // The virtual clock, in milliseconds; events carry its value.
  void Advance(uint64_t ms) { nowMs_ += ms; }
  uint64_t NowMs() const { return nowMs_; }

  void Press(uint16_t code) { Key(code, true, false); }
  void Release(uint16_t code) { Key(code, false, false); }
  void Repeat(uint16_t code) { Key(code, true, true); }
  void ButtonDown(uint16_t button, int x, int y) { Button(button, true, x, y); }
  void ButtonUp(uint16_t button, int x, int y) { Button(button, false, x, y); }
  // Down and up at the same place and time.
  void Click(uint16_t button, int x, int y);
  // Any event as given (its time included); nothing when stopped.
  void Emit(const CaptureEvent& event);

 private:
  void Key(uint16_t code, bool down, bool repeat);
  void Button(uint16_t button, bool down, int x, int y);

  CaptureScope scope_;
  bool hearsOwnWindow_;
  ICaptureSink* sink_ = nullptr;
  std::string startError_;
  int starts_ = 0;
  uint64_t nowMs_ = 1000;
};

}  // namespace koru::input
