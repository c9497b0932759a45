/*
 * Tests AudioBridge against the simulated audio backend, whose call log records each read and
 * write as verb, flow, property, index (- for none) and value. The checks cover which properties
 * start-up reads and how its feature answers gate later work. They also cover the order of reads
 * and writes, how answers are parsed into the page's HeadsetSystemSetStages and Bands, and what a
 * failed read or write leaves behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioBridge.h"
#include "sim/SimulatedAudioBackend.h"

using namespace koru::audio;
using koru::sim::SimulatedAudioBackend;
using Calls = std::vector<std::string>;

namespace {

constexpr uint16_t kVendor = 0x0C76, kProduct = 0x1630;

class AudioBridgeTest : public ::testing::Test {
 protected:
  AudioBridgeTest() : backend_(std::make_shared<SimulatedAudioBackend>(kVendor, kProduct)), bridge_(backend_) {}

  // Returns StartUp's result and clears the log either way, so later checks see only their own
  // calls.
  bool Start() {
    const bool on = bridge_.StartUp({kVendor, kProduct, {}});
    backend_->ClearCalls();
    return on;
  }
  // The page's values after a read, starting from these.
  HeadsetSystemSetStages Read(HeadsetSystemSetStages stages = {}) {
    // Fields a read does not set keep the values passed in, which several tests use to spot what a
    // read left alone.
    bridge_.ReadState(stages, bands_);
    return stages;
  }

  std::shared_ptr<SimulatedAudioBackend> backend_;
  AudioBridge bridge_;
  Bands bands_{};
};

// Builds one log line per band, numbered from 1. With `values`, each line ends with that band's
// value, as in write playback EQ_Slider10 - -4.
Calls SliderCalls(const std::string& verb, const Bands* values) {
  Calls calls;
  for (int band = 0; band < kEqualiserBands; ++band)
    calls.push_back(verb + " playback EQ_Slider" + std::to_string(band + 1) + " -" +
                    (values != nullptr ? " " + std::to_string((*values)[static_cast<size_t>(band)]) : ""));
  return calls;
}

// Concatenates the parts in order, so an expected log can mix fixed lines with SliderCalls.
Calls Join(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(AudioBridgeTest, StartUpPicksTheDevicesAndReadsTheEffectSwitches) {
  ASSERT_TRUE(bridge_.StartUp({kVendor, kProduct, {}}));
  // Open comes first, then both feature answers, then each effect switch and the sliders; start-up
  // makes no write here.
  EXPECT_EQ(backend_->Calls(),
            Join({{"open", "read playback GetSupportFeature -", "read capture GetSupportFeature -",
                   "read playback VirtualSurroundEffectControl -", "read capture Enable_ENC_LFX -",
                   "read playback Enable_EQ_GFX -"},
                  SliderCalls("read", nullptr),
                  {"read playback Enable_RFX_GFX -", "read playback RFX_ENVIRONMENT -", "read playback RFX_ROOMSIZE -",
                   "read capture Enable_MAGICVOICE -", "read capture MagicVoice_Selection -"}}));
  EXPECT_EQ(bridge_.Features(),
            (AudioFeatures{.microphone = true, .equaliser = true, .surround = true, .voiceChanger = true}));
}

TEST_F(AudioBridgeTest, NoHeadsetLeavesTheAudioHalfOff) {
  // Without a headset, StartUp stops after open, and later writes are Kept without reaching the
  // backend. A bridge with no backend also fails to start.
  backend_->SetPresent(false);
  EXPECT_FALSE(bridge_.StartUp({kVendor, kProduct, {}}));
  EXPECT_EQ(bridge_.SetMicrophoneLevel(40), WriteResult::Kept);
  EXPECT_EQ(backend_->Calls(), Calls{"open"});
  AudioBridge without(nullptr);
  EXPECT_FALSE(without.StartUp({kVendor, kProduct, {}}));
}

// Only an effect switch that fails to read gets its default; levels and mutes
// never do, or a passing failure would silence the microphone.
TEST_F(AudioBridgeTest, AFailedReadWritesDefaultsOnlyToEffectSwitches) {
  // Level and mute reads fail too, which shows that only the two effect switches get a default
  // written back, 0 each.
  for (const char* p : {"Enable_EQ_GFX", "MagicVoice_Selection", "VolumeScalarControl", "MuteControl",
                        "AAVolumeScalarControl", "AAMuteControl", "VolumeControl"})
    backend_->FailReads(p);
  ASSERT_TRUE(bridge_.StartUp({kVendor, kProduct, {}}));
  Calls writes;
  for (const std::string& call : backend_->Calls())
    if (call.starts_with("write")) writes.push_back(call);
  EXPECT_EQ(writes, (Calls{"write playback Enable_EQ_GFX - 0", "write capture MagicVoice_Selection - 0"}));
}

TEST_F(AudioBridgeTest, TheFeatureAnswersGateWhatIsSentAndRead) {
  struct Case {
    const char* name;
    std::string playback, capture;
    bool captureDevice;
    AudioFeatures features;
  };
  // Each feature answer is a comma-separated list. The table expects six items or non-numeric
  // words to turn every effect off, while the microphone follows whether a capture device exists.
  const Case cases[] = {
      {"everything",
       "3,0,0,0,0,0,0",
       "131072,0,0,0,0,0,0",
       true,
       {.microphone = true, .equaliser = true, .surround = true, .voiceChanger = true}},
      {"six items count as none", "3,0,0,0,0,0", "131072,0,0,0,0,0", true, {.microphone = true}},
      {"a card without effects", "0,0,0,0,0,0,0", "0,0,0,0,0,0,0", true, {.microphone = true}},
      {"no words at all", "three", "x", true, {.microphone = true}},
      {"no capture device", "1,0,0,0,0,0,0", "131072,0,0,0,0,0,0", false, {.equaliser = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh backend and bridge per case, so no answer set for an earlier case carries over.
    backend_ = std::make_shared<SimulatedAudioBackend>(kVendor, kProduct);
    AudioBridge bridge(backend_);
    backend_->SetFeatureAnswer(Flow::Playback, c.playback);
    backend_->SetFeatureAnswer(Flow::Capture, c.capture);
    backend_->SetCaptureDevicePresent(c.captureDevice);
    ASSERT_TRUE(bridge.StartUp({kVendor, kProduct, {}}));
    AudioFeatures expected = c.features;
    // These are starting values: micInValue becomes the simulated capture level 50 only when a
    // capture device is there, and stays 55 otherwise.
    HeadsetSystemSetStages stages{.magicType = 2, .micInValue = 55};
    Bands bands{};
    backend_->ClearCalls();
    bridge.ReadState(stages, bands);
    expected.monitoring = c.captureDevice;  // decided by the monitoring range's read
    EXPECT_EQ(bridge.Features(), expected);
    const Calls calls = backend_->Calls();
    const auto sent = [&](const std::string& what) {
      for (const std::string& call : calls)
        if (call.find(what) != std::string::npos) return true;
      return false;
    };
    EXPECT_EQ(sent("Enable_MAGICVOICE"), expected.voiceChanger);
    EXPECT_EQ(sent("EQ_Slider"), expected.equaliser);
    EXPECT_EQ(sent("capture"), c.captureDevice);
    EXPECT_EQ(stages.micInValue, c.captureDevice ? 50 : 55);

    backend_->ClearCalls();
    EXPECT_EQ(bridge.SetVoiceChanger(true), expected.voiceChanger ? WriteResult::Done : WriteResult::Kept);
    EXPECT_EQ(bridge.ApplyBands(Bands{}, Bands{}), expected.equaliser ? WriteResult::Done : WriteResult::Kept);
    EXPECT_EQ(bridge.SetMicrophoneMuted(true), expected.microphone ? WriteResult::Done : WriteResult::Kept);
    if (!expected.voiceChanger) {
      EXPECT_FALSE(sent("MAGICVOICE"));
    }
    // The log stays empty only when all three gated features are off, so a gate that is off sends
    // nothing.
    EXPECT_EQ(backend_->Calls().empty(), !expected.voiceChanger && !expected.equaliser && !expected.microphone);
  }
}

TEST_F(AudioBridgeTest, ReadingTheStateFollowsTheDriversOrder) {
  ASSERT_TRUE(Start());
  Read();
  // The capture reads come first: the main volume's range and values, with VolumeControl at index
  // -1, then the monitoring AA set at index 0. The sliders follow, then the voice changer.
  EXPECT_EQ(
      backend_->Calls(),
      Join({{"read capture GetMaxVol -", "read capture GetMinVol -", "read capture GetVolStep -",
             "read capture VolumeControl -1", "read capture MuteControl -", "read capture VolumeScalarControl -1",
             "read capture GetAAMaxVol -", "read capture GetAAMinVol -", "read capture GetAAVolStep -",
             "read capture AAVolumeControl 0", "read capture AAMuteControl -", "read capture AAVolumeScalarControl 0"},
            SliderCalls("read", nullptr),
            {"read capture Enable_MAGICVOICE -", "read capture MagicVoice_Selection -"}}));
  EXPECT_EQ(bridge_.Levels().micMaxDb, "12.00");
  EXPECT_EQ(bridge_.Levels().micDb, "0.00");
}

// Each answer as the driver may give it, and the value the page ends with
// (starting from the value in `before`).
TEST_F(AudioBridgeTest, AnswersAreParsedAndABadOneKeepsThePagesValue) {
  // `field` points to the member of HeadsetSystemSetStages that the answer lands in, so one table
  // covers every property.
  struct Case {
    Flow flow;
    const char* property;
    std::string answer;
    int32_t HeadsetSystemSetStages::*field;
    int before, after;
  };
  using S = HeadsetSystemSetStages;
  // The cases show the rules. A scalar becomes a percentage, rounded and clamped to 100.
  // MuteControl and AAMuteControl are inverted into a select where 1 means not muted.
  // MagicVoice_Selection 3 becomes magicType 4. Any unparsable or out-of-range answer keeps
  // `before`.
  const Case cases[] = {
      {Flow::Capture, "VolumeScalarControl", "0.37", &S::micInValue, 10, 37},
      // The float written for 29 reads back a hair below 0.29: rounded, not truncated.
      {Flow::Capture, "VolumeScalarControl", "0.289999992", &S::micInValue, 10, 29},
      {Flow::Capture, "VolumeScalarControl", "1.5", &S::micInValue, 10, 100},
      {Flow::Capture, "VolumeScalarControl", "loud", &S::micInValue, 10, 10},
      {Flow::Capture, "VolumeScalarControl", "0.5dB", &S::micInValue, 10, 10},
      {Flow::Capture, "VolumeScalarControl", "", &S::micInValue, 10, 10},
      {Flow::Capture, "AAVolumeScalarControl", "0.07", &S::micMonitorValue, 0, 7},
      {Flow::Capture, "MuteControl", "1", &S::micInSelect, 1, 0},
      {Flow::Capture, "MuteControl", "0", &S::micInSelect, 0, 1},
      {Flow::Capture, "MuteControl", "yes", &S::micInSelect, 1, 1},
      {Flow::Capture, "AAMuteControl", "0", &S::micMonitorSelect, 0, 1},
      {Flow::Capture, "MagicVoice_Selection", "3", &S::magicType, 1, 4},
      {Flow::Capture, "MagicVoice_Selection", "7", &S::magicType, 2, 2},
      {Flow::Capture, "MagicVoice_Selection", "-1", &S::magicType, 2, 2},
      {Flow::Capture, "Enable_MAGICVOICE", "1", &S::magicEnable, 0, 1},
      {Flow::Capture, "Enable_MAGICVOICE", "2", &S::magicEnable, 0, 0},
  };
  // The fixture's own bridge is only started here. Each case rebinds backend_ to a fresh backend
  // with its own bridge, so a set answer never leaks into the next case.
  ASSERT_TRUE(Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " answering \"" + c.answer + "\"");
    backend_ = std::make_shared<SimulatedAudioBackend>(kVendor, kProduct);
    AudioBridge bridge(backend_);
    ASSERT_TRUE(bridge.StartUp({kVendor, kProduct, {}}));
    backend_->SetAnswer(c.flow, c.property, c.answer);
    HeadsetSystemSetStages stages;
    stages.*c.field = c.before;
    Bands bands{};
    bridge.ReadState(stages, bands);
    EXPECT_EQ(stages.*c.field, c.after);
  }
}

TEST_F(AudioBridgeTest, AFailedReadKeepsEveryValue) {
  ASSERT_TRUE(Start());
  const HeadsetSystemSetStages before{.magicEnable = 1,
                                      .magicType = 3,
                                      .eqType = 4,
                                      .micInSelect = 1,
                                      .micInValue = 80,
                                      .micMonitorSelect = 1,
                                      .micMonitorValue = 30};
  for (const char* p : {"MuteControl", "VolumeScalarControl", "AAMuteControl", "AAVolumeScalarControl",
                        "Enable_MAGICVOICE", "MagicVoice_Selection", "EQ_Slider3"})
    backend_->FailReads(p);
  bands_ = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Every level, mute and voice read fails, so the page's values come back unchanged.
  EXPECT_EQ(Read(before), before);
  EXPECT_EQ(bands_, (Bands{0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));  // the bands the device has, but the third
  // A headset whose monitoring range cannot be read has no monitoring at all.
  backend_->FailReads("GetAAMaxVol");
  Read(before);
  // A failed GetAAMaxVol read turns monitoring off, and monitoring writes are then Kept.
  EXPECT_FALSE(bridge_.Features().monitoring);
  EXPECT_EQ(bridge_.SetMonitoringLevel(50), WriteResult::Kept);
}

TEST_F(AudioBridgeTest, WritesSendTheirPropertiesInOrder) {
  struct Case {
    const char* name;
    std::function<WriteResult(AudioBridge&)> write;
    Calls calls;
  };
  const Bands preset5 = *FactoryPreset(5);
  const Bands preset1 = *FactoryPreset(1);
  // ApplyBands turns the equaliser on before writing the sliders, and each level write reads its
  // dB value back. Turning the voice changer on also writes Enable_MICECHO 0, and the page's voice
  // 4 is sent as 3.
  const Case cases[] = {
      {"preset 5: ten zeros", [&](AudioBridge& b) { return b.ApplyBands(preset5, preset1); },
       Join({{"write playback Enable_EQ_GFX - 1"}, SliderCalls("write", &preset5)})},
      {"one band", [](AudioBridge& b) { return b.WriteBand(9, -4); }, {"write playback EQ_Slider10 - -4"}},
      {"microphone 37 is 0.37",
       [](AudioBridge& b) { return b.SetMicrophoneLevel(37); },
       {"write capture VolumeScalarControl -1 0.37", "read capture VolumeControl -1"}},
      {"monitoring level",
       [](AudioBridge& b) { return b.SetMonitoringLevel(100); },
       {"write capture AAVolumeScalarControl 0 1", "read capture AAVolumeControl 0"}},
      {"mute", [](AudioBridge& b) { return b.SetMicrophoneMuted(true); }, {"write capture MuteControl - 1"}},
      {"monitoring mute",
       [](AudioBridge& b) { return b.SetMonitoringMuted(false); },
       {"write capture AAMuteControl - 0"}},
      {"voice changer on, echo off",
       [](AudioBridge& b) { return b.SetVoiceChanger(true); },
       {"write capture Enable_MAGICVOICE - 1", "write capture Enable_MICECHO - 0"}},
      {"voice changer off",
       [](AudioBridge& b) { return b.SetVoiceChanger(false); },
       {"write capture Enable_MAGICVOICE - 0"}},
      {"voice 4", [](AudioBridge& b) { return b.SetVoice(4); }, {"write capture MagicVoice_Selection - 3"}},
  };
  ASSERT_TRUE(Start());
  Read();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_->ClearCalls();
    EXPECT_EQ(c.write(bridge_), WriteResult::Done);
    EXPECT_EQ(backend_->Calls(), c.calls);
  }
  // micDb mirrors the VolumeControl value read back after the microphone level write.
  EXPECT_EQ(backend_->Value(Flow::Capture, "VolumeControl"), "-3.12");
  EXPECT_EQ(bridge_.Levels().micDb, "-3.12");
  // Values outside the panel's ranges never reach the device.
  backend_->ClearCalls();
  // Voice 0, level 101 and band 10 lie outside the accepted ranges, so each answers Failed and
  // nothing is logged.
  EXPECT_EQ(bridge_.SetVoice(0), WriteResult::Failed);
  EXPECT_EQ(bridge_.SetMicrophoneLevel(101), WriteResult::Failed);
  EXPECT_EQ(bridge_.WriteBand(10, 0), WriteResult::Failed);
  EXPECT_TRUE(backend_->Calls().empty());
}

TEST_F(AudioBridgeTest, ARefusedWriteAnswersFailedAndARefusedCurveIsTakenBack) {
  ASSERT_TRUE(Start());
  Read();
  const struct {
    const char* property;
    std::function<WriteResult(AudioBridge&)> write;
  } cases[] = {
      {"VolumeScalarControl", [](AudioBridge& b) { return b.SetMicrophoneLevel(20); }},
      {"MuteControl", [](AudioBridge& b) { return b.SetMicrophoneMuted(true); }},
      {"AAVolumeScalarControl", [](AudioBridge& b) { return b.SetMonitoringLevel(20); }},
      {"AAMuteControl", [](AudioBridge& b) { return b.SetMonitoringMuted(true); }},
      {"Enable_MAGICVOICE", [](AudioBridge& b) { return b.SetVoiceChanger(true); }},
      {"MagicVoice_Selection", [](AudioBridge& b) { return b.SetVoice(2); }},
      {"EQ_Slider2", [](AudioBridge& b) { return b.WriteBand(1, 5); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    // Only the property under test refuses its write, and the refusal is lifted again so it does
    // not affect the next case.
    backend_->FailWrites(c.property);
    EXPECT_EQ(c.write(bridge_), WriteResult::Failed);
    backend_->FailWrites(c.property, false);
  }
  const Bands previous = *FactoryPreset(3);
  // A successful curve goes first, so the device holds preset 3 before the refused one is tried.
  ASSERT_EQ(bridge_.ApplyBands(previous, Bands{}), WriteResult::Done);
  backend_->FailWrites("EQ_Slider4");
  // With slider 4 refused, applying preset 2 fails, and every slider is written back to the
  // previous curve, as the loop checks.
  EXPECT_EQ(bridge_.ApplyBands(*FactoryPreset(2), previous), WriteResult::Failed);
  for (int band = 0; band < kEqualiserBands; ++band)
    EXPECT_EQ(backend_->Value(Flow::Playback, "EQ_Slider" + std::to_string(band + 1)),
              std::to_string(previous[static_cast<size_t>(band)]));
}

// Two headsets: each page's bridge keeps its own devices.
TEST_F(AudioBridgeTest, EachBridgeKeepsItsOwnDevices) {
  // The second backend lacks a capture device, so only its bridge loses the microphone. The first
  // bridge keeps writing to its own backend, where a level of 20 arrives as 0.2.
  auto second = std::make_shared<SimulatedAudioBackend>(kVendor, kProduct);
  second->SetCaptureDevicePresent(false);
  AudioBridge other(second);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(other.StartUp({kVendor, kProduct, {}}));
  EXPECT_TRUE(bridge_.Features().microphone);
  EXPECT_FALSE(other.Features().microphone);
  EXPECT_EQ(bridge_.SetMicrophoneLevel(20), WriteResult::Done);
  EXPECT_EQ(backend_->Value(Flow::Capture, "VolumeScalarControl"), "0.2");
}

}  // namespace
