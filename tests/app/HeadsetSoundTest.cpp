// The headset's equaliser, microphone and voice changer panels through the
// main window, as the user meets them: what is clicked, dragged or picked
// reaches the headset's (simulated) sound card and the profile file; what the
// headset refuses leaves both as they were and the panel showing the old state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioBackends.h"
#include "audio/EqualiserPresets.h"
#include "devices/CKestroUSBDevice.h"
#include "devices/IAudioPanel.h"
#include "editors/CMagicControlUI.h"
#include "editors/CVoice6533ControlUI.h"
#include "editors/PanelControls.h"
#include "profiles/JsonFile.h"
#include "sim/SimulatedAudioBackend.h"
#include "tests/app/DeviceWindowTest.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/UIDefs.h"
#include "toolkit/window/HeadlessWindowBackend.h"

namespace {

using koru::audio::AudioDevice;
using koru::audio::Flow;
using koru::sim::SimulatedAudioBackend;

// The function pages of the headset (CKestroUSBDevice::SetFunctionPage).
constexpr const char* kEqualiserTab = "6533_voice_Op_tab";
constexpr const char* kVoiceTab = "magic_Op_tab";

class HeadsetSoundTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  // The card the headset's page finds; `prepare` changes it before the headset is plugged.
  CKestroUSBDevice* Connect(const std::function<void(SimulatedAudioBackend&)>& prepare = {},
                            const std::function<void(Json::Value&)>& profile = {}) {
    auto device = Make(koru::sim::SimModel::Headset);
    const koru::sim::UsbIdentity id = device->CableIdentity();
    card = std::make_shared<SimulatedAudioBackend>(id.vendorId, id.productId);
    if (prepare) prepare(*card);
    maker.emplace([card = card](const koru::audio::HeadsetLocation&) { return card; });
    device->PlugCable();
    Scan();
    ShowAfterFirstPass();
    page = strip->PageOfKind(kKindHeadset);
    if (page != nullptr && profile) {
      // The user's profile as a former session left it, read at connection.
      page->SetProfilePaths();
      Json::Value document = JsonFile::ReadJson(page->GetProfilePath());
      if (document.isNull()) document = JsonFile::ReadJson(page->GetDefaultTemplatePath());
      profile(document["Device"][0]);
      EXPECT_TRUE(JsonFile::WriteJson(page->GetProfilePath(), document));
    }
    Advance(tabtimer::kConnectDelayMs);
    return page;
  }

  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  template <class T = CControlUI>
  T* Find(const std::string& name) {
    // Every page has a profile panel with the same tab names: the headset's own.
    if (page != nullptr) return dynamic_cast<T*>(CPaintManagerUI::FindSubControlByName(page, name));
    return dynamic_cast<T*>(window->GetPaintManager().FindControl(name));
  }
  void Click(const std::string& name) {
    ASSERT_TRUE(Peer().ClickControl(Find(name))) << name;
    Dispatch();
  }
  // The user moves a slider: its value changes and it reports it.
  void Slide(const std::string& name, int value) {
    auto* slider = Find<CSliderUI>(name);
    ASSERT_NE(slider, nullptr) << name;
    ASSERT_TRUE(slider->IsEnabled()) << name;
    slider->SetValue(value);
    window->GetPaintManager().SendNotify(slider, DUI_MSGTYPE_VALUECHANGED);
    Dispatch();
  }
  void Pick(const std::string& combo, int item) {
    auto* box = Find<CComboUI>(combo);
    ASSERT_NE(box, nullptr) << combo;
    box->SelectItem(item);
    Dispatch();
  }
  bool Selected(const std::string& name) {
    auto* option = Find<COptionUI>(name);
    return option != nullptr && option->IsSelected();
  }
  CVoice6533ControlUI* Panel() {
    return koru::panel::PanelOf<CVoice6533ControlUI>(Find("6533_eq_option_1"), CVoice6533ControlUI::kInterface);
  }
  Json::Value Saved() { return JsonFile::ReadJson(page->GetProfilePath())["Device"][0]; }
  int Stage(const char* key) { return Saved()["SystemSetStages"][key].asInt(); }
  std::vector<int> Row(const char* list, int index) {
    const Json::Value section = Saved();
    std::vector<int> values;
    for (const Json::Value& band : section[list][index]) values.push_back(band["value"].asInt());
    return values;
  }
  std::vector<int> CardBands() {
    std::vector<int> values;
    for (int band = 1; band <= 10; ++band)
      values.push_back(std::stoi(card->Value(Flow::Playback, "EQ_Slider" + std::to_string(band))));
    return values;
  }
  static std::vector<int> Curve(int preset) {
    const auto bands = *koru::audio::FactoryPreset(preset);
    return {bands.begin(), bands.end()};
  }

