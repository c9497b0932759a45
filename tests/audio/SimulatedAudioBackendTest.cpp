/*
 * Tests SimulatedAudioBackend through its typed setters and getters. Setting wraps each value's
 * setter and getter as int functions, so one loop can cover them all. It writes every accepted
 * value, checks through Snapshot that only that value changed, then writes the refused values and
 * expects OutOfRange with nothing changed. Other tests check band index bounds, the card's id and
 * features, NoDevice until a matching card has been found (and again after an unplug), Unsupported
 * for a missing feature, and a distinct text for each AudioResult.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimulatedAudioBackend.h"

using koru::audio::AudioCard;
using koru::audio::AudioFeatures;
using koru::audio::AudioResult;
using koru::audio::IAudioBackend;
using koru::sim::SimulatedAudioBackend;

namespace {

constexpr uint16_t kVendor = 0x0C76;
constexpr uint16_t kProduct = 0x1630;

// One value of the card, read and written as an int (bools as 0/1).
struct Setting {
  std::string name;
  // Takes the value as an int and converts it to the setter's own type.
  std::function<AudioResult(IAudioBackend&, int)> set;
  std::function<AudioResult(const IAudioBackend&, int&)> get;
  std::vector<int> accepted;  // set in order, each read back
  std::vector<int> refused;   // after them; the last accepted value must stay
};

// Adapts a member-function pair of type T to the int interface; for bools, 0 becomes false and any
// other value true.
template <typename T>
Setting Value(std::string name, AudioResult (IAudioBackend::*set)(T), AudioResult (IAudioBackend::*get)(T&) const,
              std::vector<int> accepted, std::vector<int> refused = {}) {
  return {std::move(name), [set](IAudioBackend& b, int v) { return (b.*set)(static_cast<T>(v)); },
          [get](const IAudioBackend& b, int& out) {
            // Starts from the caller's value, so a read that fails and still writes shows.
            const T before = static_cast<T>(out);
            T value = before;
            const AudioResult result = (b.*get)(value);
            // The value is also copied when a failing getter changed it, so a failed read that
            // still writes shows up as a changed value instead of the caller's -999.
            if (result == AudioResult::Ok || value != before) {
              out = static_cast<int>(value);
            }
            return result;
          },
          std::move(accepted), std::move(refused)};
}

// The band is accepted at both ends of its range and at 7, and refused one step past either end
// and at 128.
Setting Band(int band) {
  return {"band " + std::to_string(band),
          [band](IAudioBackend& b, int v) { return b.SetBandGain(band, v); },
          [band](const IAudioBackend& b, int& out) { return b.GetBandGain(band, out); },
          {koru::audio::kMinBandGain, 7, koru::audio::kMaxBandGain},
          {koru::audio::kMinBandGain - 1, koru::audio::kMaxBandGain + 1, 128}};
}

// Ten named values followed by one setting per equaliser band, in band order.
std::vector<Setting> AllSettings() {
  using B = IAudioBackend;
  std::vector<Setting> settings = {
      Value<int>("playback volume", &B::SetPlaybackVolume, &B::GetPlaybackVolume, {0, 37, 100}, {-1, 101}),
      Value<int>("microphone level", &B::SetMicrophoneLevel, &B::GetMicrophoneLevel, {0, 37, 100}, {-1, 101}),
      Value<bool>("microphone muted", &B::SetMicrophoneMuted, &B::GetMicrophoneMuted, {1, 0, 1}),
      Value<int>("monitoring level", &B::SetMonitoringLevel, &B::GetMonitoringLevel, {100, 63, 0}, {-100, 1000}),
      Value<bool>("monitoring muted", &B::SetMonitoringMuted, &B::GetMonitoringMuted, {0, 1, 0}),
      Value<bool>("equaliser", &B::SetEqualiserEnabled, &B::GetEqualiserEnabled, {1, 0, 1}),
      Value<int>("preset", &B::SetEqualiserPreset, &B::GetEqualiserPreset, {12, 1, 13}, {0, 14, -1}),
      Value<bool>("surround", &B::SetSurroundEnabled, &B::GetSurroundEnabled, {1, 0, 1}),
      Value<bool>("voice changer", &B::SetVoiceChangerEnabled, &B::GetVoiceChangerEnabled, {1, 0, 1}),
      Value<int>("voice", &B::SetVoice, &B::GetVoice, {3, 0, 2}, {4, -1}),
  };
  for (int band = 0; band < koru::audio::kEqualiserBands; ++band) {
    settings.push_back(Band(band));
  }
  return settings;
}

std::vector<int> Snapshot(const IAudioBackend& backend, const std::vector<Setting>& settings) {
  std::vector<int> values;
  for (const Setting& setting : settings) {
    // Every value starts at -999, so a getter that returns Ok without writing stands out in the
    // snapshot.
    int value = -999;
    EXPECT_EQ(setting.get(backend, value), AudioResult::Ok) << setting.name;
    values.push_back(value);
  }
  return values;
}

class SimulatedAudioBackendTest : public ::testing::Test {
 protected:
  // Every test in this fixture starts with the card already found.
  void SetUp() override { ASSERT_EQ(backend.FindCard(kVendor, kProduct, card), AudioResult::Ok); }

  SimulatedAudioBackend backend{kVendor, kProduct};
  AudioCard card;
};

// Each value reads back what was written, refuses what is out of range without
// changing, and no write touches any other value.
TEST_F(SimulatedAudioBackendTest, ValuesRoundTripAndOutOfRangeIsRefused) {
  const std::vector<Setting> settings = AllSettings();
  for (size_t i = 0; i < settings.size(); ++i) {
    const Setting& setting = settings[i];
    // Taken again for each setting, so the values left by earlier settings become part of what
    // must stay unchanged.
    std::vector<int> expected = Snapshot(backend, settings);
    for (int value : setting.accepted) {
      EXPECT_EQ(setting.set(backend, value), AudioResult::Ok) << setting.name << " = " << value;
      expected[i] = value;
      EXPECT_EQ(Snapshot(backend, settings), expected) << setting.name << " = " << value;
    }
    for (int value : setting.refused) {
      EXPECT_EQ(setting.set(backend, value), AudioResult::OutOfRange) << setting.name << " = " << value;
      EXPECT_EQ(Snapshot(backend, settings), expected) << setting.name << " = " << value;
    }
  }
}

TEST_F(SimulatedAudioBackendTest, BandIndexOutsideTheTenIsRefused) {
  const std::vector<Setting> settings = AllSettings();
  const std::vector<int> before = Snapshot(backend, settings);
  // -1 and kEqualiserBands lie just outside the range, and 1 << 30 is far outside it.
  for (int band : {-1, koru::audio::kEqualiserBands, 1 << 30}) {
    int gain = 42;
    EXPECT_EQ(backend.GetBandGain(band, gain), AudioResult::OutOfRange) << band;
    // A refused read must leave the caller's value untouched.
    EXPECT_EQ(gain, 42) << band;
    EXPECT_EQ(backend.SetBandGain(band, 0), AudioResult::OutOfRange) << band;
  }
  EXPECT_EQ(Snapshot(backend, settings), before);
}

TEST_F(SimulatedAudioBackendTest, FoundCardOffersEveryFeatureAndNamesTheHeadset) {
  EXPECT_EQ(backend.Features(), SimulatedAudioBackend::kAllFeatures);
  const AudioFeatures all = backend.Features();
  EXPECT_TRUE(all.playbackVolume && all.microphone && all.monitoring && all.equaliser && all.surround &&
              all.voiceChanger);
  // The id is "sim:" followed by the vendor and product ids as four lowercase hex digits each.
  EXPECT_EQ(card.id, "sim:0c76:1630");
  EXPECT_FALSE(card.name.empty());
}

// Without a card (none looked for, other ids, unplugged) nothing answers and
// nothing changes; the device keeps its values across an unplug.
TEST(SimulatedAudioBackendCardTest, CallsNeedTheFoundCard) {
  const std::vector<Setting> settings = AllSettings();
  SimulatedAudioBackend backend(kVendor, kProduct);
  // Every getter must answer NoDevice and leave -999 as it was, and every setter must refuse even
  // its first accepted value. An invalid band index also gives NoDevice rather than OutOfRange, so
  // the device check comes before the range check.
  const auto expectNoDevice = [&](const std::string& when) {
    EXPECT_EQ(backend.Features(), AudioFeatures{}) << when;
    for (const Setting& setting : settings) {
      int value = -999;
      EXPECT_EQ(setting.get(backend, value), AudioResult::NoDevice) << setting.name << ", " << when;
      EXPECT_EQ(value, -999) << setting.name << ", " << when;
      EXPECT_EQ(setting.set(backend, setting.accepted.front()), AudioResult::NoDevice) << setting.name << ", " << when;
    }
    EXPECT_EQ(backend.SetBandGain(-1, 0), AudioResult::NoDevice) << when;
  };
  expectNoDevice("before FindCard");

  AudioCard card{"untouched", "untouched"};
  EXPECT_EQ(backend.FindCard(kVendor, kProduct + 1, card), AudioResult::NoDevice);
  EXPECT_EQ(backend.FindCard(kVendor + 1, kProduct, card), AudioResult::NoDevice);
  // A failed FindCard must not write into the card it was given.
  EXPECT_EQ(card, (AudioCard{"untouched", "untouched"}));
  expectNoDevice("after other ids");

  ASSERT_EQ(backend.FindCard(kVendor, kProduct, card), AudioResult::Ok);
  ASSERT_EQ(backend.SetMicrophoneLevel(37), AudioResult::Ok);
  ASSERT_EQ(backend.SetBandGain(9, -13), AudioResult::Ok);
  const std::vector<int> before = Snapshot(backend, settings);

  backend.SetPresent(false);
  expectNoDevice("unplugged");
  EXPECT_EQ(backend.FindCard(kVendor, kProduct, card), AudioResult::NoDevice);
  backend.SetPresent(true);
  // Plugging the headset back in is not enough; calls keep failing until FindCard runs again.
  expectNoDevice("plugged again, not looked for");

  ASSERT_EQ(backend.FindCard(kVendor, kProduct, card), AudioResult::Ok);
  // Values set before the unplug, such as microphone 37 and band 9 at -13, are still there
  // afterwards.
  EXPECT_EQ(Snapshot(backend, settings), before);
}

// A card without monitoring answers Unsupported for it alone.
TEST(SimulatedAudioBackendCardTest, MissingFeatureIsUnsupportedAndTheRestWorks) {
  AudioFeatures features = SimulatedAudioBackend::kAllFeatures;
  features.monitoring = false;
  SimulatedAudioBackend backend(kVendor, kProduct, features);
  AudioCard card;
  ASSERT_EQ(backend.FindCard(kVendor, kProduct, card), AudioResult::Ok);
  EXPECT_EQ(backend.Features(), features);

  int level = -999;
  bool muted = false;
  EXPECT_EQ(backend.GetMonitoringLevel(level), AudioResult::Unsupported);
  EXPECT_EQ(backend.SetMonitoringLevel(50), AudioResult::Unsupported);
  // Even the out-of-range 500 gives Unsupported, so the feature check comes before the range
  // check.
  EXPECT_EQ(backend.SetMonitoringLevel(500), AudioResult::Unsupported);
  EXPECT_EQ(backend.GetMonitoringMuted(muted), AudioResult::Unsupported);
  EXPECT_EQ(backend.SetMonitoringMuted(true), AudioResult::Unsupported);
  EXPECT_EQ(level, -999);
  EXPECT_EQ(backend.SetMicrophoneLevel(50), AudioResult::Ok);
  EXPECT_EQ(backend.GetMicrophoneLevel(level), AudioResult::Ok);
  EXPECT_EQ(level, 50);
}

TEST(AudioResultTest, EveryResultHasItsOwnText) {
  const AudioResult results[] = {AudioResult::Ok, AudioResult::NoDevice, AudioResult::Unsupported,
                                 AudioResult::OutOfRange, AudioResult::Failed};
  std::vector<std::string> texts;
  for (AudioResult result : results) {
    const std::string text = koru::audio::DescribeAudioResult(result);
    EXPECT_FALSE(text.empty());
    // No earlier result may have produced the same text, so the five texts must be pairwise
    // distinct.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 0) << text;
    texts.push_back(text);
  }
}

}  // namespace
