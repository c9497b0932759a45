// The audio path, measured in a private session (bus, PipeWire with its pulse
// service, a null sink as the default output), with a stand-in program that
// notes when each block arrives:
//  - the delay from a 1 kHz tone burst reaching the sound server's output (a
//    libpulse stream with a 10 ms buffer; the moment from its latency) to the
//    first block whose band of 1 kHz reads above 1000 arriving, over 20 bursts;
//  - the companion's CPU time (/proc/PID/stat) over 10 s of a tone sweeping
//    through the bands, and over 10 s of its own generated signal.
//
//   audio_path_bench
#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <thread>
#include <vector>

#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "audio/companion/AudioRecordCompanion.h"
#include "audio/companion/levels/AudioLevels.h"
#include "bench/support/ProcessCpu.h"
#include "platform/RegisteredMessages.h"
#include "platform/qt/MessageService.h"
#include "tests/audio_companion/PrivateSoundSession.h"

namespace {

using Clock = std::chrono::steady_clock;
using koru::audio::BandLevels;
using koru::bench::CpuSeconds;
using koru::bench::PrintThreads;
using koru::bench::ThreadCpu;

constexpr int kRate = 48000;
constexpr double kToneHz = 1000;
constexpr int kBursts = 20;

int BandOf(double hz) {
  return int(std::floor(koru::audio::kLevelBands * std::log(hz / koru::audio::kLowestBandHz) /
                        std::log(koru::audio::kHighestBandHz / koru::audio::kLowestBandHz)));
}

struct Arrivals : koru::IExternalMessageSink {
  std::int64_t OnExternalMessage(const koru::ExternalMessage& external) override {
    const koru::BusMessage& m = external.message;
    if (m.name != koru::kCopyDataMessage || m.lParam != koru::audio::kLevelsCopyDataKind || m.data.size() != 100)
      return 0;
    BandLevels levels{};
    for (int band = 0; band < koru::audio::kLevelBands; ++band)
      levels[band] = m.data[band * 4] | m.data[band * 4 + 1] << 8;
    blocks.push_back({Clock::now(), levels});
    return 1;
  }
  struct Block {
    Clock::time_point at;
    BandLevels levels;
  };
  std::vector<Block> blocks;
};

// Runs the event loop for `seconds`.
void RunFor(double seconds) {
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Plays a signal (a function of the sample index) into the default output on a
// thread of its own, through libpulse's simple API with a 10 ms buffer, and
// notes when chosen samples reach the speakers: the write returns once the
// buffer has room, and the latency then tells when the last sample plays.
class Player {
 public:
  Player(std::function<double(std::int64_t)> signal, std::vector<std::int64_t> marks)
      : signal_(std::move(signal)), marks_(std::move(marks)), played_(marks_.size()) {
    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attributes{std::uint32_t(-1), std::uint32_t(pa_usec_to_bytes(10000, &format)), std::uint32_t(-1),
                              std::uint32_t(-1), std::uint32_t(-1)};
    int error = 0;
    // The server may still be settling the new default output: a few tries.
    for (int attempt = 0; attempt < 20 && stream_ == nullptr; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      stream_ = pa_simple_new(nullptr, "audio_path_bench", PA_STREAM_PLAYBACK, nullptr, "tone", &format, nullptr,
                              &attributes, &error);
    }
    if (stream_ == nullptr) throw std::runtime_error(std::string("pa_simple_new: ") + pa_strerror(error));
    thread_ = std::thread([this] { Run(); });
  }
  ~Player() {
    stop_ = true;
    thread_.join();
    pa_simple_free(stream_);
  }
  // When mark i reached the speakers (the epoch when not yet).
  Clock::time_point Played(std::size_t i) {
    std::lock_guard lock(mutex_);
    return played_[i];
  }

 private:
  void Run() {
    constexpr int kChunk = kRate / 200;  // 5 ms
    std::int16_t samples[kChunk];
    for (std::int64_t start = 0; !stop_; start += kChunk) {
      for (int i = 0; i < kChunk; ++i) samples[i] = std::int16_t(32767 * signal_(start + i));
      int error = 0;
      if (pa_simple_write(stream_, samples, sizeof samples, &error) < 0) return;
      const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
      const Clock::time_point lastPlays = Clock::now() + std::chrono::microseconds(latency);
      std::lock_guard lock(mutex_);
      for (std::size_t m = 0; m < marks_.size(); ++m) {
        if (marks_[m] < start || marks_[m] >= start + kChunk) continue;
        played_[m] = lastPlays - std::chrono::microseconds((start + kChunk - 1 - marks_[m]) * 1000000 / kRate);
      }
    }
  }

  std::function<double(std::int64_t)> signal_;
  std::vector<std::int64_t> marks_;
  pa_simple* stream_ = nullptr;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::vector<Clock::time_point> played_;
  std::thread thread_;
};

}  // namespace

int Measure();

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // Ends through the destructors either way, so the private session's servers end too.
  try {
    return Measure();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "audio_path_bench: %s\n", error.what());
    return 1;
  }
}

