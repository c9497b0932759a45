#pragma once
// A card backend with the equaliser added by the sound system: the playback
// device's "Enable_EQ_GFX" and "EQ_Slider1".."EQ_Slider10" go to an
// IEqualiser and its feature answer gains the equaliser bit; everything else
// is the card's. Which equaliser (if any) is decided when the card opens, so a
// desktop without PipeWire or its filter chain keeps the card's answers.
//
// The sound system forgets the equaliser when the program ends, while the page
// reads the curve back from the device at every connection; so the switch and
// the curve are kept in a small file and put back when the card opens.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "audio/EqualiserPresets.h"
#include "audio/IAudioBackend.h"
#include "audio/IEqualiser.h"

namespace koru::audio {

class EqualisingAudioBackend final : public IAudioBackend {
 public:
  // Null when the sound system has no equaliser for this headset.
  using EqualiserMaker = std::function<std::unique_ptr<IEqualiser>(const HeadsetLocation&)>;
  // `settingsFile` keeps the switch and the curve between runs, as the
  // headset's driver keeps them elsewhere; empty: nothing is kept.
  EqualisingAudioBackend(std::shared_ptr<IAudioBackend> card, EqualiserMaker makeEqualiser,
                         std::string settingsFile = {});
  // The settings file in the user's config folder.
  static std::string DefaultSettingsFile();
  ~EqualisingAudioBackend() override;

  AudioResult Open(const HeadsetLocation& headset) override;
  int DeviceCount(Flow flow) const override;
  AudioResult DeviceAt(Flow flow, int index, AudioDevice& device) const override;
  AudioResult Read(const AudioDevice& device, std::string_view property, Channel channel, std::string& answer) override;
  AudioResult Write(const AudioDevice& device, std::string_view property, Channel channel,
                    PropertyValue value) override;

 private:
  // The band 0..9 of an "EQ_Slider" name, -1 for other names.
  static int SliderBand(std::string_view property);
  bool IsEqualised(const AudioDevice& device) const;
  void LoadSettings();
  void SaveSettings() const;

  const std::shared_ptr<IAudioBackend> card_;
  const EqualiserMaker makeEqualiser_;
  const std::string settingsFile_;
  mutable std::mutex mutex_;
  std::unique_ptr<IEqualiser> equaliser_;
  AudioDevice playback_;  // present 0 without an equaliser
  bool enabled_ = false;
  Bands bands_{};
};

}  // namespace koru::audio
