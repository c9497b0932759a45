#pragma once
// A stand-in for the desktop's sound (the companion's --simulate): a steady
// bass beat under a tone that sweeps up through the bands, produced at the pace
// of real time in chunks of 10 ms.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/companion/levels/SampleSource.h"

namespace koru::audio {

// The signal itself, sample after sample (deterministic). Cheap: the tones
// are rotating phasors, so a sample costs a few multiplications and no sine.
class SignalGenerator {
 public:
  explicit SignalGenerator(int sampleRate);
  void Fill(std::span<float> out);

 private:
  struct Phasor {
    double c = 1, s = 0;
    void Turn(double cosStep, double sinStep);
    void Renormalise();
  };
  void RetuneSweep();

  int rate_;
  std::int64_t position_ = 0;
  int beatLength_, sweepLength_;
  double beatCos_, beatSin_, beatDecay_, sweepGrowth_;
  double envelope_ = 0;
  double sweepStep_ = 0, sweepCos_ = 1, sweepSin_ = 0;
  Phasor beat_, sweep_;
};

class GeneratedSource : public ISampleSource {
 public:
  explicit GeneratedSource(int sampleRate = kCaptureRate);
  ~GeneratedSource() override;

  bool Start(SampleCallback onSamples, FailureCallback onFailure) override;
  void Stop() override;

 private:
  void Run(SampleCallback onSamples);

  int rate_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace koru::audio
