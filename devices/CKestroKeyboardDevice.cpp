/*
 * Drives a keyboard's page. It reads the key-to-LED layout and the settings record from the
 * keyboard, and keeps the key list, system stages and Fn keyset flag from the profile. It writes
 * settings, key tables, macros and light frames back through driver_. SyncWithDevice runs the
 * connect steps in order: layout, profile, settings, controls, then the light thread and the
 * notification threads. Reading the keyboard stores the stages into the profile. Writing takes
 * light info and stages from the profile when one is loaded. Custom lighting paints one light into
 * the profile's current group, then writes the whole group to the keyboard.
 */
#include "devices/CKestroKeyboardDevice.h"

#include <algorithm>
#include <iterator>

#include "devices/KeyboardKeyPicture.h"
#include "keys/KeyCode.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/JsonFile.h"
#include "profiles/MacroLibrary.h"
#include "profiles/ProfileDocument.h"
#include "protocol/DeviceLayouts.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"

namespace {

using Kind = koru::KeyboardNotification::Kind;

// The custom per-light colour effect. When it is selected, the current group's colours are read
// from the keyboard and shown.
constexpr int kCustomEffect = 19;
// The function page that shows the lighting panel.
constexpr int kLightingFunction = 1;
// The custom colour groups the lighting panel offers, by language text.
constexpr const char* kCustomGroupNames[] = {"light_custom_group_0_text", "light_custom_group_1_text",
                                             "light_custom_group_2_text", "light_custom_group_3_text"};

// The host-driven effects are koru::kHostEffectFirst..kHostEffectLast inclusive. RefreshLightFrame
// streams frames only for these, or for a host frame.
bool IsHostDriven(int effect) { return effect >= koru::kHostEffectFirst && effect <= koru::kHostEffectLast; }

}  // namespace

CKestroKeyboardDevice::CKestroKeyboardDevice() : CKestroUSBDevice(kKindKeyboard, "KestroKeyboardDevice") {}

// Stopped before the kind goes, so no pass or notification runs on a page half taken down.
CKestroKeyboardDevice::~CKestroKeyboardDevice() {
  StopSyncThreads();
  StopLightThread();
}

// Without a paint manager the page is not added as a notifier, but the base set-up still runs.
void CKestroKeyboardDevice::InitDevicePage() {
  if (m_pManager != nullptr) m_pManager->AddNotifier(this);
  CKestroUSBDevice::InitDevicePage();
}

void CKestroKeyboardDevice::BuildDeviceControls() {
  BindPictureContainer(FindContainer("keyboard_device_key_light"), true);
}

std::unique_ptr<CBasicProfiledata> CKestroKeyboardDevice::MakeProfile() const {
  return std::make_unique<CKeyboardProfiledata>();
}

void CKestroKeyboardDevice::StepColumnsWave() { effects_.StepColumnsWave(); }

// The count returned is the frame's size after the step, not the number of lights that changed.
int CKestroKeyboardDevice::StepBreathEffect() {
  effects_.StepBreath();
  return Frame().Size();
}

void CKestroKeyboardDevice::StepStaticEffect() { effects_.StepStatic(); }

void CKestroKeyboardDevice::OnKeyEvent(int led, bool pressed) {
  // The reaction belongs to the first key under that LED; an LED without a key starts nothing.
  if (const auto key = koru::keyboard::FirstKeyOfLed(keyToLed_, led)) engine_.QueueKeyEvent(*key, pressed);
}

void CKestroKeyboardDevice::OnAudioSpectrum(const int32_t* levels, int count) {
  engine_.QueueAudioLevels(levels, count);
}

void CKestroKeyboardDevice::OnAudioPeaks(const int32_t* values, int count) { engine_.QueueAudioPeaks(values, count); }

// ---- Reading the keyboard

void CKestroKeyboardDevice::SyncWithDevice() {
  // The maps are copied only when the layout read succeeds; otherwise the earlier tables stay.
  if (driver_.ReadLayout()) {
    const koru::KeyLedMaps& maps = driver_.Maps();
    std::copy(maps.keyToLed.begin(), maps.keyToLed.end(), keyToLed_.begin());
    std::copy(maps.keyToFrame.begin(), maps.keyToFrame.end(), keyToFrame_.begin());
  }
  // The profile is loaded before the keyboard's settings are read, so ReadSettingsIntoPage can
  // store stages into it and save.
  LoadCurrentProfile();
  ReadSettingsIntoPage();
  RefreshControls();
  // The light thread and the notification threads start last, after the page shows the keyboard's
  // state.
  StartLightThread();
  StartSyncThreads(koru::DecodeKeyboardNotification, "MS 设备同步线程设定退出");
}

