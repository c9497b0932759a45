/*
 * Tests EqualisingAudioBackend. It wraps a simulated card and, when given an equaliser maker,
 * answers the playback properties Enable_EQ_GFX and EQ_Slider1 to EQ_Slider10 itself, forwarding
 * them to an IEqualiser instead of the card. FakeEqualiser writes each call into an EqualiserLog
 * shared with the fixture and returns whatever answer the log holds, so a test can both read what
 * was asked and make the equaliser refuse. Make prepares the card's feature answers, builds and
 * opens the backend, and finds the playback and capture devices. It then clears the card's call
 * log, so later checks see only the test's own traffic.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioBridge.h"
#include "audio/EqualisingAudioBackend.h"
#include "sim/SimulatedAudioBackend.h"
#include "tests/support/TempFolder.h"

using namespace koru::audio;
using koru::sim::SimulatedAudioBackend;

namespace {

constexpr uint16_t kVendor = 0x0C76, kProduct = 0x1630;

// What the sound system's equaliser was asked, and what it answers.
struct EqualiserLog {
  // One line per call: the verb, then for enable and bands the ten gains in band order, for
  // example "bands 0 0 -7 0 0 0 0 0 0 0".
  std::vector<std::string> calls;
  // Every fake call returns this value; setting it to Failed makes the equaliser refuse everything
  // until it is set back.
  AudioResult answer = AudioResult::Ok;
};

class FakeEqualiser final : public IEqualiser {
 public:
  // The log is shared, so the records outlive the fake even after the backend has taken ownership
  // of it.
  explicit FakeEqualiser(std::shared_ptr<EqualiserLog> log) : log_(std::move(log)) {}
  AudioResult Enable(const Bands& bands) override { return Note("enable", bands); }
  AudioResult Disable() override {
    log_->calls.push_back("disable");
    return log_->answer;
  }
  AudioResult SetBands(const Bands& bands) override { return Note("bands", bands); }

 private:
  AudioResult Note(const std::string& verb, const Bands& bands) {
    std::string line = verb;
    for (const int gain : bands) line += " " + std::to_string(gain);
    log_->calls.push_back(line);
    return log_->answer;
  }
  std::shared_ptr<EqualiserLog> log_;
};

// A card without effects of its own, the equaliser (when `withEqualiser`) from the sound system.
class EqualisingAudioBackendTest : public ::testing::Test {
 protected:
  // Both feature answers are set again on every call, which undoes any RemoveProperty made before
  // it. An empty maker, used when withEqualiser is false, gives a backend with no equaliser.
  void Make(bool withEqualiser, const std::string& settingsFile = {}) {
    card_->SetFeatureAnswer(Flow::Playback, "2,0,0,0,5,0,6");
    card_->SetFeatureAnswer(Flow::Capture, "0,0,0,0,0,0,0");
    EqualisingAudioBackend::EqualiserMaker maker;
    // The lambda holds its own copy of the log pointer, so every equaliser it makes writes to the
    // same log.
    if (withEqualiser) maker = [log = log_](const HeadsetLocation&) { return std::make_unique<FakeEqualiser>(log); };
    backend_ = std::make_shared<EqualisingAudioBackend>(card_, maker, settingsFile);
    ASSERT_EQ(backend_->Open({kVendor, kProduct, {}}), AudioResult::Ok);
    ASSERT_EQ(backend_->DeviceAt(Flow::Playback, 0, playback_), AudioResult::Ok);
    ASSERT_EQ(backend_->DeviceAt(Flow::Capture, 0, capture_), AudioResult::Ok);
    card_->ClearCalls();
  }
  // Any result other than Ok reads as "failed", so a failure can never match an expected value.
  std::string ReadText(const AudioDevice& device, const char* property) {
    std::string answer;
    return backend_->Read(device, property, std::nullopt, answer) == AudioResult::Ok ? answer : "failed";
  }

  // The card is shared with the backend, so the test can still change its answers and inspect its
  // calls after the backend is built.
  std::shared_ptr<SimulatedAudioBackend> card_ = std::make_shared<SimulatedAudioBackend>(kVendor, kProduct);
  std::shared_ptr<EqualiserLog> log_ = std::make_shared<EqualiserLog>();
  std::shared_ptr<EqualisingAudioBackend> backend_;
  AudioDevice playback_, capture_;
};

TEST_F(EqualisingAudioBackendTest, TheFeatureAnswerTellsTheEqualiserOnlyWhenTheSoundSystemHasOne) {
  struct Case {
    bool withEqualiser;
    const char* playback;
  };
  // The card's first feature item is 2 (binary 10); with an equaliser the backend reports 3
  // (binary 11), setting the lowest bit and keeping the card's other bits.
  for (const Case c : {Case{false, "2,0,0,0,5,0,6"}, Case{true, "3,0,0,0,5,0,6"}}) {
    SCOPED_TRACE(c.withEqualiser);
    Make(c.withEqualiser);
    EXPECT_EQ(ReadText(playback_, "GetSupportFeature"), c.playback) << "the card's other bits stay";
    EXPECT_EQ(ReadText(capture_, "GetSupportFeature"), "0,0,0,0,0,0,0");
    AudioBridge bridge(backend_);
    ASSERT_TRUE(bridge.StartUp({kVendor, kProduct, {}}));
    EXPECT_EQ(bridge.Features().equaliser, c.withEqualiser);
    EXPECT_TRUE(bridge.Features().surround);
  }
  // A card that does not understand the question still gets the equaliser.
  card_->RemoveProperty(Flow::Playback, "GetSupportFeature");
  Make(true);
  // Removed again because Make restored it. With no answer from the card, the backend reports only
  // the equaliser bit, 1, followed by six zeros.
  card_->RemoveProperty(Flow::Playback, "GetSupportFeature");
  EXPECT_EQ(ReadText(playback_, "GetSupportFeature"), "1,0,0,0,0,0,0");
}

TEST_F(EqualisingAudioBackendTest, SwitchAndBandsGoToTheEqualiserAndReadBack) {
  Make(true);
  EXPECT_EQ(ReadText(playback_, "Enable_EQ_GFX"), "0");
  ASSERT_EQ(backend_->Write(playback_, "EQ_Slider3", std::nullopt, int32_t{-7}), AudioResult::Ok);
  ASSERT_EQ(backend_->Write(playback_, "Enable_EQ_GFX", std::nullopt, int32_t{1}), AudioResult::Ok);
  ASSERT_EQ(backend_->Write(playback_, "EQ_Slider10", std::nullopt, int32_t{20}), AudioResult::Ok);
  EXPECT_EQ(ReadText(playback_, "Enable_EQ_GFX"), "1");
  EXPECT_EQ(ReadText(playback_, "EQ_Slider3"), "-7");
  EXPECT_EQ(ReadText(playback_, "EQ_Slider10"), "20");
  ASSERT_EQ(backend_->Write(playback_, "Enable_EQ_GFX", std::nullopt, int32_t{0}), AudioResult::Ok);
  // A slider written while the equaliser is off still goes out as "bands". Switching on sends
  // "enable" with the stored curve, a later slider sends the whole curve again, and switching off
  // sends "disable".
  EXPECT_EQ(log_->calls, (std::vector<std::string>{"bands 0 0 -7 0 0 0 0 0 0 0", "enable 0 0 -7 0 0 0 0 0 0 0",
                                                   "bands 0 0 -7 0 0 0 0 0 0 20", "disable"}));
  EXPECT_TRUE(card_->Calls().empty()) << "none of it reaches the card";
}

TEST_F(EqualisingAudioBackendTest, BadValuesAndOtherNamesNeverReachTheEqualiser) {
  Make(true);
  struct Case {
    const char* property;
    PropertyValue value;
    AudioResult expected;
  };
  // Sliders take whole numbers from -20 to 20, and the switch takes only 0 or 1. Names that are
  // not exactly EQ_Slider1 to EQ_Slider10 in plain decimal fall through to the card, which answers
  // Unsupported.
  const Case cases[] = {
      {"EQ_Slider1", int32_t{21}, AudioResult::OutOfRange},
      {"EQ_Slider1", int32_t{-21}, AudioResult::OutOfRange},
      {"EQ_Slider1", 0.5f, AudioResult::OutOfRange},
      {"Enable_EQ_GFX", int32_t{2}, AudioResult::OutOfRange},
      // Not sliders: the card answers these (the simulated one lacks them).
      {"EQ_Slider0", int32_t{1}, AudioResult::Unsupported},
      {"EQ_Slider11", int32_t{1}, AudioResult::Unsupported},
      {"EQ_Slider01", int32_t{1}, AudioResult::Unsupported},
      {"EQ_Slider1x", int32_t{1}, AudioResult::Unsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    EXPECT_EQ(backend_->Write(playback_, c.property, std::nullopt, c.value), c.expected);
  }
  EXPECT_TRUE(log_->calls.empty());
  // The microphone's properties are the card's, whatever their name.
  card_->ClearCalls();
  // A capture write reaches the card unchanged, even under a slider's name.
  backend_->Write(capture_, "EQ_Slider1", std::nullopt, int32_t{3});
  EXPECT_EQ(card_->Calls(), std::vector<std::string>{"write capture EQ_Slider1 - 3"});
  EXPECT_TRUE(log_->calls.empty());
}

TEST_F(EqualisingAudioBackendTest, ARefusalKeepsTheOldStateAndTheEndSwitchesItOff) {
  Make(true);
  log_->answer = AudioResult::Failed;
  EXPECT_EQ(backend_->Write(playback_, "EQ_Slider2", std::nullopt, int32_t{5}), AudioResult::Failed);
  EXPECT_EQ(backend_->Write(playback_, "Enable_EQ_GFX", std::nullopt, int32_t{1}), AudioResult::Failed);
  // After a refusal the stored slider and switch keep their earlier values, so reads still give
  // "0".
  EXPECT_EQ(ReadText(playback_, "EQ_Slider2"), "0");
  EXPECT_EQ(ReadText(playback_, "Enable_EQ_GFX"), "0");

  log_->answer = AudioResult::Ok;
  ASSERT_EQ(backend_->Write(playback_, "Enable_EQ_GFX", std::nullopt, int32_t{1}), AudioResult::Ok);
  log_->calls.clear();
  // Destroying the backend while the equaliser is on sends exactly one "disable".
  backend_.reset();
  EXPECT_EQ(log_->calls, std::vector<std::string>{"disable"}) << "the user's plain output comes back at the end";
}

TEST_F(EqualisingAudioBackendTest, APresetThroughTheBridgeReachesTheEqualiser) {
  Make(true);
  AudioBridge bridge(backend_);
  ASSERT_TRUE(bridge.StartUp({kVendor, kProduct, {}}));
  log_->calls.clear();
  // The last call must carry preset 3's gains in band order, and the switch must then read as on.
  ASSERT_EQ(bridge.ApplyBands(*FactoryPreset(3), Bands{}), WriteResult::Done);
  ASSERT_FALSE(log_->calls.empty());
  EXPECT_EQ(log_->calls.back(), "bands 10 4 0 -3 -4 -3 -2 -1 0 0");
  EXPECT_EQ(ReadText(playback_, "Enable_EQ_GFX"), "1");
}

// The sound system forgets the equaliser with the program; the page reads the
// curve back at the next connection and must find what it set.
TEST_F(EqualisingAudioBackendTest, TheSwitchAndTheCurveComeBackAtTheNextStart) {
  koru::test::TempFolder folder;
  const std::string settings = (folder.Path() / "equaliser.json").string();
  Make(true, settings);
  ASSERT_EQ(backend_->Write(playback_, "EQ_Slider4", std::nullopt, int32_t{-9}), AudioResult::Ok);
  ASSERT_EQ(backend_->Write(playback_, "Enable_EQ_GFX", std::nullopt, int32_t{1}), AudioResult::Ok);
  backend_.reset();
  log_->calls.clear();

  Make(true, settings);
  // The second start restores the saved state with a single "enable" call carrying the saved
  // curve; it sends no separate "bands" call.
  EXPECT_EQ(log_->calls, std::vector<std::string>{"enable 0 0 0 -9 0 0 0 0 0 0"});
  EXPECT_EQ(ReadText(playback_, "Enable_EQ_GFX"), "1");
  EXPECT_EQ(ReadText(playback_, "EQ_Slider4"), "-9");

  // A damaged or strange file is no setting.
  for (const char* text : {"{\"on\": true, \"bands\": [1,2,3]}", "{\"on\": 1, \"bands\": [0,0,0,0,0,0,0,0,0,0]}",
                           "{\"on\": true, \"bands\": [0,0,0,0,0,0,0,0,0,99]}", "[]", "{\"on\": tr"}) {
    SCOPED_TRACE(text);
    // In turn: too few bands, a non-boolean "on", a gain of 99, an array instead of an object, and
    // cut-off JSON. Each must leave the switch off and the bands flat, with no equaliser call.
    std::ofstream(settings) << text;
    backend_.reset();
    log_->calls.clear();
    Make(true, settings);
    EXPECT_TRUE(log_->calls.empty());
    EXPECT_EQ(ReadText(playback_, "Enable_EQ_GFX"), "0");
    EXPECT_EQ(ReadText(playback_, "EQ_Slider10"), "0");
  }
}

}  // namespace
