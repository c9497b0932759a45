#include "audio/companion/levels/GeneratedSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace koru::audio {
namespace {

constexpr double kBeatsPerSecond = 2.0;
constexpr double kSweepSeconds = 4.0;
constexpr double kSweepLowHz = 150.0;
constexpr double kSweepHighHz = 9000.0;
constexpr int kChunkMs = 10;

}  // namespace

void GenerateSignal(std::int64_t start, int sampleRate, std::span<float> out) {
  const double rate = sampleRate;
  const double sweepOctaves = std::log2(kSweepHighHz / kSweepLowHz);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(start + std::int64_t(i)) / rate;
    // A 60 Hz thump that dies away within each beat.
    const double beatTime = std::fmod(t * kBeatsPerSecond, 1.0) / kBeatsPerSecond;
    const double beat = 0.5 * std::exp(-beatTime * 12.0) * std::sin(2 * std::numbers::pi * 60.0 * t);
    // An exponential sweep: its phase is the integral of the rising frequency.
    const double cycle = std::fmod(t, kSweepSeconds) / kSweepSeconds;
    const double k = sweepOctaves * std::numbers::ln2 / kSweepSeconds;
    const double phase = 2 * std::numbers::pi * kSweepLowHz * (std::exp(k * cycle * kSweepSeconds) - 1.0) / k;
    const double sweep = 0.25 * std::sin(phase);
    out[i] = float(beat + sweep);
  }
}

GeneratedSource::GeneratedSource(int sampleRate) : rate_(sampleRate) {}

GeneratedSource::~GeneratedSource() { Stop(); }

bool GeneratedSource::Start(SampleCallback onSamples, FailureCallback) {
  if (thread_.joinable()) return true;
  stopping_ = false;
  thread_ = std::thread([this, onSamples = std::move(onSamples)] { Run(onSamples); });
  return true;
}

void GeneratedSource::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void GeneratedSource::Run(SampleCallback onSamples) {
  const int chunk = rate_ * kChunkMs / 1000;
  std::vector<float> samples(std::size_t(std::max(chunk, 1)));
  std::int64_t position = 0;
  auto due = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    GenerateSignal(position, rate_, samples);
    position += std::int64_t(samples.size());
    onSamples(samples);
    lock.lock();
    due += std::chrono::milliseconds(kChunkMs);
    wake_.wait_until(lock, due, [this] { return stopping_; });
  }
}

}  // namespace koru::audio
