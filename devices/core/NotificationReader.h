#pragma once
// The synchronisation thread of one notification endpoint: it reads the
// endpoint's input reports, takes each report's first 16-bit value as the
// notification code and hands it on. It only reads and decodes; whoever
// receives the code posts what it causes to the user-interface thread.
//
// While the endpoint is closed the thread waits; a read blocked on it is
// cancelled when the endpoint is closed (the device went away), and Stop ends
// the thread within one read time-out at the latest. No thread is killed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CHidDevice;

namespace koru {

class CNotificationReader {
 public:
  using Sink = std::function<void(uint16_t code)>;

  CNotificationReader() = default;
  ~CNotificationReader();
  CNotificationReader(const CNotificationReader&) = delete;
  CNotificationReader& operator=(const CNotificationReader&) = delete;

  // `endpoint` must outlive the reader. A running thread is stopped first.
  void Start(CHidDevice& endpoint, Sink sink, std::string exitLine);
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

 private:
  void Run(CHidDevice& endpoint, const Sink& sink, const std::string& exitLine);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace koru