int CKestroKeyboardDevice::LoadCurrentProfile() {
  const int loaded = CKestroUSBDevice::LoadCurrentProfile();
  // With no profile loaded the base returns 0, and the key list, stages and Fn flag keep their
  // earlier values.
  if (loaded == 0) return 0;
  auto& profile = static_cast<CKeyboardProfiledata&>(Profile());
  keyList_ = profile.GetKeyList();
  systemStages_ = profile.GetKeyboardSystemStages();
  fnKeysetFlag_ = profile.GetFnKeysetFlag();
  return loaded;
}

int CKestroKeyboardDevice::LoadProfileToPage() {
  // The animated effect before loading is compared with the loaded one below. If the custom effect
  // was already running, its state is reset here by hand.
  const int before = AnimatedEffect();
  const int loaded = CKestroUSBDevice::LoadProfileToPage();
  const uint8_t effect = GetLightInfo().selectItem;
  // Custom colours are read from the keyboard only after a load that succeeded with the custom
  // effect selected.
  if (loaded != 0 && effect == kCustomEffect) {
    if (effect == before) ResetEffectState();
    LoadCustomLightPage();
    ShowCustomColours();
  }
  return loaded;
}

bool CKestroKeyboardDevice::IsAudioEffectShown() const {
  const uint8_t effect = GetLightInfo().selectItem;
  return effect == koru::CKeyboardEffects::kAudioEffect || effect == koru::CKeyboardEffects::kPeakColourEffect;
}

void CKestroKeyboardDevice::ShowCustomColours() {
  if (!IsProfileLoaded()) return;
  const LightInfoData info = GetLightInfo();
  const std::vector<LightColor> colours =
      static_cast<CKeyboardProfiledata&>(Profile()).GetCustomLightColors(info.customGroup, koru::keys::kKeyboardRows);
  std::vector<WheelColour> keyColours;
  keyColours.reserve(colours.size());
  for (const LightColor& c : colours) keyColours.push_back({c.red, c.green, c.blue});
  effects_.SetCustomColours(keyColours);
}

void CKestroKeyboardDevice::SelectKey(int key) {
  // Keys outside 0..kKeyboardKeys-1 are ignored before the base sees them.
  if (key < 0 || key >= koru::keys::kKeyboardKeys) return;
  CKestroUSBDevice::SelectKey(key);
  RefreshKeyTexts();
  ShowKeyOnPanel();
}

void CKestroKeyboardDevice::ValidateMacroAssignments() { DropLostMacroAssignments(); }

void CKestroKeyboardDevice::ResetToDefaultProfile() {
  // Nothing changes unless a profile is loaded and it resets to its template.
  if (!IsProfileLoaded() || !Profile().ResetToTemplate()) return;
  auto& profile = static_cast<CKeyboardProfiledata&>(Profile());
  keyList_ = profile.GetKeyList();
  // The page is reloaded from the reset profile before the stages and Fn flag are taken from it.
  // Then everything is saved and the controls are filled again.
  LoadProfileToPage();
  systemStages_ = profile.GetKeyboardSystemStages();
  fnKeysetFlag_ = profile.GetFnKeysetFlag();
  SaveProfile();
  RefreshControls();
}

koru::KeyboardRecordLimits CKestroKeyboardDevice::RecordLimits() {
  // The custom groups are those the profile holds; the lighting panel adds them.
  const int groups = IsProfileLoaded() ? static_cast<CKeyboardProfiledata&>(Profile()).GetCustomLightGroupCount() : 0;
  return {nameLists_.effectCodes, groups};
}

void CKestroKeyboardDevice::ReadSettingsIntoPage() {
  // A failed read leaves the page and the profile as they were.
  if (!driver_.ReadSettings()) return;
  // RecordLimits needs the effect codes to decode the record, so the name lists are loaded first
  // when they are empty.
  if (nameLists_.effectCodes.empty()) LoadNameLists();
  const LightInfoData before = GetLightInfo();
  // The page's current light info and stages are the starting values; ReadKeyboardRecord
  // overwrites them from the record.
  koru::KeyboardPageValues values{before, systemStages_};
  koru::ReadKeyboardRecord(driver_.SettingsCopy(), RecordLimits(), values);
  systemStages_ = values.stages;
  SetLightInfo(values.light);
  // TakeEffect reports whether the effect changed. An unchanged custom effect gets its state reset
  // by hand, as in LoadProfileToPage.
  const bool changed = TakeEffect(values.light.selectItem);
  if (values.light.selectItem == kCustomEffect) {
    if (!changed) ResetEffectState();
    LoadCustomLightPage();
    ShowCustomColours();
  }
  // What the keyboard holds now shows on the lighting panel.
  ShowLightOnPanel();
  // The page is updated even without a profile; only storing the stages needs one.
  if (!IsProfileLoaded()) return;
  static_cast<CKeyboardProfiledata&>(Profile()).SetKeyboardSystemStages(systemStages_);
  SaveProfile();
}

