/*
 * Generates a test signal and delivers it at real-time pace. The signal is a decaying 60 Hz thump
 * twice a second over a tone that sweeps from 150 to 9000 Hz every 4 s. SignalGenerator advances
 * two rotating phasors per sample. GeneratedSource runs it on its own thread, handing a 10 ms
 * chunk to the callback and then waiting until the next 10 ms deadline, or until Stop sets
 * stopping_ and wakes it.
 */
#include "audio/companion/levels/GeneratedSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include <pthread.h>

namespace koru::audio {
namespace {

constexpr double kBeatsPerSecond = 2.0;
constexpr double kBeatHz = 60.0;
constexpr double kBeatDecayPerSecond = 12.0;
constexpr double kSweepSeconds = 4.0;
constexpr double kSweepLowHz = 150.0;
constexpr double kSweepHighHz = 9000.0;
constexpr int kChunkMs = 10;
constexpr int kRetuneSamples = 48;

}  // namespace

// At 48000 Hz a beat lasts 24000 samples and a sweep 192000. Each 48-sample retune multiplies the
// step by 60^(1/4000), so a sweep's 4000 retunes raise 150 Hz to 9000 Hz.
SignalGenerator::SignalGenerator(int sampleRate)
    : rate_(std::max(sampleRate, 1)),
      beatLength_(std::max(1, int(rate_ / kBeatsPerSecond))),
      sweepLength_(std::max(1, int(rate_ * kSweepSeconds))),
      beatCos_(std::cos(2 * std::numbers::pi * kBeatHz / rate_)),
      beatSin_(std::sin(2 * std::numbers::pi * kBeatHz / rate_)),
      beatDecay_(std::exp(-kBeatDecayPerSecond / rate_)),
      sweepGrowth_(std::pow(kSweepHighHz / kSweepLowHz, double(kRetuneSamples) / sweepLength_)) {}

void SignalGenerator::Phasor::Turn(double cosStep, double sinStep) {
  const double turned = c * cosStep - s * sinStep;
  s = s * cosStep + c * sinStep;
  c = turned;
}

// Turning by a rounded cosine and sine slowly changes the phasor's length, and rescaling it to 1
// at each retune keeps the amplitudes steady.
void SignalGenerator::Phasor::Renormalise() {
  const double length = std::hypot(c, s);
  if (length > 0) c /= length, s /= length;
}

void SignalGenerator::RetuneSweep() {
  sweepCos_ = std::cos(sweepStep_);
  sweepSin_ = std::sin(sweepStep_);
  beat_.Renormalise();
  sweep_.Renormalise();
}

void SignalGenerator::Fill(std::span<float> out) {
  for (float& sample : out) {
    // A 60 Hz thump that dies away within each beat.
    if (position_ % beatLength_ == 0) envelope_ = 0.5;
    // A tone sweeping up exponentially from low to high, again and again, its
    // pitch raised every millisecond.
    if (position_ % sweepLength_ == 0) {
      sweepStep_ = 2 * std::numbers::pi * kSweepLowHz / rate_;
      RetuneSweep();
    } else if (position_ % kRetuneSamples == 0) {
      sweepStep_ *= sweepGrowth_;
      RetuneSweep();
    }
    // The sample peaks at 0.5 + 0.25 = 0.75, within full scale.
    sample = float(envelope_ * beat_.s + 0.25 * sweep_.s);
    // After a beat's 24000 samples the envelope is down to 0.5 * e^-6, about 0.001.
    envelope_ *= beatDecay_;
    beat_.Turn(beatCos_, beatSin_);
    sweep_.Turn(sweepCos_, sweepSin_);
    ++position_;
  }
}

GeneratedSource::GeneratedSource(int sampleRate) : rate_(sampleRate) {}

GeneratedSource::~GeneratedSource() { Stop(); }

bool GeneratedSource::Start(SampleCallback onSamples, FailureCallback) {
  // A running thread keeps its callback, and the failure callback is dropped.
  if (thread_.joinable()) return true;
  stopping_ = false;
  thread_ = std::thread([this, onSamples = std::move(onSamples)] { Run(onSamples); });
  return true;
}

void GeneratedSource::Stop() {
  {
    std::lock_guard lock(mutex_);
    // stopping_ changes under the mutex, so the thread cannot miss the wake-up between its check
    // and its wait.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void GeneratedSource::Run(SampleCallback onSamples) {
  pthread_setname_np(pthread_self(), "koru-generator");
  // 480 samples at 48000 Hz, and never fewer than one at very low rates.
  const int chunk = rate_ * kChunkMs / 1000;
  std::vector<float> samples(std::size_t(std::max(chunk, 1)));
  SignalGenerator signal(rate_);
  auto due = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // The lock is released while a chunk is filled and handed on, so Stop can set stopping_ in the
    // meantime.
    lock.unlock();
    signal.Fill(samples);
    onSamples(samples);
    lock.lock();
    // Deadlines advance by exactly 10 ms from the start, so time spent in the callback does not
    // make the pace drift.
    due += std::chrono::milliseconds(kChunkMs);
    wake_.wait_until(lock, due, [this] { return stopping_; });
  }
}

}  // namespace koru::audio
