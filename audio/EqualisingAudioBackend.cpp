/*
 * Wraps a card backend and answers the first playback device's equaliser properties itself,
 * passing everything else to the card. Open switches off and drops any previous equaliser, opens
 * the card, asks the maker for an equaliser and restores the saved switch and curve. Read and
 * Write then answer "GetSupportFeature", "Enable_EQ_GFX" and the ten slider properties for that
 * device. The switch and bands change only when the equaliser accepts, and each accepted change is
 * saved. One mutex serialises Open, Read, Write and destruction.
 */
#include "audio/EqualisingAudioBackend.h"

#include <json/json.h>

#include <charconv>
#include <fstream>

#include "audio/PropertyText.h"
#include "platform/AtomicFile.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace koru::audio {

EqualisingAudioBackend::EqualisingAudioBackend(std::shared_ptr<IAudioBackend> card, EqualiserMaker makeEqualiser,
                                               std::string settingsFile)
    : card_(std::move(card)), makeEqualiser_(std::move(makeEqualiser)), settingsFile_(std::move(settingsFile)) {}

std::string EqualisingAudioBackend::DefaultSettingsFile() {
  const std::string folder = UserConfigFolder();
  // An empty config folder gives an empty path, which turns loading and saving off.
  return folder.empty() ? std::string() : folder + "/equaliser.json";
}

void EqualisingAudioBackend::LoadSettings() {
  // Called from Open with the mutex held and equaliser_ set. A missing file, parse error, wrong
  // shape or out-of-range band returns before bands_ changes, so a partly valid file restores
  // nothing.
  if (settingsFile_.empty()) return;
  std::ifstream in(settingsFile_);
  if (!in) return;
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) return;
  const Json::Value& on = root["on"];
  const Json::Value& list = root["bands"];
  if (!on.isBool() || !list.isArray() || list.size() != kEqualiserBands) return;
  Bands bands{};
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    if (!list[i].isInt() || list[i].asInt() < kMinBandGain || list[i].asInt() > kMaxBandGain) return;
    bands[i] = list[i].asInt();
  }
  bands_ = bands;
  if (on.asBool()) {
    const AudioResult result = equaliser_->Enable(bands_);
    // When Enable is refused, the loaded bands stay but the switch remains off.
    enabled_ = result == AudioResult::Ok;
    if (!enabled_) DebugOutput(std::string("equaliser not switched back on: ") + DescribeAudioResult(result));
  }
}

void EqualisingAudioBackend::SaveSettings() const {
  if (settingsFile_.empty()) return;
  Json::Value root;
  root["on"] = enabled_;
  // Writes the same {"on", "bands"} shape that LoadSettings accepts.
  Json::Value& list = root["bands"] = Json::Value(Json::arrayValue);
  for (const int gain : bands_) list.append(gain);
  // A slider drag writes often; losing the last write at a power cut is harmless.
  if (!WriteFileAtomically(settingsFile_, Json::writeString(Json::StreamWriterBuilder(), root) + "\n",
                           FileSync::NoWait))
    DebugOutput("equaliser settings not saved");
}

EqualisingAudioBackend::~EqualisingAudioBackend() {
  // Holding the mutex keeps any Read or Write from running while the equaliser is switched off.
  std::lock_guard lock(mutex_);
  // The user's plain output back before the connection goes.
  if (equaliser_ && enabled_) equaliser_->Disable();
}

AudioResult EqualisingAudioBackend::Open(const HeadsetLocation& headset) {
  std::lock_guard lock(mutex_);
  // Every reopen starts from no equaliser and flat bands. A failed card open therefore leaves only
  // the card's own answers.
  if (equaliser_ && enabled_) equaliser_->Disable();
  equaliser_.reset();
  playback_ = {};
  enabled_ = false;
  bands_ = {};
  const AudioResult opened = card_->Open(headset);
  if (opened != AudioResult::Ok) return opened;
  // The equaliser sits in front of the card's output: its first playback device.
  AudioDevice device;
  // Without a playback device no equaliser is made, yet the card's Ok is still returned.
  if (card_->DeviceCount(Flow::Playback) < 1 || card_->DeviceAt(Flow::Playback, 0, device) != AudioResult::Ok)
    return opened;
  if (makeEqualiser_) equaliser_ = makeEqualiser_(headset);
  // playback_ is set only when the maker gives an equaliser, so IsEqualised stays false otherwise.
  if (equaliser_) {
    playback_ = device;
    LoadSettings();
  }
  return opened;
}

