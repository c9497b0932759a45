/*
 * Maps driver property names onto three controls picked from the headset card's mixer elements:
 * playback, capture and monitoring. Open scans the elements once and records each control's
 * element index, side and switch. Map turns a device and property into one of those controls plus
 * a quantity. ReadQuantity and Write convert between the mixer's raw integers or hundredths of a
 * decibel and the driver's text. Each public call takes the mutex and answers NoDevice while no
 * mixer is open.
 */
#include "audio/AlsaAudioBackend.h"

#include <cmath>
#include <cstdio>

namespace koru::audio {

namespace {

// The two fixed device ids DeviceAt hands out; Map tells the flows apart by these alone.
constexpr uint32_t kPlaybackId = 1;
constexpr uint32_t kCaptureId = 2;
// No equaliser, surround or voice changer on the card itself.
constexpr const char* kNoFeatures = "0,0,0,0,0,0,0";

// Fixed four decimals, e.g. 0.5 becomes "0.5000".
std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// A side counts here only with a volume, a switch alone is not enough; HasCaptureSide also accepts
// a capture switch.
bool Has(const MixerElement& e, MixerSide side) { return e.volume[int(side)]; }
bool HasCaptureSide(const MixerElement& e) {
  return e.volume[int(MixerSide::Capture)] || e.switches[int(MixerSide::Capture)];
}

}  // namespace

AlsaAudioBackend::AlsaAudioBackend(MixerOpener openMixer) : openMixer_(std::move(openMixer)) {}

AudioResult AlsaAudioBackend::Open(const HeadsetLocation& headset) {
  std::lock_guard lock(mutex_);
  // Each Open replaces the old mixer and clears all three controls before looking again.
  mixer_ = openMixer_ ? openMixer_(headset) : nullptr;
  playback_ = capture_ = monitoring_ = {};
  if (mixer_ == nullptr) return AudioResult::NoDevice;
  const std::vector<MixerElement> elements = mixer_->Elements();
  const auto side = [&](int i, MixerSide which) {
    // Builds a Control for element i, noting whether that side has a switch, which Map needs
    // before answering mute properties.
    return Control{i, which, elements[static_cast<size_t>(i)].switches[int(which)]};
  };
  for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
    const MixerElement& e = elements[static_cast<size_t>(i)];
    // First match wins for each role; an element with any capture volume or switch is never taken
    // as playback, so the microphone's element is not mistaken for the output.
    if (!capture_ && Has(e, MixerSide::Capture)) capture_ = side(i, MixerSide::Capture);
    if (!playback_ && Has(e, MixerSide::Playback) && !HasCaptureSide(e)) playback_ = side(i, MixerSide::Playback);
  }
  // Monitoring is the microphone's element heard in the headset: the capture
  // element's playback side, else any element with both sides.
  if (capture_ && Has(elements[static_cast<size_t>(capture_.element)], MixerSide::Playback))
    monitoring_ = side(capture_.element, MixerSide::Playback);
  // Fallback only when the capture element had no playback side; the loop ends as soon as
  // monitoring is set.
  for (int i = 0; !monitoring_ && i < static_cast<int>(elements.size()); ++i) {
    const MixerElement& e = elements[static_cast<size_t>(i)];
    if (Has(e, MixerSide::Playback) && HasCaptureSide(e)) monitoring_ = side(i, MixerSide::Playback);
  }
  // A card with only a monitoring control still answers NoDevice.
  return playback_ || capture_ ? AudioResult::Ok : AudioResult::NoDevice;
}

int AlsaAudioBackend::DeviceCount(Flow flow) const {
  std::lock_guard lock(mutex_);
  if (mixer_ == nullptr) return 0;
  return (flow == Flow::Playback ? bool(playback_) : bool(capture_)) ? 1 : 0;
}

AudioResult AlsaAudioBackend::DeviceAt(Flow flow, int index, AudioDevice& device) const {
  std::lock_guard lock(mutex_);
  if (mixer_ == nullptr) return AudioResult::NoDevice;
  const bool there = flow == Flow::Playback ? bool(playback_) : bool(capture_);
  if (!there || index != 0) return AudioResult::OutOfRange;
  device = flow == Flow::Playback ? AudioDevice{kPlaybackId, kTypeHeadphones, 0, 1}
                                  : AudioDevice{kCaptureId, kTypeMicrophone, 0, 1};
  return AudioResult::Ok;
}

bool AlsaAudioBackend::Map(const AudioDevice& device, std::string_view p, Control& control, Quantity& quantity) const {
  struct Row {
    std::string_view property;
    const Control AlsaAudioBackend::*control;
    Quantity quantity;
  };
  static constexpr Row kPlayback[] = {
      {"VolumeScalarControl", &AlsaAudioBackend::playback_, Quantity::Scalar},
      {"VolumeControl", &AlsaAudioBackend::playback_, Quantity::Decibels},
      {"MuteControl", &AlsaAudioBackend::playback_, Quantity::Muted},
  };
  static constexpr Row kCapture[] = {
      {"VolumeScalarControl", &AlsaAudioBackend::capture_, Quantity::Scalar},
      {"VolumeControl", &AlsaAudioBackend::capture_, Quantity::Decibels},
      {"GetMaxVol", &AlsaAudioBackend::capture_, Quantity::MaxDecibels},
      {"GetMinVol", &AlsaAudioBackend::capture_, Quantity::MinDecibels},
      {"GetVolStep", &AlsaAudioBackend::capture_, Quantity::Step},
      {"MuteControl", &AlsaAudioBackend::capture_, Quantity::Muted},
      {"AAVolumeScalarControl", &AlsaAudioBackend::monitoring_, Quantity::Scalar},
      {"AAVolumeControl", &AlsaAudioBackend::monitoring_, Quantity::Decibels},
      {"GetAAMaxVol", &AlsaAudioBackend::monitoring_, Quantity::MaxDecibels},
      {"GetAAMinVol", &AlsaAudioBackend::monitoring_, Quantity::MinDecibels},
      {"GetAAVolStep", &AlsaAudioBackend::monitoring_, Quantity::Step},
      {"AAMuteControl", &AlsaAudioBackend::monitoring_, Quantity::Muted},
  };
  const auto find = [&](const auto& rows) {
    for (const Row& row : rows) {
      if (row.property != p) continue;
      control = this->*row.control;
      quantity = row.quantity;
      // A property whose control is missing, or a mute property on a control without a switch,
      // maps to nothing, so callers answer Unsupported.
      return bool(control) && (quantity != Quantity::Muted || control.hasSwitch);
    }
    return false;
  };
  if (device.id == kPlaybackId) return find(kPlayback);
  if (device.id == kCaptureId) return find(kCapture);
  return false;
}

