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

// Fills `out` with the signal from sample `start` on (deterministic).
void GenerateSignal(std::int64_t start, int sampleRate, std::span<float> out);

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
