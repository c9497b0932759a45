/*
 * Implements the lighting panel. Every control is found by name on each use and filled silently
 * from the page's lighting and audio records. The user's changes flow back through WriteBack or
 * WriteAudioBack into the page, the profile and, for lighting, the device. Layout rules from
 * LightLayoutFor decide, per device kind and effect, which controls are shown, enabled or given
 * new text. They are applied in three passes: first steps, group switches, then the remaining
 * steps. The audio record is also cached in audio_, so reading the controls back starts from the
 * last record shown and only overwrites what the controls decide.
 */
#include "editors/CLightControlUI.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "devices/IPanelPage.h"
#include "editors/PanelControls.h"
#include "platform/DebugOutput.h"
#include "toolkit/controls/CColorPaletteUI.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CListLabelElementUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/layout/CTabLayoutUI.h"

namespace {

namespace lp = koru::lightpanel;

// Names of controls in the skin. Every access goes through Find, so a name that no longer matches
// the skin makes that control's part drop out without an error.
constexpr std::string_view kEffectCombo = "light_combo_modeSelect";
constexpr std::string_view kCustomCombo = "light_combo_custommodeSelect";
constexpr std::string_view kVariantCombo = "light_combo_ZZCCmodeSelect";
constexpr std::string_view kAudioModeCombo = "light_combo_audiomodeSelect";
constexpr std::string_view kBrightnessSlider = "deng_light_slider";
constexpr std::string_view kSpeedSlider = "deng_speed_slider";
// Indexed by Component (kRed 0, kGreen 1, kBlue 2), so the order must stay red, green, blue.
constexpr std::string_view kColourEdits[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
constexpr std::string_view kPalette = "deng_Color_Pallet";
constexpr std::string_view kSwatch = "deng_colordp_btn";
// A preset control is found as this prefix plus a decimal number; n = 4 gives color_option_4.
constexpr std::string_view kPresetPrefix = "color_option_";
constexpr std::string_view kAudioMultiColourCheck = "deng_7audiocolor_check";
// Indexed by Component like kColourEdits, so the order must stay red, green, blue.
constexpr std::string_view kAudioEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
constexpr std::string_view kAudioPalette = "deng_audioColor_Pallet";
constexpr std::string_view kAudioSwatch = "deng_audiocolordp_btn";
constexpr std::string_view kAudioBackgroundOption = "audio_BkColor_check";
constexpr std::string_view kAudioForegroundOption = "audio_FgColor_check";
// Audio presets follow the same naming rule; n = 2 gives audiocolor_option_2.
constexpr std::string_view kAudioPresetPrefix = "audiocolor_option_";
constexpr std::string_view kAudioColourLayout = "light_audiocolor_layout";
constexpr std::string_view kAudioPaletteLayout = "audiocolorpallet_layout";
// The one audio style whose rings keep their own colours.
constexpr int kRingsAudioMode = 3;

// Packs an opaque colour with alpha FF above the red, green and blue bytes; (0x12, 0x34, 0x56)
// gives 0xFF123456.
constexpr uint32_t Argb(uint8_t red, uint8_t green, uint8_t blue) {
  return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}
// RedOf, GreenOf and BlueOf undo Argb for the colour bytes and drop alpha, so 0xFF123456 gives
// 0x12, 0x34 and 0x56.
constexpr uint8_t RedOf(uint32_t argb) { return uint8_t(argb >> 16); }
constexpr uint8_t GreenOf(uint32_t argb) { return uint8_t(argb >> 8); }
constexpr uint8_t BlueOf(uint32_t argb) { return uint8_t(argb); }

using koru::panel::SelectIn;

}  // namespace

// The class name is the interface name with UI appended.
std::string CLightControlUI::GetClass() const { return std::string(kInterface) + "UI"; }

// The ILightPanel answer goes through static_cast so the caller gets that base's subobject
// address, which under multiple inheritance can differ from this. Other names fall through to the
// layout base.
void* CLightControlUI::GetInterface(std::string_view name) {
  if (name == kInterface) return this;
  if (name == koru::kLightPanelInterface) return static_cast<koru::ILightPanel*>(this);
  return CHorizontalLayoutUI::GetInterface(name);
}

// Binding the page also takes the option groups for this panel, once.
void CLightControlUI::BindLightPage(const koru::IPanelPage& page) {
  BindPage(page);
  OwnOptionGroups();
}

void CLightControlUI::OwnOptionGroups() {
  // groupsOwned_ keeps the groups from being taken again when a page is bound a second time.
  if (groupsOwned_) return;
  groupsOwned_ = true;
  koru::panel::OwnOptionGroups(this);
}

template <class T>
T* CLightControlUI::Find(std::string_view name) const {
  return koru::panel::Find<T>(this, name);
}
CComboUI* CLightControlUI::Combo(std::string_view name) const { return Find<CComboUI>(name); }
COptionUI* CLightControlUI::Option(std::string_view name) const { return Find<COptionUI>(name); }
CSliderUI* CLightControlUI::Slider(std::string_view name) const { return Find<CSliderUI>(name); }

// ---- Filling

void CLightControlUI::SetEffectList(const std::vector<std::string>& names, const std::vector<uint8_t>& visible,
                                    int maxBrightness, int maxSpeed) {
  // The guard keeps this fill silent while the combo and both slider maxima change.
  CPaintManagerUI::SilentFill silent(m_pManager);
  // The visible flags go along with the effect names; the custom list passes none.
  koru::panel::FillCombo(Combo(kEffectCombo), names, &visible);
  if (CSliderUI* slider = Slider(kBrightnessSlider)) slider->SetMaxValue(maxBrightness);
  if (CSliderUI* slider = Slider(kSpeedSlider)) slider->SetMaxValue(maxSpeed);
}

void CLightControlUI::SetCustomEffectList(const std::vector<std::string>& names) {
  CPaintManagerUI::SilentFill silent(m_pManager);
  koru::panel::FillCombo(Combo(kCustomCombo), names, nullptr);
}

// The effect is selected first, which already applies its layout. The rules run again at the end,
// after every other value is in place.
void CLightControlUI::ShowLightInfo(const LightInfoData& info) {
  CPaintManagerUI::SilentFill silent(m_pManager);
  SelectEffect(info.selectItem);
  SetBrightness(info.light);
  SetSpeed(info.speed);
  ShowColour(info.red, info.green, info.blue);
  SetMultiColour(info.multiColor != 0);
  SelectVariant(info.zzccLedMode);
  // The custom effect combo is only set from the record on device kind 1.
  if (kind_ == 1) SelectCustomEffect(info.customGroup);
  SetDirection(info.fx != 0);
  ApplyLayoutRules(info.selectItem);
}

// The current effect's layout is applied again so the SameModeButton step picks up the new flag at
// once.
void CLightControlUI::SetSameModeAllowed(bool allowed) {
  sameModeAllowed_ = allowed;
  ApplyLayoutRules(GetEffect());
}

// Combo selection happens under a silent guard, so it raises no notification that would re-enter a
// handler.
void CLightControlUI::SelectRow(std::string_view combo, int index) {
  CPaintManagerUI::SilentFill silent(m_pManager);
  SelectIn(Combo(combo), index);
}
// Reads -1 both when the combo is missing and when it has no selection; callers treat either as
// nothing picked.
int CLightControlUI::SelectedRow(std::string_view combo) const {
  const CComboUI* control = Combo(combo);
  return control != nullptr ? control->GetCurSel() : -1;
}
void CLightControlUI::SetSliderValue(std::string_view slider, int value) {
  CPaintManagerUI::SilentFill silent(m_pManager);
  if (CSliderUI* control = Slider(slider)) control->SetValue(value);
}
// A missing slider reads 0.
int CLightControlUI::SliderValue(std::string_view slider) const {
  const CSliderUI* control = Slider(slider);
  return control != nullptr ? control->GetValue() : 0;
}

// Selecting from the program also runs the layout rules, even when the combo is missing.
void CLightControlUI::SelectEffect(int index) {
  SelectRow(kEffectCombo, index);
  ApplyLayoutRules(index);
}
int CLightControlUI::GetEffect() const { return SelectedRow(kEffectCombo); }
void CLightControlUI::SelectCustomEffect(int index) { SelectRow(kCustomCombo, index); }
int CLightControlUI::GetCustomEffect() const { return SelectedRow(kCustomCombo); }
void CLightControlUI::SelectVariant(int index) { SelectRow(kVariantCombo, index); }
int CLightControlUI::GetVariant() const { return SelectedRow(kVariantCombo); }
void CLightControlUI::SetBrightness(int value) { SetSliderValue(kBrightnessSlider, value); }
int CLightControlUI::GetBrightness() const { return SliderValue(kBrightnessSlider); }
void CLightControlUI::SetSpeed(int value) { SetSliderValue(kSpeedSlider, value); }
int CLightControlUI::GetSpeed() const { return SliderValue(kSpeedSlider); }

void CLightControlUI::SetColourText(Component component, std::string_view text) {
  // Components outside red, green and blue are ignored, since kColourEdits has only three entries.
  if (component < kRed || component > kBlue) return;
  if (CControlUI* edit = Find(kColourEdits[component])) edit->SetText(text);
}
std::string CLightControlUI::GetColourText(Component component) const {
  if (component < kRed || component > kBlue) return {};
  const CControlUI* edit = Find(kColourEdits[component]);
  return edit != nullptr ? edit->GetText() : std::string();
}

void CLightControlUI::SetPaletteColour(uint32_t argb) {
  if (auto* palette = Find<CColorPaletteUI>(kPalette)) palette->SetSelectColor(argb);
  if (CControlUI* swatch = Find(kSwatch)) swatch->SetBkColor(argb);
}
// A missing palette reads as opaque black.
uint32_t CLightControlUI::GetPaletteColour() const {
  const auto* palette = Find<CColorPaletteUI>(kPalette);
  return palette != nullptr ? palette->GetSelectColor() : 0xFF000000u;
}
// A missing preset reads 0, which is transparent black, unlike the palette's opaque default.
// OnPresetColour checks that the preset exists first, so this 0 is not applied.
uint32_t CLightControlUI::GetPresetColour(int n) const {
  const CControlUI* option = Find(std::string(kPresetPrefix) + std::to_string(n));
  return option != nullptr ? option->GetBkColor() : 0;
}

// The check changes silently; the user's own click reaches OnMultiColourChanged instead.
void CLightControlUI::SetMultiColour(bool on) {
  CPaintManagerUI::SilentFill silent(m_pManager);
  if (COptionUI* option = Option(lp::kMultiColourCheck)) option->Selected(on, false);
}
bool CLightControlUI::GetMultiColour() const {
  const COptionUI* option = Option(lp::kMultiColourCheck);
  return option != nullptr && option->IsSelected();
}

// Left selects the left option and clears the right one, so the pair never both read selected.
// OnDirectionChosen stores left as fx 1.
void CLightControlUI::SetDirection(bool left) {
  CPaintManagerUI::SilentFill silent(m_pManager);
  if (COptionUI* option = Option(lp::kLeftOption)) option->Selected(left, false);
  if (COptionUI* option = Option(lp::kRightOption)) option->Selected(!left, false);
}

// Shows one colour in all three places: each edit as decimal text, then the palette selection and
// the swatch.
void CLightControlUI::ShowColour(uint8_t red, uint8_t green, uint8_t blue) {
  SetColourText(kRed, std::to_string(red));
  SetColourText(kGreen, std::to_string(green));
  SetColourText(kBlue, std::to_string(blue));
  SetPaletteColour(Argb(red, green, blue));
}

// ---- Layout rules

void CLightControlUI::Switch(std::string_view name, lp::Switch state) {
  // Keep leaves the control as the previous effect left it. On and Off only enable or disable;
  // they never hide.
  if (state == lp::Switch::Keep) return;
  if (CControlUI* control = Find(name)) control->SetEnabled(state == lp::Switch::On);
}

// Each step names its control in step.name, except DirectionTexts, where name and second are the
// texts for the left and right options.
void CLightControlUI::ApplyStep(const lp::Step& step) {
  switch (step.op) {
    case lp::Op::None:
      return;
    case lp::Op::Show:
    case lp::Op::Hide:
      if (CControlUI* control = Find(step.name)) control->SetVisible(step.op == lp::Op::Show);
      return;
    case lp::Op::Enable:
    case lp::Op::Disable:
      if (CControlUI* control = Find(step.name)) control->SetEnabled(step.op == lp::Op::Enable);
      return;
    case lp::Op::DirectionTexts:
      if (CControlUI* control = Find(lp::kLeftOption)) control->SetText(step.name);
      if (CControlUI* control = Find(lp::kRightOption)) control->SetText(step.second);
      return;
    case lp::Op::ColourPage:
      // The colour tab changes page without notification through the second SelectItem argument.
      if (auto* tabs = Find<CTabLayoutUI>(step.name)) tabs->SelectItem(step.page, false);
      return;
    case lp::Op::SameModeButton:
      // Visibility follows sameModeAllowed_ rather than the step, which is why SetSameModeAllowed
      // applies the rules again.
      if (CControlUI* control = Find(step.name)) control->SetVisible(sameModeAllowed_);
      return;
  }
}

// Runs under one silent guard, so none of the show, hide or enable changes reach the handlers.
void CLightControlUI::ApplyLayoutRules(int index) {
  CPaintManagerUI::SilentFill silent(m_pManager);
  // The device kind is part of the lookup, so the same effect index can lay out differently on
  // different devices.
  const lp::Layout layout = lp::LightLayoutFor(kind_, index);
  // The effect layout is enabled first so a Disable from the previous effect does not linger. Then
  // come the first steps and the six group switches. The also steps run last, so they can override
  // a group switch.
  if (CControlUI* control = Find(lp::kEffectLayout)) control->SetEnabled(true);
  for (const lp::Step& step : layout.first) ApplyStep(step);
  Switch(lp::kMultiColourCheck, layout.groups.multiColour);
  Switch(lp::kColourLayout, layout.groups.colour);
  Switch(lp::kPaletteLayout, layout.groups.palette);
  Switch(lp::kDirectionLayout, layout.groups.direction);
  Switch(lp::kBrightnessLayout, layout.groups.brightness);
  Switch(lp::kSpeedLayout, layout.groups.speed);
  for (const lp::Step& step : layout.also) ApplyStep(step);
}

// ---- Audio-reactive colours

void CLightControlUI::ShowAudioColour(uint8_t red, uint8_t green, uint8_t blue) {
  // Like ShowColour, but for the audio edits, palette and swatch. The loop is fixed at three, so
  // it needs no component bounds check.
  const uint8_t components[] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    if (CControlUI* edit = Find(kAudioEdits[i])) edit->SetText(std::to_string(components[i]));
  }
  if (auto* palette = Find<CColorPaletteUI>(kAudioPalette)) palette->SetSelectColor(Argb(red, green, blue));
  if (CControlUI* swatch = Find(kAudioSwatch)) swatch->SetBkColor(Argb(red, green, blue));
}