void CKestroKeyboardDevice::ReloadFromDevice() {
  // A reload-profile notification also reloads the profile, once, because the mark is cleared
  // after use. A plain reload reads only the settings.
  if (lastNotification_ == koru::notify::kReloadProfile) {
    LoadCurrentProfile();
    lastNotification_ = 0;
  }
  ReadSettingsIntoPage();
  RefreshControls();
}

bool CKestroKeyboardDevice::LoadCustomLightPage() {
  const int group = GetLightInfo().customGroup;
  // The colours for the current group come from the keyboard. A failed read, or no profile,
  // returns false with nothing saved.
  const auto colours = driver_.ReadCustomColours(group);
  if (!colours || !IsProfileLoaded()) return false;
  std::vector<LightColor> keyColours;
  keyColours.reserve(colours->size());
  // Each colour is stored with its fourth field set to 0.
  for (const auto& c : *colours) keyColours.push_back({c[0], c[1], c[2], 0});
  if (!static_cast<CKeyboardProfiledata&>(Profile()).SetCustomLightColors(group, keyColours)) return false;
  SaveProfile();
  return true;
}

void CKestroKeyboardDevice::PaintKeyLight(int light) {
  // light must be a row index in 0..kKeyboardRows-1, and a profile must be loaded.
  if (light < 0 || light >= koru::keys::kKeyboardRows || !IsProfileLoaded()) return;
  const LightInfoData info = GetLightInfo();
  auto& profile = static_cast<CKeyboardProfiledata&>(Profile());
  std::vector<LightColor> colours = profile.GetCustomLightColors(info.customGroup, koru::keys::kKeyboardRows);
  // A group that the profile does not return at full length is left unchanged.
  if (colours.size() != size_t(koru::keys::kKeyboardRows)) return;
  // With customPaintOff_ the light is cleared to LightColor's default; otherwise it takes the
  // panel's current red, green and blue.
  colours[size_t(light)] = customPaintOff_ ? LightColor{} : LightColor{info.red, info.green, info.blue, 0};
  if (!profile.SetCustomLightColors(info.customGroup, colours)) return;
  SaveProfile();
  std::vector<std::array<uint8_t, 3>> keyColours;
  keyColours.reserve(colours.size());
  for (const LightColor& c : colours) keyColours.push_back({c.red, c.green, c.blue});
  // After the profile is saved, the whole group is written to the keyboard, not only the changed
  // light.
  driver_.WriteCustomColours(info.customGroup, keyColours);
  ShowCustomColours();
}

void CKestroKeyboardDevice::SelectCustomGroup(int group) {
  // The group must be one the lighting panel names; after LoadNameLists that is 0..3.
  if (group < 0 || group >= static_cast<int>(nameLists_.customLightNames.size())) return;
  LightInfoData info = GetLightInfo();
  info.customGroup = static_cast<uint8_t>(group);
  SetLightInfo(info);
  if (IsProfileLoaded()) static_cast<CKeyboardProfiledata&>(Profile()).SetCustomLightGroupIndex(group);
  // Saved whether or not a profile is loaded. The keyboard's colours are read again only while the
  // custom effect is selected.
  SaveProfile();
  if (info.selectItem == kCustomEffect) LoadCustomLightPage();
}

void CKestroKeyboardDevice::OnKeyClicked(int key) {
  // A click paints a light only when the custom effect is on and the lighting function page is
  // shown; any other click selects the key.
  if (GetLightInfo().selectItem == kCustomEffect && GetFunctionPage() == kLightingFunction) {
    PaintKeyLight(key);
    return;
  }
  SelectKey(key);
}

// ---- Writing the keyboard

int CKestroKeyboardDevice::WriteCurrentSettings(int, int) {
  // The keyboard's active profile is used as both bank and active profile, and the arguments are
  // ignored.
  const int active = driver_.ActiveProfile();
  return WriteDeviceSettings(active, active, 0, 0, 0);
}

