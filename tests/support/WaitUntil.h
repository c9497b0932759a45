#pragma once
// Waiting for what another thread (or an event loop) brings about, without
// timing anything: the limit only keeps a failing test from hanging.
#include <chrono>
#include <functional>

namespace koru::test {

// Long enough for a loaded machine under the sanitizers.
inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(20);

// Polls `condition` until it holds or `limit` has passed; `betweenPolls`, when
// given, runs after each failed poll (to dispatch an event loop, say). Returns
// whether the condition held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitLimit,
               const std::function<void()>& betweenPolls = {});

}  // namespace koru::test