void CLightControlUI::SetAudioLightInfo(const AudioLightInfoData& info) {
  // The record is cached before it is shown; GetAudioLightInfo builds on this copy.
  audio_ = info;
  ShowAudioRecord();
}

void CLightControlUI::ShowAudioRecord() {
  CPaintManagerUI::SilentFill silent(m_pManager);
  CComboUI* modes = Combo(kAudioModeCombo);
  // Without the mode combo nothing else is shown.
  if (modes == nullptr) {
    koru::DebugOutput(" SetAudioLightInfo control is NULL");
    return;
  }
  // A mode from a file outside the list counts as the first.
  SelectIn(modes, audio_.audioMode < modes->GetCount() ? audio_.audioMode : 0);
  COptionUI* background = Option(kAudioBackgroundOption);
  COptionUI* foreground = Option(kAudioForegroundOption);
  COptionUI* cycle = Option(kAudioMultiColourCheck);
  // All three options are needed; if one is missing, no colour is shown.
  if (background == nullptr || foreground == nullptr || cycle == nullptr) {
    koru::DebugOutput("GetAudioLightInfo control is NULL");
    return;
  }
  // A nonzero colorTypeFlags means the foreground slot is being edited. Only then can the colour
  // cycle be toggled, and its check shows sevenColorFlags. For the background slot the check is
  // disabled and keeps its last selection.
  const bool editingForeground = audio_.colorTypeFlags != 0;
  if (editingForeground) {
    ShowAudioColour(audio_.fgColorR, audio_.fgColorG, audio_.fgColorB);
    cycle->SetEnabled(true);
    cycle->Selected(audio_.sevenColorFlags != 0, false);
  } else {
    ShowAudioColour(audio_.bkColorR, audio_.bkColorG, audio_.bkColorB);
    cycle->SetEnabled(false);
  }
  foreground->Selected(editingForeground, false);
  background->Selected(!editingForeground, false);
  // This compares the stored mode, not the shown row, so an out-of-list mode keeps the colour
  // groups enabled.
  const bool coloursApply = audio_.audioMode != kRingsAudioMode;
  if (CControlUI* layout = Find(kAudioColourLayout)) layout->SetEnabled(coloursApply);
  if (CControlUI* layout = Find(kAudioPaletteLayout)) layout->SetEnabled(coloursApply);
}

