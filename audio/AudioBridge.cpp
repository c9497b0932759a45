/*
 * Drives a headset's sound settings through a backend's text properties. StartUp resets
 * everything, opens the card, picks a playback and an optional microphone device, reads the
 * feature bits and gives unreadable effect switches a default; on_ is set only once devices are
 * chosen. ReadState copies the card's levels and mutes into the stages and decibel texts. The Set,
 * Write and Apply calls return Failed on a bad argument or backend error, Kept while off or
 * without the feature, Done otherwise.
 */
#include "audio/AudioBridge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/PropertyText.h"
#include "platform/DebugOutput.h"

namespace koru::audio {

namespace {

// Bands are zero-based here and one-based in the names: band 0 is EQ_Slider1.
std::string Slider(int band) { return "EQ_Slider" + std::to_string(band + 1); }

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A fraction of 1 as the sliders' percent: rounded, so that what was written
// as n / 100 reads back as n.
int Percent(double fraction) { return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100)); }

}  // namespace

AudioBridge::AudioBridge(std::shared_ptr<IAudioBackend> backend) : backend_(std::move(backend)) {}

bool AudioBridge::StartUp(const HeadsetLocation& headset) {
  // Reset first, so a failed start leaves the bridge off with no devices or features from a
  // previous headset.
  on_ = false;
  playback_ = capture_ = {};
  features_ = {};
  if (backend_ == nullptr) return false;
  const AudioResult opened = backend_->Open(headset);
  if (opened != AudioResult::Ok) {
    DebugOutput(std::string("headset sound card not opened: ") + DescribeAudioResult(opened));
    return false;
  }
  if (!ChooseDevices()) return false;
  on_ = true;
  // Only the first of the three feature words is used.
  const std::array<uint32_t, 3> playbackFeatures = ReadFeatures(playback_);
  features_.equaliser = (playbackFeatures[0] & kFeatureEqualiser) != 0;
  features_.surround = (playbackFeatures[0] & kFeatureSurround) != 0;
  // The microphone feature follows HasCapture, not the feature answer.
  if (HasCapture()) {
    features_.microphone = true;
    features_.voiceChanger = (ReadFeatures(capture_)[0] & kFeatureVoiceChanger) != 0;
  }
  InitialiseProperties();
  return true;
}

bool AudioBridge::ChooseDevices() {
  // A headset's own output first, then the other kinds a card may report.
  constexpr uint32_t kPlaybackTypes[] = {kTypeHeadphones, kTypeHeadset, kTypeDigital, kTypeSpeakers};
  const int playbackCount = backend_->DeviceCount(Flow::Playback);
  for (uint32_t type : kPlaybackTypes) {
    // Type order outranks index order: once a device is present every remaining loop stops, so
    // headphones at any index beat a headset at index 0.
    for (int i = 0; i < playbackCount && playback_.present != 1; ++i) {
      AudioDevice device;
      if (backend_->DeviceAt(Flow::Playback, i, device) == AudioResult::Ok && device.present == 1 &&
          device.type == type)
        playback_ = device;
    }
  }
  // Each flow its own count: a headset without a microphone has no capture device.
  const int captureCount = backend_->DeviceCount(Flow::Capture);
  // The first present microphone is taken; other capture types are ignored.
  for (int i = 0; i < captureCount && capture_.present != 1; ++i) {
    AudioDevice device;
    if (backend_->DeviceAt(Flow::Capture, i, device) == AudioResult::Ok && device.present == 1 &&
        device.type == kTypeMicrophone)
      capture_ = device;
  }
  if (playback_.present != 1) DebugOutput("headset sound card: no playback device");
  // Without a playback device StartUp fails, even with a microphone.
  return playback_.present == 1;
}

std::array<uint32_t, 3> AudioBridge::ReadFeatures(const AudioDevice& device) {
  std::string answer;
  // An unreadable or unparsable answer gives all zeros, that is no features.
  if (!ReadText(device, "GetSupportFeature", std::nullopt, answer)) return {};
  const auto features = ParseFeatures(answer);
  if (!features) {
    DebugOutput("headset sound card: feature answer not understood");
    return {};
  }
  return *features;
}

