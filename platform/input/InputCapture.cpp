#include "platform/input/InputCapture.h"

#include <utility>

namespace koru::input {

CInputCapture::CInputCapture() = default;

CInputCapture::~CInputCapture() { Stop(); }

void CInputCapture::SetWindowSource(std::unique_ptr<ICaptureSource> source) {
  Stop();
  window_ = std::move(source);
}

void CInputCapture::SetGlobalSource(std::unique_ptr<ICaptureSource> source) {
  Stop();
  global_ = std::move(source);
}

void CInputCapture::SetStopButtonTest(std::function<bool(const CaptureEvent&)> test) {
  stopButtonTest_ = std::move(test);
}

void CInputCapture::SetWindowFocusTest(std::function<bool()> test) { windowFocused_ = std::move(test); }

bool CInputCapture::Start(CaptureMode mode, ICaptureListener& listener, std::string& error) {
  Stop();
  lastGlobalError_.clear();
  error.clear();
  if (mode == CaptureMode::None) {
    error = "No capture mode was asked for.";
    return false;
  }

  std::string windowError;
  bool windowRunning = false;
  if (window_) {
    windowRunning = window_->Start(windowRoute_, windowError);
  } else {
    windowError = "The window cannot capture input.";
  }

  // The key capture hears our window only; recording hears the desktop too when it can.
  if (mode != CaptureMode::SingleKey && global_) {
    globalRunning_ = global_->Start(globalRoute_, lastGlobalError_);
    if (globalRunning_) lastGlobalError_.clear();
  }

  if (!windowRunning && !globalRunning_) {
    // A source that failed has left nothing running, so nothing is to be stopped.
    error = windowError;
    if (!lastGlobalError_.empty()) error += (error.empty() ? "" : " ") + lastGlobalError_;
    return false;
  }
  mode_ = mode;
  listener_ = &listener;
  return true;
}

void CInputCapture::Stop() {
  // The mode goes first: a source whose Stop delivers on the way out reaches no listener.
  mode_ = CaptureMode::None;
  listener_ = nullptr;
  if (window_) window_->Stop();
  if (global_) global_->Stop();
  globalRunning_ = false;
}

CaptureScope CInputCapture::Scope() const {
  return IsCapturing() && globalRunning_ ? CaptureScope::Everywhere : CaptureScope::Window;
}

bool CInputCapture::WindowFocused() const { return !windowFocused_ || windowFocused_(); }

void CInputCapture::Deliver(CaptureEvent event, bool fromGlobal) {
  if (!listener_ || mode_ == CaptureMode::None) return;
  if (globalRunning_) {
    // Each input is heard once: a global source that also hears our window
    // has it all; one that hears only the maker's devices gives way to the
    // window while the window has the focus (the window then hears those
    // devices as well).
    const bool globalHearsWindow = global_->HearsOwnWindow();
    if (fromGlobal) {
      if (!globalHearsWindow && WindowFocused()) return;
    } else {
      if (globalHearsWindow || !WindowFocused()) return;
    }
  } else if (fromGlobal) {
    return;
  }
  if (event.kind == InputKind::MouseButton && !event.onStopButton && stopButtonTest_) {
    event.onStopButton = stopButtonTest_(event);
  }
  listener_->OnCaptured(mode_, event);
}

}  // namespace koru::input
