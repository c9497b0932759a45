// The mouse on the wire against its simulated firmware, 1 ms each way per
// report: a full apply (record, button table with two macros, the macro image,
// the recoil image of four full patterns) against its floor.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/support/SimulatedLink.h"
#include "devices/core/MouseDriver.h"

namespace {

struct Mouse : koru::bench::SimulatedLink {
  explicit Mouse(bool receiver) : SimulatedLink(koru::sim::SimModel::Mouse, receiver) {}
  koru::CMouseDriver driver{connection};
};

// What a full apply sends.
struct ApplyData {
  std::vector<int> codes;
  koru::MouseRecordValues values;
  std::vector<KeyListItem> keys;
  std::vector<std::vector<koru::MacroEvent>> macros;
  std::array<std::vector<koru::MacroEvent>, koru::kShootPatterns> patterns;
};

ApplyData MakeApplyData() {
  ApplyData d;
  std::vector<int>& codes = d.codes;
  codes.resize(12);
  for (int i = 0; i < 12; ++i) codes[size_t(i)] = i;
  d.values.stages.assign(5, DpiStage{1, 0, 20, 20, 255, 0, 0});
  std::vector<KeyListItem>& keys = d.keys;
  const auto defaults = koru::DefaultMouseButtonCodes();
  for (uint16_t b = 0; b < koru::kMouseButtons; ++b) {
    const auto& c = defaults[b];
    const KeyAssignment d{b, c[0], c[1], c[2]};
    keys.push_back({d, d, d});
  }
  keys[3].assignment = {3, 0x70, 0, 0};
  keys[4].assignment = {4, 0x70, 1, 0};
  d.macros.assign(2, std::vector<koru::MacroEvent>(20, {.type = 1, .button = 4, .down = true, .delayMs = 30}));
  d.patterns.fill(std::vector<koru::MacroEvent>(koru::kMaxShootEvents, {.type = 4, .button = 3, .delayMs = 5}));
  return d;
}

// One step of the apply: 0 the record, 1 the button table, 2 the macro image, 3 the recoil image.
bool ApplyStep(Mouse& mouse, const ApplyData& d, int step) {
  switch (step) {
    case 0:
      return mouse.driver.WriteSettings(0, d.values, 0, {1, 1920, 1080}, d.codes) == 1;
    case 1:
      return mouse.driver.WriteButtons(0, d.keys, 2) == 1;
    case 2:
      return mouse.driver.DownloadMacros(d.macros).outcome == koru::MacroDownload::Outcome::Sent;
    default:
      return mouse.driver.DownloadShootPatterns(d.patterns) == koru::ShootDownload::Sent;
  }
}

// Steps `first`..`last` of the apply, each iteration; one session per step.
void RunApply(benchmark::State& state, int first, int last) {
  const bool receiver = state.range(0) != 0;
  Mouse mouse(receiver);
  if (!mouse.driver.ReadLayout()) {
    state.SkipWithError("mouse layout read failed");
    return;
  }
  const ApplyData d = MakeApplyData();
  uint64_t frames = 0;
  const double cpuStart = koru::bench::ThreadCpuUs();
  for (auto _ : state) {
    const auto before = mouse.firmware->FrameCount();
    for (int step = first; step <= last; ++step) {
      if (!ApplyStep(mouse, d, step)) {
        state.SkipWithError("mouse apply failed");
        return;
      }
    }
    frames = mouse.firmware->FrameCount() - before;
  }
  koru::bench::ReportAgainstFloor(state, frames, last - first + 1, receiver, koru::bench::ThreadCpuUs() - cpuStart);
}

void BM_MouseFullApply(benchmark::State& state) { RunApply(state, 0, 3); }

// The steps one by one, to see where a route spends its time.
void BM_MouseApplyStep(benchmark::State& state) { RunApply(state, int(state.range(1)), int(state.range(1))); }

BENCHMARK(BM_MouseFullApply)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MouseApplyStep)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
