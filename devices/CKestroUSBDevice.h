#pragma once
// A device page: the control that shows one connected device. It holds the
// device's connection (core/DeviceConnection) and lighting engine
// (core/LightingEngine), runs the light thread over the engine, shows the
// engine's frame on the picture's key and light buttons, and keeps the
// profile document. The operations below are the page's face to the main
// window and the panels; most forward to the connection or the engine. The
// four device kinds derive from it and add their commands and panels.
//
// Threads: the user-interface thread calls everything unless marked
// otherwise. The light thread runs RunLightPass; it sends nothing to the
// device. What it shares with other threads is the engine's (see there).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/InterfaceSlot.h"
#include "controls/IDeviceTabPage.h"
#include "devices/IKeyPanel.h"
#include "devices/ILightPanel.h"
#include "devices/IPanelPage.h"
#include "devices/IProfilePanel.h"
#include "devices/PageHandle.h"
#include "devices/core/DeviceConnection.h"
#include "devices/core/KeyboardNotification.h"
#include "devices/core/LightingEngine.h"
#include "devices/core/MacroDownload.h"
#include "devices/core/NotificationReader.h"
#include "profiles/MemoryListView.h"
#include "profiles/ProfileListStore.h"
#include "profiles/ProfileRecords.h"
#include "toolkit/core/CNotifyPump.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"
#include "toolkit/window/WindowTypes.h"

class CBasicProfiledata;
class CContainerUI;
class CDeviceOptionUI;
class CMpDevicePowerUI;
class CTabLayoutUI;