// Starts from audio_, so fields without a control keep the values last shown or written.
std::optional<AudioLightInfoData> CLightControlUI::GetAudioLightInfo(bool takeSwatch) const {
  const CComboUI* modes = Combo(kAudioModeCombo);
  const COptionUI* background = Option(kAudioBackgroundOption);
  const COptionUI* foreground = Option(kAudioForegroundOption);
  const COptionUI* cycle = Option(kAudioMultiColourCheck);
  const CControlUI* swatch = Find(kAudioSwatch);
  if (modes == nullptr || background == nullptr || foreground == nullptr || cycle == nullptr || swatch == nullptr) {
    koru::DebugOutput("GetAudioLightInfo control is NULL");
    return std::nullopt;
  }
  AudioLightInfoData record = audio_;
  // No selection keeps the cached mode.
  if (modes->GetCurSel() >= 0) record.audioMode = uint8_t(modes->GetCurSel());
  record.sevenColorFlags = cycle->IsSelected() ? 1 : 0;
  // The new target comes from the option that differs from the cached one. If both options read
  // selected during a switch, the one the user just moved to wins: old foreground and background
  // selected gives 0, and old background and foreground selected gives 1.
  if (record.colorTypeFlags != 0) {
    record.colorTypeFlags = background->IsSelected() ? 0 : 1;
  } else {
    record.colorTypeFlags = foreground->IsSelected() ? 1 : 0;
  }
  // The swatch colour goes into the slot of the target just decided, not the cached one.
  if (takeSwatch) {
    const uint32_t colour = swatch->GetBkColor();
    if (record.colorTypeFlags != 0) {
      record.fgColorR = RedOf(colour), record.fgColorG = GreenOf(colour), record.fgColorB = BlueOf(colour);
    } else {
      record.bkColorR = RedOf(colour), record.bkColorG = GreenOf(colour), record.bkColorB = BlueOf(colour);
    }
  }
  return record;
}

