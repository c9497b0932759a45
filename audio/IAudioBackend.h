#pragma once
// What the headset page asks of the sound system: the headset's sound card,
// its playback volume, the microphone and its monitoring path, the equaliser,
// virtual surround and the voice changer. On Linux a backend reaches them
// through ALSA or PipeWire; the simulated backend (sim/) keeps them in memory.
//
// Every call answers an AudioResult and never throws. A value outside the
// ranges below is refused with OutOfRange and changes nothing, so a damaged
// profile cannot push a strange value to the device. Calls other than FindCard
// and Features act on the card FindCard found and answer NoDevice before that
// or after the headset went. Implementations are safe to call from any thread.
#include <array>
#include <cstdint>
#include <string>

namespace koru::audio {

enum class AudioResult {
  Ok,
  NoDevice,     // no card found yet, or the headset is gone
  Unsupported,  // the card lacks the feature (see AudioFeatures)
  OutOfRange,   // the value is outside its range; nothing was changed
  Failed,       // the sound system refused or did not answer
};

// A short English text for debug lines and error messages.
const char* DescribeAudioResult(AudioResult result);

// Levels are percent of the control's range, as the page's sliders show them.
inline constexpr int kMinLevel = 0;
inline constexpr int kMaxLevel = 100;

inline constexpr int kEqualiserBands = 10;
// Band gains in dB; every factory preset lies inside.
inline constexpr int kMinBandGain = -20;
inline constexpr int kMaxBandGain = 20;
// Presets 1..12 are the factory curves, 13 the user's custom curve. The page
// writes a preset's band gains itself; the backend keeps the index so a card
// that stores a preset can be told which one is in use.
inline constexpr int kFirstPreset = 1;
inline constexpr int kCustomPreset = 13;

// The voice changer's voices, 0..3 (the page shows them as 1..4).
inline constexpr int kVoiceCount = 4;

struct AudioCard {
  std::string id;    // the sound system's name for the card ("hw:2", a node name)
  std::string name;  // for display and debug lines
  bool operator==(const AudioCard&) const = default;
};

// What the found card offers; a feature that is false answers Unsupported.
struct AudioFeatures {
  bool playbackVolume = false;
  bool microphone = false;  // level and mute
  bool monitoring = false;  // the microphone heard in the headset: level and mute
  bool equaliser = false;   // on/off, ten bands, preset index
  bool surround = false;
  bool voiceChanger = false;  // on/off and voice
  bool operator==(const AudioFeatures&) const = default;
};

class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;

  // Looks for the sound card of the USB headset with these ids and makes it
  // the card of every later call. NoDevice when it is not plugged.
  virtual AudioResult FindCard(uint16_t vendorId, uint16_t productId, AudioCard& card) = 0;
  // All false until a card is found.
  virtual AudioFeatures Features() const = 0;

  virtual AudioResult GetPlaybackVolume(int& level) const = 0;
  virtual AudioResult SetPlaybackVolume(int level) = 0;

  virtual AudioResult GetMicrophoneLevel(int& level) const = 0;
  virtual AudioResult SetMicrophoneLevel(int level) = 0;
  virtual AudioResult GetMicrophoneMuted(bool& muted) const = 0;
  virtual AudioResult SetMicrophoneMuted(bool muted) = 0;

  virtual AudioResult GetMonitoringLevel(int& level) const = 0;
  virtual AudioResult SetMonitoringLevel(int level) = 0;
  virtual AudioResult GetMonitoringMuted(bool& muted) const = 0;
  virtual AudioResult SetMonitoringMuted(bool muted) = 0;

  virtual AudioResult GetEqualiserEnabled(bool& enabled) const = 0;
  virtual AudioResult SetEqualiserEnabled(bool enabled) = 0;
  // band 0..kEqualiserBands-1
  virtual AudioResult GetBandGain(int band, int& gain) const = 0;
  virtual AudioResult SetBandGain(int band, int gain) = 0;
  virtual AudioResult GetEqualiserPreset(int& preset) const = 0;
  virtual AudioResult SetEqualiserPreset(int preset) = 0;

  virtual AudioResult GetSurroundEnabled(bool& enabled) const = 0;
  virtual AudioResult SetSurroundEnabled(bool enabled) = 0;

  virtual AudioResult GetVoiceChangerEnabled(bool& enabled) const = 0;
  virtual AudioResult SetVoiceChangerEnabled(bool enabled) = 0;
  // voice 0..kVoiceCount-1
  virtual AudioResult GetVoice(int& voice) const = 0;
  virtual AudioResult SetVoice(int voice) = 0;
};

}  // namespace koru::audio
