/*
 * Base page for a USB device. It binds the pictures' key and light buttons and the profile, light,
 * key, macro and recoil panels. It keeps the lighting engine's record, the profile document and
 * the light panel in step, and runs the light thread and the notification reader threads. For most
 * device operations it gives empty or zero defaults that the kinds override. Loading runs
 * LoadCurrentProfile → SetProfilePaths → LoadSection → LoadProfileToPage, which pushes the
 * profile's light data into the engine and the panel. Readers decode notifications off the UI
 * thread and post them as tasks that find the page again through its handle.
 */
#include "devices/CKestroUSBDevice.h"

#include <algorithm>
#include <cstring>

#include "controls/CDeviceKeyButtonUI.h"
#include "controls/CMpDevicePowerUI.h"
#include "controls/CSelectPanelUI.h"
#include "devices/IMacroPanel.h"
#include "devices/IShootPanel.h"
#include "devices/PictureBinding.h"
#include "devices/core/LightingTables.h"
#include "keys/KeyCode.h"
#include "platform/DebugOutput.h"
#include "profiles/CBasicProfiledata.h"
#include "profiles/CheckedValue.h"
#include "profiles/JsonFile.h"
#include "profiles/MacroLibrary.h"
#include "profiles/MacroReferences.h"
#include "profiles/MemoryListView.h"
#include "profiles/ProfileDocument.h"
#include "profiles/ProfileFolders.h"
#include "profiles/ProfileListStore.h"
#include "protocol/DeviceCommands.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/layout/CTabLayoutUI.h"
#include "toolkit/window/WindowRegistry.h"

using namespace koru::lighting;

namespace {

// Used for hostLighting_; relaxed loads and stores order no other memory around the flag.
constexpr auto kRelaxed = std::memory_order_relaxed;
// Carries the power block's byte 4 to the main window.
constexpr unsigned kPowerLevelMessage = 3329;

}  // namespace

// Kind 0 with the tag "KestroUSBDevice", so GetInterface matches the same name through both of its
// tests.
CKestroUSBDevice::CKestroUSBDevice() : CKestroUSBDevice(0, "KestroUSBDevice") {}

// Every key and frame slot starts as kNoLed, so no key maps to a light until a kind fills the
// tables.
CKestroUSBDevice::CKestroUSBDevice(int kind, const char* classTag) : kind_(kind), classTag_(classTag) {
  keyToLed_.fill(kNoLed);
  keyToFrame_.fill(kNoLed);
}

// life_ is ended before the light thread stops and before the page leaves the manager's notifier
// list.
CKestroUSBDevice::~CKestroUSBDevice() {
  life_.End();
  // The kinds stop it first; this only covers a page of the base class.
  StopLightThread();
  // After this the paint manager no longer routes notifications to a page being destroyed.
  if (m_pManager != nullptr) m_pManager->RemoveNotifier(this);
}

// For example, the tag "KestroMousePadDevice" gives the class "KestroMousePadDeviceUI".
std::string CKestroUSBDevice::GetClass() const { return std::string(classTag_) + "UI"; }

