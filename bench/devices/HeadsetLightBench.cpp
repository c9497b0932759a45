// The headset's lighting as its page runs it, without the picture: the light
// thread animating at its real pace and the tab item's 50 ms refresh building
// the frame's twelve reports and sending those that changed to a simulated
// headset. Process CPU time (getrusage) over a stretch of real time, so the
// simulated firmware's handling of each report is included: an upper bound.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <thread>

#include "devices/core/EffectTables.h"
#include "devices/core/HeadsetLightReports.h"
#include "devices/core/LightingEngine.h"
#include "platform/hid/VirtualHidBus.h"
#include "sim/SimulatedDevice.h"
#include "sim/firmware/DeviceFirmware.h"
#include "transport/CHidDevice.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRefresh = std::chrono::milliseconds(50);
constexpr int kLights = 13;
constexpr int kSpectrum = 1;
constexpr int kStatic = 3;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Headset {
  Headset() {
    koru::hid::SetBackends({bus});
    device->PlugCable();
    for (const auto& path : bus->PathsOf(*device->CableId()))
      if (path.find("&mi_03") != std::string::npos) opened = endpoint.Open(path, true, true, true, false);
  }
  ~Headset() {
    endpoint.Close();
    koru::hid::SetBackends({});
  }
  std::shared_ptr<koru::hid::VirtualHidBus> bus = std::make_shared<koru::hid::VirtualHidBus>();
  std::shared_ptr<koru::sim::SimulatedDevice> device =
      koru::sim::SimulatedDevice::Create(koru::sim::SimModel::Headset, bus);
  std::shared_ptr<koru::sim::DeviceFirmware> firmware = koru::sim::DeviceFirmware::Install(device);
  CHidDevice endpoint;
  bool opened = false;
};

LightInfoData EffectInfo(int effect) {
  LightInfoData info;
  info.selectItem = static_cast<uint8_t>(effect);
  info.light = 4;
  info.speed = 4;
  info.multiColor = 1;
  info.red = 255;
  return info;
}

// Arg 0: the effect (1 the spectrum, every light moving; 3 static); arg 1: seconds.
void BM_HeadsetPageCpu(benchmark::State& state) {
  Headset headset;
  if (!headset.opened) {
    state.SkipWithError("no headset");
    return;
  }
  koru::CLightingEngine engine;
  engine.Configure({.effects = koru::HeadsetEffects(), .streamsFrames = true});
  engine.SetLightCount(kLights);
  engine.SetLightInfo(EffectInfo(static_cast<int>(state.range(0))));
  koru::headset::CLightReportSender sender;
  double cpu = 0, wall = 0;
  uint64_t reports = 0, refreshes = 0;
  for (auto _ : state) {
    koru::CLightThread thread;
    const double cpuBefore = ProcessCpuSeconds();
    const uint64_t reportsBefore = headset.firmware->HeadsetLightState().reportCount;
    const auto start = Clock::now();
    thread.Start([&] { return engine.RunPass({.open = true}); }, "bench");
    const auto end = start + std::chrono::seconds(state.range(1));
    for (auto next = start + kRefresh; next < end; next += kRefresh) {
      std::this_thread::sleep_until(next);
      sender.Send(headset.endpoint, koru::headset::BuildFrameReports(engine.Frame()));
      ++refreshes;
    }
    thread.Stop();
    cpu += ProcessCpuSeconds() - cpuBefore;
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    reports += headset.firmware->HeadsetLightState().reportCount - reportsBefore;
  }
  state.counters["core_percent"] = cpu / wall * 100;
  state.counters["reports_per_s"] = double(reports) / wall;
  state.counters["refreshes"] = double(refreshes);
  state.SetLabel(state.range(0) == kStatic ? "static" : "spectrum");
}
BENCHMARK(BM_HeadsetPageCpu)
    ->Args({kSpectrum, 20})
    ->Args({kStatic, 20})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// One refresh alone: the frame's reports built and compared; arg 1 sends a new frame each time.
void BM_HeadsetRefresh(benchmark::State& state) {
  Headset headset;
  CLightFrame frame;
  frame.Resize(kLights);
  koru::headset::CLightReportSender sender;
  uint8_t red = 0;
  for (auto _ : state) {
    if (state.range(0) != 0) frame.Fill({++red, 0, 0, 255});
    benchmark::DoNotOptimize(sender.Send(headset.endpoint, koru::headset::BuildFrameReports(frame)));
  }
  state.SetLabel(state.range(0) != 0 ? "every report changed" : "still");
}
BENCHMARK(BM_HeadsetRefresh)->Arg(0)->Arg(1);

}  // namespace
