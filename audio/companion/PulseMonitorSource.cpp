/*
 * Captures the sound server's named source as mono float samples at kCaptureRate and hands them to
 * a callback. Start builds the threaded main loop and a context, then connects without autospawn.
 * When the context reports ready, OnContextState opens the record stream, and OnRead copies each
 * readable fragment to onSamples_ on the loop's thread. Context and stream failures go through
 * Fail, which reports only the first one after Start and none once Stop has set stopping_. Stop
 * removes the stream, then the context, under the loop lock, and only then ends the loop's thread.
 */
#include "audio/companion/PulseMonitorSource.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cstring>

namespace koru::audio {
namespace {

// Fragments of 10 ms: each reaches the analyser soon after it was played, and
// the loop wakes only 100 times a second.
constexpr int kFragmentMs = 10;

}  // namespace

PulseMonitorSource::PulseMonitorSource(std::string sourceName) : sourceName_(std::move(sourceName)) {}

// Stopping here ends the loop's thread before the members its callbacks reach through `this` are
// destroyed.
PulseMonitorSource::~PulseMonitorSource() { Stop(); }

bool PulseMonitorSource::Start(SampleCallback onSamples, FailureCallback onFailure) {
  // A second Start while the loop exists keeps the running capture and its first callbacks, and
  // still reports success.
  if (loop_ != nullptr) return true;
  onSamples_ = std::move(onSamples);
  onFailure_ = std::move(onFailure);
  // Clearing both flags lets Fail report again after an earlier run failed or was stopped.
  stopping_ = failed_ = false;
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) {
    if (onFailure_) onFailure_("libpulse: no main loop");
    return false;
  }
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "KORU7315 audio companion");
  if (context_ == nullptr) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    if (onFailure_) onFailure_("libpulse: no context");
    return false;
  }
  pa_context_set_state_callback(context_, &PulseMonitorSource::OnContextState, this);
  // No autospawn: a desktop without a sound server has nothing to capture.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    // The reason is read before the context is released, because pa_context_errno needs the
    // context.
    const std::string reason = std::string("cannot reach the sound server: ") + pa_strerror(pa_context_errno(context_));
    pa_context_unref(context_);
    context_ = nullptr;
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    if (onFailure_) onFailure_(reason);
    return false;
  }
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    if (onFailure_) onFailure_("libpulse: the capture thread did not start");
    return false;
  }
  return true;
}

void PulseMonitorSource::Stop() {
  if (loop_ == nullptr) return;
  // Holding the lock keeps the loop's callbacks from running during the teardown. Setting
  // stopping_ first makes Fail ignore anything the disconnect still triggers.
  pa_threaded_mainloop_lock(loop_);
  stopping_ = true;
  if (stream_ != nullptr) {
    // Callbacks are removed before the disconnect, so neither OnRead nor OnStreamState sees a
    // stream that is being torn down.
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
  // The lock must be released first, because pa_threaded_mainloop_stop waits for the loop's
  // thread.
  pa_threaded_mainloop_unlock(loop_);
  // Returns once the loop's thread has ended; no callback runs after this.
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

// Runs on the loop's thread. A ready context is where the record stream gets opened; a failed or
// terminated one ends the capture.
void PulseMonitorSource::OnContextState(pa_context* context, void* self) {
  auto* source = static_cast<PulseMonitorSource*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      source->OpenStream();
      break;
    case PA_CONTEXT_FAILED:
      source->Fail(std::string("the sound server went away: ") + pa_strerror(pa_context_errno(context)));
      break;
    case PA_CONTEXT_TERMINATED:
      source->Fail("the sound server closed the connection");
      break;
    default:
      break;
  }
}

void PulseMonitorSource::OpenStream() {
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kCaptureRate, 1};
  stream_ = pa_stream_new(context_, "desktop sound for the lighting", &format, nullptr);
  if (stream_ == nullptr) {
    Fail(std::string("cannot make a record stream: ") + pa_strerror(pa_context_errno(context_)));
    return;
  }
  pa_stream_set_state_callback(stream_, &PulseMonitorSource::OnStreamState, this);
  pa_stream_set_read_callback(stream_, &PulseMonitorSource::OnRead, this);
  pa_buffer_attr attributes;
  std::memset(&attributes, 0xFF, sizeof attributes);  // (uint32_t)-1: the server's choice
  // Only fragsize is set. 10 ms at 48000 Hz of one 4-byte channel is 480 samples, 1920 bytes, and
  // PA_STREAM_ADJUST_LATENCY asks the server to size the source's latency around it.
  attributes.fragsize = std::uint32_t(pa_usec_to_bytes(kFragmentMs * PA_USEC_PER_MSEC, &format));
  const pa_stream_flags_t flags = PA_STREAM_ADJUST_LATENCY;
  if (pa_stream_connect_record(stream_, sourceName_.c_str(), &attributes, flags) < 0)
    Fail(std::string("cannot record ") + sourceName_ + ": " + pa_strerror(pa_context_errno(context_)));
}

void PulseMonitorSource::OnStreamState(pa_stream* stream, void* self) {
  auto* source = static_cast<PulseMonitorSource*>(self);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
    source->Fail("the record stream of " + source->sourceName_ +
                 " ended: " + pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
}

// Drains everything readable in one wake-up, one peeked fragment at a time, each followed by
// pa_stream_drop.
void PulseMonitorSource::OnRead(pa_stream* stream, std::size_t, void* self) {
  auto* source = static_cast<PulseMonitorSource*>(self);
  const void* data = nullptr;
  std::size_t bytes = 0;
  while (pa_stream_readable_size(stream) > 0) {
    if (pa_stream_peek(stream, &data, &bytes) < 0) return;
    // A zero size means nothing was peeked, and then no drop may follow, so the loop ends instead.
    if (bytes == 0) return;
    // A hole (data null) carries no samples; the analyser just waits for more.
    if (data != nullptr && source->onSamples_) {
      // The server hands whole frames of FLOAT32NE; copy out for alignment.
      const std::size_t count = bytes / sizeof(float);
      // A 5000-byte fragment is 1250 samples, handed on as 1024 and then 226.
      float buffer[1024];
      for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(count - done, std::size(buffer));
        std::memcpy(buffer, static_cast<const char*>(data) + done * sizeof(float), n * sizeof(float));
        source->onSamples_(std::span<const float>(buffer, n));
        done += n;
      }
    }
    pa_stream_drop(stream);
  }
}

void PulseMonitorSource::Fail(const std::string& reason) {
  if (stopping_ || failed_) return;
  failed_ = true;
  if (onFailure_) onFailure_(reason);
}

}  // namespace koru::audio
