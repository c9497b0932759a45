/*
 * Polls a condition on the calling thread about once a millisecond, running the optional hook
 * after each failed poll. The condition is checked at least once; false comes only from a failed
 * poll that finds the deadline passed.
 */
#include "tests/support/WaitUntil.h"

#include <thread>

namespace koru::test {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               const std::function<void()>& betweenPolls) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (betweenPolls) betweenPolls();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace koru::test
