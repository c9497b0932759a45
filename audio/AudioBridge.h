#pragma once
// The headset page's side of its sound: picks the headset's playback and
// capture devices from a backend's lists, reads their state into the page's
// values and writes the user's changes, property by property in the order the
// driver expects. One bridge per page, so two headsets keep their own devices.
//
// Values change only on success: a failed or unparsable read keeps the page's
// value, and every write answers whether it reached the device. A feature the
// devices do not offer sends nothing and answers Kept, so the page keeps the
// choice in the profile and the panel can show the feature as unavailable.
// User-interface thread only (the backend itself may be shared).
#include <array>
#include <memory>
#include <string>

#include "audio/EqualiserPresets.h"
#include "audio/IAudioBackend.h"
#include "profiles/ProfileRecords.h"

namespace koru::audio {

// What the headset offers, from its device lists and feature answers.
struct AudioFeatures {
  bool microphone = false;  // level and mute
  bool monitoring = false;  // the microphone heard in the headset: level and mute
  bool equaliser = false;   // the bands reach the sound
  bool surround = false;
  bool voiceChanger = false;
  bool operator==(const AudioFeatures&) const = default;
};

// The ranges and levels in dB as the driver gives them, for display ("%.2f").
struct AudioLevels {
  std::string micMaxDb, micMinDb, micStep, micDb;
  std::string monitorMaxDb, monitorMinDb, monitorStep, monitorDb;
};

enum class WriteResult {
  Done,    // the device took it
  Kept,    // the feature is not there: nothing was sent
  Failed,  // the device refused; the page keeps its old value
};

class AudioBridge {
 public:
  explicit AudioBridge(std::shared_ptr<IAudioBackend> backend);

  // Opens the headset's card, picks its devices, reads their features and
  // gives effect properties that cannot be read their defaults. False (and the
  // audio half off) without a backend, a card or a playback device.
  bool StartUp(const HeadsetLocation& headset);
  bool IsOn() const { return on_; }
  const AudioFeatures& Features() const { return features_; }
  const AudioLevels& Levels() const { return levels_; }
  // The devices picked (present 0 when none).
  const AudioDevice& Playback() const { return playback_; }
  const AudioDevice& Capture() const { return capture_; }

  // The device's state into the page's values; what cannot be read stays.
  void ReadState(HeadsetSystemSetStages& stages, Bands& bands);

  // The equaliser on with these ten bands. When a band is refused the
  // previous curve is written back and the answer is Failed.
  WriteResult ApplyBands(const Bands& bands, const Bands& previous);
  // One band, 0..9.
  WriteResult WriteBand(int band, int value);
  // Levels 0..100, muted true.
  WriteResult SetMicrophoneLevel(int level);
  WriteResult SetMicrophoneMuted(bool muted);
  WriteResult SetMonitoringLevel(int level);
  WriteResult SetMonitoringMuted(bool muted);
  WriteResult SetVoiceChanger(bool on);
  // Voice 1..4 as the panel numbers them.
  WriteResult SetVoice(int voice);

 private:
  bool ChooseDevices();
  void InitialiseProperties();
  std::array<uint32_t, 3> ReadFeatures(const AudioDevice& device);
  bool ReadText(const AudioDevice& device, const char* property, Channel channel, std::string& answer);
  bool ReadDecimal(const AudioDevice& device, const char* property, Channel channel, double& value);
  bool ReadInteger(const AudioDevice& device, const char* property, Channel channel, int32_t& value);
  // A value shown as dB text: "%.2f" of the number read, or unchanged.
  void ReadDecibels(const AudioDevice& device, const char* property, Channel channel, std::string& text);
  bool WriteValue(const AudioDevice& device, const char* property, Channel channel, PropertyValue value);
  WriteResult WriteLevel(const char* scalar, const char* decibels, Channel channel, int level, std::string& shown,
                         bool available);
  bool HasCapture() const { return capture_.present == 1; }

  std::shared_ptr<IAudioBackend> backend_;
  bool on_ = false;
  AudioDevice playback_;
  AudioDevice capture_;
  AudioFeatures features_;
  AudioLevels levels_;
};

}  // namespace koru::audio
