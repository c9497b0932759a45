#pragma once
// The headset's equaliser and microphone panel: thirteen preset options (13
// the user's own curve), ten band sliders, the named custom presets, and the
// microphone's and its monitoring's switch and level. It shows what its page
// fills in (IVoicePanel, silently) and hands the user's actions to the page's
// sound operations (IHeadsetAudio); the main window routes the controls'
// notifications to the On… handlers.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "devices/IAudioPanel.h"
#include "editors/CEditorPanel.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"

class COptionUI;
class CSliderUI;

class CVoice6533ControlUI : public CHorizontalLayoutUI, public koru::CEditorPanel, public koru::IVoicePanel {
 public:
  static constexpr std::string_view kInterface = "Voice6533Control";

  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;

  // ---- IVoicePanel (silent fills)
  void BindVoicePage(const koru::IPanelPage& page, int kind) override;
  void ShowAvailability(const koru::AudioAvailability& availability) override;
  void ShowPreset(int preset) override;
  void ShowBands(const std::array<int, koru::kHeadsetBands>& bands) override;
  std::array<int, koru::kHeadsetBands> Bands() const override;
  void ShowMicrophone(bool on, int level) override;
  void ShowMonitoring(bool on, int level) override;
  void ShowCustomPresets(const std::vector<std::string>& names, int selected) override;
  int SelectedCustom() const override;
  std::string NameText() const override;
  void SetNameText(const std::string& text) override;
  void ShowLevels(const std::string& microphoneDb, const std::string& monitoringDb) override;

  int Preset() const { return preset_; }
  int DeviceKind() const { return kind_; }
  // A band's slider value; -1 without the slider.
  int Band(int band) const;
  int CustomCount() const;
  std::string CustomName(int index) const;

  // ---- The user's actions, routed by the main window
  void OnPresetSelected(int preset);  // only for the option that became selected
  void OnBandMoved(int band);
  void OnCustomPicked();
  void OnMicrophoneSwitched();
  void OnMonitoringSwitched();
  void OnMicrophoneLevel();
  void OnMonitoringLevel();
  // The name typed saves a new preset, no name overwrites the selected one;
  // a name taken is told with "message_text_5".
  void OnSaveCustom(koru::DialogOwner owner);
  void OnDeleteCustom();

 private:
  template <class T = CControlUI>
  T* Find(std::string_view name) const;
  CSliderUI* BandSlider(int band) const;
  void OwnOptionGroups();

  int kind_ = 0;
  int preset_ = 0;
  bool groupsOwned_ = false;
  koru::AudioAvailability availability_;
};