// Logs the missing name and reads 0 when no such preset exists.
uint32_t CLightControlUI::GetAudioPresetColour(int n) const {
  const std::string name = std::string(kAudioPresetPrefix) + std::to_string(n);
  const CControlUI* option = Find(name);
  if (option == nullptr) {
    koru::DebugOutput(name + " GetLightAudioColor");
    return 0;
  }
  return option->GetBkColor();
}
// A missing audio palette reads as opaque black, like the lighting palette.
uint32_t CLightControlUI::GetAudioPaletteColour() const {
  const auto* palette = Find<CColorPaletteUI>(kAudioPalette);
  return palette != nullptr ? palette->GetSelectColor() : 0xFF000000u;
}
// Takes a plain int, so the bounds check also protects kAudioEdits from any value a caller passes.
std::string CLightControlUI::GetAudioColourText(int component) const {
  if (component < kRed || component > kBlue) return {};
  const CControlUI* edit = Find(kAudioEdits[component]);
  if (edit == nullptr) {
    koru::DebugOutput("GetLightAudioColor control is NULL");
    return {};
  }
  return edit->GetText();
}

// Storing a background colour never touches sevenColorFlags.
void CLightControlUI::PutAudioColour(AudioLightInfoData& record, uint32_t argb) {
  if (record.colorTypeFlags != 0) {
    record.fgColorR = RedOf(argb), record.fgColorG = GreenOf(argb), record.fgColorB = BlueOf(argb);
    record.sevenColorFlags = 0;
  } else {
    record.bkColorR = RedOf(argb), record.bkColorG = GreenOf(argb), record.bkColorB = BlueOf(argb);
  }
}

