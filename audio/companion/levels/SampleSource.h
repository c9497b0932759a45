#pragma once
// Where the companion's samples come from: the sound server's monitor of the
// default output, or a generated signal. A source hands mono float samples
// (full scale +-1) to the callback on a thread of its own until Stop, which
// ends that thread cooperatively and returns once no callback runs any more.
#include <functional>
#include <span>
#include <string>

namespace koru::audio {

inline constexpr int kCaptureRate = 48000;

class ISampleSource {
 public:
  using SampleCallback = std::function<void(std::span<const float>)>;
  // Called once when the source cannot go on (the sound server went away).
  using FailureCallback = std::function<void(const std::string& reason)>;

  virtual ~ISampleSource() = default;
  // False when it could not start; the reason goes to the failure callback.
  virtual bool Start(SampleCallback onSamples, FailureCallback onFailure) = 0;
  virtual void Stop() = 0;
};

}  // namespace koru::audio
