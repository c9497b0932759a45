/*
 * Keeps a headset page's sound values in step between its profile, its sound card bridge and its
 * two panels. Start replaces the bridge and may set readPending_; the next LoadFromProfile then
 * takes stages, curve and custom names from the profile and overwrites the stages and curve once
 * with the card's state. Most operations write to the bridge first and pass the result to Took,
 * which refreshes the panels from the unchanged values on failure. On success the member values
 * change, Store copies the stages into the profile and saves it, and Refresh refills the panels.
 * Custom presets live in the profile as a list of names and a list of curves that share one index.
 */
#include "devices/HeadsetAudio.h"

#include <algorithm>
#include <cctype>

#include "audio/AudioBackends.h"
#include "platform/DebugOutput.h"
#include "profiles/CHs6533Profiledata.h"
#include "toolkit/core/CControlUI.h"

namespace koru {

using audio::Bands;
using audio::WriteResult;

namespace {

constexpr std::string_view kVoiceItem = "Voice6533ControlItem";
constexpr std::string_view kMagicItem = "MagicControlItem";

// Custom preset names are compared without regard to case (ASCII letters).
bool SameName(std::string_view a, std::string_view b) {
  // The four-iterator std::equal returns false when the lengths differ. So "EQ" matches "eq", but
  // "EQ" does not match "EQ1".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::optional<Bands> AsBands(const std::vector<int>& values) {
  // A curve of any other length gives nullopt. Callers then keep their current curve, either
  // through value_or or by skipping the assignment.
  if (values.size() != static_cast<size_t>(audio::kEqualiserBands)) return std::nullopt;
  Bands bands{};
  std::copy(values.begin(), values.end(), bands.begin());
  return bands;
}

}  // namespace

// Until the headset connects the bridge is off: every choice stays in the profile alone.
HeadsetAudio::HeadsetAudio(Host host)
    : host_(std::move(host)), bridge_(std::make_unique<audio::AudioBridge>(nullptr)) {}

void HeadsetAudio::BindPanels() {
  // Panels are looked up again on each call while still null. A panel that appears later is
  // therefore bound by a later Refresh.
  if (!host_.find || host_.page == nullptr) return;
  if (voicePanel_ == nullptr) {
    CControlUI* control = host_.find(kVoiceItem);
    voicePanel_ = control != nullptr ? static_cast<IVoicePanel*>(control->GetInterface(kVoicePanelInterface)) : nullptr;
    if (voicePanel_ != nullptr) voicePanel_->BindVoicePage(*host_.page, host_.kind);
  }
  if (magicPanel_ == nullptr) {
    CControlUI* control = host_.find(kMagicItem);
    magicPanel_ = control != nullptr ? static_cast<IMagicPanel*>(control->GetInterface(kMagicPanelInterface)) : nullptr;
    if (magicPanel_ != nullptr) magicPanel_->BindMagicPage(*host_.page, host_.kind);
  }
}

void HeadsetAudio::Start(const audio::HeadsetLocation& headset) {
  // A card found afresh at every connection: a replugged headset's card may have another number.
  bridge_ = std::make_unique<audio::AudioBridge>(audio::MakeAudioBackend(headset));
  if (!bridge_->StartUp(headset))
    DebugOutput("headset: its sound card was not found; the sound settings stay as saved");
  // The read is armed only when the bridge came up. If the card was not found, the profile's
  // values stand.
  readPending_ = bridge_->IsOn();
}

void HeadsetAudio::LoadFromProfile() {
  CHs6533Profiledata* profile = host_.profile ? host_.profile() : nullptr;
  if (profile == nullptr) return;
  stages_ = profile->GetSystemSetStages();
  // The curve comes from custom slot customEqSelectIndex when the custom preset is chosen, and
  // from the profile's curve for eqType otherwise.
  const std::vector<int> curve = stages_.eqType == audio::kCustomPreset
                                     ? profile->GetCustomEqValues(stages_.customEqSelectIndex)
                                     : profile->GetEqValues(stages_.eqType);
  // A curve of the wrong length leaves bands_ as it was.
  if (const auto bands = AsBands(curve)) bands_ = *bands;
  names_ = profile->GetCustomEqNames();
  if (readPending_) {
    // The flag is cleared before the read, so the card's state is read once per Start.
    readPending_ = false;
    bridge_->ReadState(stages_, bands_);
  }
}

AudioAvailability HeadsetAudio::Availability() const {
  // When the bridge is off, every feature reports false.
  if (!bridge_->IsOn()) return {};
  const audio::AudioFeatures& f = bridge_->Features();
  return {f.microphone, f.monitoring, f.equaliser, f.surround, f.voiceChanger};
}

void HeadsetAudio::Refresh() {
  BindPanels();
  const AudioAvailability availability = Availability();
  if (voicePanel_ != nullptr) {
    voicePanel_->ShowAvailability(availability);
    voicePanel_->ShowMicrophone(stages_.micInSelect != 0, stages_.micInValue);
    voicePanel_->ShowMonitoring(stages_.micMonitorSelect != 0, stages_.micMonitorValue);
    voicePanel_->ShowCustomPresets(names_, stages_.customEqSelectIndex);
    voicePanel_->ShowPreset(stages_.eqType);
    voicePanel_->ShowBands(bands_);
    voicePanel_->ShowLevels(bridge_->Levels().micDb, bridge_->Levels().monitorDb);
  }
  if (magicPanel_ != nullptr) {
    magicPanel_->ShowAvailability(availability);
    magicPanel_->ShowEnabled(stages_.magicEnable != 0);
    magicPanel_->ShowVoice(stages_.magicType);
  }
}

bool HeadsetAudio::Took(WriteResult result) {
  // Any result other than Failed counts as taken.
  if (result != WriteResult::Failed) return true;
  DebugOutput("headset: the change was refused; the settings stay as they were");
  Refresh();
  return false;
}

void HeadsetAudio::Store() {
  CHs6533Profiledata* profile = host_.profile ? host_.profile() : nullptr;
  if (profile == nullptr) return;
  profile->SetSystemSetStages(stages_);
  if (host_.save) host_.save();
}

int HeadsetAudio::SelectedCustom() const {
  const int selected = voicePanel_ != nullptr ? voicePanel_->SelectedCustom() : stages_.customEqSelectIndex;
  // The panel's selection wins when a panel is bound. Example: with 3 names, a selection of 3 or
  // any negative value gives -1.
  return selected >= 0 && selected < static_cast<int>(names_.size()) ? selected : -1;
}

void HeadsetAudio::SelectPreset(int preset) {
  // A preset outside kFirstPreset..kCustomPreset is ignored, and nothing is refreshed.
  if (preset < audio::kFirstPreset || preset > audio::kCustomPreset) return;
  CHs6533Profiledata* profile = host_.profile ? host_.profile() : nullptr;
  if (preset == audio::kCustomPreset) {
    // The custom curve selected, or the curve as it is when none is.
    const int selected = SelectedCustom();
    Bands curve = bands_;
    if (selected >= 0 && profile != nullptr) curve = AsBands(profile->GetCustomEqValues(selected)).value_or(bands_);
    // With no custom preset selected, nothing reaches the card. The preset becomes the custom one
    // with index -1, and the curve stays unchanged.
    if (selected >= 0 && !Took(bridge_->ApplyBands(curve, bands_))) return;
    stages_.eqType = preset;
    stages_.customEqSelectIndex = selected;
    bands_ = curve;
  } else {
    const Bands curve = *audio::FactoryPreset(preset);
    if (!Took(bridge_->ApplyBands(curve, bands_))) return;
    stages_.eqType = preset;
    bands_ = curve;
    // The factory curve also replaces the profile's curve for this preset, so the next
    // LoadFromProfile reads it back.
    if (profile != nullptr) profile->SetEqValues(preset, std::vector<int>(curve.begin(), curve.end()));
  }
  Store();
  Refresh();
}

void HeadsetAudio::ChangeBand(int band, int value) {
  if (band < 0 || band >= audio::kEqualiserBands || value < audio::kMinBandGain || value > audio::kMaxBandGain) {
    // An out-of-range band or gain writes nothing. Refresh puts the panel's sliders back to the
    // stored curve.
    Refresh();
    return;
  }
  if (!Took(bridge_->WriteBand(band, value))) return;
  bands_[static_cast<size_t>(band)] = value;
  // Moving a band makes the curve the user's own, no saved preset of it chosen yet.
  if (stages_.eqType != audio::kCustomPreset) {
    stages_.eqType = audio::kCustomPreset;
    stages_.customEqSelectIndex = -1;
    Store();
    Refresh();
    return;
  }
  // Already custom: the change is only saved, and the panels are not refilled.
  Store();
}

void HeadsetAudio::SelectCustomPreset(int index) {
  if (index < 0 || index >= static_cast<int>(names_.size())) return;
  CHs6533Profiledata* profile = host_.profile ? host_.profile() : nullptr;
  const std::optional<Bands> curve = profile != nullptr ? AsBands(profile->GetCustomEqValues(index)) : std::nullopt;
  // An out-of-range index, a missing profile or a curve of the wrong length returns silently, with
  // no refresh.
  if (!curve) return;
  if (!Took(bridge_->ApplyBands(*curve, bands_))) return;
  bands_ = *curve;
  stages_.eqType = audio::kCustomPreset;
  stages_.customEqSelectIndex = index;
  Store();
  Refresh();
}

void HeadsetAudio::SetMicrophoneOn(bool on) {
  // The bridge takes a mute flag, so the choice is inverted.
  if (!Took(bridge_->SetMicrophoneMuted(!on))) return;
  stages_.micInSelect = on ? 1 : 0;
  Store();
}

void HeadsetAudio::SetMicrophoneLevel(int level) {
  // The range check short-circuits, so a level outside 0..100 never reaches the bridge.
  if (level < 0 || level > 100 || !Took(bridge_->SetMicrophoneLevel(level))) return;
  stages_.micInValue = level;
  Store();
  // After a level change, only the level texts are refilled, not the whole panel.
  if (voicePanel_ != nullptr) voicePanel_->ShowLevels(bridge_->Levels().micDb, bridge_->Levels().monitorDb);
}

void HeadsetAudio::SetMonitoringOn(bool on) {
  if (!Took(bridge_->SetMonitoringMuted(!on))) return;
  stages_.micMonitorSelect = on ? 1 : 0;
  Store();
}

void HeadsetAudio::SetMonitoringLevel(int level) {
  if (level < 0 || level > 100 || !Took(bridge_->SetMonitoringLevel(level))) return;
  stages_.micMonitorValue = level;
  Store();
  if (voicePanel_ != nullptr) voicePanel_->ShowLevels(bridge_->Levels().micDb, bridge_->Levels().monitorDb);
}

void HeadsetAudio::SetVoiceChanger(bool on) {
  if (!Took(bridge_->SetVoiceChanger(on))) return;
  stages_.magicEnable = on ? 1 : 0;
  Store();
  Refresh();
}

void HeadsetAudio::SelectVoice(int voice) {
  if (voice < 1 || voice > audio::kVoiceCount || !Took(bridge_->SetVoice(voice))) return;
  stages_.magicType = voice;
  Store();
  Refresh();
}

// Example: with names {"Rock","Jazz"}, the name "jazz" returns 0 and changes nothing. The name
// "Pop" is appended at index 2; the names are saved first, then the curve at slot 2. eqType is not
// touched here.
int HeadsetAudio::SaveCustomPreset(const std::string& name) {
  CHs6533Profiledata* profile = host_.profile ? host_.profile() : nullptr;
  if (profile == nullptr) return -1;
  const Bands curve = voicePanel_ != nullptr ? voicePanel_->Bands() : bands_;
  const std::vector<int> values(curve.begin(), curve.end());
  int index = SelectedCustom();
  if (name.empty()) {
    if (index < 0) return -1;
  } else {
    // At kMaxCustomPresets (20) names, the function returns -1 before checking for a duplicate.
    if (static_cast<int>(names_.size()) >= kMaxCustomPresets) return -1;
    for (const std::string& existing : names_)
      if (SameName(existing, name)) return 0;
    names_.push_back(name);
    index = static_cast<int>(names_.size()) - 1;
    profile->SetCustomEqNames(names_);
  }
  profile->SetCustomEqValues(index, values);
  bands_ = curve;
  stages_.customEqSelectIndex = index;
  Store();
  // The typed name is cleared only after a successful save.
  if (voicePanel_ != nullptr) voicePanel_->SetNameText({});
  Refresh();
  return 1;
}

void HeadsetAudio::DeleteCustomPreset() {
  CHs6533Profiledata* profile = host_.profile ? host_.profile() : nullptr;
  const int index = SelectedCustom();
  if (profile == nullptr || index < 0) return;
  // The name and its curve go together, so the presets after it keep theirs.
  names_.erase(names_.begin() + index);
  profile->SetCustomEqNames(names_);
  profile->RemoveCustomEqValues(index);
  // The old curve is kept to pass to ApplyBands with the new one, as the other curve writes do.
  const Bands previous = bands_;
  // When no name is left, the first preset comes back: the profile's curve for it, or the factory
  // curve when that has the wrong length. Otherwise the first remaining custom preset becomes the
  // selected one.
  if (names_.empty()) {
    stages_.eqType = audio::kFirstPreset;
    stages_.customEqSelectIndex = -1;
    bands_ = AsBands(profile->GetEqValues(audio::kFirstPreset)).value_or(*audio::FactoryPreset(audio::kFirstPreset));
  } else {
    stages_.customEqSelectIndex = 0;
    bands_ = AsBands(profile->GetCustomEqValues(0)).value_or(bands_);
  }
  // The curve shown is the one the headset plays.
  if (bridge_->ApplyBands(bands_, previous) == WriteResult::Failed)
    DebugOutput("headset: the equaliser curve after the deletion was refused");
  // Unlike the other operations, a refused write here is only logged, and the deletion is stored
  // anyway.
  Store();
  Refresh();
}

}  // namespace koru