// ---- The user's actions

std::optional<uint8_t> CLightControlUI::ParseColourText(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // After trimming, blank or whitespace-only text reads 0.
  if (text.empty()) return uint8_t{0};
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Clamping at each digit keeps value from overflowing on long input: 999 goes 9, 99, then 255,
    // and any further digit keeps it at 255.
    value = std::min(value * 10 + (c - '0'), 255);
  }
  return uint8_t(value);
}

template <class Change>
void CLightControlUI::WriteBack(Change change, bool leaveSync, Screen screen) {
  // Without a page nothing is changed.
  koru::IPanelPage* page = Page();
  if (page == nullptr) return;
  // leaveSync turns off synced lighting before the change. The record is then changed, set, saved,
  // loaded back into the page and written to the device with the screen size.
  if (leaveSync) page->SetSyncLighting(false);
  LightInfoData info = page->GetLightInfo();
  change(info);
  page->SetLightInfo(info);
  page->SaveProfile();
  page->LoadProfileToPage();
  page->WriteCurrentSettings(screen.width, screen.height);
}

void CLightControlUI::OnEffectPicked(Screen screen) {
  const int effect = GetEffect();
  // No selection (-1) or an index over 255 is dropped, since selectItem is a single byte.
  if (effect < 0 || effect > 0xFF) return;
  // Selecting again applies the layout rules for the picked effect.
  SelectEffect(effect);
  // The keyboard's voice-reactive effects.
  const bool voice = kind_ == 1 && effect >= 21 && effect <= 23;
  WriteBack(
      [effect, voice](LightInfoData& info) {
        info.selectItem = uint8_t(effect);
        info.voiceLedModeSwitch = voice ? 1 : 0;
        if (voice) info.voiceLedMode = uint8_t(effect - 21);
      },
      true, screen);
}

