#pragma once
// The headset's ALSA card behind the driver's property names. The card's
// playback volume and switch are the playback device's "VolumeScalarControl"
// and "MuteControl"; the capture volume and switch the microphone's
// "VolumeScalarControl"/"VolumeControl"/"MuteControl" with its dB range
// ("GetMaxVol", …); the playback side of the microphone's element (the card's
// "Mic Playback" controls) the monitoring properties ("AA…"). The equaliser,
// surround and voice changer are no card controls: those properties answer
// Unsupported and the feature answers say none of them is there.
#include <functional>
#include <memory>
#include <mutex>

#include "audio/IAudioBackend.h"
#include "audio/IMixer.h"

namespace koru::audio {

class AlsaAudioBackend final : public IAudioBackend {
 public:
  using MixerOpener = std::function<std::unique_ptr<IMixer>(const HeadsetLocation&)>;
  explicit AlsaAudioBackend(MixerOpener openMixer = OpenHeadsetMixer);

  AudioResult Open(const HeadsetLocation& headset) override;
  int DeviceCount(Flow flow) const override;
  AudioResult DeviceAt(Flow flow, int index, AudioDevice& device) const override;
  AudioResult Read(const AudioDevice& device, std::string_view property, Channel channel, std::string& answer) override;
  AudioResult Write(const AudioDevice& device, std::string_view property, Channel channel,
                    PropertyValue value) override;

 private:
  // A side of an element; element -1 when the card has none.
  struct Control {
    int element = -1;
    MixerSide side = MixerSide::Playback;
    bool hasSwitch = false;
    explicit operator bool() const { return element >= 0; }
  };
  enum class Quantity { Scalar, Decibels, MaxDecibels, MinDecibels, Step, Muted };
  // The control and quantity a property of a device names; false for none.
  bool Map(const AudioDevice& device, std::string_view property, Control& control, Quantity& quantity) const;
  AudioResult ReadQuantity(const Control& control, Quantity quantity, double& value);

  MixerOpener openMixer_;
  mutable std::mutex mutex_;
  std::unique_ptr<IMixer> mixer_;
  Control playback_;
  Control capture_;
  Control monitoring_;
};

}  // namespace koru::audio
