/*
 * The mouse's page. It finds the picture's light buttons and logo, and fills the DPI stages, the
 * system values and the button list from the page's copies of the profile. It reads the mouse's
 * settings record through the driver into the page and the profile. It writes that record, the
 * buttons, the macros and the shoot patterns back through the driver. User changes are checked
 * against their ranges, stored and saved, and written to the active onboard profile when the mouse
 * keeps them. LoadCurrentProfile fills keyList_, dpiStages_, activeStage_ and systemStages_;
 * StoreStages puts them back.
 */
#include "devices/CKestroMouseDevice.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "controls/CDeviceKeyButtonUI.h"
#include "controls/CSelectPanelUI.h"
#include "devices/IShootPanel.h"
#include "devices/PictureBinding.h"
#include "devices/core/EffectTables.h"
#include "keys/KeyText.h"
#include "profiles/CMouseProfiledata.h"
#include "profiles/MacroFile.h"
#include "profiles/MacroLibrary.h"
#include "profiles/ProfileFolders.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/CLabelUI.h"
#include "toolkit/controls/CListContainerElementUI.h"
#include "toolkit/controls/CListUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/controls/CSliderUI.h"
#include "toolkit/core/CContainerUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/layout/CTabLayoutUI.h"

namespace {

using Kind = koru::KeyboardNotification::Kind;
using koru::MouseSetting;

// SelectSettingsPage sends any page outside 0..kSettingsPages-1 to page 0.
constexpr int kSettingsPages = 2;
// The slider of the stage in use gets kCurrentThumb; every other stage slider gets kOtherThumb.
constexpr const char* kCurrentThumb = "common/controls/slider_thumb_current.svg";
constexpr const char* kOtherThumb = "common/controls/slider_thumb_normal.svg";
// The buttons' names by picture index, for the button list and tooltips.
constexpr const char* kButtonNames[koru::kMouseButtons] = {
    "mouse_key_left",  "mouse_key_right",   "mouse_key_middle",  "mouse_key_forward",
    "mouse_key_back",  "mouse_key_DPI_add", "mouse_key_DPI_sub", "mouse_key_DPI_loop",
    "keyboard_key_GM", "mouse_key_M8_key",  "mouse_key_fire_key"};
// Button list rows.
constexpr int kRowHeight = 25;
// The two labels of each button list row: the button's name, then its action, which is cut with an
// ellipsis when too long.
constexpr int kNameWidth = 200;
constexpr int kActionWidth = 180;
constexpr UIColor kNameColour = 0xFFFFFFFF;
constexpr UIColor kActionColour = 0xFF0099FF;

// The ranges of the values kept in the profile.
struct Range {
  int low;
  int high;
};
// Both ends count. ShowSystemValues clamps a stored value into its range for display, and
// ApplySetting refuses a value outside it.
constexpr Range kPointerSpeed{1, 20};
constexpr Range kDoubleClick{200, 900};
constexpr Range kWheelLines{1, 20};

// For example, 200 and 900 pass for kDoubleClick, while 199 and 901 fail.
bool InRange(int value, Range range) { return value >= range.low && value <= range.high; }

template <typename T>
T* Find(CKestroUSBDevice& page, const std::string& name, std::string_view type) {
  // Null when no control has the name. Otherwise it is GetInterface's answer for `type`, cast to T
  // without a further check.
  CControlUI* control = page.FindSubControl(name);
  return control != nullptr ? static_cast<T*>(control->GetInterface(type)) : nullptr;
}

// A decimal number from an edit; empty or no digits count as 0, a huge one as the largest int.
int ParseTyped(const std::string& text) {
  // Only spaces are skipped. A leading tab or '+' makes from_chars fail, which gives 0.
  const auto start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  long long value = 0;
  const char* first = text.data() + start;
  // Parsing stops at the first non-digit. "800dpi" gives 800 and "  450" gives 450.
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // Digits beyond long long, such as "99999999999999999999", give INT_MAX.
  if (error == std::errc::result_out_of_range) return std::numeric_limits<int>::max();
  if (error != std::errc() || end == first) return 0;
  // "-5" parses to -5 and is clamped to 0. "3000000000" fits in long long and is clamped to
  // INT_MAX.
  return static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

CKestroMouseDevice::CKestroMouseDevice() : CKestroUSBDevice(kKindMouse, "KestroMouseDevice") {
  // The light engine gets the mouse's effect list and plays no light records. reaction_ serves as
  // the effects of this kind.
  engine_.Configure({.effects = koru::MouseEffects(), .playsLightRecords = false, .kindEffects = &reaction_});
}

// Stopped before the kind goes, so no pass or notification runs on a page half taken down.
CKestroMouseDevice::~CKestroMouseDevice() {
  StopSyncThreads();
  StopLightThread();
}

std::unique_ptr<CBasicProfiledata> CKestroMouseDevice::MakeProfile() const {
  return std::make_unique<CMouseProfiledata>();
}

// ---- Controls

void CKestroMouseDevice::BuildDeviceControls() {
  // Every binding is cleared before the search, so a rebuild keeps no pointer from an earlier
  // picture. logoLight_ -1 means no logo light.
  secondLightButtons_.fill(nullptr);
  logoButton_ = nullptr;
  logoLight_ = -1;
  CContainerUI* settings = FindContainer("mouse_device_seting_layout");
  if (settings != nullptr) {
    for (int i = 0; i < settings->GetCount(); ++i) {
      CControlUI* child = settings->GetItemAt(i);
      // Only select-panel children are searched for key buttons.
      if (child->GetClass() != kSelectPanelClass) continue;
      auto* picture = static_cast<CContainerUI*>(child->GetInterface(DUI_CTR_CONTAINER));
      BindPictureContainer(picture, true);
      for (int j = 0; picture != nullptr && j < picture->GetCount(); ++j) {
        CControlUI* button = picture->GetItemAt(j);
        if (koru::AsKeyButton(button) == nullptr) continue;
        const auto name = koru::SplitNumberedName(button->GetName());
        // For example, "light_0_3" goes into slot 3. A number at or above kMaxLights is dropped.
        if (name && name->prefix == "light_0_" && name->number < kMaxLights)
          secondLightButtons_[static_cast<size_t>(name->number)] = button;
        // The logo is found by its tooltip, not its name. If several buttons carry it, the last
        // one wins, and it has no light when its name has no usable number.
        if (button->GetToolTip() == "logo") {
          logoButton_ = button;
          logoLight_ = name && name->number < kMaxLights ? name->number : -1;
        }
      }
    }
  }
  buttonList_ = Find<CListUI>(*this, "device_setkeyinfo_list", DUI_CTR_LIST);
  BindShootPanel();
  // Page 0 is shown after each build.
  SelectSettingsPage(0);
}

void CKestroMouseDevice::BindShootPanel() {
  CControlUI* control = FindSubControl("ShootControlItem");
  auto* panel =
      control != nullptr ? static_cast<koru::IShootPanel*>(control->GetInterface(koru::kShootPanelInterface)) : nullptr;
  const std::string folder = GetDataFolder();
  // The panel gets folders only when both the panel and a data folder exist.
  if (panel != nullptr && !folder.empty()) panel->SetShootFolders(folder, DefaultDataFolder());
}

void CKestroMouseDevice::SelectSettingsPage(int page) {
  if (page < 0 || page >= kSettingsPages) page = 0;
  if (auto* tabs = Find<CTabLayoutUI>(*this, "mouse_device_seting_layout", DUI_CTR_TABLAYOUT)) tabs->SelectItem(page);
  CContainerUI* options = FindContainer("mouse_option_layout");
  if (options == nullptr) return;
  const std::string chosen = "mouse_device_seting_option_" + std::to_string(page);
  // While `silent` lives the fill is silent, and Selected(..., false) also leaves the change
  // unreported.
  CPaintManagerUI::SilentFill silent(m_pManager);
  for (int i = 0; i < options->GetCount(); ++i) {
    auto* option = static_cast<COptionUI*>(options->GetItemAt(i)->GetInterface(DUI_CTR_OPTION));
    // Only the option whose name ends in the page number stays selected; all the others are
    // cleared.
    if (option != nullptr) option->Selected(option->GetName() == chosen, false);
  }
}

void CKestroMouseDevice::RefreshControls() {
  // The name lists load even when no paint manager exists; the controls are filled only when one
  // does.
  LoadNameLists();
  if (m_pManager == nullptr) return;
  CPaintManagerUI::SilentFill silent(*m_pManager);
  RefreshButtonTexts();
  ShowLightOnPanel();
  ShowDpiStages();
  ShowSystemValues();
}

void CKestroMouseDevice::ShowDpiStages() {
  const koru::DpiScale& dpi = driver_.Dpi();
  int enabled = 0;
  // The count of enabled stages lets the last enabled stage's check be locked below.
  for (int i = 0; i < kStages && i < static_cast<int>(dpiStages_.size()); ++i) enabled += dpiStages_[size_t(i)].active;
  for (int i = 0; i < kStages; ++i) {
    const std::string n = std::to_string(i);
    // All kStages rows are drawn. A row past dpiStages_ shows a default stage, is never current,
    // and its check is disabled.
    const bool exists = i < static_cast<int>(dpiStages_.size());
    const DpiStage stage = exists ? dpiStages_[size_t(i)] : DpiStage{};
    const bool current = exists && i == activeStage_;
    if (CControlUI* row = FindSubControl("DPI_layout_" + n)) row->SetEnabled(stage.active != 0);
    if (auto* slider = Find<CSliderUI>(*this, "DPI_slider_" + n, DUI_CTR_SLIDER)) {
      slider->SetMinValue(0);
      // The maximum is at least 1, so a scale whose top position is 0 still gives the slider a
      // range.
      slider->SetMaxValue(std::max(dpi.MaxPosition(), 1));
      slider->SetValue(std::min<int>(stage.dpiX, dpi.MaxPosition()));
      slider->SetAttribute("thumbimage", current ? kCurrentThumb : kOtherThumb);
    }
    if (auto* edit = Find<CEditUI>(*this, "DPI_edit_" + n, DUI_CTR_EDIT)) {
      // The edit shows the DPI value for the position, not the position itself. It is read-only
      // when the scale does not accept typed values.
      edit->SetText(std::to_string(dpi.ValueAt(stage.dpiX)));
      edit->SetReadOnly(!dpi.IsTypable());
    }
    if (CControlUI* colour = FindSubControl("DPI_color_option_" + n))
      colour->SetBkColor(0xFF000000u | uint32_t{stage.red} << 16 | uint32_t{stage.green} << 8 | stage.blue);
    if (auto* check = Find<COptionUI>(*this, "DPI_enable_check_" + n, DUI_CTR_OPTION)) {
      check->Selected(stage.active != 0, false);
      // The stage in use, and the last one left on, cannot be switched off.
      check->SetEnabled(exists && !current && !(stage.active != 0 && enabled <= 1));
    }
    if (auto* select = Find<COptionUI>(*this, "DPI_select_check_" + n, DUI_CTR_OPTION))
      select->Selected(current, false);
  }
}

void CKestroMouseDevice::ShowSystemValues() {
  // A report rate above kMaxPollingRate is shown as option 0. Exactly one of the options
  // 0..kMaxPollingRate is selected.
  const int rate = systemStages_.reportRate <= koru::settings::mouse::kMaxPollingRate ? systemStages_.reportRate : 0;
  for (int i = 0; i <= koru::settings::mouse::kMaxPollingRate; ++i) {
    if (auto* option = Find<COptionUI>(*this, "polling_rate_option_" + std::to_string(i), DUI_CTR_OPTION))
      option->Selected(i == rate, false);
  }
  const auto slider = [this](const char* name, int value, Range range) {
    // The clamp affects only what is shown. A stored double-click time of 100 shows as 200, and
    // the profile keeps 100.
    const int shown = std::clamp(value, range.low, range.high);
    if (auto* s = Find<CSliderUI>(*this, name, DUI_CTR_SLIDER)) s->SetValue(shown);
    if (CControlUI* label = FindSubControl(std::string(name) + "_value")) label->SetText(std::to_string(shown));
  };
  slider("pointer_speed_slider", systemStages_.mouseSpeed, kPointerSpeed);
  slider("double_click_slider", systemStages_.doubleClickTime, kDoubleClick);
  slider("scroll_speed_slider", systemStages_.wheelScrollLines, kWheelLines);
  if (auto* check = Find<COptionUI>(*this, "pointer_precision_check", DUI_CTR_OPTION))
    check->Selected(systemStages_.pointerPrecision != 0, false);
  if (auto* check = Find<COptionUI>(*this, "scrolls_page_check", DUI_CTR_OPTION))
    check->Selected(systemStages_.scrollPage != 0, false);
}

void CKestroMouseDevice::RefreshButtonTexts() {
  // The rows are rebuilt from nothing on each refresh.
  if (buttonList_ != nullptr) buttonList_->RemoveAll();
  const auto textOf = [this](std::string_view id) { return TextOf(id); };
  const std::vector<CControlUI*>& buttons = KeyButtons();
  for (size_t i = 0; i < keyList_.size() && i < size_t{koru::kMouseButtons} && i < buttons.size(); ++i) {
    CDeviceKeyButtonUI* button = koru::AsKeyButton(buttons[i]);
    if (button == nullptr) continue;
    const KeyAssignment& a = keyList_[i].assignment;
    // A button whose codes give no text is skipped. If a later index needs rows, the skipped index
    // still gets a hidden empty row from the loop below.
    const std::optional<koru::keys::KeyText> text =
        koru::keys::KeyTextOf({a.b0, a.b1, a.b2}, koru::keys::KeyTextFor::Mouse, nameLists_.macroNames);
    if (!text) continue;
    const std::string title = TextOf(kButtonNames[i]);
    const std::string action = text->Display(textOf);
    button->SetToolTipTitle(title);
    button->SetToolTip(action);
    // The assignment mark is hidden when the button still has its default assignment.
    button->SetHideKeySetImage(a == keyList_[i].defaultAssignment ? 1 : 0);
    if (buttonList_ == nullptr) continue;
    // One row per button index, made hidden until its button fills it.
    while (buttonList_->GetCount() <= static_cast<int>(i)) {
      auto* row = new CListContainerElementUI;
      row->SetFixedHeight(kRowHeight);
      row->SetVisible(false);
      row->SetEnabled(false);
      auto* name = new CLabelUI;
      name->SetFixedWidth(kNameWidth);
      // The rows are never picked (disabled), yet read as the list's colours.
      name->SetTextColor(kNameColour);
      name->SetDisabledTextColor(kNameColour);
      auto* shown = new CLabelUI;
      shown->SetFixedWidth(kActionWidth);
      shown->SetTextColor(kActionColour);
      shown->SetDisabledTextColor(kActionColour);
      shown->SetTextStyle(UI_TEXT_LEFT | UI_TEXT_VCENTER | UI_TEXT_SINGLELINE | UI_TEXT_END_ELLIPSIS);
      row->Add(name);
      row->Add(shown);
      buttonList_->Add(row);
    }
    auto* row =
        static_cast<CContainerUI*>(buttonList_->GetItemAt(static_cast<int>(i))->GetInterface(DUI_CTR_CONTAINER));
    // Child 0 is the name label and child 1 is the action label, in the order they are added
    // above.
    row->GetItemAt(0)->SetText(title);
    row->GetItemAt(1)->SetText(action);
    // A row shows only when its button in the picture is visible.
    row->SetVisible(button->IsVisible());
  }
  if (logoButton_ != nullptr) {
    const uint8_t effect = GetLightInfo().selectItem;
    std::string name;
    // Custom effects index customLightNames by their offset: kFirstCustomEffect + 2 uses entry 2,
    // untranslated. Other effects use the translated effectNames entry. An index past either list
    // leaves the name empty.
    if (effect >= koru::settings::mouse::kFirstCustomEffect) {
      const size_t custom = effect - size_t{koru::settings::mouse::kFirstCustomEffect};
      if (custom < nameLists_.customLightNames.size()) name = nameLists_.customLightNames[custom];
    } else if (effect < nameLists_.effectNames.size()) {
      name = TextOf(nameLists_.effectNames[effect]);
    }
    logoButton_->SetToolTip(TextOf("Light_Set") + "\n" + TextOf("Overall_Light_Set") + name);
    if (auto* logo = koru::AsKeyButton(logoButton_)) logo->SetToolTipTitle("Logo");
  }
  if (buttonList_ != nullptr) {
    // The list is shown and redrawn even when no button filled a row.
    buttonList_->SetVisible(true);
    buttonList_->Invalidate();
  }
}

void CKestroMouseDevice::RefreshLightFrame() {
  // Under host lighting, each visible second light button takes frame entry i's colour and level
  // before the base refresh runs.
  if (GetHostLighting() != 0) {
    for (int i = 0; i < GetLightCount(); ++i) {
      CDeviceKeyButtonUI* button = koru::AsKeyButton(secondLightButtons_[static_cast<size_t>(i)]);
      if (button == nullptr || !button->IsVisible()) continue;
      const LightFrameEntry entry = Frame().Get(i);
      button->SetLightState(KeyLightColour::Of(entry.red, entry.green, entry.blue), entry.level, true);
    }
  }
  CKestroUSBDevice::RefreshLightFrame();
}

// ---- Reading the mouse

void CKestroMouseDevice::SyncWithDevice() {
  // Nothing while closed, or while the receiver does not reach the mouse.
  if (!IsChannelOpen() || !driver_.LinkUp()) {
    // Even so, the profile loads, the controls fill and the light thread starts. There is no
    // layout read, no record read and no sync thread.
    LoadCurrentProfile();
    RefreshControls();
    StartLightThread();
    return;
  }
  if (driver_.ReadLayout()) {
    // keyToLed_ is reset to kNoLed first, so any entry past the driver's positions stays unmapped.
    keyToLed_.fill(kNoLed);
    const koru::MouseButtonPositions& positions = driver_.Positions();
    std::copy(positions.begin(), positions.end(), keyToLed_.begin());
  }
  // The profile loads before the record is read, because the record read needs dpiStages_'s size
  // and saves the active stage into the loaded profile.
  LoadCurrentProfile();
  ReadSettingsIntoPage();
  RefreshControls();
  StartLightThread();
  // The sync threads start last and decode with DecodeMouseNotification.
  StartSyncThreads(koru::DecodeMouseNotification, "MS 设备同步线程设定退出");
}

void CKestroMouseDevice::ReloadFromDevice() {
  // The profile is reloaded only after a reload-profile notification. The mark is cleared so that
  // a later plain reload does not reload it again.
  if (lastNotification_ == koru::notify::kReloadProfile) {
    LoadCurrentProfile();
    lastNotification_ = 0;
  }
  ReadSettingsIntoPage();
  RefreshControls();
}

int CKestroMouseDevice::LoadCurrentProfile() {
  const int loaded = CKestroUSBDevice::LoadCurrentProfile();
  // When the base load gives 0, the page's copies stay as they were.
  if (loaded == 0) return 0;
  auto& profile = static_cast<CMouseProfiledata&>(Profile());
  keyList_ = profile.GetKeyList();
  dpiStages_ = profile.GetDpiStages();
  activeStage_ = profile.GetActiveDpiStage();
  systemStages_ = profile.GetMouseSystemStages();
  return loaded;
}

void CKestroMouseDevice::ReadSettingsIntoPage() {
  const auto record = driver_.ReadSettings();
  // Without a record, nothing changes.
  if (!record) return;
  // Decoding the record needs the effect codes.
  if (nameLists_.effectCodes.empty()) LoadNameLists();
  // The reading starts from the page's light info and stage in use.
  koru::MouseRecordReading values{GetLightInfo(), activeStage_};
  koru::ReadMouseRecord(*record, nameLists_.effectCodes, static_cast<int>(dpiStages_.size()), values);
  activeStage_ = values.activeStage;
  SetLightInfo(values.light);
  TakeEffect(values.light.selectItem);
  ShowLightOnPanel();
  // The page and the light panel take the record even without a profile. With one, only the stage
  // in use goes into it, and it is saved.
  if (!IsProfileLoaded()) return;
  static_cast<CMouseProfiledata&>(Profile()).SetActiveDpiStage(activeStage_);
  SaveProfile();
}

void CKestroMouseDevice::LoadNameLists() {
  CKestroUSBDevice::LoadNameLists();
  LoadMacroNames();
}

// ---- Writing the mouse

koru::MouseRecordValues CKestroMouseDevice::RecordValues() {
  // By default the values come from the page, with empty correction info. With a profile, its
  // light info and correction info are used instead.
  koru::MouseRecordValues values{GetLightInfo(), dpiStages_, activeStage_, systemStages_, {}};
  if (IsProfileLoaded()) {
    auto& profile = static_cast<CMouseProfiledata&>(Profile());
    values.light = profile.GetLightInfo();
    values.correct = profile.GetCorrectInfo();
  }
  return values;
}

int CKestroMouseDevice::WriteDeviceSettings(int bank, int activeProfile, int flag, int screenWidth, int screenHeight) {
  // A profile number that does not fit a byte writes nothing and gives 0.
  if (activeProfile < 0 || activeProfile > 0xFF) return 0;
  if (nameLists_.effectCodes.empty()) LoadNameLists();
  // Sizes are clamped to 16 bits: 70000 becomes 65535 and -1 becomes 0. screen_ is kept so
  // WriteActiveSettings can reuse it.
  screen_ = {static_cast<uint8_t>(flag), static_cast<uint16_t>(std::clamp(screenWidth, 0, 0xFFFF)),
             static_cast<uint16_t>(std::clamp(screenHeight, 0, 0xFFFF))};
  return driver_.WriteSettings(bank, RecordValues(), static_cast<uint8_t>(activeProfile), screen_,
                               nameLists_.effectCodes);
}

int CKestroMouseDevice::WriteCurrentSettings(int screenWidth, int screenHeight) {
  const int active = driver_.ActiveProfile();
  // Writes into the bank of the active profile with flag 1.
  return WriteDeviceSettings(active, active, 1, screenWidth, screenHeight);
}

int CKestroMouseDevice::WriteActiveSettings() {
  const int active = driver_.ActiveProfile();
  // Reuses the flag and screen size of the last write.
  return WriteDeviceSettings(active, active, screen_.flag, screen_.width, screen_.height);
}

int CKestroMouseDevice::WriteKeyAssignments(int bank, const std::vector<KeyListItem>& keys) {
  // The driver also gets the macro count from the library.
  return driver_.WriteButtons(bank, keys, MacroCount());
}

// Sends the page's own key list.
int CKestroMouseDevice::DownloadKeyAssignments(int bank) { return WriteKeyAssignments(bank, keyList_); }

void CKestroMouseDevice::CollectUsedMacros(std::vector<int>& macros) {
  macros = koru::CollectMouseMacros(driver_.Positions(), keyList_, MacroCount());
}

int CKestroMouseDevice::DownloadMacros(const std::vector<int>& macros) {
  // SendMacros prepares the macros' events; the lambda sends them through the driver.
  return SendMacros(
      macros, [this](std::span<const std::vector<koru::MacroEvent>> events) { return driver_.DownloadMacros(events); });
}

koru::ShootDownload CKestroMouseDevice::DownloadShootPatterns() {
  const std::string folder = GetDataFolder();
  // Without a data folder nothing is sent.
  if (folder.empty()) return koru::ShootDownload::NotSent;
  std::array<std::vector<koru::MacroEvent>, koru::kShootPatterns> patterns;
  for (int g = 0; g < koru::kShootPatterns; ++g) {
    // A missing pattern file is a pattern without events.
    koru::MacroContent content;
    // The files are named ShootData_<g>.Shoot. Any state other than Ok leaves pattern g empty.
    if (koru::MacroFile::Read(folder + "ShootData_" + std::to_string(g) + ".Shoot", content) ==
        koru::MacroFileState::Ok)
      patterns[size_t(g)] = std::move(content.events);
  }
  return driver_.DownloadShootPatterns(patterns);
}

void CKestroMouseDevice::ValidateMacroAssignments() { DropLostMacroAssignments(); }

void CKestroMouseDevice::ResetToDefaultProfile() {
  // Nothing happens without a profile or when the reset fails. Otherwise the page's copies come
  // from the reset profile before the page, the save and the controls.
  if (!IsProfileLoaded() || !Profile().ResetToTemplate()) return;
  auto& profile = static_cast<CMouseProfiledata&>(Profile());
  keyList_ = profile.GetKeyList();
  dpiStages_ = profile.GetDpiStages();
  activeStage_ = profile.GetActiveDpiStage();
  systemStages_ = profile.GetMouseSystemStages();
  LoadProfileToPage();
  SaveProfile();
  RefreshControls();
}

// ---- Buttons

void CKestroMouseDevice::SelectKey(int key) {
  // A key outside the mouse's buttons is ignored.
  if (key < 0 || key >= koru::kMouseButtons) return;
  CKestroUSBDevice::SelectKey(key);
  ShowKeyOnPanel();
}

// ---- DPI, system and pointer values

void CKestroMouseDevice::StoreStages() {
  // Without a loaded profile, nothing is stored.
  if (!IsProfileLoaded()) return;
  auto& profile = static_cast<CMouseProfiledata&>(Profile());
  profile.SetDpiStages(dpiStages_);
  profile.SetActiveDpiStage(activeStage_);
  profile.SetMouseSystemStages(systemStages_);
  SaveProfile();
}

bool CKestroMouseDevice::ApplySetting(MouseSetting setting, int stage, int value, int screenWidth, int screenHeight) {
  const bool isStage = setting == MouseSetting::DpiPosition || setting == MouseSetting::DpiStageEnabled ||
                       setting == MouseSetting::DpiStageSelected || setting == MouseSetting::DpiColour;
  // A stage setting needs a stage below both kStages and the profile's stage count.
  if (isStage && (stage < 0 || stage >= kStages || stage >= static_cast<int>(dpiStages_.size()))) return false;
  // target is null for every setting that is not a stage setting, and only stage cases use it.
  DpiStage* target = isStage ? &dpiStages_[static_cast<size_t>(stage)] : nullptr;
  bool writes = true;
  switch (setting) {
    case MouseSetting::DpiPosition: {
      // Positions are clamped to the scale, and X and Y get the same value.
      const int position = std::clamp(value, 0, driver_.Dpi().MaxPosition());
      target->dpiX = target->dpiY = static_cast<uint16_t>(position);
      break;
    }
    case MouseSetting::DpiStageEnabled: {
      if (value != 0 && value != 1) return false;
      const auto on = std::count_if(dpiStages_.begin(), dpiStages_.end(), [](const DpiStage& s) { return s.active; });
      // The stage in use, and the last stage on, stay on.
      if (value == 0 && (stage == activeStage_ || on <= 1)) {
        RefreshControls();
        return false;
      }
      target->active = static_cast<uint8_t>(value);
      break;
    }
    case MouseSetting::DpiStageSelected:
      // A disabled stage cannot become the stage in use. The refresh redraws the options from the
      // unchanged state.
      if (target->active == 0) {
        RefreshControls();
        return false;
      }
      activeStage_ = stage;
      break;
    case MouseSetting::DpiColour:
      // Takes 0xRRGGBB: 0x012345 gives red 0x01, green 0x23 and blue 0x45.
      if (value < 0 || value > 0xFFFFFF) return false;
      target->red = static_cast<uint8_t>(value >> 16);
      target->green = static_cast<uint8_t>(value >> 8);
      target->blue = static_cast<uint8_t>(value);
      break;
    case MouseSetting::PollingRate:
      if (value < 0 || value > koru::settings::mouse::kMaxPollingRate) return false;
      systemStages_.reportRate = static_cast<uint16_t>(value);
      break;
    case MouseSetting::PointerSpeed:
    case MouseSetting::DoubleClickTime:
    case MouseSetting::WheelLines: {
      const Range range = setting == MouseSetting::PointerSpeed      ? kPointerSpeed
                          : setting == MouseSetting::DoubleClickTime ? kDoubleClick
                                                                     : kWheelLines;
      if (!InRange(value, range)) return false;
      uint16_t& field = setting == MouseSetting::PointerSpeed      ? systemStages_.mouseSpeed
                        : setting == MouseSetting::DoubleClickTime ? systemStages_.doubleClickTime
                                                                   : systemStages_.wheelScrollLines;
      field = static_cast<uint16_t>(value);
      writes = false;  // the mouse does not keep pointer values
      break;
    }
    case MouseSetting::PointerPrecision:
    case MouseSetting::ScrollPage:
      if (value != 0 && value != 1) return false;
      (setting == MouseSetting::PointerPrecision ? systemStages_.pointerPrecision : systemStages_.scrollPage) =
          static_cast<uint16_t>(value);
      // Like the pointer values, these are only stored in the profile.
      writes = false;
      break;
  }
  // Each accepted change is stored, saved and shown. Only changes the mouse keeps are also written
  // to its active profile.
  StoreStages();
  RefreshControls();
  if (writes) {
    const int active = driver_.ActiveProfile();
    WriteDeviceSettings(active, active, 1, screenWidth, screenHeight);
  }
  return true;
}

bool CKestroMouseDevice::ApplyTypedDpi(int stage, const std::string& text, int screenWidth, int screenHeight) {
  // A scale that takes no typed value refuses, and the refresh puts the edit's text back.
  if (!driver_.Dpi().IsTypable()) {
    RefreshControls();
    return false;
  }
  // The typed DPI becomes a scale position, which ApplySetting then clamps to the scale.
  const int position = driver_.Dpi().PositionFor(ParseTyped(text));
  return ApplySetting(MouseSetting::DpiPosition, stage, position, screenWidth, screenHeight);
}

void CKestroMouseDevice::ShowDpiWhileMoving(int stage, int position) {
  // During a drag only the edit's text follows the position; nothing is stored.
  if (stage < 0 || stage >= kStages || m_pManager == nullptr) return;
  CPaintManagerUI::SilentFill silent(*m_pManager);
  if (CControlUI* edit = FindSubControl("DPI_edit_" + std::to_string(stage)))
    edit->SetText(std::to_string(driver_.Dpi().ValueAt(position)));
}

// ---- Notifications

void CKestroMouseDevice::HandleDeviceNotification(const koru::KeyboardNotification& notification) {
  switch (notification.kind) {
    case Kind::ReloadProfile:
      // Marks the reload as one that also reloads the profile, then arms the same timer as a plain
      // reload.
      lastNotification_ = koru::notify::kReloadProfile;
      [[fallthrough]];
    case Kind::Reload:
      ArmReloadTimer(kReloadDelayMs);
      break;
    case Kind::Reaction:
      // A reaction notification is queued to the light engine as LED 0 going down.
      engine_.QueueKeyEvent(0, true);
      break;
    case Kind::ProfileSwitch: {
      if (!IsChannelOpen()) break;
      // A stage the mouse reports beyond the profile's stages is not taken.
      const bool stageKnown =
          notification.hasState && notification.state < dpiStages_.size() && notification.state < size_t{kStages};
      // The driver hears of the switch even when the stage is not taken, with no stage given.
      driver_.NoteProfileSwitch(notification.profile,
                                stageKnown ? std::optional<uint8_t>(notification.state) : std::nullopt);
      if (stageKnown) {
        activeStage_ = notification.state;
        if (IsProfileLoaded()) {
          static_cast<CMouseProfiledata&>(Profile()).SetActiveDpiStage(activeStage_);
          SaveProfile();
        }
      }
      // The controls are refreshed whether or not the stage was taken.
      RefreshControls();
      break;
    }
    case Kind::KeyDown:
    case Kind::KeyUp:
    // Key events and empty notifications do nothing on the mouse.
    case Kind::None:
      break;
  }
}