class CKestroUSBDevice : public CHorizontalLayoutUI,
                         public CNotifyPump,
                         public INotifyUI,
                         public IDeviceTabPage,
                         public koru::IPanelPage {
 public:
  using Clock = koru::CLightingEngine::Clock;

  static constexpr int kMaxLights = koru::CLightingEngine::kMaxLights;
  // Posted to the main window (wParam: the kind) when the page's data folder
  // or profile cannot be written.
  static constexpr unsigned kDataFolderMessage = 0x0D20;
  // Posted to the main window (wParam: the kind) when the page's effect changed.
  static constexpr unsigned kLightEffectMessage = 0x0D22;
  static constexpr uint8_t kNoLed = 255;
  // The page's reload timer: notifications arriving close together reload
  // once (ReloadFromDevice when it runs out).
  static constexpr unsigned kReloadTimer = 1002;

  CKestroUSBDevice();
  ~CKestroUSBDevice() override;

  // Toolkit identity: the class tag with "UI". GetInterface answers the page
  // for "KestroUSBDevice" and for its own tag.
  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;
  // Notifications of the page's own controls go to its handlers (Bind).
  void Notify(TNotifyUI& msg) override;
  // The reload timer runs ReloadFromDevice.
  void DoEvent(TEventUI& event) override;

  // ---- Operations the main window, the tab item and the kinds call.
  // Binds the picture's buttons (BuildDeviceControls) unless the page has no markup.
  virtual void InitDevicePage();
  // Takes the loaded profile's lighting (record, per-light records, custom
  // effect) into the animation; 0 while no profile is loaded.
  int LoadProfileToPage() override;
  // Effect steps; each writes every light of the frame. Light thread.
  virtual int StepBreathEffect();
  virtual void StepBreathPaletteEffect();
  virtual void StepStaticEffect();
  virtual void StepSpectrumEffect();
  virtual void StepBlinkEffect();
  virtual void StepBlinkPaletteEffect();
  virtual void StepLightsOff();
  // Shows the frame on the picture's light buttons (the tab item, every 50 ms).
  void RefreshLightFrame() override;
  // packed = red | green << 8 | blue << 16 | level << 24. Any thread.
  virtual void SetLightColor(int light, uint32_t packed);
  virtual uint32_t GetLightColor(int light) const;
  // Loads the current profile and starts the light thread; the kinds add
  // their device reading.
  void SyncWithDevice() override;
  void ReloadFromDevice() override;
  // The base reads nothing; the wireless kinds and the headset read the power
  // block into the indicator (ReadPowerIntoIndicator).
  void UpdatePowerStatus() override;
  bool IsWirelessLinkUp() override;
  // The main window pauses the keyboard's and the mouse's polling while it is hidden.
  void SetPowerPolling(bool on) { powerPolling_.store(on, std::memory_order_relaxed); }
  bool IsPowerPolling() const { return powerPolling_.load(std::memory_order_relaxed); }
  // SetProfilePaths, load the profile file, LoadProfileToPage; 1 when loaded.
  virtual int LoadCurrentProfile();
  virtual void RefreshControls();
  virtual void ValidateMacroAssignments();
  virtual void ResetToDefaultProfile();
  virtual void CollectUsedMacros(std::vector<int>& macros);
  std::string MacroFolder() const override { return GetDataFolder(); }
  bool KeysUseMacro(int m) const override;
  MacroDeletion DeleteMacroEverywhere(int m) override;
  void MacrosChanged() override;
  virtual int WriteKeyAssignments(int bank, const std::vector<KeyListItem>& keys);
  int DownloadKeyAssignments(int bank) override;
  // 0 when nothing was needed or the macros were sent; otherwise the events
  // to remove for the image to fit (> 0), kNoMacroMemory, or kMacrosNotSent
  // (no device, a command failed, or a macro could not be read).
  virtual int DownloadMacros(const std::vector<int>& macros);
  // ---- Keys, for the key assignment panel (kinds with a key list)
  bool GetKeyItem(int key, KeyListItem& out) const override;
  // Stored, into the profile (not saved), the key tables sent, the texts redrawn.
  int ApplyKeyItem(int key, const KeyListItem& item) override;
  int DownloadUsedMacros() override;
  // A language text as the page's controls show it (through the hidden "text_test").
  std::string TextOf(std::string_view id);
  int WriteDeviceSettings(int bank, int activeProfile, int flag, int screenWidth, int screenHeight) override;
  // Bank 0, made the active one (the kinds with onboard profiles write the one in use).
  int WriteCurrentSettings(int screenWidth, int screenHeight) override;
  // The profile the user selected, onto the device in the order the main
  // window follows: load, check macro numbers, show, settings (onboard
  // profile 0), the macros the keys use, the key tables (not when the macros
  // did not fit: result > 0). The result is DownloadMacros's, for the main
  // window's message.
  int ApplySelectedProfile(int screenWidth, int screenHeight);
  // The list's selected profile (the panel's combo) recorded, then applied.
  int SwitchToSelectedProfile(int screenWidth, int screenHeight);
  // The selected profile back to the factory template, shown and applied.
  int ResetSelectedProfile(int screenWidth, int screenHeight);
  // "default_btn": the loaded profile's keys and values back to the factory's,
  // the key tables and the settings to the device.
  void RestoreDefaults(int screenWidth, int screenHeight);
  virtual void LoadNameLists();
  virtual int DecayRippleLevel(int light, int curve);
  virtual void SeedRippleFromTriggers();
  virtual void RotateTriggerRow(uint8_t direction);
  virtual void ClearRipple();
  // Switches the function tabs ("device_function_switch",
  // "device_key_function_switch") for a function mode 1..8.
  void SetFunctionPage(int mode) override;
  int GetFunctionPage() const override { return functionPage_; }
  // The profile is the one the device's profile list selects; the list and
  // its first profile are made from the factory template when missing.
  virtual void SetProfilePaths();
  // The device's profile list; its view is the profile panel's combo once the
  // page is set up, a list in memory before and on pages without the panel.
  koru::ProfileListStore* Profiles() override { return &ProfileStore(); }
  koru::ProfileListStore& ProfileStore();
  koru::IProfilePanel* ProfilePanel() const { return profilePanel_; }
  virtual std::string GetProfilePath() const;
  // Writes the loaded profile document (with the lighting set on the page) to its file.
  void SaveProfile() override;
  virtual void SetLightSetIndex(int index);
  int GetLightSetIndex() const override { return lightSetIndex_; }
  // Also into the loaded profile document (nothing is written before SaveProfile).
  void SetLightInfo(const LightInfoData& info) override;
  void SetAudioLightInfo(const AudioLightInfoData& info) override;
  AudioLightInfoData GetAudioLightInfo() override;
  void SelectKey(int key) override;
  // The user clicked the picture's key (its "key_" button).
  virtual void OnKeyClicked(int key) { SelectKey(key); }
  virtual void OnAudioSpectrum(const int32_t* levels, int count);
  virtual void OnAudioPeaks(const int32_t* values, int count);
  // Every kind: its controls (the base binds its first "SelectPanel"), the
  // shared lighting record, its own effects.
  virtual void BuildDeviceControls();
  LightInfoData GetLightInfo() const override;
  virtual void StepFlowEffect() {}
  virtual void StepWaveEffect() {}
  virtual void StepWaveEffect2() {}

  // The lighting record as five words: four bytes each, lowest first; the
  // fifth word's low byte is the last byte.
  void SetLightInfoWords(const std::array<uint32_t, 5>& words);
  std::array<uint32_t, 5> GetLightInfoWords() const;

  // ---- Set-up by the main window, in this order, then InitDevicePage.
  void SetWindowHandle(HWND window) { window_ = window; }
  HWND GetWindowHandle() const { return window_; }
  void SetPageXml(std::string_view name) { pageXml_ = name; }
  const std::string& GetPageXml() const { return pageXml_; }
  void SetKeyCount(int count);
  int GetKeyCount() const override { return keyCount_; }
  // At most kMaxLights; every light becomes dark and every light record goes.
  void SetLightCount(int count);
  int GetLightCount() const override { return lightCount_; }
  void SetCatalogueIndex(int index) { catalogueIndex_ = index; }
  int GetCatalogueIndex() const { return catalogueIndex_; }
  void SetHasBattery(bool on) { hasBattery_ = on; }
  bool HasBattery() const { return hasBattery_; }
  void SetPowerControl(CMpDevicePowerUI* control) { powerControl_ = control; }
  CMpDevicePowerUI* GetPowerControl() const { return powerControl_; }
  // Kind and sub-kind follow the record's kind (as its cable kind) and role.
  void SetDeviceRecord(const InterfaceSlot& record);
  const InterfaceSlot& GetDeviceRecord() const { return deviceRecord_; }
  void SetKind(int kind) { kind_ = kind; }
  int GetKind() const override { return kind_; }
  void SetSubKind(int subKind);
  int GetSubKind() const override { return subKind_; }
  void SetProfileName(std::string_view name) { profileName_ = name; }
  const std::string& GetProfileName() const { return profileName_; }
  void SetLightLibraryName(std::string_view name) { lightLibraryName_ = name; }
  const std::string& GetLightLibraryName() const { return lightLibraryName_; }
  void SetDeviceFolder(std::string_view name) { deviceFolder_ = name; }
  const std::string& GetDeviceFolder() const { return deviceFolder_; }
  void SetTabItem(CDeviceOptionUI* item) { tabItem_ = item; }
  CDeviceOptionUI* GetTabItem() const { return tabItem_; }
  // 1 while this program drives the device's lights; on a keyboard with an
  // open channel, taking them sends TakeLightControl.
  void SetHostLighting(int on);
  int GetHostLighting() const { return hostLighting_.load(std::memory_order_relaxed); }
  void SetPreviewActive(int on) { engine_.SetPreviewActive(on); }
  int GetPreviewActive() const { return engine_.GetPreviewActive(); }
  void SetPictureShown(bool shown) override { engine_.SetPictureShown(shown); }
  bool IsPictureShown() const { return engine_.IsPictureShown(); }

  // ---- What the tab item asks (its timers, on the user-interface thread).
  bool IsChannelOpen() const override { return connection_.IsOpen(); }
  bool IsReceiverMode() const override { return connection_.IsReceiverMode(); }
  bool IsWirelessCapable() const override { return hasBattery_; }
  bool IsPreviewActive() const override { return GetPreviewActive() != 0; }
  // Repaints the picture containers when a light changed since the last repaint.
  void RepaintPicture() override;

  // ---- The device side: the main window attaches, switches and detaches
  // the device's endpoints through it (see core/DeviceConnection.h).
  koru::CDeviceConnection& Connection() { return connection_; }
  const koru::CDeviceConnection& Connection() const { return connection_; }
  CDeviceChannel& Channel() { return connection_.Channel(); }
  const CDeviceChannel& Channel() const { return connection_.Channel(); }
  // Synchronised lighting: while set, the light thread leaves the frame to it.
  bool IsSyncLighting() const { return Channel().IsSyncLightingMember(); }
  void SetSyncLighting(bool on) override { Channel().SetSyncLightingMember(on); }
  // Offered while more than one device tab shows (the lighting panel's same-mode button).
  void SetSyncLightingOffered(bool offered);
  bool IsSyncLightingOffered() const { return syncOffered_; }
  // Every light shows the packed colour (see SetLightColor). Any thread.
  void SetSyncColour(uint32_t packed) { engine_.Frame().Fill(LightFrameEntry::FromPacked(packed)); }
  // Another program computes the frame (OpenRGB clients): while set, the light
  // thread leaves the frame alone and the refresh carries it to the device.
  void SetHostFrame(bool on) { hostFrame_.store(on, std::memory_order_relaxed); }
  bool IsHostFrame() const { return hostFrame_.load(std::memory_order_relaxed); }

  // ---- Files. Folder paths end with '/'; empty when the device folder is
  // not a plain name or there is no data folder.
  static std::string DefaultDataFolder();
  std::string GetDefaultTemplatePath() const;
  // Created when missing.
  std::string GetDataFolder() const;
  std::string ProfileFilePath() const;
  std::string LightLibraryFilePath() const;

  // ---- The light thread.
  void StartLightThread();
  // Cooperative: returns once the thread has ended.
  void StopLightThread();
  bool IsLightThreadRunning() const { return lightThread_.IsRunning(); }
  // One pass of the light thread (public for tests and measurements).
  koru::CLightThread::PassResult RunLightPass();
  // The animation of one tick, whatever the channel's state.
  void AnimateOneTick() { engine_.AnimateOneTick(); }
  // Tests replace the clock before the light thread starts.
  void SetClock(Clock clock);
  uint64_t NowMs() const { return engine_.NowMs(); }
  koru::CLightingEngine& Lighting() { return engine_; }
  const koru::CLightingEngine& Lighting() const { return engine_; }

  // ---- The profile document, made on first use (the kinds give its type).
  CBasicProfiledata& Profile();
  bool IsProfileLoaded() const;

  // ---- Working state the kinds replace when a profile loads.
  void ReplaceCustomEffect(std::vector<LightEffectStep> steps);
  void ReplaceLightList(std::vector<LightInfoData> records);

  // Whether the effect shown is driven by the sound the desktop plays.
  virtual bool IsAudioEffectShown() const { return false; }

  // ---- The lighting panel ("LightControlItem"); null when the page has none.
  koru::ILightPanel* LightPanel() const { return lightPanel_; }
  // The page's lighting record and audio colours onto the panel (silent).
  void ShowLightOnPanel();
  // ---- The key assignment panel ("KeySetControlItem"); null when the page has none.
  koru::IKeyPanel* KeyPanel() const { return keyAssignmentPanel_; }
  // The selected key's assignments onto the panel (silent); hidden when no key is picked.
  void ShowKeyOnPanel();

  // ---- State read by the panels, the tab item and the tests.
  const std::vector<CControlUI*>& KeyButtons() const { return keyButtons_; }
  const std::vector<CControlUI*>& LightButtons() const { return lightButtons_; }
  CContainerUI* GetKeyPanel() const { return keyPanel_; }
  const CLightFrame& Frame() const { return engine_.Frame(); }
  const CRippleState& Ripple() const { return engine_.Ripple(); }
  CRippleState& Ripple() { return engine_.Ripple(); }
  uint8_t GetPhase() const { return engine_.GetPhase(); }
  void SetPhase(uint8_t phase) { engine_.SetPhase(phase); }
  uint8_t GetColorIndex() const { return engine_.GetColorIndex(); }
  bool IsBlinkOn() const { return engine_.IsBlinkOn(); }
  int GetSelectedKey() const override { return selectedKey_; }
  const DeviceNameLists& NameLists() const override { return nameLists_; }
  // A handle that expires when this page is destroyed; hold it, not the
  // pointer, across a nested loop.
  koru::PageHandle Handle() const override { return life_.Handle(); }
  // The synchronisation threads read the device's notifications.
  bool SyncThreadsRunning() const {
    return cableReader_.IsRunning() && (!syncOnReceiver_ || receiverReader_.IsRunning());
  }

 protected:
  // A kind's page: its kind code and its markup tag.
  CKestroUSBDevice(int kind, const char* classTag);

  virtual std::unique_ptr<CBasicProfiledata> MakeProfile() const;
  // The key list in use of kinds whose keys take assignments; null for the others.
  virtual std::vector<KeyListItem>* EditableKeyList() { return nullptr; }
  // The texts the picture shows of the keys' assignments (called inside a silent fill).
  virtual void RefreshKeyAssignmentTexts() {}
  // Keys assigned a macro the library no longer has fall back to their
  // default (in the profile in memory; nothing is saved here); the texts follow.
  void DropLostMacroAssignments();
  // The macro names of the device's macro library into the name lists.
  void LoadMacroNames();
  int MacroCount() const { return static_cast<int>(nameLists_.macroNames.size()); }
  // The macros by number, read from the library and sent by `send`, as DownloadMacros answers.
  int SendMacros(const std::vector<int>& macros,
                 const std::function<koru::MacroDownload(std::span<const std::vector<koru::MacroEvent>>)>& send);
  const std::vector<KeyListItem>* EditableKeyList() const {
    return const_cast<CKestroUSBDevice*>(this)->EditableKeyList();
  }
  // The device's power block (6 bytes at address 0) into the indicator, byte 3
  // marking the receiver, and byte 4 to the main window as message 3329. The
  // wireless kinds poll only while polling is on and the link is up.
  void ReadPowerIntoIndicator(bool wireless);
  // Open, through the receiver, and the device answers behind it.
  bool ReceiverLinkAnswers() { return connection_.ReceiverLinkAnswers(); }

  // A new effect starts from its beginning; the kinds clear their own state too.
  virtual void ResetEffectState();
  // The effect the animation runs from now on: a different one than before
  // starts afresh (true) and the main window hears of it. The record may
  // already hold it: the panel sets the record before the profile is loaded.
  bool TakeEffect(uint8_t effect);
  int AnimatedEffect() const { return animatedEffect_; }

  virtual const char* LightThreadExitLine() const { return "MS灯光线程设定退出"; }
  // (Re)starts the reload timer; nothing while the page is outside a window.
  void ArmReloadTimer(unsigned delayMs);

  // The two synchronisation threads (cable and receiver endpoints). `decode`
  // runs on them and only decodes; what it keeps reaches
  // HandleDeviceNotification on the user-interface thread if the page still exists.
  using NotificationDecoder = koru::KeyboardNotification (*)(uint16_t code);
  // `receiverToo`: a device without a receiver reads only its cable endpoint.
  void StartSyncThreads(NotificationDecoder decode, const char* exitLine, bool receiverToo = true);
  // Cooperative: blocked reads are cancelled; returns once both have ended.
  void StopSyncThreads();
  virtual void HandleDeviceNotification(const koru::KeyboardNotification&) {}

  // The common start of InitDevicePage: without markup the page has no
  // picture (false, tables emptied); otherwise the tables are cleared for binding.
  bool PreparePictureTables();
  // Binds the buttons of one picture container; the first one bound becomes the key panel.
  int BindPictureContainer(CContainerUI* container, bool lightByName);
  CContainerUI* FindContainer(std::string_view name);
  koru::CDeviceConnection connection_;
  koru::CLightingEngine engine_;
  DeviceNameLists nameLists_;
  std::array<uint8_t, kMaxLights> keyToLed_{};
  std::array<uint8_t, kMaxLights> keyToFrame_{};
  AudioLightInfoData audioLightInfo_;
  CControlUI* lightControl_ = nullptr;
  koru::ILightPanel* lightPanel_ = nullptr;
  koru::IKeyPanel* keyAssignmentPanel_ = nullptr;
  koru::IProfilePanel* profilePanel_ = nullptr;

 private:
  koru::PageLife life_{this};
  CControlUI* textTest_ = nullptr;

  void ReportDataFolderProblem();
  // Finds the lighting panel and gives it the kind, the effect names and the page's values.
  void BindLightPanel();
  void BindKeyPanel();
  void BindProfilePanel();
  CTabLayoutUI* FindTabLayout(std::string_view name);

  // Set-up and identity.
  HWND window_ = nullptr;
  std::string pageXml_;
  std::string profileName_;
  std::string lightLibraryName_;
  std::string deviceFolder_;
  InterfaceSlot deviceRecord_;
  int kind_ = 0;
  const char* classTag_;
  int subKind_ = 0;
  int keyCount_ = 0;
  int lightCount_ = 0;
  int catalogueIndex_ = -1;
  bool hasBattery_ = false;
  int lightSetIndex_ = 0;
  bool syncOffered_ = false;
  // The effect the animation was last started with; -1 before the first.
  int animatedEffect_ = -1;

  // Controls.
  CMpDevicePowerUI* powerControl_ = nullptr;
  CDeviceOptionUI* tabItem_ = nullptr;
  CContainerUI* keyPanel_ = nullptr;
  std::vector<CContainerUI*> pictures_;
  CTabLayoutUI* functionSwitch_ = nullptr;
  CTabLayoutUI* keyFunctionSwitch_ = nullptr;
  std::vector<CControlUI*> keyButtons_;
  std::vector<CControlUI*> lightButtons_;
  int selectedKey_ = -1;
  int functionPage_ = 1;
  // A light's shown state changed since the picture was last repainted.
  bool pictureChanged_ = true;

  std::atomic<int> hostLighting_{1};
  std::atomic<bool> hostFrame_{false};
  std::atomic<bool> powerPolling_{true};

  std::unique_ptr<CBasicProfiledata> profile_;
  koru::MemoryListView ownListView_;
  std::unique_ptr<koru::ProfileListStore> profiles_;
  koru::CLightThread lightThread_;
  koru::CNotificationReader cableReader_;
  koru::CNotificationReader receiverReader_;
  bool syncOnReceiver_ = true;
};
