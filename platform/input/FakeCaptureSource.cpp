#include "platform/input/FakeCaptureSource.h"

namespace koru::input {

bool FakeCaptureSource::Start(ICaptureSink& sink, std::string& error) {
  ++starts_;
  if (!startError_.empty()) {
    error = startError_;
    sink_ = nullptr;
    return false;
  }
  sink_ = &sink;
  return true;
}

void FakeCaptureSource::Click(uint16_t button, int x, int y) {
  Button(button, true, x, y);
  Button(button, false, x, y);
}

void FakeCaptureSource::Emit(const CaptureEvent& event) {
  if (sink_) sink_->OnCaptureEvent(event);
}

void FakeCaptureSource::Key(uint16_t code, bool down, bool repeat) {
  Emit({.kind = InputKind::Key, .code = code, .down = down, .repeat = repeat, .timeMs = nowMs_});
}

void FakeCaptureSource::Button(uint16_t button, bool down, int x, int y) {
  Emit({.kind = InputKind::MouseButton,
        .code = button,
        .down = down,
        .timeMs = nowMs_,
        .hasPosition = true,
        .x = x,
        .y = y});
}

}  // namespace koru::input