// Unlike WriteBack, this leaves synced lighting alone and does not load the profile back.
// SelectCustomGroup comes after the device write.
void CLightControlUI::OnCustomEffectPicked(Screen screen) {
  koru::IPanelPage* page = Page();
  const int group = GetCustomEffect();
  const CComboUI* combo = Combo(kCustomCombo);
  // The group must be a real row of the combo and fit in a byte.
  if (page == nullptr || combo == nullptr || group < 0 || group >= combo->GetCount() || group > 0xFF) return;
  LightInfoData info = page->GetLightInfo();
  info.customGroup = uint8_t(group);
  page->SetLightInfo(info);
  page->SaveProfile();
  page->WriteCurrentSettings(screen.width, screen.height);
  page->SelectCustomGroup(group);
}

void CLightControlUI::OnVariantPicked(Screen screen) {
  const int variant = GetVariant();
  if (variant < 0 || variant > 0xFF) return;
  SelectVariant(variant);
  // Picking a variant passes false, so synced lighting stays as it is.
  WriteBack([variant](LightInfoData& info) { info.zzccLedMode = uint8_t(variant); }, false, screen);
}

void CLightControlUI::OnBrightnessMoved(Screen screen) {
  // The slider is set back to the clamped value, so what it shows is what gets stored.
  const int value = std::clamp(GetBrightness(), 0, 0xFF);
  SetBrightness(value);
  WriteBack([value](LightInfoData& info) { info.light = uint8_t(value); }, true, screen);
}