void AudioBridge::InitialiseProperties() {
  // Effect switches that cannot be read start off. Levels and mutes are never
  // given a default: a transient failure must not silence the microphone.
  const auto initialise = [this](const AudioDevice& device, const std::string& property, Channel channel) {
    std::string answer;
    const AudioResult read = backend_->Read(device, property, channel, answer);
    // Unsupported reads are left alone; only a failed read, or an Ok answer that is not an
    // integer, gets the 0 default.
    if (read == AudioResult::Failed || (read == AudioResult::Ok && !ParseInteger(answer)))
      WriteValue(device, property.c_str(), channel, int32_t{0});
  };
  if (features_.surround) initialise(playback_, "VirtualSurroundEffectControl", std::nullopt);
  if (HasCapture()) initialise(capture_, "Enable_ENC_LFX", std::nullopt);
  if (features_.equaliser) {
    initialise(playback_, "Enable_EQ_GFX", std::nullopt);
    for (int band = 0; band < kEqualiserBands; ++band) initialise(playback_, Slider(band), std::nullopt);
  }
  // These effect properties are initialised whatever the feature bits say.
  for (const char* property : {"Enable_RFX_GFX", "RFX_ENVIRONMENT", "RFX_ROOMSIZE"})
    initialise(playback_, property, std::nullopt);
  if (features_.voiceChanger) {
    initialise(capture_, "Enable_MAGICVOICE", std::nullopt);
    initialise(capture_, "MagicVoice_Selection", std::nullopt);
  }
}

void AudioBridge::ReadState(HeadsetSystemSetStages& stages, Bands& bands) {
  if (!on_) return;
  int32_t number = 0;
  double fraction = 0;
  if (HasCapture()) {
    // Each read changes its field only on success, so a failed read keeps the last shown value.
    ReadDecibels(capture_, "GetMaxVol", std::nullopt, levels_.micMaxDb);
    ReadDecibels(capture_, "GetMinVol", std::nullopt, levels_.micMinDb);
    ReadDecibels(capture_, "GetVolStep", std::nullopt, levels_.micStep);
    ReadDecibels(capture_, "VolumeControl", kWholeDevice, levels_.micDb);
    // The stage's select is the inverse of the mute: mute 1 gives 0, mute 0 gives 1.
    if (ReadInteger(capture_, "MuteControl", std::nullopt, number)) stages.micInSelect = number != 0 ? 0 : 1;
    // E.g. a scalar 0.456 becomes 46.
    if (ReadDecimal(capture_, "VolumeScalarControl", kWholeDevice, fraction)) stages.micInValue = Percent(fraction);

    // A headset whose monitoring range cannot be read has no monitoring.
    features_.monitoring = ReadDecimal(capture_, "GetAAMaxVol", std::nullopt, fraction);
    if (features_.monitoring) {
      levels_.monitorMaxDb = TwoDecimals(fraction);
      ReadDecibels(capture_, "GetAAMinVol", std::nullopt, levels_.monitorMinDb);
      ReadDecibels(capture_, "GetAAVolStep", std::nullopt, levels_.monitorStep);
      ReadDecibels(capture_, "AAVolumeControl", kMonitoringPath, levels_.monitorDb);
      if (ReadInteger(capture_, "AAMuteControl", std::nullopt, number)) stages.micMonitorSelect = number != 0 ? 0 : 1;
      if (ReadDecimal(capture_, "AAVolumeScalarControl", kMonitoringPath, fraction))
        stages.micMonitorValue = Percent(fraction);
    }
  }
  if (features_.equaliser) {
    for (int band = 0; band < kEqualiserBands; ++band) {
      // Gains outside kMinBandGain..kMaxBandGain are ignored, keeping the band's previous value.
      if (ReadInteger(playback_, Slider(band).c_str(), std::nullopt, number) && number >= kMinBandGain &&
          number <= kMaxBandGain)
        bands[static_cast<size_t>(band)] = number;
    }
  }
  if (features_.voiceChanger) {
    if (ReadInteger(capture_, "Enable_MAGICVOICE", std::nullopt, number) && (number == 0 || number == 1))
      stages.magicEnable = number;
    // The card's selection is zero-based, the stage's one-based: selection 0 becomes magicType 1.
    if (ReadInteger(capture_, "MagicVoice_Selection", std::nullopt, number) && number >= 0 && number < kVoiceCount)
      stages.magicType = number + 1;
  }
}

WriteResult AudioBridge::ApplyBands(const Bands& bands, const Bands& previous) {
  if (!on_ || !features_.equaliser) return WriteResult::Kept;
  const auto write = [this](const Bands& curve) {
    // Enable first, then each band; the loop stops at the first failed write, leaving later bands
    // untouched.
    bool ok = WriteValue(playback_, "Enable_EQ_GFX", std::nullopt, int32_t{1});
    for (int band = 0; ok && band < kEqualiserBands; ++band)
      ok = WriteValue(playback_, Slider(band).c_str(), std::nullopt, int32_t{curve[static_cast<size_t>(band)]});
    return ok;
  };
  if (write(bands)) return WriteResult::Done;
  // On failure the previous curve is written back, best effort, and Failed is returned whatever
  // that rollback gives.
  write(previous);
  return WriteResult::Failed;
}

