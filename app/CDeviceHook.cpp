/*
 * Owns the input capture for the key-assignment panel and the macro recorder. The constructor
 * installs a window source and a stop-button test. StartHook and the source setters always stop
 * what runs before changing anything. Captured events come back through OnCaptured: single-key
 * captures go to the focused key panel, and recording captures go to the remembered recorder. Each
 * delivery is guarded by the recorder page's handle, so a panel whose page has gone is never
 * touched.
 */
#include "app/CDeviceHook.h"

#include "app/WindowCaptureSource.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CMacroControlUI.h"
#include "editors/PanelControls.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/window/IWindowBackend.h"

using koru::input::CaptureMode;

CDeviceHook::CDeviceHook(CPaintManagerUI& manager, std::function<bool()> windowActive,
                         std::function<UIRect()> windowRect)
    : manager_(manager), windowRect_(std::move(windowRect)) {
  // The window source exists from construction, so capture works even if no global source is ever
  // set.
  capture_.SetWindowSource(std::make_unique<CWindowCaptureSource>(manager));
  capture_.SetStopButtonTest([this](const koru::input::CaptureEvent& event) { return OnStopButton(event); });
  // A global source that hears only the maker's devices (evdev) leaves what
  // reaches our focused window to the window's source.
  capture_.SetWindowFocusTest(std::move(windowActive));
}

bool CDeviceHook::OnStopButton(const koru::input::CaptureEvent& event) const {
  if (event.onStopButton) return true;
  // Without a live recording panel and a window rectangle, only the source's own flag can mark a
  // stop.
  if (recorder_ == nullptr || recorderPage_.Get() == nullptr || !windowRect_) return false;
  const CControlUI* stop = koru::panel::Find(recorder_, CWindowCaptureSource::kStopButton);
  if (stop == nullptr || !stop->IsVisible()) return false;
  const UIPoint at = event.hasPosition ? UIPoint{event.x, event.y} : koru::WindowBackend().GetCursorPos();
  const UIRect window = windowRect_();
  const UIRect logical = stop->GetPos();
  // The button's logical rectangle is converted with ToDevice and then shifted by the window's
  // screen origin. For example, a device top-left of (20,40) in a window at (100,100) lands at
  // (120,140).
  const UIPoint topLeft = manager_.ToDevice({logical.left, logical.top});
  const UIPoint bottomRight = manager_.ToDevice({logical.right, logical.bottom});
  const UIRect onScreen{window.left + topLeft.x, window.top + topLeft.y, window.left + bottomRight.x,
                        window.top + bottomRight.y};
  return onScreen.Contains(at);
}

CDeviceHook::~CDeviceHook() { StopHook(); }

void CDeviceHook::SetGlobalSource(std::unique_ptr<koru::input::ICaptureSource> source) {
  // Stopping first means a running capture is never left attached to the source being replaced.
  StopHook();
  capture_.SetGlobalSource(std::move(source));
}

void CDeviceHook::SetWindowSource(std::unique_ptr<koru::input::ICaptureSource> source) {
  StopHook();
  capture_.SetWindowSource(std::move(source));
}

bool CDeviceHook::StartHook(CaptureMode mode, CMacroControlUI* recorder, std::string& error) {
  StopHook();
  // Single-key capture needs no recorder, so recorder_ stays null for it.
  if (mode != CaptureMode::SingleKey) {
    if (recorder == nullptr || recorder->Page() == nullptr) return false;
    recorder_ = recorder;
    recorderPage_ = recorder->Page()->Handle();
  }
  // When capture fails to start, the recorder is forgotten, so a later StopHook does not call
  // StopRecording on a recording that never began.
  if (!capture_.Start(mode, *this, error)) {
    recorder_ = nullptr;
    recorderPage_ = {};
    return false;
  }
  return true;
}

void CDeviceHook::StopHook() {
  capture_.Stop();
  // recorder_ is cleared before StopRecording, so a StopHook reached again from inside it finds
  // nothing left to stop.
  CMacroControlUI* recorder = recorder_;
  recorder_ = nullptr;
  // The recording's panel ends its recording (and saves it) if its page is still there.
  if (recorder != nullptr && recorderPage_.Get() != nullptr) recorder->StopRecording();
  recorderPage_ = {};
}

void CDeviceHook::OnCaptured(CaptureMode mode, const koru::input::CaptureEvent& event) {
  if (mode == CaptureMode::SingleKey) {
    // The key panel whose capture field has the focus.
    if (auto* panel = koru::panel::PanelOf<CKeySetControlUI>(manager_.GetFocus(), CKeySetControlUI::kInterface)) {
      panel->OnKeyCaptured(event);
    }
    return;
  }
  // Events that arrive after the recorder's page has gone are dropped.
  if (recorder_ != nullptr && recorderPage_.Get() != nullptr) recorder_->RecordEvent(mode, event);
}
