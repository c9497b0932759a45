/*
 * Shows the headset page's audio values on controls looked up by name, and passes the user's
 * changes back to the page. Fills write sliders and the name edit inside a SilentFill scope on the
 * control's manager. The On… handlers read the control's current state and call the matching
 * IHeadsetAudio operation from PageAudio(), doing nothing when there is none. Every control is
 * looked up on each call, and a missing control is skipped rather than failing. BindVoicePage
 * binds the page, keeps the device kind and claims the option groups once.
 */
#include "editors/CVoice6533ControlUI.h"

#include "editors/PanelControls.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/CPaintManagerUI.h"

namespace {

// These are the layout's control names. Preset options and band sliders add a number suffix
// through Numbered, e.g. band 3 is "6533_eq_hz_slider_3".
constexpr std::string_view kPresetPrefix = "6533_eq_option_";
constexpr std::string_view kBandPrefix = "6533_eq_hz_slider_";
constexpr std::string_view kCustomLayout = "custom_eq_option_layout";
constexpr std::string_view kCustomCombo = "custom_eq_name_combo";
constexpr std::string_view kNameEdit = "custom_eq_name_edit";
constexpr std::string_view kMicOption = "6533_MicIn_option";
constexpr std::string_view kMonitorOption = "6533_MicMoniter_option";
constexpr std::string_view kMicSlider = "6533_MicIn_slider";
constexpr std::string_view kMonitorSlider = "6533_MicMoniter_slider";
constexpr std::string_view kMicDb = "6533_MicIn_db_text";
constexpr std::string_view kMonitorDb = "6533_MicMoniter_db_text";
constexpr std::string_view kMicLayout = "6533_mic_layout";
constexpr std::string_view kMonitorLayout = "6533_monitor_layout";
constexpr std::string_view kMicUnavailable = "6533_mic_unavailable";
constexpr std::string_view kEqualiserUnavailable = "6533_eq_unavailable";

std::string Numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

// A missing slider reads -1, so a caller that must tell it apart from a real value also checks the
// slider, as OnBandMoved does.
int ValueOf(const CSliderUI* slider) { return slider != nullptr ? slider->GetValue() : -1; }

void SetValue(CSliderUI* slider, int value) {
  if (slider == nullptr) return;
  // The guard needs the slider's manager, so a null slider returns before one is made; the guard
  // lasts until the function returns and so covers the SetValue.
  CPaintManagerUI::SilentFill silent(slider->GetManager());
  slider->SetValue(value);
}

}  // namespace

std::string CVoice6533ControlUI::GetClass() const { return std::string(kInterface) + "UI"; }

void* CVoice6533ControlUI::GetInterface(std::string_view name) {
  // The IVoicePanel name returns a pointer cast to that base, which can differ from this under
  // multiple inheritance, so callers must use it as an IVoicePanel*.
  if (name == kInterface) return this;
  if (name == koru::kVoicePanelInterface) return static_cast<koru::IVoicePanel*>(this);
  return CHorizontalLayoutUI::GetInterface(name);
}

template <class T>
T* CVoice6533ControlUI::Find(std::string_view name) const {
  return koru::panel::Find<T>(this, name);
}

CSliderUI* CVoice6533ControlUI::BandSlider(int band) const { return Find<CSliderUI>(Numbered(kBandPrefix, band)); }

void CVoice6533ControlUI::OwnOptionGroups() {
  // The flag makes repeated binds claim the option groups only once.
  if (groupsOwned_) return;
  groupsOwned_ = true;
  koru::panel::OwnOptionGroups(this);
}

// ---- Filling

void CVoice6533ControlUI::BindVoicePage(const koru::IPanelPage& page, int kind) {
  BindPage(page);
  kind_ = kind;
  OwnOptionGroups();
}

void CVoice6533ControlUI::ShowAvailability(const koru::AudioAvailability& availability) {
  // Enabling and the unavailable notes follow the flags separately: the monitoring layout has no
  // unavailable note, and the equaliser flag only shows or hides its note.
  availability_ = availability;
  koru::panel::SetEnabled(Find(kMicLayout), availability.microphone);
  koru::panel::SetEnabled(Find(kMonitorLayout), availability.monitoring);
  koru::panel::SetVisible(Find(kMicUnavailable), !availability.microphone);
  koru::panel::SetVisible(Find(kEqualiserUnavailable), !availability.equaliser);
}

void CVoice6533ControlUI::ShowPreset(int preset) {
  // A preset outside 0..kHeadsetPresets is stored as 0. Options exist only for 1..kHeadsetPresets,
  // so ShowPreset(-1) stores 0 and leaves every option unchecked. The custom curve is the last
  // preset, and only it enables the custom layout and the band sliders.
  preset_ = preset >= 0 && preset <= koru::kHeadsetPresets ? preset : 0;
  for (int n = 1; n <= koru::kHeadsetPresets; ++n)
    koru::panel::SetChecked(Find(Numbered(kPresetPrefix, n)), n == preset_);
  const bool custom = preset_ == koru::kHeadsetPresets;
  koru::panel::SetEnabled(Find(kCustomLayout), custom);
  for (int band = 0; band < koru::kHeadsetBands; ++band) koru::panel::SetEnabled(BandSlider(band), custom);
}

void CVoice6533ControlUI::ShowBands(const std::array<int, koru::kHeadsetBands>& bands) {
  for (int band = 0; band < koru::kHeadsetBands; ++band) SetValue(BandSlider(band), bands[static_cast<size_t>(band)]);
}