WriteResult AudioBridge::WriteBand(int band, int value) {
  // A bad band fails even while the bridge is off, before the Kept check.
  if (band < 0 || band >= kEqualiserBands) return WriteResult::Failed;
  if (!on_ || !features_.equaliser) return WriteResult::Kept;
  return WriteValue(playback_, Slider(band).c_str(), std::nullopt, int32_t{value}) ? WriteResult::Done
                                                                                   : WriteResult::Failed;
}

WriteResult AudioBridge::WriteLevel(const char* scalar, const char* decibels, Channel channel, int level,
                                    std::string& shown, bool available) {
  // Level is a percent 0..100, written as a float fraction: 45 becomes 0.45.
  if (level < 0 || level > 100) return WriteResult::Failed;
  if (!on_ || !available) return WriteResult::Kept;
  if (!WriteValue(capture_, scalar, channel, static_cast<float>(level) / 100.0f)) return WriteResult::Failed;
  // The dB text is refreshed from the card after the write; if that read fails the old text stays
  // and the write still counts as Done.
  ReadDecibels(capture_, decibels, channel, shown);
  return WriteResult::Done;
}

WriteResult AudioBridge::SetMicrophoneLevel(int level) {
  return WriteLevel("VolumeScalarControl", "VolumeControl", kWholeDevice, level, levels_.micDb, features_.microphone);
}

WriteResult AudioBridge::SetMonitoringLevel(int level) {
  return WriteLevel("AAVolumeScalarControl", "AAVolumeControl", kMonitoringPath, level, levels_.monitorDb,
                    features_.monitoring);
}

WriteResult AudioBridge::SetMicrophoneMuted(bool muted) {
  if (!on_ || !features_.microphone) return WriteResult::Kept;
  // 1 means muted, the value MuteControl takes.
  return WriteValue(capture_, "MuteControl", std::nullopt, int32_t{muted ? 1 : 0}) ? WriteResult::Done
                                                                                   : WriteResult::Failed;
}

WriteResult AudioBridge::SetMonitoringMuted(bool muted) {
  if (!on_ || !features_.monitoring) return WriteResult::Kept;
  return WriteValue(capture_, "AAMuteControl", std::nullopt, int32_t{muted ? 1 : 0}) ? WriteResult::Done
                                                                                     : WriteResult::Failed;
}

WriteResult AudioBridge::SetVoiceChanger(bool on) {
  if (!on_ || !features_.voiceChanger) return WriteResult::Kept;
  if (!WriteValue(capture_, "Enable_MAGICVOICE", std::nullopt, int32_t{on ? 1 : 0})) return WriteResult::Failed;
  // The echo effect and the voice changer do not go together.
  if (on && !WriteValue(capture_, "Enable_MICECHO", std::nullopt, int32_t{0}))
    DebugOutput("headset: microphone echo not switched off");
  // Done even if switching the echo off failed; that failure is only logged.
  return WriteResult::Done;
}

WriteResult AudioBridge::SetVoice(int voice) {
  if (voice < 1 || voice > kVoiceCount) return WriteResult::Failed;
  if (!on_ || !features_.voiceChanger) return WriteResult::Kept;
  // Voices are 1..kVoiceCount here and written zero-based.
  return WriteValue(capture_, "MagicVoice_Selection", std::nullopt, int32_t{voice - 1}) ? WriteResult::Done
                                                                                        : WriteResult::Failed;
}

bool AudioBridge::ReadText(const AudioDevice& device, const char* property, Channel channel, std::string& answer) {
  // Any result but Ok reads as false, without a log.
  return backend_->Read(device, property, channel, answer) == AudioResult::Ok;
}

bool AudioBridge::ReadDecimal(const AudioDevice& device, const char* property, Channel channel, double& value) {
  std::string answer;
  if (!ReadText(device, property, channel, answer)) return false;
  const std::optional<double> parsed = ParseDecimal(answer);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

bool AudioBridge::ReadInteger(const AudioDevice& device, const char* property, Channel channel, int32_t& value) {
  std::string answer;
  if (!ReadText(device, property, channel, answer)) return false;
  const std::optional<int32_t> parsed = ParseInteger(answer);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

void AudioBridge::ReadDecibels(const AudioDevice& device, const char* property, Channel channel, std::string& text) {
  double value = 0;
  // On failure text is left unchanged.
  if (ReadDecimal(device, property, channel, value)) text = TwoDecimals(value);
}

bool AudioBridge::WriteValue(const AudioDevice& device, const char* property, Channel channel, PropertyValue value) {
  const AudioResult result = backend_->Write(device, property, channel, value);
  // Every failed write is logged with its property and result.
  if (result != AudioResult::Ok)
    DebugOutput(std::string("headset: ") + property + " not written: " + DescribeAudioResult(result));
  return result == AudioResult::Ok;
}

}  // namespace koru::audio
