// The keyboard on the wire against its simulated firmware with a latency per
// report (1 ms each way: a USB floor of 2 ms per command frame): a full sync,
// a full profile apply and host-driven streaming, each against its floor. The
// benchmark's CPU time is this thread's own work; the simulator answers on
// threads of its own and sleeps there.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/SimulatedLink.h"
#include "devices/core/KeyboardDriver.h"
#include "devices/core/LightFrame.h"
#include "keys/DefaultKeyTable.h"

namespace {

using koru::bench::kFrameFloorMs;
using koru::bench::ThreadCpuUs;

struct Keyboard : koru::bench::SimulatedLink {
  explicit Keyboard(bool receiver) : SimulatedLink(koru::sim::SimModel::Keyboard, receiver) {}
  koru::CKeyboardDriver driver{connection};
};

void Report(benchmark::State& state, uint64_t frames, int sessions, bool receiver, double cpuUs) {
  koru::bench::ReportAgainstFloor(state, frames, sessions, receiver, cpuUs);
}

void BM_KeyboardFullSync(benchmark::State& state) {
  const bool receiver = state.range(0) != 0;
  Keyboard kb(receiver);
  uint64_t frames = 0;
  const double cpuStart = ThreadCpuUs();
  for (auto _ : state) {
    const auto before = kb.firmware->FrameCount();
    if (!kb.driver.ReadLayout() || !kb.driver.ReadSettings()) {
      state.SkipWithError("keyboard sync failed");
      return;
    }
    frames = kb.firmware->FrameCount() - before;
  }
  Report(state, frames, 1, receiver, ThreadCpuUs() - cpuStart);
}

// Settings, both key tables with five macros, the macro image and one custom page.
void BM_KeyboardProfileApply(benchmark::State& state) {
  const bool receiver = state.range(0) != 0;
  Keyboard kb(receiver);
  if (!kb.driver.ReadLayout() || !kb.driver.ReadSettings()) {
    state.SkipWithError("keyboard sync failed");
    return;
  }
  std::vector<int> codes(35);
  for (int i = 0; i < 35; ++i) codes[size_t(i)] = i;
  const koru::KeyboardRecordLimits limits{codes, 8};
  const auto table = koru::keys::DefaultKeyboardTable();
  std::vector<KeyListItem> keys;
  for (int key = 0; key < koru::keys::kKeyboardRows; ++key) {
    const auto d = KeyAssignment::FromPacked(uint16_t(key), table[size_t(key)].Packed());
    keys.push_back({d, d, d});
  }
  for (int m = 0; m < 5; ++m) keys[size_t(m + 1)].assignment = {uint16_t(m + 1), 0x70, uint8_t(m), 0};
  const std::vector<std::vector<koru::MacroEvent>> macros(
      5, std::vector<koru::MacroEvent>(20, {.type = 1, .button = 4, .down = true, .delayMs = 30}));
  const std::vector<std::array<uint8_t, 3>> colours(koru::keys::kKeyboardRows, {0x20, 0x40, 0x80});
  uint64_t frames = 0;
  const double cpuStart = ThreadCpuUs();
  for (auto _ : state) {
    const auto before = kb.firmware->FrameCount();
    const bool ok = kb.driver.WriteSettings(0, 0, {}, limits) == 1 && kb.driver.WriteKeyTables(0, keys, 5) == 1 &&
                    kb.driver.DownloadMacros(macros).outcome == koru::MacroDownload::Outcome::Sent &&
                    kb.driver.WriteCustomColours(0, colours) == 1;
    if (!ok) {
      state.SkipWithError("profile apply failed");
      return;
    }
    frames = kb.firmware->FrameCount() - before;
  }
  Report(state, frames, 3, receiver, ThreadCpuUs() - cpuStart);
}

// Host-driven effects: one frame of 3 x N bytes in chunks of 56 (cable) or 24 (receiver).
void BM_KeyboardStreamFrame(benchmark::State& state) {
  const bool receiver = state.range(0) != 0;
  Keyboard kb(receiver);
  if (!kb.driver.ReadLayout()) {
    state.SkipWithError("keyboard layout read failed");
    return;
  }
  CLightFrame frame;
  frame.Resize(koru::keys::kKeyboardRows);
  uint8_t shade = 0;
  uint64_t frames = 0;
  const double cpuStart = ThreadCpuUs();
  for (auto _ : state) {
    frame.Fill({shade, uint8_t(255 - shade), 40, 255});
    ++shade;
    const auto before = kb.firmware->FrameCount();
    if (kb.driver.StreamFrame(frame) != 1) {
      state.SkipWithError("frame not streamed");
      return;
    }
    frames = kb.firmware->FrameCount() - before;
  }
  Report(state, frames, 0, receiver, ThreadCpuUs() - cpuStart);
  state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["floor_frames_per_s"] = 1000.0 / (double(frames) * kFrameFloorMs);
}

BENCHMARK(BM_KeyboardFullSync)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyboardProfileApply)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyboardStreamFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
