#pragma once
// CPU time of a process and of each of its threads, from /proc, for the
// benchmarks that measure a program while sound plays.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace koru::bench {

// utime + stime in seconds from a /proc …/stat text.
inline double StatCpuSeconds(const std::string& text) {
  // Fields after the command name in parentheses: utime and stime are 14 and 15.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 > text.size()) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14) ticks += std::stod(field);
  return ticks / double(sysconf(_SC_CLK_TCK));
}

inline double CpuSeconds(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  return StatCpuSeconds(std::string((std::istreambuf_iterator<char>(stat)), {}));
}

// CPU seconds of each thread of a process, by thread name.
inline std::map<std::string, double> ThreadCpu(long pid) {
  std::map<std::string, double> threads;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    threads[text.substr(open + 1, close - open - 1)] += StatCpuSeconds(text);
  }
  return threads;
}

// Each thread's share of a core between two ThreadCpu readings `wall` seconds apart.
inline void PrintThreads(const std::map<std::string, double>& before, const std::map<std::string, double>& after,
                         double wall) {
  for (const auto& [name, seconds] : after) {
    const auto was = before.find(name);
    const double used = seconds - (was == before.end() ? 0.0 : was->second);
    std::printf("    thread %-16s %.2f %%\n", name.c_str(), 100.0 * used / wall);
  }
}

}  // namespace koru::bench
