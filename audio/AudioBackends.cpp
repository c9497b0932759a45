#include "audio/AudioBackends.h"

#include <mutex>

#include "audio/AlsaAudioBackend.h"

namespace koru::audio {

namespace {

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}
AudioBackendMaker& Maker() {
  static AudioBackendMaker maker;
  return maker;
}

}  // namespace

void SetAudioBackendMaker(AudioBackendMaker maker) {
  std::lock_guard lock(Lock());
  Maker() = std::move(maker);
}

AudioBackendMaker GetAudioBackendMaker() {
  std::lock_guard lock(Lock());
  return Maker();
}

std::shared_ptr<IAudioBackend> MakeAudioBackend(const HeadsetLocation& headset) {
  const AudioBackendMaker maker = GetAudioBackendMaker();
  if (maker) return maker(headset);
  return std::make_shared<AlsaAudioBackend>();
}

}  // namespace koru::audio
