/*
 * Edits a set of audio styles modally. styles_ holds a working copy, and ShowStyles lays the
 * active style's option and levels and every name onto the controls. Slider and edit messages
 * write back into that copy. Picking another style shows its levels, so the sliders always edit
 * the active one. The copy leaves through acceptHandler_ only on "okbtn", after any name still
 * being typed is taken.
 */
#include "windows/CMusicWnd.h"

#include <algorithm>
#include <string>

#include "platform/DebugOutput.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/UIDefs.h"
#include "toolkit/core/UIEvents.h"

namespace {

using koru::AudioStyleSet;

constexpr const char* kSliders[] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};

std::string Numbered(std::string_view prefix, int n) {
  std::string name(prefix);
  name.append(std::to_string(n));
  return name;
}
// Controls are numbered from 1: style 0 is "audio_select_tab1" and "audio_edit_name1".
std::string OptionName(int style) { return Numbered("audio_select_tab", style + 1); }
std::string EditName(int style) { return Numbered("audio_edit_name", style + 1); }

// The number at the end of a control's name ("audio_select_tab3" is style 2); -1 when none fits.
int StyleOf(const std::string& name, std::string_view prefix) {
  // Exactly one character may follow the prefix. "audio_select_tab3" gives 2, while
  // "audio_select_tab0" and "audio_select_tab12" give -1.
  if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return -1;
  const int n = name.back() - '1';
  return n >= 0 && n < AudioStyleSet::kStyles ? n : -1;
}

}  // namespace

std::optional<koru::AudioStyleSet> CMusicWnd::Edit(HWND owner, const koru::AudioStyleSet& styles, int dpi) {
  auto window = std::make_unique<CMusicWnd>();
  CMusicWnd* dialog = window.get();  // alive until the modal loop ends
  std::optional<koru::AudioStyleSet> accepted;
  OpenParams params;
  params.owner = owner;
  params.title = "  ";
  params.cx = kWidth;
  params.cy = kHeight;
  params.dpi = dpi;
  // The edited styles are taken while the window still exists: when it closes with 1.
  dialog->acceptHandler_ = [&accepted](const koru::AudioStyleSet& edited) { accepted = edited; };
  const unsigned result = RunModal(std::move(window), params, [&] {
    // A skin without the style controls would edit nothing: the window closes at once.
    if (!dialog->HasControls()) {
      koru::DebugOutput("GetAudioLightInfo control is NULL");
      dialog->Close(0);
      return;
    }
    dialog->SetStyles(styles);
  });
  // Anything but 1 gives nothing, including the Close(0) from the setup above.
  if (result != 1) return std::nullopt;
  return accepted;
}

HWND CMusicWnd::OpenWindow() { return OpenDialogOf("MusicWnd"); }

// Checks by type, not just by name, every style option and all three sliders; one missing makes
// Edit close the window at once.
bool CMusicWnd::HasControls() {
  for (int style = 0; style < AudioStyleSet::kStyles; ++style) {
    if (dynamic_cast<COptionUI*>(m_pm.FindControl(OptionName(style))) == nullptr) return false;
  }
  for (const char* slider : kSliders) {
    if (dynamic_cast<CSliderUI*>(m_pm.FindControl(slider)) == nullptr) return false;
  }
  return true;
}

void CMusicWnd::SetStyles(const koru::AudioStyleSet& styles) {
  styles_ = styles;
  // An out-of-range active style is pulled to the nearest end: 7 becomes kStyles - 1 and -2
  // becomes 0.
  styles_.active = std::clamp(styles_.active, 0, AudioStyleSet::kStyles - 1);
  ShowStyles();
}

void CMusicWnd::ShowStyles() {
  CPaintManagerUI::SilentFill silent(m_pm);
  for (int style = 0; style < AudioStyleSet::kStyles; ++style) {
    if (auto* option = dynamic_cast<COptionUI*>(m_pm.FindControl(OptionName(style))))
      option->Selected(style == styles_.active, false);
    if (CControlUI* edit = m_pm.FindControl(EditName(style))) edit->SetText(styles_.names[static_cast<size_t>(style)]);
  }
  // The sliders show only the active style's levels, and their range is reset to 0..kMaxLevel each
  // time.
  const auto& levels = styles_.levels[static_cast<size_t>(styles_.active)];
  for (int c = 0; c < 3; ++c) {
    if (auto* slider = dynamic_cast<CSliderUI*>(m_pm.FindControl(kSliders[c]))) {
      slider->SetMinValue(0);
      slider->SetMaxValue(AudioStyleSet::kMaxLevel);
      slider->SetValue(levels[static_cast<size_t>(c)]);
    }
  }
}

void CMusicWnd::PickStyle(int style) {
  // Only Notify calls this, with a style StyleOf has kept below kStyles, so the level lookup in
  // ShowStyles stays in range.
  styles_.active = style;
  ShowStyles();
}

void CMusicWnd::TakeLevel(int component) {
  const auto* slider = dynamic_cast<CSliderUI*>(m_pm.FindControl(kSliders[component]));
  if (slider == nullptr) return;
  // The slider value is clamped to 0..kMaxLevel before narrowing to uint8_t, and is stored under
  // the active style.
  styles_.levels[static_cast<size_t>(styles_.active)][static_cast<size_t>(component)] =
      static_cast<uint8_t>(std::clamp(slider->GetValue(), 0, AudioStyleSet::kMaxLevel));
}

void CMusicWnd::TakeName(int style) {
  CControlUI* edit = m_pm.FindControl(EditName(style));
  if (edit == nullptr) return;
  std::string name = edit->GetText();
  if (name.empty()) {
    // An emptied name gets the style's own back, shown at once.
    name = koru::AudioStyleFile::DefaultName(style);
    CPaintManagerUI::SilentFill silent(m_pm);
    edit->SetText(name);
  }
  styles_.names[static_cast<size_t>(style)] = name;
}

void CMusicWnd::Notify(TNotifyUI& msg) {
  const std::string& name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    const int style = StyleOf(name, "audio_select_tab");
    auto* option = dynamic_cast<COptionUI*>(msg.pSender);
    if (style >= 0 && option != nullptr && option->IsSelected()) PickStyle(style);
    return;
  }
  // Both the final value and each step while dragging are stored.
  if (msg.sType == DUI_MSGTYPE_VALUECHANGED || msg.sType == DUI_MSGTYPE_MOVEVALUECHANGED) {
    for (int c = 0; c < 3; ++c) {
      if (name == kSliders[c]) TakeLevel(c);
    }
    return;
  }
  if (msg.sType == DUI_MSGTYPE_KILLFOCUS) {
    // A name is taken when its edit loses focus; OnClick also takes every name on accept.
    if (const int style = StyleOf(name, "audio_edit_name"); style >= 0) TakeName(style);
    return;
  }
  CAuxiliaryWnd::Notify(msg);
}

void CMusicWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender != nullptr && msg.pSender->GetName() == "okbtn") {
    // A name still being typed counts.
    for (int style = 0; style < AudioStyleSet::kStyles; ++style) TakeName(style);
    if (acceptHandler_) acceptHandler_(styles_);
    Close(1);
    return;
  }
  CAuxiliaryWnd::OnClick(msg);
}
