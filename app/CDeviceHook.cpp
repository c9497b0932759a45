#include "app/CDeviceHook.h"

#include "app/WindowCaptureSource.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CMacroControlUI.h"
#include "editors/PanelControls.h"
#include "toolkit/core/CPaintManagerUI.h"

using koru::input::CaptureMode;

CDeviceHook::CDeviceHook(CPaintManagerUI& manager) : manager_(manager) {
  capture_.SetWindowSource(std::make_unique<CWindowCaptureSource>(manager));
  capture_.SetStopButtonTest([](const koru::input::CaptureEvent& event) { return event.onStopButton; });
}

CDeviceHook::~CDeviceHook() { StopHook(); }

void CDeviceHook::SetGlobalSource(std::unique_ptr<koru::input::ICaptureSource> source) {
  StopHook();
  capture_.SetGlobalSource(std::move(source));
}

void CDeviceHook::SetWindowSource(std::unique_ptr<koru::input::ICaptureSource> source) {
  StopHook();
  capture_.SetWindowSource(std::move(source));
}

bool CDeviceHook::StartHook(CaptureMode mode, CMacroControlUI* recorder, std::string& error) {
  StopHook();
  if (mode != CaptureMode::SingleKey) {
    if (recorder == nullptr || recorder->Page() == nullptr) return false;
    recorder_ = recorder;
    recorderPage_ = recorder->Page()->Handle();
  }
  if (!capture_.Start(mode, *this, error)) {
    recorder_ = nullptr;
    recorderPage_ = {};
    return false;
  }
  return true;
}

void CDeviceHook::StopHook() {
  capture_.Stop();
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
  if (recorder_ != nullptr && recorderPage_.Get() != nullptr) recorder_->RecordEvent(mode, event);
}
