#pragma once
// A program this process starts and ends: the audio companion. Ending it is
// the caller's business (it asks the child over the bus first); this only
// starts it, tells whether it still runs, waits for it, and as a last resort
// signals it. A child that ended by itself is reaped when asked about.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace koru {

class ChildProcess {
 public:
  ChildProcess() = default;
  // Waits for a child that still runs (see End) so that none is left behind.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` with the arguments and this process's environment, its
  // standard error shared with ours. False when it cannot be started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments);
  bool IsRunning();
  pid_t Id() const { return pid_; }
  // Waits up to `limit` for the child to end; true when it has (or never ran).
  bool WaitFor(std::chrono::milliseconds limit);
  // For a child that ignored the request to end: SIGTERM, then after
  // `patience` SIGKILL. Returns how it ended: "ended", "terminated", "killed".
  std::string End(std::chrono::milliseconds patience);
  // The status of the last child that ended: its exit code, or -signal.
  std::optional<int> ExitStatus() const { return status_; }

 private:
  bool Reap(bool block);

  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace koru