int CKestroKeyboardDevice::WriteDeviceSettings(int bank, int activeProfile, int, int, int) {
  // The active profile must fit in one byte, 0..255.
  if (activeProfile < 0 || activeProfile > 0xFF) return 0;
  if (nameLists_.effectCodes.empty()) LoadNameLists();
  koru::KeyboardPageValues values{GetLightInfo(), systemStages_};
  // A loaded profile overrides the page's light info and stages, so what is written matches what
  // is saved.
  if (IsProfileLoaded()) {
    auto& profile = static_cast<CKeyboardProfiledata&>(Profile());
    values.light = profile.GetLightInfo();
    values.stages = profile.GetKeyboardSystemStages();
  }
  return driver_.WriteSettings(bank, static_cast<uint8_t>(activeProfile), values, RecordLimits());
}

int CKestroKeyboardDevice::WriteKeyAssignments(int bank, const std::vector<KeyListItem>& keys) {
  return driver_.WriteKeyTables(bank, keys, MacroCount());
}

int CKestroKeyboardDevice::DownloadKeyAssignments(int bank) { return WriteKeyAssignments(bank, keyList_); }

void CKestroKeyboardDevice::CollectUsedMacros(std::vector<int>& macros) {
  // The used macros are worked out from the layout maps and the key list, within MacroCount.
  macros = koru::CollectUsedMacros(driver_.Maps(), keyList_, MacroCount());
}

void CKestroKeyboardDevice::LoadNameLists() {
  CKestroUSBDevice::LoadNameLists();
  // Assigned fresh on each load, so repeated calls never add duplicate groups.
  nameLists_.customLightNames.assign(std::begin(kCustomGroupNames), std::end(kCustomGroupNames));
  LoadMacroNames();
}

int CKestroKeyboardDevice::DownloadMacros(const std::vector<int>& macros) {
  return SendMacros(
      macros, [this](std::span<const std::vector<koru::MacroEvent>> events) { return driver_.DownloadMacros(events); });
}

void CKestroKeyboardDevice::RefreshLightFrame() {
  CKestroUSBDevice::RefreshLightFrame();
  // Only a host-driven effect or a host frame is streamed, and only while host lighting is on.
  if (GetHostLighting() == 0 || (!IsHostDriven(GetLightInfo().selectItem) && !IsHostFrame())) return;
  // A failed frame is not retried at once: the next few refreshes are skipped,
  // never the user-interface thread put to sleep.
  if (framesToSkip_ > 0) {
    --framesToSkip_;
    return;
  }
  // A failure sets the counter to kFramesSkippedAfterFailure, so that many refreshes pass before
  // the next try.
  if (driver_.StreamFrame(Frame()) != koru::result::kSuccess) framesToSkip_ = kFramesSkippedAfterFailure;
}

// ---- The system page and the key pictures' texts

void CKestroKeyboardDevice::RefreshControls() {
  // The name lists are reloaded before the texts use them, even without a paint manager.
  LoadNameLists();
  if (m_pManager == nullptr) return;
  CPaintManagerUI::SilentFill silent(*m_pManager);
  RefreshKeyTexts();
  const koru::TextOf textOf = [this](std::string_view id) { return TextOf(id); };
  systemControls_.Fill({systemStages_, GetLightInfo().voiceSensitivity, fnKeysetFlag_}, textOf);
  EnableKeyButtons();
}

void CKestroKeyboardDevice::SetFunctionPage(int mode) {
  // After the base switches the page, the key buttons are enabled again for the new page.
  CKestroUSBDevice::SetFunctionPage(mode);
  EnableKeyButtons();
}

void CKestroKeyboardDevice::RefreshKeyTexts() {
  koru::ShowKeyTexts(KeyButtons(), keyList_, fnKeysetFlag_, nameLists_.macroNames,
                     [this](std::string_view id) { return TextOf(id); });
}

void CKestroKeyboardDevice::EnableKeyButtons() {
  koru::EnableKeyButtons(KeyButtons(), GetFunctionPage(), fnKeysetFlag_);
}

void CKestroKeyboardDevice::ShowFnKeysetLayout(bool show) { systemControls_.ShowFnKeysetLayout(show); }

void CKestroKeyboardDevice::StoreSystemStages() {
  if (!IsProfileLoaded()) return;
  static_cast<CKeyboardProfiledata&>(Profile()).SetKeyboardSystemStages(systemStages_);
  SaveProfile();
}

