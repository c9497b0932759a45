#pragma once
// The main window's one owner of input capture (koru::input::CInputCapture):
// the key capture of the key assignment panel (while its capture field has
// the focus) and the macro recorder start and stop here, and every way out
// (stop, a new start, the window hidden or closed, a device or tab going,
// program exit) calls StopHook. Captured input goes, on the user-interface
// thread, to the key panel that has the focus or to the recording macro panel.
#include <functional>
#include <memory>
#include <string>

#include "devices/PageHandle.h"
#include "platform/input/InputCapture.h"
#include "toolkit/core/UIDefs.h"

class CPaintManagerUI;
class CMacroControlUI;

class CDeviceHook : private koru::input::ICaptureListener {
 public:
  // `windowActive` tells whether the main window has the keyboard focus;
  // `windowRect` where it is on the screen (device pixels).
  CDeviceHook(CPaintManagerUI& manager, std::function<bool()> windowActive, std::function<UIRect()> windowRect);
  ~CDeviceHook();

  // An X11 or evdev source for recording everywhere; none records in our window only.
  void SetGlobalSource(std::unique_ptr<koru::input::ICaptureSource> source);
  // Replaces the window's own source (tests drive a scripted one).
  void SetWindowSource(std::unique_ptr<koru::input::ICaptureSource> source);

  // Ends what runs, then starts `mode`; a recording mode delivers to
  // `recorder`. False with the reason in `error` when nothing could start.
  bool StartHook(koru::input::CaptureMode mode, CMacroControlUI* recorder, std::string& error);
  void StopHook();
  koru::input::CaptureMode Mode() const { return capture_.Mode(); }
  bool IsRunning() const { return capture_.IsCapturing(); }
  koru::input::CaptureScope Scope() const { return capture_.Scope(); }
  CMacroControlUI* Recorder() const { return recorder_; }

 private:
  void OnCaptured(koru::input::CaptureMode mode, const koru::input::CaptureEvent& event) override;
  // Whether a mouse event hit the recording panel's stop button: the window
  // source knows; a global one gives a screen position, or none (then the
  // pointer's position now is asked).
  bool OnStopButton(const koru::input::CaptureEvent& event) const;

  CPaintManagerUI& manager_;
  std::function<UIRect()> windowRect_;
  koru::input::CInputCapture capture_;
  CMacroControlUI* recorder_ = nullptr;
  // The recorder's page: a panel goes with its page, so the handle tells whether it is still there.
  koru::PageHandle recorderPage_;
};
