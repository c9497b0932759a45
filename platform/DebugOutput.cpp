/*
 * Debug lines are sent only while a flag is on. The flag is read once from KORU_DEBUG and can be
 * changed later. Each line goes to the sink that was set, or else to stderr, under one mutex.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace koru {
namespace {

bool EnabledFromEnvironment() {
  const char* v = std::getenv("KORU_DEBUG");
  // Unset, empty or "0" means off; any other value, "no" included, means on.
  return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

std::atomic<bool>& Enabled() {
  // The environment is read on first use only.
  static std::atomic<bool> enabled{EnabledFromEnvironment()};
  return enabled;
}

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

std::function<void(std::string_view)>& Sink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

}  // namespace

bool DebugOutputEnabled() { return Enabled().load(std::memory_order_relaxed); }

void SetDebugOutputEnabled(bool on) { Enabled().store(on, std::memory_order_relaxed); }

void DebugOutput(std::string_view line) {
  if (!DebugOutputEnabled()) return;
  // The sink runs with this lock held, so it must not call DebugOutput or SetDebugOutputSink.
  std::lock_guard lock(SinkMutex());
  if (Sink()) {
    Sink()(line);
    return;
  }
  std::string text(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void SetDebugOutputSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

}  // namespace koru
