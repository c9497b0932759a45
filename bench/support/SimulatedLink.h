#pragma once
// A device connection to a simulated device whose firmware answers after 1 ms
// each way per report: a USB floor of 2 ms per command frame, plus the 10 ms
// pause before each EndSession. Benchmarks report their frames against it;
// their CPU time is the benchmark thread's own (the simulator sleeps on
// threads of its own).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <string>

#include "devices/core/DeviceConnection.h"
#include "platform/hid/VirtualHidBus.h"
#include "sim/SimulatedDevice.h"
#include "sim/firmware/DeviceFirmware.h"

namespace koru::bench {

inline constexpr auto kLatency = std::chrono::microseconds(1000);
inline constexpr double kFrameFloorMs = 2.0;
inline constexpr double kSessionPauseMs = 10.0;

struct SimulatedLink {
  SimulatedLink(sim::SimModel model, bool receiver)
      : device(sim::SimulatedDevice::Create(model, bus)), firmware(sim::DeviceFirmware::Install(device)) {
    hid::SetBackends({bus});
    if (receiver) device->PlugReceiver();
    else device->PlugCable();
    const auto id = receiver ? *device->ReceiverId() : *device->CableId();
    for (const auto& path : bus->PathsOf(id))
      if (path.find("&mi_01&col04") != std::string::npos) opened = connection.SwitchTo(receiver, path);
    firmware->SetLatency(kLatency);
  }
  ~SimulatedLink() {
    connection.CloseCommandEndpoints();
    hid::SetBackends({});
  }

  std::shared_ptr<hid::VirtualHidBus> bus = std::make_shared<hid::VirtualHidBus>();
  std::shared_ptr<sim::SimulatedDevice> device;
  std::shared_ptr<sim::DeviceFirmware> firmware;
  CDeviceConnection connection;
  bool opened = false;
};

inline double ThreadCpuUs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// `cpuUs`: this thread's CPU over all iterations; the simulator's sleeps are not in it.
inline void ReportAgainstFloor(benchmark::State& state, uint64_t frames, int sessions, bool receiver, double cpuUs) {
  state.counters["frames"] = double(frames);
  state.counters["floor_ms"] = double(frames) * kFrameFloorMs + sessions * kSessionPauseMs;
  if (frames > 0 && state.iterations() > 0)
    state.counters["cpu_us_per_frame"] = cpuUs / (double(frames) * double(state.iterations()));
  state.SetLabel(receiver ? "receiver" : "cable");
}

}  // namespace koru::bench