  std::shared_ptr<SimulatedAudioBackend> card;
  std::optional<koru::audio::ScopedAudioBackendMaker> maker;
  CKestroUSBDevice* page = nullptr;
};

TEST_F(HeadsetSoundTest, APresetReachesTheCardAndTheProfile) {
  ASSERT_NE(Connect(), nullptr);
  Click(kEqualiserTab);
  for (int preset : {2, 5, 12}) {
    SCOPED_TRACE(preset);
    Click("6533_eq_option_" + std::to_string(preset));
    EXPECT_EQ(card->Value(Flow::Playback, "Enable_EQ_GFX"), "1");
    EXPECT_EQ(CardBands(), Curve(preset));
    EXPECT_EQ(Stage("EqType"), preset);
    EXPECT_EQ(Row("EQHzValueInfo", preset), Curve(preset));
    EXPECT_EQ(Panel()->Band(3), Curve(preset)[3]);
    EXPECT_FALSE(Find("6533_eq_hz_slider_0")->IsEnabled()) << "a factory curve is not edited";
    EXPECT_FALSE(Find("custom_eq_option_layout")->IsEnabled());
  }
}

TEST_F(HeadsetSoundTest, ARefusedCurveChangesNothing) {
  ASSERT_NE(Connect(), nullptr);
  Click(kEqualiserTab);
  Click("6533_eq_option_3");
  card->FailWrites("EQ_Slider7");
  Click("6533_eq_option_2");
  EXPECT_EQ(CardBands(), Curve(3)) << "the old curve is written back";
  EXPECT_EQ(Stage("EqType"), 3);
  EXPECT_TRUE(Selected("6533_eq_option_3"));
  EXPECT_FALSE(Selected("6533_eq_option_2"));
  EXPECT_EQ(Panel()->Band(0), Curve(3)[0]);
}

TEST_F(HeadsetSoundTest, CustomPresetsAreSavedOverwrittenAndDeletedWithTheirCurves) {
  ASSERT_NE(Connect(), nullptr);
  Click(kEqualiserTab);
  Click("6533_eq_option_13");
  ASSERT_TRUE(Find("6533_eq_hz_slider_0")->IsEnabled());
  CControlUI* name = Find("custom_eq_name_edit");
  ASSERT_NE(name, nullptr);
  const std::vector<std::pair<std::string, int>> presets = {{"Bass", 6}, {"Voice", -4}, {"Game", 9}};
  for (const auto& [text, gain] : presets) {
    Slide("6533_eq_hz_slider_0", gain);
    name->SetText(text);
    Click("hs_EQ_btn_save");
  }
  CVoice6533ControlUI* panel = Panel();
  ASSERT_EQ(panel->CustomCount(), 3);
  EXPECT_EQ(panel->SelectedCustom(), 2);
  EXPECT_EQ(name->GetRawText(), "") << "the name field is cleared once saved";
  EXPECT_EQ(Saved()["CustomEQNameInfo"][1]["Name"].asString(), "Voice");
  EXPECT_EQ(Row("CustomEQHzValueInfo", 1)[0], -4);
  EXPECT_EQ(card->Value(Flow::Playback, "EQ_Slider1"), "9");

  // A name already there, in other letters' case, is refused.
  koru::IHeadsetAudio* audio = page->HeadsetAudio();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->SaveCustomPreset("vOICE"), 0);
  EXPECT_EQ(panel->CustomCount(), 3);

  // Picking a preset plays its curve; no name overwrites it.
  Pick("custom_eq_name_combo", 0);
  EXPECT_EQ(card->Value(Flow::Playback, "EQ_Slider1"), "6");
  Slide("6533_eq_hz_slider_1", 11);
  Click("hs_EQ_btn_save");
  EXPECT_EQ(Row("CustomEQHzValueInfo", 0)[1], 11);
  EXPECT_EQ(panel->CustomCount(), 3);

  // Deleting the first takes its curve too: the others keep theirs, and the
  // curve shown next is the one the card plays.
  Click("hs_EQ_btn_delete");
  ASSERT_EQ(panel->CustomCount(), 2);
  EXPECT_EQ(panel->CustomName(0), "Voice");
  EXPECT_EQ(Saved()["CustomEQNameInfo"].size(), 2u);
  EXPECT_EQ(Saved()["CustomEQHzValueInfo"].size(), 2u);
  EXPECT_EQ(Row("CustomEQHzValueInfo", 0)[0], -4);
  EXPECT_EQ(Row("CustomEQHzValueInfo", 1)[0], 9);
  EXPECT_EQ(panel->Band(0), -4);
  EXPECT_EQ(card->Value(Flow::Playback, "EQ_Slider1"), "-4");

  // The last one gone, the headset is back on preset 1.
  Click("hs_EQ_btn_delete");
  Click("hs_EQ_btn_delete");
  EXPECT_EQ(panel->CustomCount(), 0);
  EXPECT_EQ(Stage("EqType"), 1);
  EXPECT_TRUE(Selected("6533_eq_option_1"));
  EXPECT_FALSE(Find("custom_eq_option_layout")->IsEnabled());
  EXPECT_EQ(CardBands(), Row("EQHzValueInfo", 1));
}

