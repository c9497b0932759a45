#pragma once
// What the capture tests share: a poster whose tasks the test thread runs (it
// plays the user-interface thread) and a sink that keeps what it is given.
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/input/CaptureEvent.h"
#include "tests/support/WaitUntil.h"

namespace koru::input::test {

class UiQueue {
 public:
  UiPoster Poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    };
  }
  // Runs what has been posted so far, as the user-interface loop would.
  void Drain() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  size_t Pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

class RecordingSink : public ICaptureSink {
 public:
  void OnCaptureEvent(const CaptureEvent& event) override { events.push_back(event); }
  std::vector<CaptureEvent> events;
};

// Runs the queue until `count` events have reached the sink (or the wait gives up).
inline bool WaitForEvents(UiQueue& ui, const RecordingSink& sink, size_t count) {
  return koru::test::WaitUntil([&] { return sink.events.size() >= count; }, koru::test::kWaitLimit,
                               [&] { ui.Drain(); });
}

// What a stopped capture must not keep: threads and open descriptors of this process.
inline size_t EntriesOf(const char* folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}
inline size_t ThreadCount() {
  // ThreadSanitizer starts a thread of its own with the first one the process
  // makes; one made and joined here brings that forward, so it is not counted
  // as the capture's.
  std::thread([] {}).join();
  return EntriesOf("/proc/self/task");
}
inline size_t OpenDescriptorCount() { return EntriesOf("/proc/self/fd"); }

}  // namespace koru::input::test