std::array<int, koru::kHeadsetBands> CVoice6533ControlUI::Bands() const {
  // A missing slider leaves its band at 0 here, while Band() reports -1 for it.
  std::array<int, koru::kHeadsetBands> bands{};
  for (int band = 0; band < koru::kHeadsetBands; ++band)
    if (const CSliderUI* slider = BandSlider(band)) bands[static_cast<size_t>(band)] = slider->GetValue();
  return bands;
}

int CVoice6533ControlUI::Band(int band) const { return ValueOf(BandSlider(band)); }

void CVoice6533ControlUI::ShowMicrophone(bool on, int level) {
  koru::panel::SetChecked(Find(kMicOption), on);
  SetValue(Find<CSliderUI>(kMicSlider), level);
}

void CVoice6533ControlUI::ShowMonitoring(bool on, int level) {
  koru::panel::SetChecked(Find(kMonitorOption), on);
  SetValue(Find<CSliderUI>(kMonitorSlider), level);
}

void CVoice6533ControlUI::ShowCustomPresets(const std::vector<std::string>& names, int selected) {
  CComboUI* combo = Find<CComboUI>(kCustomCombo);
  koru::panel::FillCombo(combo, names, nullptr, false);
  koru::panel::SelectIn(combo, selected);
}

int CVoice6533ControlUI::SelectedCustom() const { return koru::panel::SelectedIn(Find<CComboUI>(kCustomCombo)); }

int CVoice6533ControlUI::CustomCount() const {
  const CComboUI* combo = Find<CComboUI>(kCustomCombo);
  return combo != nullptr ? combo->GetCount() : 0;
}

std::string CVoice6533ControlUI::CustomName(int index) const {
  CComboUI* combo = Find<CComboUI>(kCustomCombo);
  // It returns the item's user data rather than its shown text, and "" when the combo is missing
  // or the index is out of range.
  if (combo == nullptr || index < 0 || index >= combo->GetCount()) return {};
  return combo->GetItemAt(index)->GetUserData();
}

std::string CVoice6533ControlUI::NameText() const {
  const CControlUI* edit = Find(kNameEdit);
  return edit != nullptr ? edit->GetRawText() : std::string();
}

void CVoice6533ControlUI::SetNameText(const std::string& text) {
  if (CControlUI* edit = Find(kNameEdit)) {
    CPaintManagerUI::SilentFill silent(edit->GetManager());
    edit->SetText(text);
  }
}

void CVoice6533ControlUI::ShowLevels(const std::string& microphoneDb, const std::string& monitoringDb) {
  const auto show = [this](std::string_view name, const std::string& db) {
    // An empty level clears the label; otherwise the unit is appended, e.g. "-6" shows "-6 dB".
    if (CControlUI* label = Find(name)) label->SetText(db.empty() ? std::string() : db + " dB");
  };
  show(kMicDb, microphoneDb);
  show(kMonitorDb, monitoringDb);
}

// ---- The user's actions

void CVoice6533ControlUI::OnPresetSelected(int preset) {
  // The handler can come from an option that was just unchecked; only a checked option reaches the
  // page, so the page hears just the new preset.
  if (!koru::panel::IsChecked(Find(Numbered(kPresetPrefix, preset)))) return;
  if (koru::IHeadsetAudio* audio = PageAudio()) audio->SelectPreset(preset);
}

void CVoice6533ControlUI::OnBandMoved(int band) {
  const int value = Band(band);
  // It returns only when the slider itself is missing; a present slider whose value is -1 is still
  // sent.
  if (value == -1 && BandSlider(band) == nullptr) return;
  if (koru::IHeadsetAudio* audio = PageAudio()) audio->ChangeBand(band, value);
}

void CVoice6533ControlUI::OnCustomPicked() {
  const int index = SelectedCustom();
  if (index < 0) return;
  // Clearing the name before selecting makes a later OnSaveCustom with no name overwrite the
  // picked preset instead of saving a new one.
  SetNameText({});
  if (koru::IHeadsetAudio* audio = PageAudio()) audio->SelectCustomPreset(index);
}

void CVoice6533ControlUI::OnMicrophoneSwitched() {
  if (koru::IHeadsetAudio* audio = PageAudio()) audio->SetMicrophoneOn(koru::panel::IsChecked(Find(kMicOption)));
}

void CVoice6533ControlUI::OnMonitoringSwitched() {
  if (koru::IHeadsetAudio* audio = PageAudio()) audio->SetMonitoringOn(koru::panel::IsChecked(Find(kMonitorOption)));
}

void CVoice6533ControlUI::OnMicrophoneLevel() {
  const CSliderUI* slider = Find<CSliderUI>(kMicSlider);
  koru::IHeadsetAudio* audio = PageAudio();
  if (slider != nullptr && audio != nullptr) audio->SetMicrophoneLevel(slider->GetValue());
}

void CVoice6533ControlUI::OnMonitoringLevel() {
  const CSliderUI* slider = Find<CSliderUI>(kMonitorSlider);
  koru::IHeadsetAudio* audio = PageAudio();
  if (slider != nullptr && audio != nullptr) audio->SetMonitoringLevel(slider->GetValue());
}

void CVoice6533ControlUI::OnSaveCustom(koru::DialogOwner owner) {
  koru::IHeadsetAudio* audio = PageAudio();
  if (audio == nullptr) return;
  // Only a result of 0 is told, with "message_text_5"; every other result is silent.
  if (audio->SaveCustomPreset(NameText()) == 0) TellOnPage(owner, "message_text_5");
}

void CVoice6533ControlUI::OnDeleteCustom() {
  if (koru::IHeadsetAudio* audio = PageAudio()) audio->DeleteCustomPreset();
}