int EqualisingAudioBackend::DeviceCount(Flow flow) const { return card_->DeviceCount(flow); }

AudioResult EqualisingAudioBackend::DeviceAt(Flow flow, int index, AudioDevice& device) const {
  return card_->DeviceAt(flow, index, device);
}

int EqualisingAudioBackend::SliderBand(std::string_view property) {
  constexpr std::string_view kSlider = "EQ_Slider";
  // Only exact decimal suffixes 1..10 count: "EQ_Slider3" gives 2. "EQ_Slider03", "EQ_Slider",
  // "EQ_Slider3x" and "EQ_Slider11" each give -1.
  if (!property.starts_with(kSlider)) return -1;
  const std::string_view digits = property.substr(kSlider.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.starts_with('0')) return -1;
  return number >= 1 && number <= kEqualiserBands ? number - 1 : -1;
}

bool EqualisingAudioBackend::IsEqualised(const AudioDevice& device) const {
  return equaliser_ != nullptr && playback_.present == 1 && device.id == playback_.id;
}

AudioResult EqualisingAudioBackend::Read(const AudioDevice& device, std::string_view property, Channel channel,
                                         std::string& answer) {
  std::lock_guard lock(mutex_);
  if (!IsEqualised(device)) return card_->Read(device, property, channel, answer);
  if (property == "GetSupportFeature") {
    std::string cardAnswer;
    const AudioResult read = card_->Read(device, property, channel, cardAnswer);
    // NoDevice and Failed from the card pass through; Unsupported still gets an answer.
    if (read != AudioResult::Ok && read != AudioResult::Unsupported) return read;
    // The card's own bits stay; a card without an answer gets the driver's shape.
    std::string rest = ",0,0,0,0,0,0";
    uint32_t first = 0;
    // When the card's answer parses, its first item gains kFeatureEqualiser and everything from
    // its first comma on is kept. Otherwise the answer is "1" followed by six zero items.
    if (const auto features = read == AudioResult::Ok ? ParseFeatures(cardAnswer) : std::nullopt) {
      first = (*features)[0];
      rest = cardAnswer.substr(cardAnswer.find(','));
    }
    answer = std::to_string(first | kFeatureEqualiser) + rest;
    return AudioResult::Ok;
  }
  // The switch and the sliders come from memory, not from the card.
  if (property == "Enable_EQ_GFX") {
    answer = enabled_ ? "1" : "0";
    return AudioResult::Ok;
  }
  if (const int band = SliderBand(property); band >= 0) {
    answer = std::to_string(bands_[static_cast<size_t>(band)]);
    return AudioResult::Ok;
  }
  return card_->Read(device, property, channel, answer);
}

AudioResult EqualisingAudioBackend::Write(const AudioDevice& device, std::string_view property, Channel channel,
                                          PropertyValue value) {
  std::lock_guard lock(mutex_);
  const int band = SliderBand(property);
  // Only the switch and sliders of the equalised device are handled here; all other writes go to
  // the card.
  if (!IsEqualised(device) || (property != "Enable_EQ_GFX" && band < 0))
    return card_->Write(device, property, channel, value);
  // A float value is refused as OutOfRange for these properties.
  if (!std::holds_alternative<int32_t>(value)) return AudioResult::OutOfRange;
  const int32_t number = std::get<int32_t>(value);
  // band < 0 at this point means the property is "Enable_EQ_GFX".
  if (band < 0) {
    if (number != 0 && number != 1) return AudioResult::OutOfRange;
    // Enable gets the current bands, so switching on brings back the last accepted curve.
    const AudioResult result = number == 1 ? equaliser_->Enable(bands_) : equaliser_->Disable();
    if (result == AudioResult::Ok) {
      enabled_ = number == 1;
      SaveSettings();
    }
    return result;
  }
  if (number < kMinBandGain || number > kMaxBandGain) return AudioResult::OutOfRange;
  // The band changes in a copy, so bands_ keeps the last accepted curve if SetBands fails.
  Bands changed = bands_;
  changed[static_cast<size_t>(band)] = number;
  const AudioResult result = equaliser_->SetBands(changed);
  if (result == AudioResult::Ok) {
    bands_ = changed;
    SaveSettings();
  }
  return result;
}

}  // namespace koru::audio