int Measure() {
  koru::test::PrivateSoundSession session;
  std::string why;
  bool missing = false;
  if (!session.StartBus(&why) || !session.StartSoundServer(&why, &missing)) {
    std::fprintf(stderr, "audio_path_bench: %s\n", why.c_str());
    return 1;
  }
  koru::MessageService program(session.Bus(), koru::ProgramEndpoint(), koru::ProgramMessagePolicy());
  Arrivals arrivals;
  if (!program.Publish() || program.ClaimName() != koru::NameClaim::Owned) return 1;
  program.SetSink(&arrivals);

  QProcess companion;
  session.Start(companion, KORU_COMPANION_BINARY, {});
  if (companion.state() != QProcess::Running) return 1;
  // The player runs as the companion's environment says: the private session's sound server.
  qputenv("PULSE_SERVER",
          QByteArray("unix:") + QByteArray::fromStdString((session.Runtime() / "pulse" / "native").string()));

  // Bursts: 0.3 s of tone every second, after 1 s of silence.
  const auto burst = [](std::int64_t i) {
    const std::int64_t inSecond = i % kRate;
    if (i < kRate || inSecond >= kRate * 3 / 10) return 0.0;
    return 0.37 * std::sin(2 * std::numbers::pi * kToneHz * double(i) / kRate);
  };
  std::vector<std::int64_t> onsets;
  for (int b = 1; b <= kBursts; ++b) onsets.push_back(std::int64_t(b) * kRate);
  auto bursts = std::make_unique<Player>(burst, onsets);
  RunFor(1.5 + kBursts);
  const int band = BandOf(kToneHz);
  std::vector<double> delays;
  for (int b = 1; b <= kBursts; ++b) {
    const Clock::time_point onset = bursts->Played(std::size_t(b - 1));
    for (const Arrivals::Block& block : arrivals.blocks) {
      if (block.at < onset || block.levels[band] <= 1000) continue;
      delays.push_back(std::chrono::duration<double, std::milli>(block.at - onset).count());
      break;
    }
  }
  std::sort(delays.begin(), delays.end());
  if (delays.empty()) {
    std::fprintf(stderr, "audio_path_bench: no burst was heard\n");
    return 1;
  }
  std::printf("tone burst to levels at the program: %zu of %d bursts heard, min %.1f ms, median %.1f ms, max %.1f ms\n",
              delays.size(), kBursts, delays.front(), delays[delays.size() / 2], delays.back());

  // CPU while a tone sweeps through the bands (music-like: every band in turn).
  const auto sweep = [](std::int64_t i) {
    const double t = double(i) / kRate;
    const double hz = 60.0 * std::pow(2.0, std::fmod(t, 8.0));
    return 0.3 * std::sin(2 * std::numbers::pi * hz * t);
  };
  bursts.reset();
  auto sweeping = std::make_unique<Player>(sweep, std::vector<std::int64_t>{});
  RunFor(1.0);
  const std::size_t before = arrivals.blocks.size();
  const double cpuBefore = CpuSeconds(companion.processId());
  const auto threadsBefore = ThreadCpu(companion.processId());
  const Clock::time_point from = Clock::now();
  RunFor(10.0);
  const double wall = std::chrono::duration<double>(Clock::now() - from).count();
  const double cpu = CpuSeconds(companion.processId()) - cpuBefore;
  std::printf("capturing the desktop: %.2f %% of a core over %.1f s, %.1f blocks a second\n", 100.0 * cpu / wall, wall,
              double(arrivals.blocks.size() - before) / wall);
  PrintThreads(threadsBefore, ThreadCpu(companion.processId()), wall);

  // CPU while the desktop is silent (the record stream still runs).
  sweeping.reset();
  RunFor(1.0);
  const std::size_t silentBefore = arrivals.blocks.size();
  const double silentCpu = CpuSeconds(companion.processId());
  const Clock::time_point silentFrom = Clock::now();
  RunFor(10.0);
  const double silentWall = std::chrono::duration<double>(Clock::now() - silentFrom).count();
  std::printf("capturing a silent desktop: %.2f %% of a core over %.1f s, %.1f blocks a second\n",
              100.0 * (CpuSeconds(companion.processId()) - silentCpu) / silentWall, silentWall,
              double(arrivals.blocks.size() - silentBefore) / silentWall);
  companion.terminate();
  companion.waitForFinished();

  QProcess simulated;
  session.Start(simulated, KORU_COMPANION_BINARY, {"--simulate"});
  RunFor(1.0);
  const std::size_t simulatedBlocks = arrivals.blocks.size();
  const double simulatedBefore = CpuSeconds(simulated.processId());
  const auto simulatedThreads = ThreadCpu(simulated.processId());
  const Clock::time_point simulatedFrom = Clock::now();
  RunFor(10.0);
  const double simulatedWall = std::chrono::duration<double>(Clock::now() - simulatedFrom).count();
  std::printf("generated signal (--simulate): %.2f %% of a core over %.1f s, %.1f blocks a second\n",
              100.0 * (CpuSeconds(simulated.processId()) - simulatedBefore) / simulatedWall, simulatedWall,
              double(arrivals.blocks.size() - simulatedBlocks) / simulatedWall);
  PrintThreads(simulatedThreads, ThreadCpu(simulated.processId()), simulatedWall);
  simulated.terminate();
  simulated.waitForFinished();
  return 0;
}
