/*
 * Starts one child with posix_spawn and tracks it through pid_, which holds the running child or
 * -1. Reap is the only place that clears pid_ and records the exit status, and IsRunning, WaitFor,
 * End and the destructor all go through it.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace koru {
namespace {

constexpr std::chrono::milliseconds kPollInterval{10};

}  // namespace

ChildProcess::~ChildProcess() {
  if (IsRunning()) End(std::chrono::seconds(3));
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
  // Only one child at a time; a second Start while the first runs fails.
  if (IsRunning()) return false;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into `words`, which stays alive until posix_spawn has returned.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The child gets the default signal mask and dispositions, whatever ours are.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so `program` must be a path to the file.
  const int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return false;
  pid_ = pid;
  // Cleared so ExitStatus does not report an earlier child.
  status_.reset();
  return true;
}

bool ChildProcess::Reap(bool block) {
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return false;
  // A child killed by SIGKILL is recorded as -9.
  if (done == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  pid_ = -1;  // ended, or not our child any more (errno ECHILD)
  return true;
}

bool ChildProcess::IsRunning() { return !Reap(false); }

// Polls every 10 ms instead of blocking, so the time limit holds.
bool ChildProcess::WaitFor(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!Reap(false)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

std::string ChildProcess::End(std::chrono::milliseconds patience) {
  if (!IsRunning()) return "ended";
  ::kill(pid_, SIGTERM);
  if (WaitFor(patience)) return "terminated";
  ::kill(pid_, SIGKILL);
  // After SIGKILL the wait blocks, so the child is always reaped before returning.
  Reap(true);
  return "killed";
}

}  // namespace koru
