#pragma once
// The sound half of a headset page: its own bridge to the headset's card,
// the sound values of the page (the profile's "SystemSetStages", the band
// curve, the custom presets' names) and the operations the equaliser,
// microphone and voice panels start. The page creates one, tells it when the
// device connects (Start), when the profile was loaded (LoadFromProfile) and
// when its controls are filled (Refresh); the panels reach it through
// IPanelPage::HeadsetAudio().
//
// A change is kept only when the headset took it, or when the headset lacks
// the feature (then it stays in the profile for a card that has it): a
// refused write changes nothing, saves nothing, and the panels show the old
// state again. User-interface thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioBridge.h"
#include "devices/IAudioPanel.h"
#include "profiles/ProfileRecords.h"

class CControlUI;
class CHs6533Profiledata;

namespace koru {

class HeadsetAudio final : public IHeadsetAudio {
 public:
  // What it needs of its page.
  struct Host {
    const IPanelPage* page = nullptr;
    int kind = 0;
    std::function<CControlUI*(std::string_view)> find;  // a control of the page by name
    std::function<CHs6533Profiledata*()> profile;       // null while none is loaded
    std::function<void()> save;                         // SaveProfile
  };
  explicit HeadsetAudio(Host host);

  // The headset connected: opens its card (once it is found) and reads its
  // state into the page with the next LoadFromProfile.
  void Start(const audio::HeadsetLocation& headset);
  // The page's sound values from the loaded profile, then the device's state
  // when Start asked for it.
  void LoadFromProfile();
  // The panels from the page's values (silent).
  void Refresh();

  const HeadsetSystemSetStages& Stages() const { return stages_; }
  const audio::Bands& EqBands() const { return bands_; }
  const std::vector<std::string>& CustomNames() const { return names_; }
  AudioAvailability Availability() const;

  // ---- IHeadsetAudio
  void SelectPreset(int preset) override;
  void ChangeBand(int band, int value) override;
  void SelectCustomPreset(int index) override;
  void SetMicrophoneOn(bool on) override;
  void SetMicrophoneLevel(int level) override;
  void SetMonitoringOn(bool on) override;
  void SetMonitoringLevel(int level) override;
  void SetVoiceChanger(bool on) override;
  void SelectVoice(int voice) override;
  int SaveCustomPreset(const std::string& name) override;
  void DeleteCustomPreset() override;

 private:
  void BindPanels();
  // A write's outcome: true when the change stands (done or kept); false
  // shows the old state again.
  bool Took(audio::WriteResult result);
  // The page's values into the profile, and the profile saved.
  void Store();
  int SelectedCustom() const;

  Host host_;
  std::unique_ptr<audio::AudioBridge> bridge_;
  bool readPending_ = false;
  IVoicePanel* voicePanel_ = nullptr;
  IMagicPanel* magicPanel_ = nullptr;

  HeadsetSystemSetStages stages_;
  audio::Bands bands_{};
  std::vector<std::string> names_;
};

}  // namespace koru
