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

void BM_MouseFullApply(benchmark::State& state) {
  const bool receiver = state.range(0) != 0;
  Mouse mouse(receiver);
  if (!mouse.driver.ReadLayout()) {
    state.SkipWithError("mouse layout read failed");
    return;
  }
  std::vector<int> codes(12);
  for (int i = 0; i < 12; ++i) codes[size_t(i)] = i;
  koru::MouseRecordValues values;
  values.stages.assign(5, DpiStage{1, 0, 20, 20, 255, 0, 0});
  std::vector<KeyListItem> keys;
  const auto defaults = koru::DefaultMouseButtonCodes();
  for (uint16_t b = 0; b < koru::kMouseButtons; ++b) {
    const auto& c = defaults[b];
    const KeyAssignment d{b, c[0], c[1], c[2]};
    keys.push_back({d, d, d});
  }
  keys[3].assignment = {3, 0x70, 0, 0};
  keys[4].assignment = {4, 0x70, 1, 0};
  const std::vector<std::vector<koru::MacroEvent>> macros(
      2, std::vector<koru::MacroEvent>(20, {.type = 1, .button = 4, .down = true, .delayMs = 30}));
  std::array<std::vector<koru::MacroEvent>, koru::kShootPatterns> patterns;
  patterns.fill(std::vector<koru::MacroEvent>(koru::kMaxShootEvents, {.type = 4, .button = 3, .delayMs = 5}));
  uint64_t frames = 0;
  const double cpuStart = koru::bench::ThreadCpuUs();
  for (auto _ : state) {
    const auto before = mouse.firmware->FrameCount();
    const bool ok = mouse.driver.WriteSettings(0, values, 0, {1, 1920, 1080}, codes) == 1 &&
                    mouse.driver.WriteButtons(0, keys, 2) == 1 &&
                    mouse.driver.DownloadMacros(macros).outcome == koru::MacroDownload::Outcome::Sent &&
                    mouse.driver.DownloadShootPatterns(patterns) == koru::ShootDownload::Sent;
    if (!ok) {
      state.SkipWithError("mouse apply failed");
      return;
    }
    frames = mouse.firmware->FrameCount() - before;
  }
  koru::bench::ReportAgainstFloor(state, frames, 4, receiver, koru::bench::ThreadCpuUs() - cpuStart);
}

BENCHMARK(BM_MouseFullApply)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