TEST_F(HeadsetSoundTest, TwentyCustomPresetsAreTheMost) {
  ASSERT_NE(Connect(), nullptr);
  koru::IHeadsetAudio* audio = page->HeadsetAudio();
  ASSERT_NE(audio, nullptr);
  Click(kEqualiserTab);
  Click("6533_eq_option_13");
  for (int i = 0; i < koru::kMaxCustomPresets; ++i) ASSERT_EQ(audio->SaveCustomPreset("p" + std::to_string(i)), 1);
  EXPECT_EQ(audio->SaveCustomPreset("one more"), -1);
  EXPECT_EQ(Panel()->CustomCount(), koru::kMaxCustomPresets);
  EXPECT_EQ(Saved()["CustomEQNameInfo"].size(), Json::ArrayIndex(koru::kMaxCustomPresets));
}

TEST_F(HeadsetSoundTest, TheMicrophoneAndItsMonitoringReachTheCard) {
  ASSERT_NE(Connect(), nullptr);
  Click(kEqualiserTab);
  Slide("6533_MicIn_slider", 37);
  EXPECT_EQ(card->Value(Flow::Capture, "VolumeScalarControl"), "0.37");
  EXPECT_EQ(Stage("MicInValue"), 37);
  EXPECT_EQ(Find("6533_MicIn_db_text")->GetText(), "-3.12 dB");
  ASSERT_TRUE(Selected("6533_MicIn_option"));
  Click("6533_MicIn_option");
  EXPECT_EQ(card->Value(Flow::Capture, "MuteControl"), "1");
  EXPECT_EQ(Stage("MicInSelect"), 0);

  Click("6533_MicMoniter_option");  // the simulated headset starts with monitoring muted
  EXPECT_EQ(card->Value(Flow::Capture, "AAMuteControl"), "0");
  EXPECT_EQ(Stage("MicMoniterSelect"), 1);
  Slide("6533_MicMoniter_slider", 64);
  EXPECT_EQ(card->Value(Flow::Capture, "AAVolumeScalarControl"), "0.64");
  EXPECT_EQ(Stage("MicMoniterValue"), 64);
}

// The mute flips only once the card took it; a refused level leaves the profile.
TEST_F(HeadsetSoundTest, ARefusedMicrophoneChangeShowsTheOldState) {
  ASSERT_NE(Connect(), nullptr);
  Click(kEqualiserTab);
  Slide("6533_MicIn_slider", 40);
  card->FailWrites("MuteControl");
  card->FailWrites("VolumeScalarControl");
  Click("6533_MicIn_option");
  EXPECT_TRUE(Selected("6533_MicIn_option")) << "the switch shows the microphone still on";
  EXPECT_EQ(card->Value(Flow::Capture, "MuteControl"), "0");
  EXPECT_EQ(Stage("MicInSelect"), 1);
  Slide("6533_MicIn_slider", 90);
  EXPECT_EQ(Find<CSliderUI>("6533_MicIn_slider")->GetValue(), 40);
  EXPECT_EQ(Stage("MicInValue"), 40);
}

// A read that fails at connection keeps the user's level: nothing is written over it.
TEST_F(HeadsetSoundTest, AFailedReadAtConnectionKeepsTheUsersLevel) {
  ASSERT_NE(Connect([](SimulatedAudioBackend& c) { c.FailReads("VolumeScalarControl"); },
                    [](Json::Value& section) { section["SystemSetStages"]["MicInValue"] = 80; }),
            nullptr);
  for (const std::string& call : card->Calls())
    EXPECT_FALSE(call.starts_with("write capture VolumeScalarControl")) << call;
  EXPECT_EQ(card->Value(Flow::Capture, "VolumeScalarControl"), "0.5");
  Click(kEqualiserTab);
  EXPECT_EQ(Find<CSliderUI>("6533_MicIn_slider")->GetValue(), 80);
}

