/*
 * Tests the ALSA backend, and the AudioBridge over it, against an in-memory mixer. The checks
 * cover which elements it picks for microphone and monitoring, how page levels map onto raw mixer
 * ranges, and which properties it answers as unsupported or out of range. FakeMixer serves each
 * element's abilities, ranges, values and switches by index and side. The fixture hands a
 * FakeMixer to the backend through its factory while keeping a raw pointer for checking writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/AlsaAudioBackend.h"
#include "audio/AudioBridge.h"

using namespace koru::audio;

namespace {

// A card's mixer in memory: elements with raw volume ranges, dB ranges (the
// dB value follows the raw volume linearly) and switches.
class FakeMixer final : public IMixer {
 public:
  // The fields in aggregate order are the volume and switch abilities, the raw range and value,
  // the dB range in hundredths, and the switch state.
  struct Side {
    bool volume = false, hasSwitch = false;
    long min = 0, max = 0, value = 0, dbMin = 0, dbMax = 0;
    bool on = true;
  };
  struct Element {
    std::string name;
    Side playback, capture;
  };
  std::vector<Element> elements;

  Side& At(int i, MixerSide side) {
    Element& e = elements.at(static_cast<size_t>(i));
    return side == MixerSide::Playback ? e.playback : e.capture;
  }
  std::vector<MixerElement> Elements() override {
    std::vector<MixerElement> list;
    for (const Element& e : elements) {
      MixerElement m;
      m.name = e.name;
      m.volume[0] = e.playback.volume, m.volume[1] = e.capture.volume;
      m.switches[0] = e.playback.hasSwitch, m.switches[1] = e.capture.hasSwitch;
      list.push_back(m);
    }
    return list;
  }
  bool VolumeRange(int i, MixerSide s, long& min, long& max) override {
    const Side& side = At(i, s);
    min = side.min, max = side.max;
    return side.volume;
  }
  bool DecibelRange(int i, MixerSide s, long& min, long& max) override {
    const Side& side = At(i, s);
    min = side.dbMin, max = side.dbMax;
    return side.volume;
  }
  bool Volume(int i, MixerSide s, long& value) override {
    value = At(i, s).value;
    return At(i, s).volume;
  }
  bool SetVolume(int i, MixerSide s, long value) override {
    Side& side = At(i, s);
    // A write outside the raw range, or to a side without volume, is refused, so a wrong scaling
    // in the backend shows up as a failed write.
    if (!side.volume || value < side.min || value > side.max) return false;
    side.value = value;
    return true;
  }
  bool Decibels(int i, MixerSide s, long& value) override {
    const Side& side = At(i, s);
    // The dB value is linear in the raw value: the microphone's capture side at 8 of 0..16, over
    // -1200..1200, gives 0.
    value = side.dbMin + (side.dbMax - side.dbMin) * (side.value - side.min) / (side.max - side.min);
    return side.volume;
  }
  bool Switch(int i, MixerSide s, bool& on) override {
    on = At(i, s).on;
    return At(i, s).hasSwitch;
  }
  bool SetSwitch(int i, MixerSide s, bool on) override {
    if (!At(i, s).hasSwitch) return false;
    At(i, s).on = on;
    return true;
  }
};

// A typical USB headset: a playback element, and the microphone's element
// with its capture side and the playback side that is its monitoring.
FakeMixer::Element Speaker(std::string name) { return {std::move(name), {true, true, 0, 100, 50, -5000, 0, true}, {}}; }
// The capture side runs 0..16, sits at 8 and has its switch on. The monitoring side, when present,
// runs 0..32, sits at 0 and has its switch off.
FakeMixer::Element Microphone(std::string name, bool monitoring = true) {
  FakeMixer::Element e{std::move(name), {}, {true, true, 0, 16, 8, -1200, 1200, true}};
  if (monitoring) e.playback = {true, true, 0, 32, 0, -3000, 0, false};
  return e;
}

class AlsaAudioBackendTest : public ::testing::Test {
 protected:
  // The backend over a mixer the test keeps reaching (the backend owns it).
  std::shared_ptr<AlsaAudioBackend> Backend(std::vector<FakeMixer::Element> elements) {
    auto mixer = std::make_unique<FakeMixer>();
    mixer->elements = std::move(elements);
    mixer_ = mixer.get();
    // Wrapping the unique_ptr in a shared_ptr keeps the lambda copyable. The first call moves the
    // mixer out, so any later call would return an empty pointer.
    auto owned = std::make_shared<std::unique_ptr<FakeMixer>>(std::move(mixer));
    return std::make_shared<AlsaAudioBackend>(
        [owned](const HeadsetLocation&) -> std::unique_ptr<IMixer> { return std::move(*owned); });
  }
  // Points into the mixer the backend owns, so it stays valid only while that backend lives.
  FakeMixer* mixer_ = nullptr;
};

TEST_F(AlsaAudioBackendTest, ElementsAreChosenByWhatTheyCanDoNotByName) {
  struct Case {
    const char* name;
    std::vector<FakeMixer::Element> elements;
    int capture, monitoring;  // element indexes, -1 none
    bool playback;
  };
  // Indexes are positions in the element list. The first two cases find the microphone element at
  // 1 and at 0 whatever its name, and it also serves as monitoring when it has a playback side.
  const Case cases[] = {
      {"speaker then microphone", {Speaker("PCM"), Microphone("Mic")}, 1, 1, true},
      {"microphone first, other names", {Microphone("Headset Capture"), Speaker("Headset")}, 0, 0, true},
      {"no monitoring path", {Speaker("Speaker"), Microphone("Mic", false)}, 1, -1, true},
      {"no microphone", {Speaker("Speaker")}, -1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto backend = Backend(c.elements);
    AudioBridge bridge(backend);
    ASSERT_TRUE(bridge.StartUp({0x0C76, 0x1630, "/dev/hidraw9"}));
    HeadsetSystemSetStages stages{.micInSelect = 0, .micInValue = 10, .micMonitorSelect = 1, .micMonitorValue = 90};
    Bands bands{};
    bridge.ReadState(stages, bands);
    EXPECT_EQ(bridge.Features(), (AudioFeatures{.microphone = c.capture >= 0, .monitoring = c.monitoring >= 0}));
    if (c.capture >= 0) {
      EXPECT_EQ(stages.micInValue, 50);  // 8 of 0..16
      // micInSelect 1 stands for an unmuted microphone, since its capture switch is on. micMaxDb
      // 12.00 is 1200 hundredths, and micStep 1.50 is the 2400 span over 16 steps.
      EXPECT_EQ(stages.micInSelect, 1);
      EXPECT_EQ(bridge.Levels().micMaxDb, "12.00");
      EXPECT_EQ(bridge.Levels().micStep, "1.50");
    }
    if (c.monitoring >= 0) {
      EXPECT_EQ(stages.micMonitorValue, 0);
      EXPECT_EQ(stages.micMonitorSelect, 0);  // its switch is off: muted
    } else {
      // Without a monitoring element, the page's 90 stays as it was.
      EXPECT_EQ(stages.micMonitorValue, 90);
    }
  }
}

TEST_F(AlsaAudioBackendTest, TheMicrophoneAndItsMonitoringReachTheMixer) {
  AudioBridge bridge(Backend({Speaker("PCM"), Microphone("Mic")}));
  ASSERT_TRUE(bridge.StartUp({0x0C76, 0x1630, {}}));
  HeadsetSystemSetStages stages;
  Bands bands{};
  bridge.ReadState(stages, bands);  // as the page does: this finds the monitoring path
  EXPECT_EQ(bridge.SetMicrophoneLevel(37), WriteResult::Done);
  EXPECT_EQ(mixer_->At(1, MixerSide::Capture).value, 6);  // 0.37 of 16, rounded
  EXPECT_EQ(bridge.SetMicrophoneMuted(true), WriteResult::Done);
  EXPECT_FALSE(mixer_->At(1, MixerSide::Capture).on);
  EXPECT_EQ(bridge.SetMonitoringLevel(50), WriteResult::Done);
  // 50 percent of the monitoring range 0..32 is 16.
  EXPECT_EQ(mixer_->At(1, MixerSide::Playback).value, 16);
  EXPECT_EQ(bridge.SetMonitoringMuted(false), WriteResult::Done);
  EXPECT_TRUE(mixer_->At(1, MixerSide::Playback).on);
  // The speaker was not touched.
  EXPECT_EQ(mixer_->At(0, MixerSide::Playback).value, 50);
  // What the card does not have is not pretended.
  EXPECT_EQ(bridge.ApplyBands(*FactoryPreset(1), Bands{}), WriteResult::Kept);
  EXPECT_EQ(bridge.SetVoiceChanger(true), WriteResult::Kept);
}

TEST_F(AlsaAudioBackendTest, PropertiesTheCardLacksAnswerUnsupported) {
  FakeMixer::Element noSwitch = Microphone("Mic");
  // Without a capture switch, MuteControl on the capture side answers Unsupported as well.
  noSwitch.capture.hasSwitch = false;
  auto backend = Backend({Speaker("PCM"), noSwitch});
  ASSERT_EQ(backend->Open({}), AudioResult::Ok);
  AudioDevice playback, capture;
  ASSERT_EQ(backend->DeviceAt(Flow::Playback, 0, playback), AudioResult::Ok);
  ASSERT_EQ(backend->DeviceAt(Flow::Capture, 0, capture), AudioResult::Ok);
  std::string answer;
  for (const char* p : {"EQ_Slider1", "Enable_EQ_GFX", "VirtualSurroundEffectControl", "GetAAMaxVol"})
    EXPECT_EQ(backend->Read(playback, p, std::nullopt, answer), AudioResult::Unsupported) << p;
  for (const char* p : {"MuteControl", "Enable_MAGICVOICE", "MagicVoice_Selection", "Nonsense"})
    EXPECT_EQ(backend->Read(capture, p, std::nullopt, answer), AudioResult::Unsupported) << p;
  EXPECT_EQ(backend->Write(capture, "GetMaxVol", std::nullopt, 1.0f), AudioResult::Unsupported);
  // A scalar above 1 and a mute value of 2 are out of range, not unsupported.
  EXPECT_EQ(backend->Write(capture, "VolumeScalarControl", -1, 1.5f), AudioResult::OutOfRange);
  EXPECT_EQ(backend->Write(playback, "MuteControl", std::nullopt, int32_t{2}), AudioResult::OutOfRange);
  ASSERT_EQ(backend->Read(playback, "GetSupportFeature", std::nullopt, answer), AudioResult::Ok);
  // Seven zero fields mean the card offers none of the effect features.
  EXPECT_EQ(answer, "0,0,0,0,0,0,0");
}

TEST_F(AlsaAudioBackendTest, NoCardMeansNoDevice) {
  // A factory that finds no card yields NoDevice from Open and from a read, and a device count of
  // 0.
  AlsaAudioBackend backend([](const HeadsetLocation&) { return std::unique_ptr<IMixer>(); });
  EXPECT_EQ(backend.Open({}), AudioResult::NoDevice);
  EXPECT_EQ(backend.DeviceCount(Flow::Playback), 0);
  std::string answer;
  EXPECT_EQ(backend.Read({1, 1, 0, 1}, "VolumeScalarControl", -1, answer), AudioResult::NoDevice);
}

}  // namespace
