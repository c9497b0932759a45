/*
 * Feeds a capture sink from the paint manager's raw input filter: Start stores the sink and
 * installs the filter, Stop removes both, and each raw key or button becomes a timestamped capture
 * event.
 */
#include "app/WindowCaptureSource.h"

#include "toolkit/core/CControlUI.h"
#include "toolkit/window/IWindowBackend.h"

bool CWindowCaptureSource::Start(koru::input::ICaptureSink& sink, std::string&) {
  sink_ = &sink;
  manager_.SetRawInputFilter([this](const CPaintManagerUI::RawInputEvent& event) { return OnRawInput(event); });
  return true;
}

void CWindowCaptureSource::Stop() {
  if (sink_ == nullptr) return;
  sink_ = nullptr;
  manager_.SetRawInputFilter(nullptr);
}

bool CWindowCaptureSource::OnRawInput(const CPaintManagerUI::RawInputEvent& raw) {
  if (sink_ == nullptr) return false;
  koru::input::CaptureEvent event;
  event.kind = raw.button ? koru::input::InputKind::MouseButton : koru::input::InputKind::Key;
  event.code = raw.code;
  event.down = raw.down;
  event.repeat = raw.repeat;
  event.timeMs = koru::WindowBackend().NowMs();
  if (raw.button) {
    const CControlUI* target = manager_.FindControl(manager_.ToLogical(raw.pt));
    // Only buttons are hit-tested, at the logical point; no control there counts as off the stop
    // button.
    event.onStopButton = target != nullptr && target->GetName() == kStopButton;
  }
  sink_->OnCaptureEvent(event);
  return !raw.button;
}
