/*
 * Shows the keyboard system page's values in its controls, finding each control by name within the
 * page the first time it is needed and keeping the pointer in its member. Fill sets the locks,
 * repeat rate, delay and polling options, the delay label, the input's tip, voice sensitivity and
 * the Fn switch in one pass; the Show methods refresh single parts later. A control that cannot be
 * found is skipped and looked for again on the next call, because its cache stays null.
 */
#include "devices/KeyboardSystemControls.h"

#include "devices/KeyboardSystemSettings.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/CLabelUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/CContainerUI.h"

namespace koru {
namespace {

constexpr std::string_view kRepeatDelayOption = "repeat_delay_check_";
constexpr std::string_view kPollingRateOption = "polling_rate_option_";

std::string Numbered(std::string_view prefix, int number) { return std::string(prefix) + std::to_string(number); }

}  // namespace

// The name lookup runs only while the cache is null; what the control's GetInterface returns for
// `kind` is what gets kept.
template <class T>
T* CKeyboardSystemControls::Find(T*& cached, std::string_view name, const char* kind) {
  if (cached == nullptr) {
    if (CControlUI* control = page_.FindSubControl(name)) cached = static_cast<T*>(control->GetInterface(kind));
  }
  return cached;
}

COptionUI* CKeyboardSystemControls::Option(COptionUI*& cached, std::string_view name) {
  return Find(cached, name, DUI_CTR_OPTION);
}

// Passing false to Selected changes the option without sending its notification; a missing option
// is ignored.
void CKeyboardSystemControls::Select(COptionUI* option, bool selected) {
  if (option != nullptr) option->Selected(selected, false);
}

void CKeyboardSystemControls::Fill(const Values& values, const TextOf& textOf) {
  const KeyboardSystemStages& s = values.stages;
  Select(Option(winLock_, "winlockflag_option"), s.winFlag != 0);
  Select(Option(wLock_, "wflag_option"), s.wFlag != 0);
  Select(Option(key6_, "6flag_option"), s.key6Flag != 0);
  if (CSliderUI* slider = Find(repeatRate_, "repeat_rate_slider", DUI_CTR_SLIDER)) slider->SetValue(s.repeat);

  // Stored choices outside 0..3 fall back to option 0, so a delay of 7 shows option 0.
  const int delay = ShownChoice(s.repeatDelay);
  const int rate = ShownChoice(s.pollingRate);
  // Choose the shown option first: selecting one unselects the rest of its group.
  Select(Option(repeatDelay_[delay], Numbered(kRepeatDelayOption, delay)), true);
  Select(Option(pollingRate_[rate], Numbered(kPollingRateOption, rate)), true);
  // Every other option of both groups is then cleared as well, so only the shown one stays
  // selected even where the options are not grouped.
  for (int i = 0; i < kChoices; ++i) {
    if (i != delay) Select(Option(repeatDelay_[i], Numbered(kRepeatDelayOption, i)), false);
    if (i != rate) Select(Option(pollingRate_[i], Numbered(kPollingRateOption, i)), false);
  }
  ShowRepeatDelayTime(delay, textOf);
  if (CEditUI* input = Find(repeatInput_, "repeat_input_richedit", DUI_CTR_EDIT))
    input->SetTipValue(textOf("Repeat_input_text"));

  ShowVoiceSensitivity(values.voiceSensitivity);
  Select(Option(fnKeyset_, "keyset_fn"), values.fnKeyset);
}

// Example: delay 2 gives (2 + 1) × 250 = 750, so the text is the translation followed by "750ms";
// an out-of-range delay counts as 0 and gives 250ms.
std::string CKeyboardSystemControls::RepeatDelayTimeText(int delay, const TextOf& textOf) {
  return textOf("Repeat_Delay_Time") + std::to_string((ShownChoice(delay) + 1) * kbsystem::kRepeatDelayStepMs) + "ms";
}

void CKeyboardSystemControls::ShowRepeatDelayTime(int delay, const TextOf& textOf) {
  if (CLabelUI* label = Find(repeatDelayTime_, "repeat_delay_time_label1", DUI_CTR_LABEL))
    label->SetText(RepeatDelayTimeText(delay, textOf));
}

// The label repeats the value the slider kept after SetValue, so it matches the slider; with no
// slider it shows the value as given.
void CKeyboardSystemControls::ShowVoiceSensitivity(int value) {
  CSliderUI* slider = Find(voiceSensitivity_, "voice_sensitivity", DUI_CTR_SLIDER);
  if (slider != nullptr) {
    slider->SetValue(value);
    value = slider->GetValue();  // what the slider can show
  }
  if (CLabelUI* label = Find(voiceSensitivityValue_, "voice_sensitivity_value", DUI_CTR_LABEL))
    label->SetText(std::to_string(value));
}

// The layout is found as a plain control, with no interface lookup, and kept after the first find.
void CKeyboardSystemControls::ShowFnKeysetLayout(bool show) {
  if (fnKeysetLayout_ == nullptr) fnKeysetLayout_ = page_.FindSubControl("Keyset_Fn_Layout");
  if (fnKeysetLayout_ != nullptr) fnKeysetLayout_->SetVisible(show);
}

}  // namespace koru
