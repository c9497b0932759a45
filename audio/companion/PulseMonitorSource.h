#pragma once
// The sound the desktop plays, through libpulse: a record stream on the monitor
// of the default output ("@DEFAULT_MONITOR@"). PulseAudio serves it, and so does
// PipeWire through pipewire-pulse. libpulse's threaded main loop is the capture
// thread: the callbacks run there, and Stop ends it cooperatively.
#include <atomic>
#include <string>

#include "audio/companion/levels/SampleSource.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace koru::audio {

inline constexpr const char* kDefaultMonitor = "@DEFAULT_MONITOR@";

class PulseMonitorSource : public ISampleSource {
 public:
  // `sourceName`: the sound server's source to record, the default output's
  // monitor unless told otherwise.
  explicit PulseMonitorSource(std::string sourceName = kDefaultMonitor);
  ~PulseMonitorSource() override;
  PulseMonitorSource(const PulseMonitorSource&) = delete;
  PulseMonitorSource& operator=(const PulseMonitorSource&) = delete;

  bool Start(SampleCallback onSamples, FailureCallback onFailure) override;
  void Stop() override;

 private:
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnRead(pa_stream* stream, std::size_t bytes, void* self);
  void OpenStream();
  void Fail(const std::string& reason);

  std::string sourceName_;
  SampleCallback onSamples_;
  FailureCallback onFailure_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  // Set while stopping: the server's goodbye is not a failure then.
  bool stopping_ = false;
  bool failed_ = false;
};

}  // namespace koru::audio
