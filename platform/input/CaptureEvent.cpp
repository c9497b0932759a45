/*
 * Reads CLOCK_MONOTONIC and truncates it to whole milliseconds, so 5 s and 1,999,999 ns give 5001.
 */
#include "platform/input/CaptureEvent.h"

#include <ctime>

namespace koru::input {

uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

}  // namespace koru::input