void CLightControlUI::OnSpeedMoved(Screen screen) {
  // Same clamping as brightness: a value over 255 is written and shown as 255.
  const int value = std::clamp(GetSpeed(), 0, 0xFF);
  SetSpeed(value);
  WriteBack([value](LightInfoData& info) { info.speed = uint8_t(value); }, true, screen);
}

void CLightControlUI::OnColourTyped(Component component, Screen screen) {
  koru::IPanelPage* page = Page();
  if (page == nullptr || component < kRed || component > kBlue) return;
  // The record is read before the write, so rejected text can fall back to the colour still in
  // effect.
  const LightInfoData current = page->GetLightInfo();
  const uint8_t shown[] = {current.red, current.green, current.blue};
  // 12a is rejected and the old component shows again; " 300 " reads 255, the edit shows 255 and
  // 255 is written.
  const std::optional<uint8_t> value = ParseColourText(GetColourText(component));
  if (!value) {
    // Not a number: the edit shows the colour that still applies.
    SetColourText(component, std::to_string(shown[component]));
    return;
  }
  SetColourText(component, std::to_string(*value));
  WriteBack(
      [component, value](LightInfoData& info) {
        uint8_t* components[] = {&info.red, &info.green, &info.blue};
        *components[component] = *value;
        // A typed colour ends the colour cycle in the record; the check is cleared after the
        // write.
        info.multiColor = 0;
      },
      true, screen);
  // The record is read again after the write and profile reload, and the palette and swatch show
  // that colour.
  const LightInfoData applied = page->GetLightInfo();
  SetMultiColour(false);
  SetPaletteColour(Argb(applied.red, applied.green, applied.blue));
}

// Applies the palette's current selection, which reads opaque black when the palette is missing.
void CLightControlUI::OnPaletteColour(Screen screen) { ApplyColour(GetPaletteColour(), screen); }

void CLightControlUI::OnPresetColour(int n, Screen screen) {
  // A missing preset is ignored, so GetPresetColour's 0 is never applied.
  if (Find(std::string(kPresetPrefix) + std::to_string(n)) == nullptr) return;
  ApplyColour(GetPresetColour(n), screen);
}

void CLightControlUI::ApplyColour(uint32_t colour, Screen screen) {
  // Writes all three components and clears multiColor in one change, then shows the colour in the
  // edits, palette and swatch.
  WriteBack(
      [colour](LightInfoData& info) {
        info.red = RedOf(colour), info.green = GreenOf(colour), info.blue = BlueOf(colour);
        info.multiColor = 0;
      },
      true, screen);
  ShowColour(RedOf(colour), GreenOf(colour), BlueOf(colour));
  SetMultiColour(false);
}

