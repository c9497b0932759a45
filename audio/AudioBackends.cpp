/*
 * Holds one process-wide backend maker behind a mutex and builds a headset's backend from it,
 * falling back to the ALSA card wrapped with a PipeWire equaliser when no maker is set.
 */
#include "audio/AudioBackends.h"

#include <mutex>

#include "audio/AlsaAudioBackend.h"
#include "audio/EqualisingAudioBackend.h"
#include "audio/PipeWireEqualiser.h"

namespace koru::audio {

namespace {

// Function-local statics: created on first use, whatever the order of static initialisation.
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
  // Copied under the lock and called outside it, so a maker may set the maker itself without
  // deadlock.
  const AudioBackendMaker maker = GetAudioBackendMaker();
  if (maker) return maker(headset);
  // The card's own controls, with the equaliser from PipeWire in front of its sink.
  return std::make_shared<EqualisingAudioBackend>(
      std::make_shared<AlsaAudioBackend>(),
      [](const HeadsetLocation& location) -> std::unique_ptr<IEqualiser> {
        const std::optional<int> card = FindHeadsetCard(location);
        if (!card) return nullptr;
        return PipeWireEqualiser::Connect({.alsaCard = card, .nodeName = {}}, PipeWireEqualiser::DefaultStateFile());
      },
      EqualisingAudioBackend::DefaultSettingsFile());
}

}  // namespace koru::audio
