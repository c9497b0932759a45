#pragma once
// The headset's sound panels as their page sees them, and the page's sound
// operations as the panels see them. The equaliser and microphone panel is
// found with GetInterface(kVoicePanelInterface) on "Voice6533ControlItem",
// the voice changer panel with GetInterface(kMagicPanelInterface) on
// "MagicControlItem". Every panel call fills controls silently: no
// notification reaches the panel's handlers. User-interface thread only.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "audio/EqualiserPresets.h"

namespace koru {

class IPanelPage;

inline constexpr std::string_view kVoicePanelInterface = "VoicePanel";
inline constexpr std::string_view kMagicPanelInterface = "MagicPanel";

inline constexpr int kHeadsetBands = audio::kEqualiserBands;
inline constexpr int kHeadsetPresets = audio::kCustomPreset;  // the last, the user's own curve
inline constexpr int kMaxCustomPresets = 20;

// What the headset offers; a panel greys out and labels what is missing.
struct AudioAvailability {
  bool microphone = false;
  bool monitoring = false;
  bool equaliser = false;  // false: the curves are kept but do not reach the sound
  bool surround = false;
  bool voiceChanger = false;
};

class IVoicePanel {
 public:
  virtual void BindVoicePage(const IPanelPage& page, int kind) = 0;
  virtual void ShowAvailability(const AudioAvailability& availability) = 0;
  // Preset 1..13 selected (0 or above 13: none); the custom controls and the
  // band sliders are usable only while 13 is shown.
  virtual void ShowPreset(int preset) = 0;
  virtual void ShowBands(const std::array<int, kHeadsetBands>& bands) = 0;
  virtual std::array<int, kHeadsetBands> Bands() const = 0;
  virtual void ShowMicrophone(bool on, int level) = 0;
  virtual void ShowMonitoring(bool on, int level) = 0;
  // The custom presets' names in profile order, `selected` (-1 none) picked.
  virtual void ShowCustomPresets(const std::vector<std::string>& names, int selected) = 0;
  virtual int SelectedCustom() const = 0;
  // The name typed for a new custom preset.
  virtual std::string NameText() const = 0;
  virtual void SetNameText(const std::string& text) = 0;
  // The microphone's and the monitoring's level in dB, for display ("" unknown).
  virtual void ShowLevels(const std::string& microphoneDb, const std::string& monitoringDb) = 0;

 protected:
  ~IVoicePanel() = default;
};

class IMagicPanel {
 public:
  virtual void BindMagicPage(const IPanelPage& page, int kind) = 0;
  virtual void ShowAvailability(const AudioAvailability& availability) = 0;
  // The voices are usable only while the changer is on; voice 1..4, 0 none.
  virtual void ShowEnabled(bool on) = 0;
  virtual void ShowVoice(int voice) = 0;

 protected:
  ~IMagicPanel() = default;
};

// The page's sound operations, reached by the panels through IPanelPage. Each
// acts only when the headset took the change (or, for a feature it lacks,
// keeps the choice in the profile); otherwise nothing changes, nothing is
// saved, and the panels show the state as it was.
class IHeadsetAudio {
 public:
  virtual void SelectPreset(int preset) = 0;         // 1..13
  virtual void ChangeBand(int band, int value) = 0;  // 0..9
  virtual void SelectCustomPreset(int index) = 0;    // -1: none
  virtual void SetMicrophoneOn(bool on) = 0;         // not muted
  virtual void SetMicrophoneLevel(int level) = 0;    // 0..100
  virtual void SetMonitoringOn(bool on) = 0;
  virtual void SetMonitoringLevel(int level) = 0;
  virtual void SetVoiceChanger(bool on) = 0;
  virtual void SelectVoice(int voice) = 0;  // 1..4
  // The sliders' curve as a custom preset: with an empty name over the
  // selected one, else as a new one. 1 saved; 0 the name is taken (compared
  // without regard to case); -1 nothing to overwrite, or 20 presets already.
  virtual int SaveCustomPreset(const std::string& name) = 0;
  // Deletes the selected custom preset, its curve with it.
  virtual void DeleteCustomPreset() = 0;

 protected:
  ~IHeadsetAudio() = default;
};

}  // namespace koru
