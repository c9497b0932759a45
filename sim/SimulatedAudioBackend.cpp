#include "sim/SimulatedAudioBackend.h"

#include <cstdio>
#include <string>

namespace koru::sim {

using audio::AudioResult;

SimulatedAudioBackend::SimulatedAudioBackend(uint16_t vendorId, uint16_t productId, audio::AudioFeatures features)
    : vendorId_(vendorId), productId_(productId), features_(features) {
  bandGains_.fill({&audio::AudioFeatures::equaliser, 0, audio::kMinBandGain, audio::kMaxBandGain});
}

void SimulatedAudioBackend::SetPresent(bool present) {
  std::lock_guard lock(mutex_);
  present_ = present;
  if (!present) {
    found_ = false;
  }
}

AudioResult SimulatedAudioBackend::FindCard(uint16_t vendorId, uint16_t productId, audio::AudioCard& card) {
  std::lock_guard lock(mutex_);
  found_ = present_ && vendorId == vendorId_ && productId == productId_;
  if (!found_) {
    return AudioResult::NoDevice;
  }
  char usbId[10];
  std::snprintf(usbId, sizeof usbId, "%04x:%04x", vendorId_, productId_);
  card = {.id = std::string("sim:") + usbId, .name = std::string("Simulated headset ") + usbId};
  return AudioResult::Ok;
}

audio::AudioFeatures SimulatedAudioBackend::Features() const {
  std::lock_guard lock(mutex_);
  return found_ ? features_ : audio::AudioFeatures{};
}

AudioResult SimulatedAudioBackend::Usable(bool audio::AudioFeatures::*feature) const {
  if (!found_) {
    return AudioResult::NoDevice;
  }
  return features_.*feature ? AudioResult::Ok : AudioResult::Unsupported;
}

template <typename T>
AudioResult SimulatedAudioBackend::Load(const Setting<T>& setting, T& out) const {
  std::lock_guard lock(mutex_);
  const AudioResult usable = Usable(setting.feature);
  if (usable == AudioResult::Ok) {
    out = setting.value;
  }
  return usable;
}

template <typename T>
AudioResult SimulatedAudioBackend::Store(Setting<T>& setting, T value) {
  std::lock_guard lock(mutex_);
  const AudioResult usable = Usable(setting.feature);
  if (usable != AudioResult::Ok) {
    return usable;
  }
  if (value < setting.min || value > setting.max) {
    return AudioResult::OutOfRange;
  }
  setting.value = value;
  return AudioResult::Ok;
}

AudioResult SimulatedAudioBackend::GetPlaybackVolume(int& out) const { return Load(playbackVolume_, out); }
AudioResult SimulatedAudioBackend::SetPlaybackVolume(int value) { return Store(playbackVolume_, value); }
AudioResult SimulatedAudioBackend::GetMicrophoneLevel(int& out) const { return Load(microphoneLevel_, out); }
AudioResult SimulatedAudioBackend::SetMicrophoneLevel(int value) { return Store(microphoneLevel_, value); }
AudioResult SimulatedAudioBackend::GetMicrophoneMuted(bool& out) const { return Load(microphoneMuted_, out); }
AudioResult SimulatedAudioBackend::SetMicrophoneMuted(bool value) { return Store(microphoneMuted_, value); }
AudioResult SimulatedAudioBackend::GetMonitoringLevel(int& out) const { return Load(monitoringLevel_, out); }
AudioResult SimulatedAudioBackend::SetMonitoringLevel(int value) { return Store(monitoringLevel_, value); }
AudioResult SimulatedAudioBackend::GetMonitoringMuted(bool& out) const { return Load(monitoringMuted_, out); }
AudioResult SimulatedAudioBackend::SetMonitoringMuted(bool value) { return Store(monitoringMuted_, value); }
AudioResult SimulatedAudioBackend::GetEqualiserEnabled(bool& out) const { return Load(equaliserEnabled_, out); }
AudioResult SimulatedAudioBackend::SetEqualiserEnabled(bool value) { return Store(equaliserEnabled_, value); }
AudioResult SimulatedAudioBackend::GetEqualiserPreset(int& out) const { return Load(equaliserPreset_, out); }
AudioResult SimulatedAudioBackend::SetEqualiserPreset(int value) { return Store(equaliserPreset_, value); }
AudioResult SimulatedAudioBackend::GetSurroundEnabled(bool& out) const { return Load(surroundEnabled_, out); }
AudioResult SimulatedAudioBackend::SetSurroundEnabled(bool value) { return Store(surroundEnabled_, value); }
AudioResult SimulatedAudioBackend::GetVoiceChangerEnabled(bool& out) const { return Load(voiceChangerEnabled_, out); }
AudioResult SimulatedAudioBackend::SetVoiceChangerEnabled(bool value) { return Store(voiceChangerEnabled_, value); }
AudioResult SimulatedAudioBackend::GetVoice(int& out) const { return Load(voice_, out); }
AudioResult SimulatedAudioBackend::SetVoice(int value) { return Store(voice_, value); }

AudioResult SimulatedAudioBackend::CheckBand(int band) const {
  std::lock_guard lock(mutex_);
  const AudioResult usable = Usable(&audio::AudioFeatures::equaliser);
  if (usable != AudioResult::Ok) {
    return usable;
  }
  return band >= 0 && band < audio::kEqualiserBands ? AudioResult::Ok : AudioResult::OutOfRange;
}

AudioResult SimulatedAudioBackend::GetBandGain(int band, int& gain) const {
  const AudioResult check = CheckBand(band);
  return check == AudioResult::Ok ? Load(bandGains_[band], gain) : check;
}

AudioResult SimulatedAudioBackend::SetBandGain(int band, int gain) {
  const AudioResult check = CheckBand(band);
  return check == AudioResult::Ok ? Store(bandGains_[band], gain) : check;
}

}  // namespace koru::sim