TEST_F(HeadsetSoundTest, TheVoiceChangerAndItsVoices) {
  ASSERT_NE(Connect(), nullptr);
  Click(kVoiceTab);
  EXPECT_FALSE(Find("magic_option_layout")->IsEnabled()) << "voices wait for the changer";
  Click("magic_enable_option");
  EXPECT_EQ(card->Value(Flow::Capture, "Enable_MAGICVOICE"), "1");
  EXPECT_EQ(card->Value(Flow::Capture, "Enable_MICECHO"), "0");
  EXPECT_EQ(Stage("MagicEnable"), 1);
  ASSERT_TRUE(Find("magic_option_layout")->IsEnabled());
  Click("magic_option_4");
  EXPECT_EQ(card->Value(Flow::Capture, "MagicVoice_Selection"), "3");
  EXPECT_EQ(Stage("MagicType"), 4);

  card->FailWrites("MagicVoice_Selection");
  Click("magic_option_2");
  EXPECT_TRUE(Selected("magic_option_4"));
  EXPECT_EQ(Stage("MagicType"), 4);
}

// What the card cannot do is shown unavailable, never pretended.
TEST_F(HeadsetSoundTest, MissingFeaturesAreShownUnavailable) {
  ASSERT_NE(Connect([](SimulatedAudioBackend& c) {
              c.SetFeatureAnswer(Flow::Playback, "0,0,0,0,0,0,0");
              c.SetFeatureAnswer(Flow::Capture, "0,0,0,0,0,0,0");
              c.RemoveProperty(Flow::Capture, "GetAAMaxVol");
            }),
            nullptr);
  Click(kVoiceTab);
  EXPECT_FALSE(Find("magic_enable_option")->IsEnabled());
  EXPECT_TRUE(Find("magic_unavailable")->IsVisible());
  Click(kEqualiserTab);
  EXPECT_FALSE(Find("6533_monitor_layout")->IsEnabled());
  EXPECT_TRUE(Find("6533_mic_layout")->IsEnabled());
  // The curves are kept with the profile though nothing reaches the sound.
  EXPECT_TRUE(Find("6533_eq_unavailable")->IsVisible());
  card->ClearCalls();
  Click("6533_eq_option_4");
  EXPECT_EQ(Stage("EqType"), 4);
  for (const std::string& call : card->Calls()) EXPECT_EQ(call.find("EQ_"), std::string::npos) << call;
  Click("Virtual7.1_Op_tab");
  EXPECT_TRUE(Find("virtual_surround_unavailable")->IsVisible());
}

// Filling the panels never reaches their handlers: connecting writes nothing to the card.
TEST_F(HeadsetSoundTest, FillingThePanelsWritesNothing) {
  ASSERT_NE(Connect({},
                    [](Json::Value& section) {
                      section["SystemSetStages"]["EqType"] = 7;
                      section["SystemSetStages"]["MagicEnable"] = 1;
                    }),
            nullptr);
  Click(kEqualiserTab);
  Click(kVoiceTab);
  for (const std::string& call : card->Calls()) EXPECT_FALSE(call.starts_with("write")) << call;
  EXPECT_TRUE(Selected("6533_eq_option_7"));
}

// A replugged headset's card is opened afresh and read again; its values win
// over what the page showed before.
TEST_F(HeadsetSoundTest, AReplugOpensTheCardAgain) {
  ASSERT_NE(Connect(), nullptr);
  auto device = devices.back();
  device->UnplugCable();
  card->SetPresent(false);
  Scan();
  card->SetPresent(true);
  // Meanwhile another program turned the microphone down.
  ASSERT_EQ(card->Open({device->CableIdentity().vendorId, device->CableIdentity().productId, {}}),
            koru::audio::AudioResult::Ok);
  AudioDevice capture;
  ASSERT_EQ(card->DeviceAt(Flow::Capture, 0, capture), koru::audio::AudioResult::Ok);
  ASSERT_EQ(card->Write(capture, "VolumeScalarControl", -1, 0.25f), koru::audio::AudioResult::Ok);
  card->ClearCalls();
  device->PlugCable();
  Scan();
  Advance(tabtimer::kConnectDelayMs);
  page = strip->PageOfKind(kKindHeadset);
  ASSERT_NE(page, nullptr);
  const auto calls = card->Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "open");
  Click(kEqualiserTab);
  EXPECT_EQ(Find<CSliderUI>("6533_MicIn_slider")->GetValue(), 25);
}

}  // namespace
