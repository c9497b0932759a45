/*
 * Runs the voice changer panel by finding its controls by name and turning the page's fills into
 * checked, enabled and visible states. ShowAvailability and ShowEnabled both end in
 * UpdateVoicesEnabled, so the voice options are usable only while available_ is set and the enable
 * option is checked. The user's actions read the controls back and go to the page's audio only
 * when PageAudio returns one.
 */
#include "editors/CMagicControlUI.h"

#include "editors/PanelControls.h"
#include "toolkit/core/CPaintManagerUI.h"

namespace {

constexpr std::string_view kEnableOption = "magic_enable_option";
constexpr std::string_view kVoiceLayout = "magic_option_layout";
constexpr std::string_view kVoicePrefix = "magic_option_";
constexpr std::string_view kUnavailable = "magic_unavailable";

std::string VoiceOption(int n) { return std::string(kVoicePrefix) + std::to_string(n); }

}  // namespace

std::string CMagicControlUI::GetClass() const { return std::string(kInterface) + "UI"; }

void* CMagicControlUI::GetInterface(std::string_view name) {
  if (name == kInterface) return this;
  if (name == koru::kMagicPanelInterface) return static_cast<koru::IMagicPanel*>(this);
  return CHorizontalLayoutUI::GetInterface(name);
}

CControlUI* CMagicControlUI::Find(std::string_view name) const { return koru::panel::Find(this, name); }

void CMagicControlUI::BindMagicPage(const koru::IPanelPage& page, int kind) {
  BindPage(page);
  kind_ = kind;
  // The option groups are taken over on the first bind only, so binding again does not repeat it.
  if (!groupsOwned_) {
    groupsOwned_ = true;
    koru::panel::OwnOptionGroups(this);
  }
}

void CMagicControlUI::ShowAvailability(const koru::AudioAvailability& availability) {
  available_ = availability.voiceChanger;
  koru::panel::SetEnabled(Find(kEnableOption), available_);
  koru::panel::SetVisible(Find(kUnavailable), !available_);
  UpdateVoicesEnabled();
}

void CMagicControlUI::ShowEnabled(bool on) {
  koru::panel::SetChecked(Find(kEnableOption), on);
  UpdateVoicesEnabled();
}

bool CMagicControlUI::IsEnabled() const { return koru::panel::IsChecked(Find(kEnableOption)); }

void CMagicControlUI::UpdateVoicesEnabled() { koru::panel::SetEnabled(Find(kVoiceLayout), available_ && IsEnabled()); }

void CMagicControlUI::ShowVoice(int voice) {
  // A voice outside 0 to kVoices becomes 0, which leaves none of options 1 to 4 checked; for
  // example 5 checks none.
  voice_ = voice >= 0 && voice <= kVoices ? voice : 0;
  for (int n = 1; n <= kVoices; ++n) koru::panel::SetChecked(Find(VoiceOption(n)), n == voice_);
}

void CMagicControlUI::OnEnableSwitched() {
  if (koru::IHeadsetAudio* audio = PageAudio()) audio->SetVoiceChanger(IsEnabled());
}

void CMagicControlUI::OnVoiceSelected(int voice) {
  // An option whose check was just cleared sends nothing, so a switch between two voices sends
  // only the new one.
  if (!koru::panel::IsChecked(Find(VoiceOption(voice)))) return;
  if (koru::IHeadsetAudio* audio = PageAudio()) audio->SelectVoice(voice);
}
