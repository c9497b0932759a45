#pragma once
// Which backend a headset page gets: the ALSA card (with the PipeWire
// equaliser in front of its sink where there is one) unless the program or a
// test set another maker (the simulated headset's in-memory card). Each page
// asks for its own backend when its headset connects. Any thread.
#include <functional>
#include <memory>

#include "audio/IAudioBackend.h"

namespace koru::audio {

using AudioBackendMaker = std::function<std::shared_ptr<IAudioBackend>(const HeadsetLocation&)>;

// A null maker goes back to the ALSA backend.
void SetAudioBackendMaker(AudioBackendMaker maker);
AudioBackendMaker GetAudioBackendMaker();
std::shared_ptr<IAudioBackend> MakeAudioBackend(const HeadsetLocation& headset);

// Sets a maker for a scope and gives the previous one back at its end.
class ScopedAudioBackendMaker {
 public:
  explicit ScopedAudioBackendMaker(AudioBackendMaker maker) : previous_(GetAudioBackendMaker()) {
    SetAudioBackendMaker(std::move(maker));
  }
  ~ScopedAudioBackendMaker() { SetAudioBackendMaker(std::move(previous_)); }
  ScopedAudioBackendMaker(const ScopedAudioBackendMaker&) = delete;
  ScopedAudioBackendMaker& operator=(const ScopedAudioBackendMaker&) = delete;

 private:
  AudioBackendMaker previous_;
};

}  // namespace koru::audio
