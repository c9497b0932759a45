// The PipeWire equaliser in a private session (bus, PipeWire with its pulse
// service and session manager, a null sink as the headset):
//  - CPU: this process hosts the filter chain, so its CPU time over 10 s of a
//    tone played through ten active bands at 48 kHz is the filter's cost
//    (against 10 s with the equaliser on and nothing playing);
//  - delay: a 1 kHz tone plays through the equaliser while the null sink's
//    monitor is recorded in 10 ms fragments; the 1 kHz band is switched
//    between 0 and -20 dB, and the delay runs from the call to the first
//    fragment whose level has moved half way, dated by its capture latency.
//
//   equaliser_bench
#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>

#include "audio/PipeWireEqualiser.h"
#include "bench/support/ProcessCpu.h"
#include "tests/audio_companion/PrivateSoundSession.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace koru::audio;

constexpr int kRate = 48000;
constexpr int kFragment = kRate / 100;
constexpr int kChanges = 20;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The null sink's monitor, mono float in 10 ms fragments.
class Monitor {
 public:
  Monitor() {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, 1};
    const pa_buffer_attr buffer{uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1), kFragment * 4};
    int error = 0;
    stream_ = pa_simple_new(nullptr, "equaliser_bench", PA_STREAM_RECORD, "koru_test_sink.monitor", "monitor", &format,
                            nullptr, &buffer, &error);
    if (stream_ == nullptr) std::fprintf(stderr, "pa_simple_new: %s\n", pa_strerror(error));
  }
  ~Monitor() {
    if (stream_ != nullptr) pa_simple_free(stream_);
  }
  bool Ok() const { return stream_ != nullptr; }
  // The level in dB of the next fragment, and when its last sample was heard.
  double Next(Clock::time_point& heard) {
    float samples[kFragment];
    int error = 0;
    if (pa_simple_read(stream_, samples, sizeof samples, &error) < 0) return -200;
    const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
    heard = Clock::now() - std::chrono::microseconds(latency);
    double sum = 0;
    for (const float s : samples) sum += double(s) * s;
    return 10 * std::log10(sum / kFragment + 1e-20);
  }

 private:
  pa_simple* stream_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  koru::test::PrivateSoundSession session;
  std::string why;
  bool missing = false;
  if (!session.StartBus(&why) || !session.StartSoundServer(&why, &missing)) {
    std::fprintf(stderr, "no private PipeWire: %s\n", why.c_str());
    return 1;
  }
  const std::string runtime = session.Runtime().string();
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("PIPEWIRE_RUNTIME_DIR", runtime.c_str(), 1);
  unsetenv("PULSE_SERVER");
  auto equaliser = PipeWireEqualiser::Connect({.alsaCard = std::nullopt, .nodeName = "koru_test_sink"},
                                              (session.Runtime() / "equaliser-output.json").string());
  if (!equaliser || equaliser->Enable(*FactoryPreset(6)) != AudioResult::Ok) {
    std::fprintf(stderr, "equaliser not on\n");
    return 1;
  }

  // CPU: the same ten-band curve with and without sound.
  const auto measure = [&](double seconds) {
    const double before = koru::bench::CpuSeconds(getpid());
    const auto threads = koru::bench::ThreadCpu(getpid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = Seconds(Clock::now() - start);
    std::printf("  %.2f %% of a core over %.1f s\n", 100 * (koru::bench::CpuSeconds(getpid()) - before) / wall, wall);
    koru::bench::PrintThreads(threads, koru::bench::ThreadCpu(getpid()), wall);
  };
  std::printf("CPU, equaliser on, nothing playing:\n");
  measure(10);
  const std::string music = session.WriteTone(440, 14, 0.3);
  QProcess player;
  session.Start(player, "pacat",
                {"--raw", "--format=s16le", "--rate=48000", "--channels=1", QString::fromStdString(music)});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::printf("CPU, ten bands while sound plays (48 kHz, stereo):\n");
  measure(10);
  player.waitForFinished(20000);

  // Delay of a band change, heard at the headset's sink.
  Bands flat{};
  equaliser->SetBands(flat);
  const std::string tone = session.WriteTone(1000, 60, 0.3);
  session.Start(player, "pacat",
                {"--raw", "--format=s16le", "--rate=48000", "--channels=1", QString::fromStdString(tone)});
  Monitor monitor;
  if (!monitor.Ok()) return 1;
  Clock::time_point heard;
  std::vector<double> delays, calls;
  for (int change = 0; change < kChanges; ++change) {
    // 300 ms to settle at the present level.
    double level = -200;
    for (int i = 0; i < 30; ++i) level = monitor.Next(heard);
    Bands next = flat;
    const bool cut = change % 2 == 0;
    next[5] = cut ? -20 : 0;
    const auto asked = Clock::now();
    equaliser->SetBands(next);
    calls.push_back(1000 * Seconds(Clock::now() - asked));
    const double target = level + (cut ? -10 : 10);
    for (int i = 0; i < 100; ++i) {
      const double now = monitor.Next(heard);
      if (heard > asked && (cut ? now < target : now > target)) {
        delays.push_back(1000 * Seconds(heard - asked));
        break;
      }
    }
  }
  player.kill();
  player.waitForFinished(20000);
  if (delays.empty()) {
    std::fprintf(stderr, "no change heard\n");
    return 1;
  }
  std::sort(delays.begin(), delays.end());
  std::sort(calls.begin(), calls.end());
  std::printf("band change heard after: median %.1f ms, max %.1f ms (%zu of %d changes)\n", delays[delays.size() / 2],
              delays.back(), delays.size(), kChanges);
  std::printf("SetBands call: median %.2f ms, max %.2f ms\n", calls[calls.size() / 2], calls.back());
  return 0;
}
