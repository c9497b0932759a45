/*
 * Test doubles shared by the scanner tests. OpenRecordingBackend forwards every call to a
 * VirtualHidBus and logs each path passed to Open; RecordingSink logs each scanner notification as
 * a SinkEvent. Both guard their logs with a mutex, because the scanner may call them from its own
 * thread while the test reads. RecordingSink also signals a condition variable on each event, so
 * WaitFor can block until enough events of one type have arrived or ten seconds pass.
 */
#pragma once
// A virtual bus behind a backend that records every open, and a sink that
// records the scanner's notifications.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/IDeviceEventSink.h"
#include "platform/hid/VirtualHidBus.h"

namespace koru::test {

class OpenRecordingBackend : public hid::Backend {
 public:
  explicit OpenRecordingBackend(std::shared_ptr<hid::VirtualHidBus> bus) : bus_(std::move(bus)) {}

  bool Enumerate(std::vector<hid::InterfaceInfo>& out) override { return bus_->Enumerate(out); }
  bool Exists(const std::string& path) override { return bus_->Exists(path); }
  std::unique_ptr<hid::Connection> Open(const std::string& path, hid::OpenMode mode, hid::OpenError* error) override {
    {
      std::lock_guard lock(mutex_);
      // Logged before forwarding, so a path counts as opened even when the bus refuses it; the
      // lock is released before the bus is called.
      opened_.push_back(path);
    }
    return bus_->Open(path, mode, error);
  }
  bool Owns(const std::string& path) const override { return bus_->Owns(path); }

  std::vector<std::string> Opened() const {
    std::lock_guard lock(mutex_);
    // Returns a copy so the caller can iterate without holding the lock.
    return opened_;
  }

 private:
  std::shared_ptr<hid::VirtualHidBus> bus_;
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

// slot is -1 for FirstPass and Refused. The defaulted == compares type and slot, so vectors of
// events compare directly in EXPECT_EQ.
struct SinkEvent {
  enum Type { Attached, Detached, FirstPass, Refused } type;
  int slot;
  bool operator==(const SinkEvent&) const = default;
};

class RecordingSink : public IDeviceEventSink {
 public:
  // Runs inside each attach, on the scanner's thread.
  std::function<void(int slot)> onAttach;

  void OnInterfaceAttached(int slot) override {
    // The hook runs before the event is recorded, so a WaitFor for this attach returns only after
    // the hook has finished.
    if (onAttach) onAttach(slot);
    Add({SinkEvent::Attached, slot});
  }
  void OnInterfaceDetached(int slot) override { Add({SinkEvent::Detached, slot}); }
  void OnFirstPassComplete() override { Add({SinkEvent::FirstPass, -1}); }
  void OnInterfaceRefused(const std::string&) override { Add({SinkEvent::Refused, -1}); }

  std::vector<SinkEvent> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Sorted slots of one event type.
  std::vector<int> Slots(SinkEvent::Type type) const {
    std::vector<int> slots;
    for (const SinkEvent& e : Events())
      if (e.type == type) slots.push_back(e.slot);
    // Sorting makes expectations independent of attach order, while duplicates are kept: two
    // attaches of slot 0 give {0, 0}.
    std::sort(slots.begin(), slots.end());
    return slots;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // Waits (generously; a failing test reports instead of hanging) until
  // `count` events of `type` have arrived.
  bool WaitFor(SinkEvent::Type type, size_t count) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting and after each wake. The call returns false if
    // `count` is still not reached after ten seconds, and counts run from the last Clear.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      return static_cast<size_t>(std::count_if(events_.begin(), events_.end(),
                                               [&](const SinkEvent& e) { return e.type == type; })) >= count;
    });
  }

 private:
  void Add(SinkEvent e) {
    std::lock_guard lock(mutex_);
    events_.push_back(e);
    // Notified while holding the lock, so a waiter cannot miss the event between its check and its
    // wait.
    changed_.notify_all();
  }
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<SinkEvent> events_;
};

}  // namespace koru::test
