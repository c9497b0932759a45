// What a capture costs while nothing is typed, and what a stopped one keeps:
// the process's CPU time and voluntary context switches (wake-ups) while the
// main thread sleeps through a recording, and its threads and descriptors
// before Start, while running and after Stop. The X11 source needs DISPLAY
// (run under xvfb-run); the evdev source reads a quiet pipe in place of an
// event node, which polls the same way.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/input/EvdevCaptureSource.h"
#include "platform/input/EvdevReader.h"
#include "platform/input/X11CaptureSource.h"

namespace {

using namespace koru::input;

class NullSink : public ICaptureSink {
 public:
  void OnCaptureEvent(const CaptureEvent&) override {}
};

// One quiet node, no hotplug.
class QuietNodeFinder : public IEvdevNodeFinder {
 public:
  explicit QuietNodeFinder(int fd) : fd_(fd) {}
  bool OpenPresent(std::vector<EvdevNode>& nodes, std::string&) override {
    nodes.push_back({dup(fd_), "/quiet", true});
    return true;
  }
  int ChangeFd() override { return -1; }
  void TakeChanges(std::vector<EvdevNode>&, std::vector<std::string>&) override {}
  void Close() override {}

 private:
  int fd_;
};

double Entries(const char* folder) {
  double count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

struct Usage {
  double cpuSeconds;
  long wakeups;
};

Usage ProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
          usage.ru_nvcsw};
}

void MeasureIdle(benchmark::State& state, ICaptureSource& source) {
  NullSink sink;
  for (auto _ : state) {
    const double threadsBefore = Entries("/proc/self/task");
    const double fdsBefore = Entries("/proc/self/fd");
    std::string error;
    if (!source.Start(sink, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.counters["threads_running"] = Entries("/proc/self/task") - threadsBefore;
    state.counters["fds_running"] = Entries("/proc/self/fd") - fdsBefore;
    // Let the worker reach its poll: its first block is a switch of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Usage before = ProcessUsage();
    std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
    const Usage after = ProcessUsage();
    source.Stop();
    state.counters["cpu_ms_idle"] = (after.cpuSeconds - before.cpuSeconds) * 1e3;
    // The main thread's own sleep is one switch; the rest are the worker's.
    state.counters["worker_wakeups"] = static_cast<double>(after.wakeups - before.wakeups - 1);
    state.counters["threads_after_stop"] = Entries("/proc/self/task") - threadsBefore;
    state.counters["fds_after_stop"] = Entries("/proc/self/fd") - fdsBefore;
  }
}

void BM_EvdevRecordingIdle(benchmark::State& state) {
  int fds[2];
  if (pipe(fds) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  EvdevCaptureSource source([](std::function<void()>) {}, std::make_unique<QuietNodeFinder>(fds[0]));
  MeasureIdle(state, source);
  close(fds[0]);
  close(fds[1]);
}
BENCHMARK(BM_EvdevRecordingIdle)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

void BM_X11RecordingIdle(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY (run under xvfb-run)");
    return;
  }
  X11CaptureSource source([](std::function<void()>) {});
  MeasureIdle(state, source);
}
BENCHMARK(BM_X11RecordingIdle)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

// The reading core's cost per record while keys are typed: 64 records (32 key
// presses with their SYN_REPORTs) written into a pipe and read back in one read.
void BM_EvdevReadRecords(benchmark::State& state) {
  int fds[2];
  if (pipe(fds) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  std::vector<input_event> records;
  for (int i = 0; i < 32; ++i) {
    records.push_back({.time = {}, .type = EV_KEY, .code = static_cast<uint16_t>(KEY_A + i % 20), .value = 1});
    records.push_back({.time = {}, .type = EV_SYN, .code = SYN_REPORT, .value = 0});
  }
  EvdevRecordReader reader;
  std::vector<CaptureEvent> events;
  for (auto _ : state) {
    state.PauseTiming();
    events.clear();
    if (write(fds[1], records.data(), records.size() * sizeof(input_event)) < 0) state.SkipWithError("write");
    state.ResumeTiming();
    reader.Read(fds[0], events);
    benchmark::DoNotOptimize(events.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
  close(fds[0]);
  close(fds[1]);
}
BENCHMARK(BM_EvdevReadRecords);

}  // namespace
