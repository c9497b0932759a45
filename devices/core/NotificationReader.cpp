#include "devices/core/NotificationReader.h"

#include "platform/DebugOutput.h"
#include "transport/CHidDevice.h"

namespace koru {
namespace {

// Bounds how long Stop waits for a read on an endpoint that stays open.
constexpr uint32_t kReadTimeoutMs = 200;
// The pause of a pass that found the endpoint closed or read nothing.
constexpr std::chrono::milliseconds kIdlePause{1};

}  // namespace

CNotificationReader::~CNotificationReader() { Stop(); }

void CNotificationReader::Start(CHidDevice& endpoint, Sink sink, std::string exitLine) {
  Stop();
  stop_.store(false);
  thread_ = std::thread(
      [this, &endpoint, sink = std::move(sink), exitLine = std::move(exitLine)] { Run(endpoint, sink, exitLine); });
}

void CNotificationReader::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_.store(true);
  }
  wake_.notify_all();
  thread_.join();
}

void CNotificationReader::Run(CHidDevice& endpoint, const Sink& sink, const std::string& exitLine) {
  const auto pause = [this] {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, kIdlePause, [this] { return stop_.load(); });
  };
  while (!stop_.load()) {
    if (!endpoint.IsOpen()) {
      pause();
      continue;
    }
    const std::optional<uint32_t> code = endpoint.ReadFirstInputValue(kReadTimeoutMs);
    if (!code) {
      // Also after a read that failed at once (a device gone but not yet closed): never spin.
      pause();
      continue;
    }
    DebugOutput("接收到自动添加设备的同步信息要求  TEST");
    sink(static_cast<uint16_t>(*code));
  }
  DebugOutput(exitLine);
}

}  // namespace koru
