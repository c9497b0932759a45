#pragma once
// The headset's sound card in memory, for tests and for the program's
// simulated devices: it keeps every value it is given and answers it back.
// Out-of-range values are refused (OutOfRange), never clamped, so a test sees
// the page pass a bad value. Every call takes one lock; any thread may call.
#include <array>
#include <cstdint>
#include <mutex>

#include "audio/IAudioBackend.h"

namespace koru::sim {

class SimulatedAudioBackend final : public audio::IAudioBackend {
 public:
  // A headset that offers everything, unless `features` says otherwise.
  static constexpr audio::AudioFeatures kAllFeatures{true, true, true, true, true, true};

  SimulatedAudioBackend(uint16_t vendorId, uint16_t productId, audio::AudioFeatures features = kAllFeatures);

  // Plugs or unplugs the headset. Unplugging forgets the found card (calls
  // answer NoDevice until FindCard succeeds again) but keeps the values, as
  // the device keeps its settings.
  void SetPresent(bool present);

  audio::AudioResult FindCard(uint16_t vendorId, uint16_t productId, audio::AudioCard& card) override;
  audio::AudioFeatures Features() const override;

  audio::AudioResult GetPlaybackVolume(int& level) const override;
  audio::AudioResult SetPlaybackVolume(int level) override;
  audio::AudioResult GetMicrophoneLevel(int& level) const override;
  audio::AudioResult SetMicrophoneLevel(int level) override;
  audio::AudioResult GetMicrophoneMuted(bool& muted) const override;
  audio::AudioResult SetMicrophoneMuted(bool muted) override;
  audio::AudioResult GetMonitoringLevel(int& level) const override;
  audio::AudioResult SetMonitoringLevel(int level) override;
  audio::AudioResult GetMonitoringMuted(bool& muted) const override;
  audio::AudioResult SetMonitoringMuted(bool muted) override;
  audio::AudioResult GetEqualiserEnabled(bool& enabled) const override;
  audio::AudioResult SetEqualiserEnabled(bool enabled) override;
  audio::AudioResult GetBandGain(int band, int& gain) const override;
  audio::AudioResult SetBandGain(int band, int gain) override;
  audio::AudioResult GetEqualiserPreset(int& preset) const override;
  audio::AudioResult SetEqualiserPreset(int preset) override;
  audio::AudioResult GetSurroundEnabled(bool& enabled) const override;
  audio::AudioResult SetSurroundEnabled(bool enabled) override;
  audio::AudioResult GetVoiceChangerEnabled(bool& enabled) const override;
  audio::AudioResult SetVoiceChangerEnabled(bool enabled) override;
  audio::AudioResult GetVoice(int& voice) const override;
  audio::AudioResult SetVoice(int voice) override;

 private:
  // A value of the card with the feature it belongs to and its range.
  template <typename T>
  struct Setting {
    bool audio::AudioFeatures::*feature;
    T value;
    T min;
    T max;
  };

  // Each takes the lock and checks presence, feature and (for Store) range.
  template <typename T>
  audio::AudioResult Load(const Setting<T>& setting, T& out) const;
  template <typename T>
  audio::AudioResult Store(Setting<T>& setting, T value);
  // Expects the lock held.
  audio::AudioResult Usable(bool audio::AudioFeatures::*feature) const;
  audio::AudioResult CheckBand(int band) const;

  const uint16_t vendorId_;
  const uint16_t productId_;
  const audio::AudioFeatures features_;

  mutable std::mutex mutex_;
  bool present_ = true;
  bool found_ = false;
  // The values a fresh card of this kind starts with.
  Setting<int> playbackVolume_{&audio::AudioFeatures::playbackVolume, 50, audio::kMinLevel, audio::kMaxLevel};
  Setting<int> microphoneLevel_{&audio::AudioFeatures::microphone, 50, audio::kMinLevel, audio::kMaxLevel};
  Setting<bool> microphoneMuted_{&audio::AudioFeatures::microphone, false, false, true};
  Setting<int> monitoringLevel_{&audio::AudioFeatures::monitoring, 0, audio::kMinLevel, audio::kMaxLevel};
  Setting<bool> monitoringMuted_{&audio::AudioFeatures::monitoring, true, false, true};
  Setting<bool> equaliserEnabled_{&audio::AudioFeatures::equaliser, false, false, true};
  std::array<Setting<int>, audio::kEqualiserBands> bandGains_;
  Setting<int> equaliserPreset_{&audio::AudioFeatures::equaliser, audio::kFirstPreset, audio::kFirstPreset,
                                audio::kCustomPreset};
  Setting<bool> surroundEnabled_{&audio::AudioFeatures::surround, false, false, true};
  Setting<bool> voiceChangerEnabled_{&audio::AudioFeatures::voiceChanger, false, false, true};
  Setting<int> voice_{&audio::AudioFeatures::voiceChanger, 0, 0, audio::kVoiceCount - 1};
};

}  // namespace koru::sim
