// The macro editor's work at its limit of 4000 events: saving and loading a
// macro file, and recording events into the rows.
#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "bench/support/ScratchFolder.h"
#include "editors/MacroEditModel.h"
#include "profiles/MacroLibrary.h"

namespace {

// The event count is taken from the macro file's own limit, so all three benchmarks follow any
// change to it.
constexpr size_t kEvents = koru::MacroFile::kMaxEvents;

// Builds kEvents key events with button codes cycling from 4 to 29, down on even indices and up on
// odd ones, and delays repeating from 0 to 299 ms. For example, i = 27 gives button 5, released,
// after 27 ms.
std::vector<koru::MacroEvent> FullMacro() {
  std::vector<koru::MacroEvent> events;
  for (size_t i = 0; i < kEvents; ++i) {
    events.push_back({.type = koru::kMacroKey,
                      .button = static_cast<uint8_t>(4 + i % 26),
                      .down = i % 2 == 0,
                      .delayMs = static_cast<uint16_t>(i % 300)});
  }
  return events;
}

// Works in a fresh scratch folder holding one new macro, and each iteration overwrites slot 0 with
// the same full list. Any result other than Done is reported as an error.
void BM_SaveFullMacro(benchmark::State& state) {
  koru::bench::ScratchFolder scratch("koru-macro-bench");
  koru::MacroLibrary library(scratch.path());
  library.Load();
  library.NewMacro();
  const std::vector<koru::MacroEvent> events = FullMacro();
  for (auto _ : state) {
    if (library.SaveEvents(0, events) != koru::MacroResult::Done) state.SkipWithError("not saved");
  }
}
BENCHMARK(BM_SaveFullMacro)->Unit(benchmark::kMillisecond);

// Slot 0 is written once before timing starts, and each iteration reads it back into the same
// content object.
void BM_LoadFullMacro(benchmark::State& state) {
  koru::bench::ScratchFolder scratch("koru-macro-bench");
  koru::MacroLibrary library(scratch.path());
  library.Load();
  library.NewMacro();
  library.SaveEvents(0, FullMacro());
  koru::MacroContent content;
  for (auto _ : state) {
    if (library.ReadEvents(0, content) != koru::MacroResult::Done) state.SkipWithError("not read");
    benchmark::DoNotOptimize(content.events.data());
  }
}
BENCHMARK(BM_LoadFullMacro)->Unit(benchmark::kMillisecond);

// 4000 key events recorded at the end of the rows, with real intervals.
void BM_RecordFullMacro(benchmark::State& state) {
  // A new model is made on every iteration, so each one measures recording into empty rows rather
  // than appending to the rows of earlier runs.
  for (auto _ : state) {
    koru::macro::CMacroEditModel model;
    model.StartRecording(koru::macro::TimeMode::RealIntervals, 50, 0);
    for (size_t i = 0; i < kEvents; ++i) {
      // Because / binds before %, the code is KEY_A + (i / 2) % 20: events i and i + 1 for even i
      // press and release the same key, codes repeat every 40 events, and the timestamps are 7 ms
      // apart.
      const koru::input::CaptureEvent event{.kind = koru::input::InputKind::Key,
                                            .code = static_cast<uint16_t>(KEY_A + i / 2 % 20),
                                            .down = i % 2 == 0,
                                            .timeMs = i * 7};
      model.Record(koru::macro::Insertion::Append, event);
    }
    benchmark::DoNotOptimize(model.Count());
  }
}
BENCHMARK(BM_RecordFullMacro)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main for the benchmark program, which runs every registered benchmark.
BENCHMARK_MAIN();
