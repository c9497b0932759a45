#pragma once
// The thread of a global capture source. It runs the source's loop, which
// polls the source's descriptors together with a wake descriptor and returns
// once that is readable; events go to the sink through the user-interface
// thread's poster, and those still queued when Stop returns are dropped
// there. A stopped worker has no thread and no descriptor.
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/input/CaptureEvent.h"

namespace koru::input {

class CaptureWorker {
 public:
  explicit CaptureWorker(UiPoster poster) : poster_(std::move(poster)) {}
  ~CaptureWorker() { Stop(); }
  CaptureWorker(const CaptureWorker&) = delete;
  CaptureWorker& operator=(const CaptureWorker&) = delete;

  // Runs `loop(wakeFd)` on a new thread. False with a reason when the wake
  // descriptor or the thread cannot be made; nothing runs then.
  bool Start(ICaptureSink& sink, std::function<void(int wakeFd)> loop, std::string& error);
  // Wakes the loop and joins it. Idempotent; call on the user-interface thread.
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

  // From the loop: hands the event to the sink on the user-interface thread,
  // unless the worker has been stopped by the time it gets there.
  void Post(const CaptureEvent& event) const;

 private:
  // Read and written on the user-interface thread only; the worker merely
  // passes it along in the posted tasks.
  struct Gate {
    ICaptureSink* sink = nullptr;
  };

  UiPoster poster_;
  std::shared_ptr<Gate> gate_;
  int wakeFd_ = -1;
  std::thread thread_;
};

}  // namespace koru::input
