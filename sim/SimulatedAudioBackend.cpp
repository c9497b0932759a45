/*
 * Keeps two property maps, one per flow, filled in the constructor with a fresh headset's values,
 * and answers IAudioBackend calls from them under one mutex. Open must match the vendor and
 * product ids while the headset is present. Every read and write then resolves the device id to a
 * map, checks the test switches, and reads or updates the property's text. Writes are
 * range-checked against each property's min and max, and the capture flow's scalar volumes also
 * rewrite their dB readouts. Open, Read and Write log before their checks, so refused calls also
 * show up in Calls.
 */
#include "sim/SimulatedAudioBackend.h"

#include <cstdio>
#include <string>

#include "platform/DebugOutput.h"

namespace koru::sim {

using audio::AudioDevice;
using audio::AudioResult;
using audio::Flow;

namespace {

// Device ids that DeviceAt hands out; StoreOf(device) maps them back to a map, and Read and Write
// use them to name the flow in the log.
constexpr uint32_t kPlaybackId = 1;
constexpr uint32_t kCaptureId = 2;

const char* FlowName(Flow flow) { return flow == Flow::Playback ? "playback" : "capture"; }

// Shortest %g form, used for logged values and for stored written values: 0.5 gives "0.5", 7 gives
// "7".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Two decimals, as the dB properties hold them: -12 gives "-12.00".
std::string Decibels(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The microphone and its monitoring path span -12..12 dB and -30..0 dB.
constexpr double kMicMinDb = -12, kMicMaxDb = 12, kMonitorMinDb = -30, kMonitorMaxDb = 0;

}  // namespace

SimulatedAudioBackend::SimulatedAudioBackend(uint16_t vendorId, uint16_t productId)
    : vendorId_(vendorId), productId_(productId) {
  // fixed makes a read-only property, flag a writable 0..1 switch, and level a writable 0..1
  // scalar stored in %g form.
  const auto fixed = [](std::string text) { return Property{std::move(text), 0, 0, false}; };
  const auto flag = [](int value) { return Property{std::to_string(value), 0, 1, true}; };
  const auto level = [](double value) { return Property{Number(value), 0, 1, true}; };
  // VolumeControl and AAVolumeControl are not writable; they change only by following their scalar
  // in Write. The starting mic level is the midpoint (-12 + 12) / 2, stored as "0.00", which
  // matches the scalar of 0.5.
  capture_ = {
      {"GetSupportFeature", fixed(std::to_string(audio::kFeatureVoiceChanger) + ",0,0,0,0,0,0")},
      {"GetMaxVol", fixed(Decibels(kMicMaxDb))},
      {"GetMinVol", fixed(Decibels(kMicMinDb))},
      {"GetVolStep", fixed("0.50")},
      {"VolumeControl", fixed(Decibels((kMicMinDb + kMicMaxDb) / 2))},
      {"VolumeScalarControl", level(0.5)},
      {"MuteControl", flag(0)},
      {"GetAAMaxVol", fixed(Decibels(kMonitorMaxDb))},
      {"GetAAMinVol", fixed(Decibels(kMonitorMinDb))},
      {"GetAAVolStep", fixed("1.00")},
      {"AAVolumeControl", fixed(Decibels(kMonitorMinDb))},
      {"AAVolumeScalarControl", level(0)},
      {"AAMuteControl", flag(1)},
      {"Enable_MAGICVOICE", flag(0)},
      {"MagicVoice_Selection", Property{"0", 0, audio::kVoiceCount - 1, true}},
      {"Enable_MICECHO", flag(0)},
      {"Enable_ENC_LFX", flag(0)},
      {"ENC_SELFCALIB", flag(0)},
  };
  playback_ = {
      {"GetSupportFeature", fixed(std::to_string(audio::kFeatureEqualiser | audio::kFeatureSurround) + ",0,0,0,0,0,0")},
      {"VolumeScalarControl", level(0.5)},
      {"MuteControl", flag(0)},
      {"VirtualSurroundEffectControl", flag(0)},
      {"Enable_EQ_GFX", flag(0)},
      {"Enable_RFX_GFX", flag(0)},
      {"RFX_ENVIRONMENT", Property{"0", 0, 25, true}},
      {"RFX_ROOMSIZE", Property{"0", 0, 100, true}},
  };
  // Each equaliser band, numbered from 1, is writable within kMinBandGain..kMaxBandGain and starts
  // at 0.
  for (int band = 1; band <= audio::kEqualiserBands; ++band)
    playback_["EQ_Slider" + std::to_string(band)] = Property{"0", audio::kMinBandGain, audio::kMaxBandGain, true};
}

void SimulatedAudioBackend::SetPresent(bool present) {
  std::lock_guard lock(mutex_);
  present_ = present;
  if (!present) opened_ = false;
}

void SimulatedAudioBackend::SetCaptureDevicePresent(bool present) {
  std::lock_guard lock(mutex_);
  capturePresent_ = present;
}

void SimulatedAudioBackend::SetFeatureAnswer(Flow flow, std::string answer) {
  // operator[] recreates the property if it was removed, as a writable entry whose range is 0..0.
  std::lock_guard lock(mutex_);
  (flow == Flow::Playback ? playback_ : capture_)["GetSupportFeature"].text = std::move(answer);
}

void SimulatedAudioBackend::RemoveProperty(Flow flow, std::string_view property) {
  std::lock_guard lock(mutex_);
  Store& store = flow == Flow::Playback ? playback_ : capture_;
  if (auto it = store.find(property); it != store.end()) store.erase(it);
}

void SimulatedAudioBackend::FailReads(std::string_view property, bool fail) {
  std::lock_guard lock(mutex_);
  // A set, so failing the same property twice needs only one clear; the switch covers both flows.
  if (fail) failReads_.emplace(property);
  else if (auto it = failReads_.find(property); it != failReads_.end()) failReads_.erase(it);
}

void SimulatedAudioBackend::FailWrites(std::string_view property, bool fail) {
  std::lock_guard lock(mutex_);
  if (fail) failWrites_.emplace(property);
  else if (auto it = failWrites_.find(property); it != failWrites_.end()) failWrites_.erase(it);
}

void SimulatedAudioBackend::SetAnswer(Flow flow, std::string_view property, std::string answer) {
  std::lock_guard lock(mutex_);
  // Keyed by flow name and property, e.g. "capture:MuteControl"; Read consults this key only after
  // its other checks pass.
  answers_[std::string(FlowName(flow)) + ":" + std::string(property)] = std::move(answer);
}

std::vector<std::string> SimulatedAudioBackend::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void SimulatedAudioBackend::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// Reads the map directly, with no open or presence check, no logging and no forced answer, so
// tests can inspect the stored state at any time.
std::string SimulatedAudioBackend::Value(Flow flow, std::string_view property) const {
  std::lock_guard lock(mutex_);
  const Store* store = StoreOf(flow);
  const auto it = store->find(property);
  return it != store->end() ? it->second.text : std::string();
}

// Expects the lock held; each line goes both to debug output and to the call list.
void SimulatedAudioBackend::Log(std::string line) {
  DebugOutput("simulated headset sound: " + line);
  calls_.push_back(std::move(line));
}

AudioResult SimulatedAudioBackend::Open(const audio::HeadsetLocation& headset) {
  std::lock_guard lock(mutex_);
  // Recomputed on every call, so an absent or mismatched headset also closes an earlier open.
  opened_ = present_ && headset.vendorId == vendorId_ && headset.productId == productId_;
  Log("open");
  return opened_ ? AudioResult::Ok : AudioResult::NoDevice;
}

int SimulatedAudioBackend::DeviceCount(Flow flow) const {
  std::lock_guard lock(mutex_);
  if (!opened_) return 0;
  // Playback has one device whenever the backend is opened; capture has one only while its
  // microphone is present.
  return flow == Flow::Playback || capturePresent_ ? 1 : 0;
}

AudioResult SimulatedAudioBackend::DeviceAt(Flow flow, int index, AudioDevice& device) const {
  std::lock_guard lock(mutex_);
  if (!opened_) return AudioResult::NoDevice;
  const int count = flow == Flow::Playback || capturePresent_ ? 1 : 0;
  // Only index 0 exists, and only for a flow that has a device.
  if (index < 0 || index >= count) return AudioResult::OutOfRange;
  device = flow == Flow::Playback ? AudioDevice{kPlaybackId, audio::kTypeHeadphones, 0, 1}
                                  : AudioDevice{kCaptureId, audio::kTypeMicrophone, 0, 1};
  return AudioResult::Ok;
}

const SimulatedAudioBackend::Store* SimulatedAudioBackend::StoreOf(Flow flow) const {
  return flow == Flow::Playback ? &playback_ : &capture_;
}

SimulatedAudioBackend::Store* SimulatedAudioBackend::StoreOf(const AudioDevice& device) {
  // A capture id is refused while the microphone is absent, so its reads and writes answer
  // NoDevice.
  if (device.id == kPlaybackId) return &playback_;
  if (device.id == kCaptureId && capturePresent_) return &capture_;
  return nullptr;
}

AudioResult SimulatedAudioBackend::Read(const AudioDevice& device, std::string_view property, audio::Channel channel,
                                        std::string& answer) {
  std::lock_guard lock(mutex_);
  // Any id other than the playback one is logged as capture.
  const char* flow = device.id == kPlaybackId ? "playback" : "capture";
  Log(std::string("read ") + flow + " " + std::string(property) + " " +
      (channel ? std::to_string(*channel) : std::string("-")));
  if (!opened_) return AudioResult::NoDevice;
  Store* store = StoreOf(device);
  if (store == nullptr) return AudioResult::NoDevice;
  const auto it = store->find(property);
  // Checks run in order: open, known device, property exists, read switch, then the forced answer
  // or the stored text. A forced answer therefore still needs the property to exist.
  if (it == store->end()) return AudioResult::Unsupported;
  if (failReads_.contains(property)) return AudioResult::Failed;
  const auto forced = answers_.find(std::string(flow) + ":" + std::string(property));
  answer = forced != answers_.end() ? forced->second : it->second.text;
  return AudioResult::Ok;
}

AudioResult SimulatedAudioBackend::Write(const AudioDevice& device, std::string_view property, audio::Channel channel,
                                         audio::PropertyValue value) {
  std::lock_guard lock(mutex_);
  const bool isFloat = std::holds_alternative<float>(value);
  // Int and float values are compared and stored alike as a double.
  const double number = isFloat ? double(std::get<float>(value)) : double(std::get<int32_t>(value));
  Log(std::string("write ") + (device.id == kPlaybackId ? "playback " : "capture ") + std::string(property) + " " +
      (channel ? std::to_string(*channel) : std::string("-")) + " " + Number(number));
  if (!opened_) return AudioResult::NoDevice;
  Store* store = StoreOf(device);
  if (store == nullptr) return AudioResult::NoDevice;
  const auto it = store->find(property);
  if (it == store->end() || !it->second.writable) return AudioResult::Unsupported;
  if (failWrites_.contains(property)) return AudioResult::Failed;
  Property& target = it->second;
  // Written as a negation so that a NaN, which fails both comparisons, is also rejected as
  // OutOfRange.
  if (!(number >= target.min && number <= target.max)) return AudioResult::OutOfRange;
  // The stored text is the %g form, so writing 7 to EQ_Slider3 stores "7".
  target.text = Number(number);
  // The level in dB follows its scalar, as the driver's does.
  const auto follow = [&](std::string_view scalar, const char* decibels, double min, double max) {
    if (property != scalar) return;
    // Maps the 0..1 scalar linearly onto the dB range: a mic scalar of 0.75 gives -12 + 0.75 * 24
    // = 6, stored "6.00", and a monitor scalar of 0.5 gives -30 + 0.5 * 30 = -15.
    if (auto db = store->find(decibels); db != store->end()) db->second.text = Decibels(min + number * (max - min));
  };
  // Only the capture map holds these scalar and dB pairs.
  if (store == &capture_) {
    follow("VolumeScalarControl", "VolumeControl", kMicMinDb, kMicMaxDb);
    follow("AAVolumeScalarControl", "AAVolumeControl", kMonitorMinDb, kMonitorMaxDb);
  }
  return AudioResult::Ok;
}

}  // namespace koru::sim