void* CKestroUSBDevice::GetInterface(std::string_view name) {
  // Both the shared base name and the kind's own tag return this page; any other name goes to the
  // layout base.
  if (name == "KestroUSBDevice" || name == classTag_) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

void CKestroUSBDevice::Notify(TNotifyUI& msg) {
  // Unnamed senders are dropped because the check below needs a name to look up.
  if (msg.pSender == nullptr || msg.pSender->GetName().empty()) return;
  // Only pumped when the name resolves to this very control, so another page's control with the
  // same name is ignored.
  if (FindSubControl(msg.pSender->GetName()) == msg.pSender) NotifyPump(msg);
}

void CKestroUSBDevice::DoEvent(TEventUI& event) {
  // The reload timer is killed before reloading, so each ArmReloadTimer leads to a single
  // ReloadFromDevice.
  if (event.Type == UIEVENT_TIMER && event.wParam == kReloadTimer) {
    if (m_pManager != nullptr) m_pManager->KillTimer(this, kReloadTimer);
    ReloadFromDevice();
    return;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

void CKestroUSBDevice::ArmReloadTimer(unsigned delayMs) {
  // A page not yet attached to a manager arms nothing and never reloads.
  if (m_pManager != nullptr) m_pManager->SetTimer(this, kReloadTimer, delayMs);
}

// ---- Picture binding

bool CKestroUSBDevice::PreparePictureTables() {
  // A page without picture XML has nothing to bind: the counts drop to zero and the thread stops
  // before the engine's light count is cleared. Returning false makes InitDevicePage skip
  // BuildDeviceControls.
  if (pageXml_.empty()) {
    keyCount_ = 0;
    lightCount_ = 0;
    StopLightThread();
    engine_.SetLightCount(0);
    keyButtons_.clear();
    lightButtons_.clear();
    pictures_.clear();
    return false;
  }
  // The tables keep their sizes but lose stale pointers; BindPictureButtons fills them again.
  std::fill(keyButtons_.begin(), keyButtons_.end(), nullptr);
  std::fill(lightButtons_.begin(), lightButtons_.end(), nullptr);
  return true;
}

int CKestroUSBDevice::BindPictureContainer(CContainerUI* container, bool lightByName) {
  // A null container binds nothing and returns 0.
  if (container == nullptr) return 0;
  // The first container bound becomes keyPanel_; later ones are only added to pictures_.
  if (keyPanel_ == nullptr) keyPanel_ = container;
  // pictures_ holds each container once, so RepaintPicture invalidates each picture a single time.
  if (std::find(pictures_.begin(), pictures_.end(), container) == pictures_.end()) pictures_.push_back(container);
  return koru::BindPictureButtons(*container, {&keyButtons_, &lightButtons_, lightByName});
}

// A still picture (a static effect, lights off) costs no painting.
void CKestroUSBDevice::RepaintPicture() {
  // pictureChanged_ is set by RefreshLightFrame only when a button's light state actually changed.
  if (!pictureChanged_) return;
  pictureChanged_ = false;
  for (CContainerUI* picture : pictures_) picture->Invalidate();
}

CContainerUI* CKestroUSBDevice::FindContainer(std::string_view name) {
  CControlUI* control = FindSubControl(name);
  // Null both when no sub-control has the name and when it is not a container.
  return control != nullptr ? static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
}

void CKestroUSBDevice::InitDevicePage() {
  // Name lists come first because BindLightPanel and BindKeyPanel hand nameLists_ to their panels.
  LoadNameLists();
  if (PreparePictureTables()) BuildDeviceControls();
  // The profile panel is bound before the light panel; BindProfilePanel creates the list store
  // that later profile loads use.
  BindProfilePanel();
  BindLightPanel();
  BindKeyPanel();
  // The macro editor loads the device's macro list.
  if (CControlUI* macros = FindSubControl("MacroControlItem")) {
    if (auto* panel = static_cast<koru::IMacroPanel*>(macros->GetInterface(koru::kMacroPanelInterface)))
      panel->BindMacroPage(*this);
  }
  // The recoil pattern panel (a mouse's) tells its messages over this page; its files the kind sets.
  if (CControlUI* shoot = FindSubControl("ShootControlItem")) {
    if (auto* panel = static_cast<koru::IShootPanel*>(shoot->GetInterface(koru::kShootPanelInterface)))
      panel->BindShootPage(*this);
  }
}

bool CKestroUSBDevice::KeysUseMacro(int m) const {
  const std::vector<KeyListItem>* keys = EditableKeyList();
  // A kind without an editable key list reports that no key uses the macro.
  return keys != nullptr && koru::KeysUseMacro(*keys, m);
}

CKestroUSBDevice::MacroDeletion CKestroUSBDevice::DeleteMacroEverywhere(int m) {
  // Without a data folder, or when the library refuses the deletion, the result stays all false
  // and no profile is touched.
  MacroDeletion result;
  const std::string folder = GetDataFolder();
  if (folder.empty()) return result;
  // The macro goes first: were it to stay, renumbered keys would point at the wrong macros.
  koru::MacroLibrary library(folder);
  library.Load();
  if (library.DeleteMacro(m) != koru::MacroResult::Done) return result;
  result.deleted = true;

  // A memory view lets the store read the profile list without filling the panel's visible list.
  koru::MemoryListView view;
  koru::ProfileListStore store(view);
  store.SetDeviceKind(kind_);
  store.SetFolders(folder, GetDefaultTemplatePath());
  const std::string current = GetProfilePath();
  auto reference = MakeProfile();
  // One reference document is reused for every saved profile; index 0 matches what Profile() uses.
  reference->SetDeviceIndex(0);
  const int count = store.ReadProfileCount();
  for (int j = 0; j < count; ++j) {
    const std::string path = store.GetProfilePathAt(j);
    // The current profile is skipped on disk: its keys live in memory and are corrected below, and
    // SaveProfile would overwrite a file edit anyway.
    if (path.empty() || path == current) continue;
    if (!reference->LoadReferenceSection(path).isObject()) continue;
    std::vector<KeyListItem> keys = reference->GetReferenceKeyList();
    if (!koru::CorrectForDeletedMacro(keys, m)) continue;
    reference->SetReferenceKeyList(keys);
    // A profile that cannot be saved is only logged; the loop goes on with the rest.
    if (!reference->SaveReference(path)) koru::DebugOutput("macro references not corrected in " + path);
  }
  std::vector<KeyListItem>* keys = EditableKeyList();
  // keysChanged reports the in-memory change even when no profile is loaded, but the file is saved
  // only when one is.
  if (keys != nullptr && koru::CorrectForDeletedMacro(*keys, m)) {
    result.keysChanged = true;
    if (IsProfileLoaded()) {
      Profile().SetKeyList(*keys);
      SaveProfile();
    }
  }
  return result;
}

void CKestroUSBDevice::MacrosChanged() {
  // Names are reread before the refresh, so button texts and the key panel show the library's
  // current macro names.
  LoadNameLists();
  RefreshControls();
  if (keyAssignmentPanel_ != nullptr) keyAssignmentPanel_->SetMacroNames(nameLists_.macroNames);
  ShowKeyOnPanel();
}

void CKestroUSBDevice::BindKeyPanel() {
  CControlUI* control = FindSubControl("KeySetControlItem");
  // Null when the control is missing or does not offer the key panel interface; then no binding
  // happens.
  keyAssignmentPanel_ =
      control != nullptr ? static_cast<koru::IKeyPanel*>(control->GetInterface(koru::kKeyPanelInterface)) : nullptr;
  if (keyAssignmentPanel_ == nullptr) return;
  keyAssignmentPanel_->BindKeyPage(*this, kind_);
  keyAssignmentPanel_->SetMacroNames(nameLists_.macroNames);
}

void CKestroUSBDevice::ShowKeyOnPanel() {
  if (keyAssignmentPanel_ == nullptr) return;
  KeyListItem item;
  // An out-of-range selectedKey_ (for example -1), or a kind without a key list, hides the panel
  // instead of showing stale data.
  if (!GetKeyItem(selectedKey_, item)) {
    keyAssignmentPanel_->SetPanelVisible(false);
    return;
  }
  keyAssignmentPanel_->ShowAssignment(item, IsFnLayerShown());
}

void CKestroUSBDevice::BindLightPanel() {
  lightControl_ = FindSubControl("LightControlItem");
  lightPanel_ = lightControl_ != nullptr
                    ? static_cast<koru::ILightPanel*>(lightControl_->GetInterface(koru::kLightPanelInterface))
                    : nullptr;
  // Without a light panel nothing is bound, but syncOffered_ is still kept for a later
  // SetSyncLightingOffered.
  if (lightPanel_ == nullptr) return;
  lightPanel_->BindLightPage(*this);
  lightPanel_->SetLightDeviceKind(kind_);
  lightPanel_->SetEffectList(nameLists_.effectNames, nameLists_.effectVisible, koru::lighting::kLevelCount - 1,
                             koru::lighting::kLevelCount - 1);
  lightPanel_->SetCustomEffectList(nameLists_.customLightNames);
  // An offer made before the panel was bound reaches it here.
  lightPanel_->SetSameModeAllowed(syncOffered_);
  ShowLightOnPanel();
}

void CKestroUSBDevice::ShowLightOnPanel() {
  if (lightPanel_ == nullptr) return;
  lightPanel_->ShowLightInfo(GetLightInfo());
  lightPanel_->SetAudioLightInfo(audioLightInfo_);
}

void CKestroUSBDevice::SetSyncLightingOffered(bool offered) {
  // Stored so a later BindLightPanel passes the same choice on.
  syncOffered_ = offered;
  if (lightPanel_ != nullptr) lightPanel_->SetSameModeAllowed(offered);
}

void CKestroUSBDevice::BuildDeviceControls() {
  // Only direct children are searched, and the first SelectPanel found is bound with lights taken
  // by position (false). Without one, nothing is bound.
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (child->GetClass() != kSelectPanelClass) continue;
    keyPanel_ = static_cast<CContainerUI*>(child->GetInterface(DUI_CTR_CONTAINER));
    BindPictureContainer(keyPanel_, false);
    return;
  }
}

// ---- Set-up

void CKestroUSBDevice::SetKeyCount(int count) {
  // A negative count becomes 0; the button table is resized and cleared to that many nulls.
  keyCount_ = std::max(count, 0);
  keyButtons_.assign(static_cast<size_t>(keyCount_), nullptr);
}

void CKestroUSBDevice::SetLightCount(int count) {
  // The thread is stopped while the count changes so no pass runs on a frame of the old size; it
  // restarts only if it was running.
  const bool running = IsLightThreadRunning();
  StopLightThread();
  // For example, a count above kMaxLights is cut to kMaxLights, and -5 becomes 0.
  lightCount_ = std::clamp(count, 0, kMaxLights);
  lightButtons_.assign(static_cast<size_t>(lightCount_), nullptr);
  engine_.SetLightCount(lightCount_);
  if (running) StartLightThread();
}

void CKestroUSBDevice::SetDeviceRecord(const InterfaceSlot& record) {
  deviceRecord_ = record;
  // The page's kind comes from the record's cable kind, and its role becomes the sub kind.
  kind_ = CableKindOf(record.kind);
  SetSubKind(record.role);
}

void CKestroUSBDevice::SetSubKind(int subKind) {
  if (subKind != subKind_) subKind_ = subKind;
}

void CKestroUSBDevice::SetHostLighting(int on) {
  hostLighting_.store(on, kRelaxed);
  // Only the value 1 on a keyboard takes light control; any other value or kind is only stored.
  if (on == 1 && kind_ == kKindKeyboard) connection_.TakeLightControl();
}

// ---- Files

std::string CKestroUSBDevice::DefaultDataFolder() { return koru::FactoryDataFolder(); }

std::string CKestroUSBDevice::GetDefaultTemplatePath() const {
  // If IsPlainFileName rejects deviceFolder_, the template path is empty.
  if (!koru::IsPlainFileName(deviceFolder_)) return {};
  return koru::DefaultTemplatePath(deviceFolder_);
}

std::string CKestroUSBDevice::GetDataFolder() const {
  // Callers treat the empty result as having no data folder: profiles, macros and light libraries
  // are then neither read nor written.
  if (!koru::IsPlainFileName(deviceFolder_)) return {};
  return koru::DeviceDataFolder(deviceFolder_);
}

std::string CKestroUSBDevice::ProfileFilePath() const {
  const std::string folder = GetDataFolder();
  if (folder.empty() || !koru::IsPlainFileName(profileName_)) return {};
  // The folder string is joined directly, so profile name "abc" gives folder + "abc.Json".
  return folder + profileName_ + ".Json";
}

std::string CKestroUSBDevice::LightLibraryFilePath() const {
  const std::string folder = GetDataFolder();
  if (folder.empty() || !koru::IsPlainFileName(lightLibraryName_)) return {};
  return folder + lightLibraryName_ + ".config";
}

// ---- Function pages

CTabLayoutUI* CKestroUSBDevice::FindTabLayout(std::string_view name) {
  CControlUI* control = FindSubControl(name);
  return control != nullptr ? static_cast<CTabLayoutUI*>(control->GetInterface(DUI_CTR_TABLAYOUT)) : nullptr;
}

void CKestroUSBDevice::SetFunctionPage(int mode) {
  // functionPage_ is stored even when the tabs are missing, so BindProfilePanel can select it
  // later.
  functionPage_ = mode;
  // Both tab layouts are looked up once and cached; if either is missing, nothing switches.
  if (functionSwitch_ == nullptr) functionSwitch_ = FindTabLayout("device_function_switch");
  if (keyFunctionSwitch_ == nullptr) keyFunctionSwitch_ = FindTabLayout("device_key_function_switch");
  if (functionSwitch_ == nullptr || keyFunctionSwitch_ == nullptr) return;

  // kKeep leaves the key tab on whatever it showed before.
  constexpr int kKeep = -1;
  int function = 0;
  int key = 0;
  switch (mode) {
    case 1:
      function = 0, key = 0;
      break;  // lighting
    case 2:
      function = 0, key = 1;
      break;  // key assignment
    case 3:
      function = 1, key = kKeep;
      break;  // macros
    case 4:   // system
      // Mode 4 on a keyboard or mouse goes to function tab 3; other kinds show key tab 2 inside
      // function tab 0.
      if (kind_ == kKindKeyboard || kind_ == kKindMouse) function = 3, key = kKeep;
      else function = 0, key = 2;
      break;
    case 5:
      function = 2, key = kKeep;
      break;  // pointer
    case 6:
      function = 0, key = 1;
      break;  // headset voice
    case 7:
      function = 0, key = 2;
      break;  // magic voice
    case 8:
      function = 1, key = kKeep;
      break;  // virtual surround
    // An unknown mode keeps function 0 and key 0, the same as lighting.
    default:
      break;
  }
  functionSwitch_->SelectItem(function);
  if (key != kKeep) keyFunctionSwitch_->SelectItem(key);
  // The tab of the function shows picked, whoever switched.
  if (profilePanel_ != nullptr) profilePanel_->SelectTab(mode);
}

// ---- Lighting record

void CKestroUSBDevice::SetLightInfo(const LightInfoData& info) {
  // The engine gets the record even when no profile is loaded; then only the profile copy is
  // skipped.
  engine_.SetLightInfo(info);
  // Kept in the profile document too, so SaveProfile writes what the page shows.
  if (IsProfileLoaded()) Profile().SetLightInfo(info);
}

LightInfoData CKestroUSBDevice::GetLightInfo() const { return engine_.GetLightInfo(); }

void CKestroUSBDevice::SetLightInfoWords(const std::array<uint32_t, 5>& words) {
  uint8_t bytes[20] = {};
  // Little-endian: byte b of word w goes to bytes[w*4+b]. For example, word 0 = 0x04030201 gives
  // bytes 01 02 03 04.
  for (size_t w = 0; w < words.size(); ++w)
    for (size_t b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
  LightInfoData info;
  std::memcpy(&info, bytes, sizeof info);
  SetLightInfo(info);
}

std::array<uint32_t, 5> CKestroUSBDevice::GetLightInfoWords() const {
  // The inverse of SetLightInfoWords: bytes 01 02 03 04 give word 0 = 0x04030201.
  const LightInfoData info = GetLightInfo();
  uint8_t bytes[20] = {};
  std::memcpy(bytes, &info, sizeof info);
  std::array<uint32_t, 5> words{};
  for (size_t w = 0; w < words.size(); ++w)
    for (size_t b = 0; b < 4; ++b) words[w] |= uint32_t{bytes[w * 4 + b]} << (8 * b);
  return words;
}

void CKestroUSBDevice::SetAudioLightInfo(const AudioLightInfoData& info) {
  // A page copy is kept as well; GetAudioLightInfo returns it rather than asking the engine.
  audioLightInfo_ = info;
  engine_.SetAudioLightInfo(info);
  if (IsProfileLoaded()) Profile().SetAudioLightInfo(info);
}

AudioLightInfoData CKestroUSBDevice::GetAudioLightInfo() { return audioLightInfo_; }

void CKestroUSBDevice::SetLightSetIndex(int index) { lightSetIndex_ = index; }

void CKestroUSBDevice::SelectKey(int key) { selectedKey_ = key; }

// ---- Frame access

void CKestroUSBDevice::SetLightColor(int light, uint32_t packed) { engine_.Frame().SetPacked(light, packed); }

uint32_t CKestroUSBDevice::GetLightColor(int light) const { return engine_.Frame().GetPacked(light); }

void CKestroUSBDevice::RefreshLightFrame() {
  // With host lighting off (0), the picture buttons keep their last colours.
  if (hostLighting_.load(kRelaxed) == 0) return;
  for (int i = 0; i < lightCount_; ++i) {
    CDeviceKeyButtonUI* button = koru::AsKeyButton(lightButtons_[static_cast<size_t>(i)]);
    // Hidden buttons and positions with no bound button are skipped.
    if (button == nullptr || !button->IsVisible()) continue;
    const LightFrameEntry entry = engine_.Frame().Get(i);
    // pictureChanged_ is set only when SetLightState reports a change, so a still frame causes no
    // repaint.
    if (button->SetLightState(KeyLightColour::Of(entry.red, entry.green, entry.blue), entry.level, true))
      pictureChanged_ = true;
  }
}

// ---- Base effect steps

int CKestroUSBDevice::StepBreathEffect() { return engine_.StepBreath(); }
void CKestroUSBDevice::StepBreathPaletteEffect() { engine_.StepBreathPalette(); }
void CKestroUSBDevice::StepStaticEffect() { engine_.StepStatic(); }
void CKestroUSBDevice::StepSpectrumEffect() { engine_.StepSpectrum(); }
void CKestroUSBDevice::StepBlinkEffect() { engine_.StepBlink(); }
void CKestroUSBDevice::StepBlinkPaletteEffect() { engine_.StepBlinkPalette(); }
void CKestroUSBDevice::StepLightsOff() { engine_.StepLightsOff(); }

// ---- Ripple

int CKestroUSBDevice::DecayRippleLevel(int light, int curve) { return Ripple().Decay(light, curve); }

void CKestroUSBDevice::SeedRippleFromTriggers() { Ripple().SeedFromTriggers(9); }

void CKestroUSBDevice::RotateTriggerRow(uint8_t direction) { Ripple().RotateTriggers(direction); }

void CKestroUSBDevice::ClearRipple() { Ripple().Clear(); }

// ---- Light thread

void CKestroUSBDevice::SetClock(Clock clock) {
  // The thread is stopped so no pass runs while the clock is swapped; it is not restarted here, so
  // the caller must start it again.
  StopLightThread();
  engine_.SetClock(std::move(clock));
}

void CKestroUSBDevice::StartLightThread() {
  // Each pass samples the channel afresh through RunLightPass.
  lightThread_.Start([this] { return RunLightPass(); }, LightThreadExitLine());
}

void CKestroUSBDevice::StopLightThread() { lightThread_.Stop(); }

koru::CLightThread::PassResult CKestroUSBDevice::RunLightPass() {
  const CDeviceChannel& channel = Channel();
  // The channel state is read at each pass, so opening, closing or a busy channel takes effect on
  // the next pass.
  return engine_.RunPass({.open = channel.IsOpen(),
                          .busy = channel.IsBusy(),
                          .syncMember = channel.IsSyncLightingMember() || IsHostFrame()});
}

void CKestroUSBDevice::ReplaceCustomEffect(std::vector<LightEffectStep> steps) {
  engine_.ReplaceCustomEffect(std::move(steps));
}

void CKestroUSBDevice::ReplaceLightList(std::vector<LightInfoData> records) {
  engine_.ReplaceLightList(std::move(records));
}

// ---- Profile

std::unique_ptr<CBasicProfiledata> CKestroUSBDevice::MakeProfile() const {
  // The base document; kinds override this with their own profile types.
  return std::make_unique<CBasicProfiledata>();
}

CBasicProfiledata& CKestroUSBDevice::Profile() {
  // Created on first use with index 0 and the template path of that moment; a later change of
  // deviceFolder_ does not update it.
  if (!profile_) {
    profile_ = MakeProfile();
    profile_->SetDeviceIndex(0);
    profile_->SetTemplatePath(GetDefaultTemplatePath());
  }
  return *profile_;
}

// A document that exists but has no current section does not count as loaded.
bool CKestroUSBDevice::IsProfileLoaded() const { return profile_ && !profile_->CurrentSection().isNull(); }

void CKestroUSBDevice::BindProfilePanel() {
  CControlUI* control = FindSubControl("DeviceProfileItem");
  auto* panel = control != nullptr
                    ? static_cast<koru::IProfilePanel*>(control->GetInterface(koru::kProfilePanelInterface))
                    : nullptr;
  // Binding the same panel again while a store exists changes nothing, so the list and its
  // selection survive.
  if (panel == profilePanel_ && profiles_) return;
  profilePanel_ = panel;
  // One list per page: the panel's view takes over from the one in memory.
  profiles_ = std::make_unique<koru::ProfileListStore>(panel != nullptr ? panel->ListView() : ownListView_);
  if (panel != nullptr) {
    CPaintManagerUI::SilentFill silent(m_pManager);
    panel->BindProfilePage(*this, kind_);
    // The panel shows the tab of the page chosen before it was bound.
    panel->SelectTab(functionPage_);
  }
}

koru::ProfileListStore& CKestroUSBDevice::ProfileStore() {
  // Before any panel is bound, the store works over the page's own memory view.
  if (!profiles_) profiles_ = std::make_unique<koru::ProfileListStore>(ownListView_);
  return *profiles_;
}

void CKestroUSBDevice::SetProfilePaths() {
  const std::string folder = GetDataFolder();
  // Without a data folder the store is left as it was and both paths below become empty.
  if (!folder.empty()) {
    koru::ProfileListStore& store = ProfileStore();
    store.SetDeviceKind(kind_);
    store.SetFolders(folder, GetDefaultTemplatePath());
    // The list is read afresh (its view filled silently): another program
    // instance or the user's files may have changed it.
    CPaintManagerUI::SilentFill silent(m_pManager);
    // profileName_ takes the selected UUID only after a successful read with a non-empty
    // selection; otherwise the previous name stays.
    if (store.InitProfileList() == koru::ProfileListResult::Done && !store.GetSelectedUuid().empty())
      profileName_ = store.GetSelectedUuid();
  }
  Profile().SetProfilePath(ProfileFilePath());
  Profile().SetLightLibraryPath(LightLibraryFilePath());
}

// Empty until the profile document exists.
std::string CKestroUSBDevice::GetProfilePath() const { return profile_ ? profile_->GetProfilePath() : std::string(); }

int CKestroUSBDevice::LoadCurrentProfile() {
  // Paths are set first, so the profile name may change to the list's current selection before
  // loading.
  SetProfilePaths();
  const std::string path = GetProfilePath();
  // Without a data folder the factory profile still shows; nothing of it can be saved.
  if (path.empty()) ReportDataFolderProblem();
  Profile().LoadSection(path);
  // Returns 1 only when a section was loaded and pushed into the page; on 0 the page keeps what it
  // showed.
  if (!IsProfileLoaded()) {
    koru::DebugOutput("profile could not be loaded: " + path);
    return 0;
  }
  LoadProfileToPage();
  return 1;
}

int CKestroUSBDevice::LoadProfileToPage() {
  if (!IsProfileLoaded()) return 0;
  CBasicProfiledata& profile = Profile();
  const LightInfoData info = profile.GetLightInfo();
  // The record goes to the engine before TakeEffect, so the effect reset starts from the new
  // colours.
  SetLightInfo(info);
  SetAudioLightInfo(profile.GetAudioLightInfo());
  TakeEffect(info.selectItem);
  ReplaceLightList(profile.GetLightList());
  // The light list is replaced and its phase set to 0, then the library is loaded before the
  // custom effect is read from the profile.
  SetPhase(0);
  profile.LoadLightLibrary(profile.GetLightLibraryPath());
  ReplaceCustomEffect(profile.GetCustomLightEffect());
  ShowLightOnPanel();
  return 1;
}

void CKestroUSBDevice::ResetEffectState() { engine_.ResetEffectState(); }

bool CKestroUSBDevice::TakeEffect(uint8_t effect) {
  // Choosing the effect already animating neither resets the state nor notifies the window.
  if (effect == animatedEffect_) return false;
  animatedEffect_ = effect;
  ResetEffectState();
  // The main window learns the kind and the new effect code.
  if (window_ != nullptr) ::PostMessage(window_, kLightEffectMessage, WPARAM(kind_), LPARAM(effect));
  return true;
}

void CKestroUSBDevice::SyncWithDevice() {
  // Profile, controls, then the light thread, so the first pass animates the loaded record.
  LoadCurrentProfile();
  RefreshControls();
  StartLightThread();
}

// ---- Operations the kinds give meaning to

void CKestroUSBDevice::ReloadFromDevice() {}
// The base page has no power block and always reports its link as up.
void CKestroUSBDevice::UpdatePowerStatus() {}
bool CKestroUSBDevice::IsWirelessLinkUp() { return true; }

void CKestroUSBDevice::ReadPowerIntoIndicator(bool wireless) {
  koru::CDeviceConnection::PowerBlock block{};
  // If the read fails, the indicator and the window keep their last values.
  if (!connection_.ReadPowerBlock(wireless, IsPowerPolling(), block)) return;
  if (powerControl_ != nullptr) powerControl_->SetPowerData(block.data(), block.size());
  // Only byte kPowerForwarded of the block goes to the window, as wParam.
  if (window_ != nullptr) ::PostMessage(window_, kPowerLevelMessage, block[koru::memory::kPowerForwarded], 0);
}

// Base versions: nothing is refreshed, checked or reset, and each write or download reports 0.
void CKestroUSBDevice::RefreshControls() {}
void CKestroUSBDevice::ValidateMacroAssignments() {}
void CKestroUSBDevice::ResetToDefaultProfile() {}
// Cleared so callers never see stale numbers from an earlier call.
void CKestroUSBDevice::CollectUsedMacros(std::vector<int>& macros) { macros.clear(); }
int CKestroUSBDevice::WriteKeyAssignments(int, const std::vector<KeyListItem>&) { return 0; }
int CKestroUSBDevice::DownloadKeyAssignments(int) { return 0; }
int CKestroUSBDevice::DownloadMacros(const std::vector<int>&) { return 0; }
int CKestroUSBDevice::WriteDeviceSettings(int, int, int, int, int) { return 0; }
int CKestroUSBDevice::WriteCurrentSettings(int screenWidth, int screenHeight) {
  // Bank 0, active profile 0, flag 1, the same arguments ApplySelectedProfile and RestoreDefaults
  // pass.
  return WriteDeviceSettings(0, 0, 1, screenWidth, screenHeight);
}
void CKestroUSBDevice::LoadNameLists() {
  // The built-in effects and the light areas of this device's light set; the
  // kinds add their macro and custom light names.
  nameLists_.effectNames.clear();
  // Every list is cleared first, so a missing folder or a negative set index leaves them empty.
  nameLists_.effectVisible.clear();
  nameLists_.effectCodes.clear();
  nameLists_.areaLightNames.clear();
  // Effect names come from the factory folder, not the device's data folder.
  const std::string folder = DefaultDataFolder();
  if (folder.empty() || lightSetIndex_ < 0) return;
  const Json::Value document = JsonFile::ReadJson(folder + "default_light.json");
  const auto set = [&](const char* key) -> const Json::Value& {
    return koru::Element(koru::Member(document, key), Json::ArrayIndex(lightSetIndex_));
  };
  const Json::Value& effects = set("DefaultLightName");
  // A member that is not an array yields no entries.
  for (Json::ArrayIndex i = 0; effects.isArray() && i < effects.size(); ++i) {
    const Json::Value& name = koru::Member(effects[i], "LightName");
    const Json::Value& visible = koru::Member(effects[i], "visible");
    const Json::Value& code = koru::Member(effects[i], "value");
    nameLists_.effectNames.push_back(name.isString() ? name.asString() : std::string());
    // Any non-zero integer means visible; a missing or non-integer value means hidden.
    nameLists_.effectVisible.push_back(visible.isIntegral() && visible.asInt64() != 0 ? 1 : 0);
    // A code outside 0..255 or not an integer falls back to the entry's position; for example,
    // entry 3 with value 300 gets code 3.
    nameLists_.effectCodes.push_back(
        code.isIntegral() && code.asInt64() >= 0 && code.asInt64() <= 0xFF ? int(code.asInt64()) : int(i));
  }
  const Json::Value& areas = set("AreaLightName");
  for (Json::ArrayIndex i = 0; areas.isArray() && i < areas.size(); ++i) {
    const Json::Value& name = koru::Member(areas[i], "LightName");
    nameLists_.areaLightNames.push_back(name.isString() ? name.asString() : std::string());
  }
}
int CKestroUSBDevice::ApplySelectedProfile(int screenWidth, int screenHeight) {
  // Validation runs after loading so lost macro keys are dropped before the controls and the
  // device see them.
  LoadCurrentProfile();
  ValidateMacroAssignments();
  RefreshControls();
  // The settings are written before the macros so they reach the device even if the macro download
  // fails.
  WriteDeviceSettings(0, 0, 1, screenWidth, screenHeight);
  std::vector<int> macros;
  CollectUsedMacros(macros);
  const int macroResult = DownloadMacros(macros);
  // Keys that play macros the device did not get would play nothing.
  if (macroResult <= 0) DownloadKeyAssignments(0);
  return macroResult;
}

int CKestroUSBDevice::SwitchToSelectedProfile(int screenWidth, int screenHeight) {
  koru::ProfileListStore& store = ProfileStore();
  // The selection comes from the panel's view when one is bound, otherwise from the page's own
  // view; -1 keeps the store's current selection.
  const int index = profilePanel_ != nullptr ? profilePanel_->ListView().SelectedIndex() : ownListView_.SelectedIndex();
  if (index >= 0) store.SelectProfile(index, false);
  return ApplySelectedProfile(screenWidth, screenHeight);
}

int CKestroUSBDevice::ResetSelectedProfile(int screenWidth, int screenHeight) {
  // A failed reset applies nothing and returns 0.
  if (ProfileStore().ResetProfile() != koru::ProfileListResult::Done) return 0;
  return ApplySelectedProfile(screenWidth, screenHeight);
}

void CKestroUSBDevice::RestoreDefaults(int screenWidth, int screenHeight) {
  // Keys and settings go to bank 0; no macros are sent.
  ResetToDefaultProfile();
  DownloadKeyAssignments(0);
  WriteDeviceSettings(0, 0, 1, screenWidth, screenHeight);
}

void CKestroUSBDevice::SaveProfile() {
  // Nothing is saved before a profile is loaded; a failed save is logged and reported to the
  // window.
  if (!IsProfileLoaded()) return;
  if (Profile().Save()) return;
  koru::DebugOutput("profile could not be saved: " + GetProfilePath());
  ReportDataFolderProblem();
}

void CKestroUSBDevice::ReportDataFolderProblem() {
  // With no window or no device folder the problem is not reported.
  if (window_ == nullptr || deviceFolder_.empty()) return;
  ::PostMessage(window_, kDataFolderMessage, WPARAM(kind_), 0);
}
// The base page ignores audio data.
void CKestroUSBDevice::OnAudioSpectrum(const int32_t*, int) {}
void CKestroUSBDevice::OnAudioPeaks(const int32_t*, int) {}

void CKestroUSBDevice::StartSyncThreads(NotificationDecoder decode, const char* exitLine, bool receiverToo) {
  // A page not attached to a manager starts no readers.
  if (m_pManager == nullptr) return;
  syncOnReceiver_ = receiverToo;
  CPaintManagerUI* manager = m_pManager;
  const koru::PageHandle handle = Handle();
  // The sink runs on the reader thread: it decodes there and drops notifications of kind None.
  const auto sink = [manager, handle, decode](uint16_t code) {
    const koru::KeyboardNotification notification = decode(code);
    if (notification.kind == koru::KeyboardNotification::Kind::None) return;
    manager->PostTask([handle, notification] {
      // When the task runs, the page is looked up again through its handle; if the handle no
      // longer yields a CKestroUSBDevice, the notification is dropped.
      if (auto* page = dynamic_cast<CKestroUSBDevice*>(handle.Get())) page->HandleDeviceNotification(notification);
    });
  };
  // Readers already running are left alone, so repeated calls do not start a second reader on the
  // same endpoint.
  if (!cableReader_.IsRunning()) cableReader_.Start(Connection().NotifyEndpoint(false), sink, exitLine);
  // With receiverToo false, a receiver reader is not started but one already running is not
  // stopped.
  if (receiverToo && !receiverReader_.IsRunning())
    receiverReader_.Start(Connection().NotifyEndpoint(true), sink, exitLine);
}

void CKestroUSBDevice::StopSyncThreads() {
  cableReader_.Stop();
  receiverReader_.Stop();
}

// ---- Keys and macros of the kinds with a key list

bool CKestroUSBDevice::GetKeyItem(int key, KeyListItem& out) const {
  const std::vector<KeyListItem>* keys = EditableKeyList();
  // On false, out is left unchanged.
  if (keys == nullptr || key < 0 || key >= static_cast<int>(keys->size())) return false;
  out = (*keys)[static_cast<size_t>(key)];
  return true;
}

int CKestroUSBDevice::ApplyKeyItem(int key, const KeyListItem& item) {
  std::vector<KeyListItem>* keys = EditableKeyList();
  // A key out of range, or a kind without a key list, stores nothing and returns 0.
  if (keys == nullptr || key < 0 || key >= static_cast<int>(keys->size())) return 0;
  (*keys)[static_cast<size_t>(key)] = item;
  // The profile document is updated but not saved here.
  if (IsProfileLoaded()) Profile().SetKeyList(*keys);
  // The result is the download's; button texts are refreshed afterwards either way.
  const int result = DownloadKeyAssignments(0);
  if (m_pManager != nullptr) {
    CPaintManagerUI::SilentFill silent(*m_pManager);
    RefreshKeyAssignmentTexts();
  }
  return result;
}

int CKestroUSBDevice::DownloadUsedMacros() {
  std::vector<int> macros;
  CollectUsedMacros(macros);
  return DownloadMacros(macros);
}

void CKestroUSBDevice::DropLostMacroAssignments() {
  // Name lists are reloaded so MacroCount reflects the library as it is now.
  LoadNameLists();
  std::vector<KeyListItem>* keys = EditableKeyList();
  if (keys == nullptr) return;
  const int macros = MacroCount();
  bool changed = false;
  for (KeyListItem& item : *keys) {
    const KeyAssignment& code = item.assignment;
    // A key playing macro number b1 at or past the count goes back to its default; for example,
    // with 3 macros, a key on macro 3 is reset.
    if (koru::KeyCode::FromPacked(code.Packed()).IsMacro() && code.b1 >= macros) {
      item.assignment = item.defaultAssignment;
      changed = true;
    }
  }
  // The in-memory list may change even when no profile is loaded; the profile is updated but not
  // saved.
  if (!changed || !IsProfileLoaded()) return;
  Profile().SetKeyList(*keys);
  if (m_pManager == nullptr) return;
  CPaintManagerUI::SilentFill silent(*m_pManager);
  RefreshKeyAssignmentTexts();
}

void CKestroUSBDevice::LoadMacroNames() {
  // Without a data folder the names stay empty.
  nameLists_.macroNames.clear();
  const std::string folder = GetDataFolder();
  if (folder.empty()) return;
  koru::MacroLibrary library(folder);
  library.Load();
  nameLists_.macroNames = library.Names();
}

int CKestroUSBDevice::SendMacros(
    const std::vector<int>& macros,
    const std::function<koru::MacroDownload(std::span<const std::vector<koru::MacroEvent>>)>& send) {
  using Outcome = koru::MacroDownload::Outcome;
  // An empty list sends nothing and counts as success without reading the library.
  if (macros.empty()) return 0;
  const std::string folder = GetDataFolder();
  if (folder.empty()) return kMacrosNotSent;
  koru::MacroLibrary library(folder);
  library.Load();
  // A macro that cannot be read is not left out: every later slot would move.
  std::vector<std::vector<koru::MacroEvent>> events;
  // events[k] holds macro macros[k], one entry per number in the given order.
  for (int number : macros) {
    koru::MacroContent content;
    if (library.ReadEvents(number, content) != koru::MacroResult::Done) return kMacrosNotSent;
    events.push_back(std::move(content.events));
  }
  const koru::MacroDownload result = send(events);
  switch (result.outcome) {
    case Outcome::NothingNeeded:
    case Outcome::Sent:
      return 0;
    case Outcome::TooLarge:
      // A too-large set returns how many events are over the limit.
      return result.excessEvents;
    case Outcome::NoMemory:
      return kNoMacroMemory;
    case Outcome::NotSent:
      break;
  }
  return kMacrosNotSent;
}

std::string CKestroUSBDevice::TextOf(std::string_view id) {
  // The text_test control is looked up once and cached.
  if (textTest_ == nullptr) textTest_ = FindSubControl("text_test");
  if (textTest_ == nullptr) return CResourceManager::GetInstance().GetText(id);
  // The id passes through that control's SetText and GetText; without the control the resource
  // manager gives the text.
  textTest_->SetText(id);
  return textTest_->GetText();
}