void CLightControlUI::OnMultiColourChanged(Screen screen) {
  const bool on = GetMultiColour();
  // Writes the check's state as it already reads; the panel shows nothing else here.
  WriteBack([on](LightInfoData& info) { info.multiColor = on ? 1 : 0; }, true, screen);
}

void CLightControlUI::OnDirectionChosen(bool left, Screen screen) {
  // The option pair is set silently before the write, so both show the chosen side.
  SetDirection(left);
  WriteBack([left](LightInfoData& info) { info.fx = left ? 1 : 0; }, true, screen);
}

void CLightControlUI::OnCustomPaintChosen(bool off) {
  // Only forwards the flag to the page; nothing is saved or written to the device here.
  if (koru::IPanelPage* page = Page()) page->SetCustomPaintOff(off);
}

void CLightControlUI::WriteAudioBack(const AudioLightInfoData& record) {
  koru::IPanelPage* page = Page();
  if (page == nullptr) return;
  // audio_ takes the record before the page does, so the final ShowAudioRecord shows exactly what
  // was written. Unlike WriteBack, there is no device write here.
  audio_ = record;
  page->SetAudioLightInfo(record);
  page->SaveProfile();
  page->LoadProfileToPage();
  ShowAudioRecord();
}

void CLightControlUI::OnAudioChoiceChanged() {
  // A mode or cycle change takes the swatch colour into the current target slot.
  if (const std::optional<AudioLightInfoData> record = GetAudioLightInfo(true)) WriteAudioBack(*record);
}

void CLightControlUI::OnAudioColourTargetChanged() {
  // Switching target must not take the swatch, which still shows the old target's colour. Both
  // slots are kept, and the reshow then shows the new target's colour.
  if (const std::optional<AudioLightInfoData> record = GetAudioLightInfo(false)) WriteAudioBack(*record);
}

void CLightControlUI::OnAudioPaletteColour() {
  // The palette colour is read first, then put into the target slot, replacing the swatch colour
  // that GetAudioLightInfo(true) put there.
  const uint32_t colour = GetAudioPaletteColour();
  std::optional<AudioLightInfoData> record = GetAudioLightInfo(true);
  if (!record) return;
  PutAudioColour(*record, colour);
  WriteAudioBack(*record);
}

void CLightControlUI::OnAudioColourTyped(Component component) {
  if (component < kRed || component > kBlue) return;
  // The typed text is used instead of the swatch, so the record is read without it.
  std::optional<AudioLightInfoData> record = GetAudioLightInfo(false);
  if (!record) return;
  const std::optional<uint8_t> value = ParseColourText(GetAudioColourText(component));
  if (value) {
    const bool foreground = record->colorTypeFlags != 0;
    uint8_t* components[] = {foreground ? &record->fgColorR : &record->bkColorR,
                             foreground ? &record->fgColorG : &record->bkColorG,
                             foreground ? &record->fgColorB : &record->bkColorB};
    *components[component] = *value;
    // A new foreground component ends the colour cycle, as PutAudioColour does.
    if (foreground) record->sevenColorFlags = 0;
    WriteAudioBack(*record);
  } else {
    // Text that is not a number shows the record again, which restores the edit.
    ShowAudioRecord();
  }
}

void CLightControlUI::OnAudioPresetColour(int n) {
  if (Find(std::string(kAudioPresetPrefix) + std::to_string(n)) == nullptr) return;
  const uint32_t colour = GetAudioPresetColour(n);
  std::optional<AudioLightInfoData> record = GetAudioLightInfo(true);
  if (!record) return;
  PutAudioColour(*record, colour);
  WriteAudioBack(*record);
}

void CLightControlUI::OnAudioBackgroundCleared() {
  std::optional<AudioLightInfoData> record = GetAudioLightInfo(true);
  if (!record) return;
  // The background is cleared whatever the target. With a foreground target, the swatch colour
  // also goes into the foreground slot.
  record->bkColorR = record->bkColorG = record->bkColorB = 0;
  WriteAudioBack(*record);
}