bool CKestroKeyboardDevice::ApplySystemSetting(KeyboardSetting setting, int value) {
  // Out-of-range values are refused before anything changes.
  if (!koru::kbsystem::InRange(setting, value)) return false;
  const auto stage = static_cast<uint16_t>(value);
  switch (setting) {
    case KeyboardSetting::WinFlag:
      systemStages_.winFlag = stage;
      break;
    case KeyboardSetting::WFlag:
      systemStages_.wFlag = stage;
      break;
    case KeyboardSetting::Key6Flag:
      systemStages_.key6Flag = stage;
      break;
    case KeyboardSetting::Repeat:
      systemStages_.repeat = stage;
      break;
    case KeyboardSetting::RepeatDelay:
      systemStages_.repeatDelay = stage;
      break;
    case KeyboardSetting::PollingRate:
      systemStages_.pollingRate = stage;
      break;
    // Voice sensitivity lives in the light info, not in the stages, and is cut to one byte.
    case KeyboardSetting::VoiceSensitivity: {
      LightInfoData info = GetLightInfo();
      info.voiceSensitivity = static_cast<uint8_t>(value);
      SetLightInfo(info);
      break;
    }
  }
  // The stages are stored and saved even for voice sensitivity, which changed only the light info.
  StoreSystemStages();
  if (m_pManager != nullptr) {
    CPaintManagerUI::SilentFill silent(*m_pManager);
    if (setting == KeyboardSetting::RepeatDelay)
      systemControls_.ShowRepeatDelayTime(value, [this](std::string_view id) { return TextOf(id); });
    if (setting == KeyboardSetting::VoiceSensitivity) systemControls_.ShowVoiceSensitivity(value);
  }
  // Only settings that are part of the keyboard record are written to the keyboard, to its active
  // profile.
  if (koru::kbsystem::InKeyboardRecord(setting)) {
    const int active = driver_.ActiveProfile();
    WriteDeviceSettings(active, active, 0, 0, 0);
  }
  return true;
}

void CKestroKeyboardDevice::ResetKeyRepeat() {
  // The factory values stand unless the template file holds an in-range integer for a key.
  int repeat = koru::kbsystem::kFactoryRepeat;
  int delay = koru::kbsystem::kFactoryRepeatDelay;
  // Read, never repaired: the factory file is not ours to change.
  Json::Value factory;
  const std::string templatePath = GetDefaultTemplatePath();
  if (!templatePath.empty() && JsonFile::ReadJson(templatePath, factory) == JsonFileState::Ok) {
    const Json::Value& stages = koru::DeviceSection(factory, 0)["SystemStages"];
    const auto take = [&stages](const char* key, KeyboardSetting setting, int& value) {
      // Each key is checked alone: a missing or out-of-range Repeat still lets a valid RepeatDelay
      // through.
      if (stages.isObject() && stages[key].isInt() && koru::kbsystem::InRange(setting, stages[key].asInt()))
        value = stages[key].asInt();
    };
    take("Repeat", KeyboardSetting::Repeat, repeat);
    take("RepeatDelay", KeyboardSetting::RepeatDelay, delay);
  }
  systemStages_.repeat = static_cast<uint16_t>(repeat);
  systemStages_.repeatDelay = static_cast<uint16_t>(delay);
  StoreSystemStages();
  RefreshControls();
}

void CKestroKeyboardDevice::SetFnKeysetFlag(bool on) {
  // The flag changes on the page even without a profile. The key texts and buttons follow only
  // when there is a paint manager.
  fnKeysetFlag_ = on;
  if (IsProfileLoaded()) {
    static_cast<CKeyboardProfiledata&>(Profile()).SetFnKeysetFlag(on);
    SaveProfile();
  }
  if (m_pManager == nullptr) return;
  CPaintManagerUI::SilentFill silent(*m_pManager);
  RefreshKeyTexts();
  EnableKeyButtons();
  ShowKeyOnPanel();
}

// ---- Notifications

void CKestroKeyboardDevice::HandleDeviceNotification(const koru::KeyboardNotification& notification) {
  switch (notification.kind) {
    case Kind::ReloadProfile:
      lastNotification_ = koru::notify::kReloadProfile;
      // ReloadProfile marks the profile for reloading and then arms the same reload timer as
      // Reload.
      [[fallthrough]];
    case Kind::Reload:
      ArmReloadTimer(kReloadDelayMs);
      break;
    case Kind::ProfileSwitch:
      // A profile switch that arrives while the channel is closed is ignored.
      if (!IsChannelOpen()) break;
      driver_.NoteProfileSwitch(notification.profile,
                                notification.hasState ? std::optional<uint8_t>(notification.state) : std::nullopt);
      RefreshControls();
      break;
    case Kind::KeyDown:
    case Kind::KeyUp:
      // KeyDown and KeyUp start or end the reaction of the key under that LED.
      OnKeyEvent(notification.led, notification.kind == Kind::KeyDown);
      break;
    case Kind::Reaction:
    // Reactions and empty notifications need nothing here.
    case Kind::None:
      break;
  }
}
