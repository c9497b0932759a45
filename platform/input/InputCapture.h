#pragma once
// The one owner of input capture. The key capture and the macro recorder ask
// it to start in a mode; every way out (stop, a new start, the page or device
// going, the window hidden or closed, focus leaving the capture edit, program
// exit) ends in Stop, so no path can leave a capture running. The window
// source is always there; a global source (X11, or the opt-in evdev reader)
// is used for recording when one is configured and starts.
#include <memory>
#include <string>

#include "platform/input/CaptureEvent.h"

namespace koru::input {

// What the capture is for; the values are the recording modes' own numbers.
enum class CaptureMode : int {
  None = 0,
  SingleKey = 1,  // the key capture of the key assignment panel: our window only
  Append = 4,     // recording a macro: at the end
  Before = 8,     //   in front of the selected row
  After = 16,     //   after the selected row
  Replace = 32,   //   replacing the selected row's key
};

class ICaptureListener {
 public:
  virtual void OnCaptured(CaptureMode mode, const CaptureEvent& event) = 0;

 protected:
  ~ICaptureListener() = default;
};

class CInputCapture {
 public:
  CInputCapture();
  ~CInputCapture();  // stops
  CInputCapture(const CInputCapture&) = delete;
  CInputCapture& operator=(const CInputCapture&) = delete;

  // The source in our own window (always used) and an optional global one.
  // Setting either ends a running capture first.
  void SetWindowSource(std::unique_ptr<ICaptureSource> source);
  void SetGlobalSource(std::unique_ptr<ICaptureSource> source);
  // Tells whether a mouse event was on the recorder's stop button (fills
  // CaptureEvent::onStopButton where the source could not). Asked for every
  // mouse event, also those without a position (the evdev reader knows none:
  // the test may look at the pointer itself).
  void SetStopButtonTest(std::function<bool(const CaptureEvent&)> test);
  // Whether our window has the keyboard focus now: with a global source that
  // hears only some devices (evdev), the window source delivers while focused
  // and the global one while not. Without a test the window counts as focused.
  void SetWindowFocusTest(std::function<bool()> test);

  // Ends a running capture first. SingleKey uses the window source only; the
  // recording modes add the global source when there is one. False, with a
  // reason in `error`, when no source starts: nothing is running then.
  bool Start(CaptureMode mode, ICaptureListener& listener, std::string& error);
  void Stop();
  CaptureMode Mode() const { return mode_; }
  bool IsCapturing() const { return mode_ != CaptureMode::None; }
  // Where the running capture hears input (for the recorder's hint).
  CaptureScope Scope() const;
  // Why the global source did not start at the last Start (no display, no
  // permission, no device), for the recorder's hint; empty when it started,
  // when none is set, and after a SingleKey start, which does not use it.
  const std::string& LastGlobalError() const { return lastGlobalError_; }

 private:
  // One sink per source, so that the owner knows where an event came from.
  class Route final : public ICaptureSink {
   public:
    Route(CInputCapture& owner, bool global) : owner_(owner), global_(global) {}
    void OnCaptureEvent(const CaptureEvent& event) override { owner_.Deliver(event, global_); }

   private:
    CInputCapture& owner_;
    bool global_;
  };

  void Deliver(CaptureEvent event, bool fromGlobal);
  bool WindowFocused() const;

  Route windowRoute_{*this, false};
  Route globalRoute_{*this, true};
  std::string lastGlobalError_;
  std::unique_ptr<ICaptureSource> window_;
  std::unique_ptr<ICaptureSource> global_;
  bool globalRunning_ = false;
  std::function<bool(const CaptureEvent&)> stopButtonTest_;
  std::function<bool()> windowFocused_;
  CaptureMode mode_ = CaptureMode::None;
  ICaptureListener* listener_ = nullptr;
};

}  // namespace koru::input
