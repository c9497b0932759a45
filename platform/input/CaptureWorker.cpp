#include "platform/input/CaptureWorker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace koru::input {

bool CaptureWorker::Start(ICaptureSink& sink, std::function<void(int wakeFd)> loop, std::string& error) {
  Stop();
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    error = std::string("Cannot start the input capture: ") + std::strerror(errno) + ".";
    return false;
  }
  gate_ = std::make_shared<Gate>(Gate{&sink});
  try {
    thread_ = std::thread([loop = std::move(loop), wake = wakeFd_] { loop(wake); });
  } catch (const std::system_error& failure) {
    error = std::string("Cannot start the input capture: ") + failure.what() + ".";
    gate_.reset();
    close(wakeFd_);
    wakeFd_ = -1;
    return false;
  }
  return true;
}

void CaptureWorker::Stop() {
  if (gate_) gate_->sink = nullptr;  // tasks already queued find the gate shut
  if (thread_.joinable()) {
    const uint64_t one = 1;
    // An eventfd write of 1 cannot block or fail short while the counter is far from its limit.
    while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  gate_.reset();  // only now: the loop reads it until it has returned
  if (wakeFd_ >= 0) close(wakeFd_);
  wakeFd_ = -1;
}

void CaptureWorker::Post(const CaptureEvent& event) const {
  poster_([gate = gate_, event] {
    if (gate->sink) gate->sink->OnCaptureEvent(event);
  });
}

}  // namespace koru::input