AudioResult AlsaAudioBackend::ReadQuantity(const Control& c, Quantity quantity, double& value) {
  long min = 0, max = 0, now = 0;
  bool on = false;
  switch (quantity) {
    case Quantity::Scalar:
      // max <= min would divide by zero or go negative. Example: range 0..127 with volume 64 gives
      // 64/127, about 0.504.
      if (!mixer_->VolumeRange(c.element, c.side, min, max) || !mixer_->Volume(c.element, c.side, now) || max <= min)
        return AudioResult::Failed;
      value = double(now - min) / double(max - min);
      return AudioResult::Ok;
    case Quantity::Decibels:
      if (!mixer_->Decibels(c.element, c.side, now)) return AudioResult::Failed;
      // The mixer reports hundredths of a decibel: -1250 becomes -12.5.
      value = now / 100.0;
      return AudioResult::Ok;
    case Quantity::MaxDecibels:
    case Quantity::MinDecibels:
      if (!mixer_->DecibelRange(c.element, c.side, min, max)) return AudioResult::Failed;
      value = (quantity == Quantity::MaxDecibels ? max : min) / 100.0;
      return AudioResult::Ok;
    case Quantity::Step: {
      long dbMin = 0, dbMax = 0;
      if (!mixer_->VolumeRange(c.element, c.side, min, max) || !mixer_->DecibelRange(c.element, c.side, dbMin, dbMax) ||
          max <= min)
        return AudioResult::Failed;
      // Decibels per raw step: a dB range of -4500..0 over raw 0..45 gives 45 / 45 = 1.0.
      value = (dbMax - dbMin) / 100.0 / double(max - min);
      return AudioResult::Ok;
    }
    case Quantity::Muted:
      if (!mixer_->Switch(c.element, c.side, on)) return AudioResult::Failed;
      // A switch that is on lets sound through, so Muted reads 0 when on and 1 when off.
      value = on ? 0 : 1;
      return AudioResult::Ok;
  }
  return AudioResult::Failed;
}

AudioResult AlsaAudioBackend::Read(const AudioDevice& device, std::string_view property, Channel, std::string& answer) {
  std::lock_guard lock(mutex_);
  if (mixer_ == nullptr) return AudioResult::NoDevice;
  // Answered before Map, so it works even when a flow's controls are absent.
  if (property == "GetSupportFeature" && (device.id == kPlaybackId || device.id == kCaptureId)) {
    answer = kNoFeatures;
    return AudioResult::Ok;
  }
  Control control;
  Quantity quantity{};
  if (!Map(device, property, control, quantity)) return AudioResult::Unsupported;
  double value = 0;
  const AudioResult result = ReadQuantity(control, quantity, value);
  if (result != AudioResult::Ok) return result;
  // Mutes go out as "0" or "1"; everything else as four-decimal text.
  answer = quantity == Quantity::Muted ? std::to_string(int(value)) : Text(value);
  return AudioResult::Ok;
}

AudioResult AlsaAudioBackend::Write(const AudioDevice& device, std::string_view property, Channel,
                                    PropertyValue value) {
  std::lock_guard lock(mutex_);
  if (mixer_ == nullptr) return AudioResult::NoDevice;
  Control control;
  Quantity quantity{};
  if (!Map(device, property, control, quantity)) return AudioResult::Unsupported;
  // Anything not a float is read as an int32.
  const double number =
      std::holds_alternative<float>(value) ? double(std::get<float>(value)) : double(std::get<int32_t>(value));
  if (quantity == Quantity::Muted) {
    if (number != 0 && number != 1) return AudioResult::OutOfRange;
    // Writing 1 (muted) turns the switch off; 0 turns it on.
    return mixer_->SetSwitch(control.element, control.side, number == 0) ? AudioResult::Ok : AudioResult::Failed;
  }
  // Only the scalar volume and the mute can be written; decibels and ranges are read-only.
  if (quantity != Quantity::Scalar) return AudioResult::Unsupported;
  // Written as a negation so NaN is rejected too.
  if (!(number >= 0 && number <= 1)) return AudioResult::OutOfRange;
  long min = 0, max = 0;
  if (!mixer_->VolumeRange(control.element, control.side, min, max) || max < min) return AudioResult::Failed;
  // Rounded to the nearest raw step: 0.5 on 0..127 gives 0 + lround(63.5) = 64.
  const long raw = min + std::lround(number * double(max - min));
  return mixer_->SetVolume(control.element, control.side, raw) ? AudioResult::Ok : AudioResult::Failed;
}

}  // namespace koru::audio
