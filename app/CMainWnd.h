#pragma once
// The program's main window: the device strip and pages, the tray icon and
// its menu, the caption buttons, the lighting-control switch, game light
// events, synchronised lighting, and the worker threads of the shell. It
// receives every notification of its controls, the program's private
// messages, and the messages of other programs (through the message service).
#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/AudioCompanion.h"
#include "app/CDeviceHook.h"
#include "app/CSkinFrame.h"
#include "app/ControlRoutes.h"
#include "app/DeviceMessageGate.h"
#include "app/DevicePageLists.h"
#include "app/GameLightEvents.h"
#include "app/IDeviceStrip.h"
#include "app/LanguageSwitch.h"
#include "app/LightingControlSwitch.h"
#include "app/MainWndMessages.h"
#include "app/OpenRgbBridge.h"
#include "app/SyncLighting.h"
#include "app/SyncLightingThread.h"
#include "app/WorkerThreads.h"
#include "catalogue/IDeviceEventSink.h"
#include "catalogue/InterfaceSlotList.h"
#include "platform/qt/BusMessage.h"
#include "platform/qt/DisplayMonitor.h"
#include "profiles/AudioStyleFile.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/window/CTrayIcon.h"
#include "toolkit/window/WindowImplBase.h"

class CDeviceScanner;
class CAboutWnd;
namespace koru {
class SettingsStore;
}

// What the window needs from outside; the defaults serve the program, tests
// replace them.
struct MainWndServices {
  // Announcements to every program (the Broadcast signal).
  std::function<void(const koru::BusMessage&)> broadcast;
  // A message to a companion window known by class and title.
  std::function<void(std::string_view className, std::string_view title, const koru::BusMessage&)> sendToCompanion;
  // The full rectangle of the monitor that holds a screen point.
  std::function<std::optional<koru::ScreenGeometry>(UIPoint)> monitorAt;
  // The language choice; null uses the program's settings file.
  koru::SettingsStore* settings = nullptr;
  std::string languageConfigPath;  // empty: DefaultData/Language.config
  // Start the scanner and the synchronised-lighting thread.
  bool startWorkers = true;
  // Asks the user a question (a language text id); true goes on. Null: the
  // message box, with confirm and cancel.
  std::function<bool(std::string_view textId)> confirm;
  // Tells the user a language text, with a number put in when given. Null:
  // the message box, confirm only.
  std::function<void(std::string_view textId, std::optional<long long> number)> tell;
  // Stay in the tray after the scanner's first pass (a start at login); a
  // show request of the user or of a second start still shows the window.
  bool startInTray = false;
  // The audio companion; its stop commands go through sendToCompanion.
  AudioCompanionOptions audioCompanion;
  // The background chooser's file dialog and settings file.
  SkinFrameServices skinFrame;
  // The settings window's "updatetime.config" (empty: the user's data folder) and clock.
  std::string updateTimePath;
  std::function<std::time_t()> now;
  // Where the mouse's pointer values go when the user chose so; null: the
  // current desktop's (GNOME, KDE), made on first use.
  std::shared_ptr<koru::IDesktopPointerSettings> desktopPointer;
  // Opens the desktop's keyboard (0) or mouse (1) settings; null: its own tool.
  std::function<void(int)> openDesktopSettings;
  // Serve OpenRGB clients from the start (--openrgb); otherwise the setting
  // decides. The loopback port (0: any free one, for tests).
  bool openRgbAtStart = false;
  std::uint16_t openRgbPort = 6742;
};

class CMainWnd : public WindowImplBase,
                 public IQueryControlText,
                 public IDeviceEventSink,
                 public koru::IExternalMessageSink,
                 public SkinChangeReceiver,
                 private routes::IRouteTarget {
 public:
  explicit CMainWnd(MainWndServices services = {});
  ~CMainWnd() override;

  // Creates the window (hidden until the scanner's first pass) with the
  // program's class, title and style.
  HWND CreateMainWindow();

  // The strip that holds the device tabs; the window keeps using the empty
  // one until another is set. Not owned.
  void SetDeviceStrip(IDeviceStrip* strip);
  CDevicePageLists& Pages() { return pages_; }
  CInterfaceSlotList& Slots() { return slots_; }
  CSyncLightingSettingsStore& SyncSettings() { return syncSettings_; }
  // The OpenRGB server (off by default): false when it could not listen.
  bool SetOpenRgbServer(bool on);
  COpenRgbBridge* OpenRgb() const { return openRgb_.get(); }
  CWorkerThreads& Workers() { return workers_; }
  CTrayIcon& Tray() { return tray_; }
  bool LightingControl() const { return lighting_.IsOn(); }
  bool IsDeviceGateOpen() const { return gate_.IsOpen(); }
  int ScalingDpi() const { return dpi_; }
  ScreenSize Screen() const override { return screen_; }
  // Slots whose thread did not end at shutdown (left to end with the process).
  const std::vector<int>& ThreadsLeftRunning() const { return threadsLeftRunning_; }
  // Closes the tray menu, the about box and an open dialog (when the device shown goes, too).
  void ClosePopups();
  // Runs the audio companion while any page shows an audio effect (keyboard
  // effects 29 and 30); call whenever a page's effect changed.
  void SetAudioEffectInUse(bool anyPageOnAudioEffect) { audioCompanion_->SetAudioEffectInUse(anyPageOnAudioEffect); }
  // Ends any running capture (a key capture or a macro recording), as when its device goes.
  void StopKeyCapture();
  bool IsKeyCaptureRunning() const { return keyCapture_; }
  // Input capture for the key panel and the macro recorder (tests give it a scripted source).
  CDeviceHook& Hook() { return *hook_; }

  // Message numbers of the registered names, fixed for the process.
  struct RegisteredMessages {
    unsigned showRequest = 0;
    unsigned updateProgress = 0;
    unsigned lightControlBroadcast = 0;
    unsigned lightControlRequest = 0;
    unsigned workToolQuery = 0;
    unsigned audioCompanion = 0;
    std::array<unsigned, 4> gameEvents{};
  };
  static const RegisteredMessages& Registered();

  // INotifyUI
  void Notify(TNotifyUI& msg) override;
  // IDialogBuilderCallback
  CControlUI* CreateControl(std::string_view className) override;
  // IQueryControlText: texts come only from the language files.
  std::optional<std::string> QueryControlText(std::string_view id, std::string_view type) override;
  // IDeviceEventSink (scanner thread): each event is handled on the window's thread while the scanner waits.
  void OnInterfaceAttached(int slot) override;
  void OnInterfaceDetached(int slot) override;
  void OnFirstPassComplete() override;
  void OnInterfaceRefused(const std::string& path) override;
  // koru::IExternalMessageSink (the thread that runs the loop)
  std::int64_t OnExternalMessage(const koru::ExternalMessage& message) override;
  // SkinChangeReceiver: the background the skin frame chose.
  int OnSkinChanged(SkinChangedParam param) override;
  // The settings window's rows: the program's version and each connected
  // device's firmware version, by the catalogue's firmware list.
  std::vector<std::pair<std::string, std::string>> InstalledVersions() const;

 protected:
  std::string GetWindowClassName() const override { return "MainWnd"; }
  unsigned GetClassStyle() const override;
  std::string GetSkinFile() override { return "XML_MAIN"; }
  void InitWindow() override;
  LRESULT HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnTimer(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  LRESULT OnSysCommand(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  // routes::IRouteTarget: what the rows of the routing table do here.
  std::optional<IDevicePage*> PageOwning(const CControlUI* control) override;
  IDevicePage* SelectedPage() override;
  bool Confirm(std::string_view textId) override;
  void NotYetBuilt(routes::Panel panel, std::string_view type, std::string_view name) override;
  void StartSequence() override;
  void RescaleIfPending() override;
  void HideToTray() override;
  void ToggleLightingControl() override;
  void JoinSynchronisedLighting(IDevicePage& page) override;
  void OpenSettings() override;
  void CloseDataFolderWarning() override;
  void TabSelected() override;
  void SelectPreviousTab() override;
  void SelectNextTab() override;
  void CaptionButton(TNotifyUI& msg) override;
  void SetKeyCapture(bool on) override;
  koru::DialogOwner Dialogs() const override;
  void StartMacroRecording(CMacroControlUI& panel, koru::input::CaptureMode mode, koru::macro::TimeMode time) override;
  void StopMacroRecording() override;
  void OpenMacroMenu(CMacroControlUI& panel) override;
  void OpenAudioStyles() override;
  void ArmProfileSwitch(IDevicePage& page) override;
  void ResetProfile(IDevicePage& page) override;
  void RestoreDefaults(IDevicePage& page) override;
  void OpenSkinFrame(CControlUI* anchor) override;
  // Centred, or at the window's right edge (the caption button's place).
  void ShowSettingsWindow(bool centred);
  std::optional<std::uint32_t> PickColour(std::uint32_t initial) override;
  void OpenDesktopSettings(int which) override;
  void PointerValuesChanged(const koru::PointerValues& values) override;
  CMacroControlUI* MenuMacroPanel() override;
  void StopCapture();
  // The device tabs and their arrows, off while a macro records.
  void EnableDeviceSelector(bool enabled);
  void ExitProgram() override;
  void ShowAbout() override;

  void StartWorkers();
  void Shutdown();
  LRESULT HandleGatedMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled);
  void OnShowRequest(WPARAM wParam, LPARAM lParam);
  void OnClick(TNotifyUI& msg) override;
  void OnTrayMouse(LPARAM mouseMessage);
  void OpenTrayMenu();
  void OnMenuCommand(const std::string& name);
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  void ReplyToWorkTool();
  void OnPower(WPARAM event);
  void HandleSlotEvent(const SlotEvent& event);
  void ShowAboutBox();

  void ShowLightingLabel(bool on);
  void Announce(std::string_view name, std::uint64_t wParam, std::int64_t lParam);
  void ShowFromTray();
  void BringForward();
  void Rescale();
  void SetPowerPolling(bool on);
  // The window was shown or hidden.
  void OnShownChanged(bool shown);
  void TellPagesActive(bool active);
  void UpdateNoDeviceLink();
  // The bar that says the data folder cannot be written, shown once.
  void ShowDataFolderWarning();
  // A device is there that this user may not open: how to fix it (the udev rules).
  void ShowDeviceAccessWarning();
  // The audio companion runs while a connected page shows an audio effect.
  void UpdateAudioCompanion();
  // The style in use to the companion (copy data kind 10).
  void SendAudioStyle();
  // The switch timer armed by ArmProfileSwitch ran out.
  void SwitchProfile();
  // What a macro download answered, told the user; true when the flow goes on.
  bool TellMacroResult(int result);

  MainWndServices services_;
  CInterfaceSlotList slots_;
  CDevicePageLists pages_;
  std::unique_ptr<CEmptyDeviceStrip> emptyStrip_;
  IDeviceStrip* strip_ = nullptr;
  CSyncLightingSettingsStore syncSettings_;
  std::unique_ptr<CSyncLightingThread> syncThread_;
  std::unique_ptr<CDeviceScanner> scanner_;
  CWorkerThreads workers_;
  CLightingControlSwitch lighting_;
  std::unique_ptr<COpenRgbBridge> openRgb_;
  CGameLightEvents games_;
  CDeviceMessageGate gate_;
  std::unique_ptr<koru::SettingsStore> ownSettings_;
  bool desktopPointerLooked_ = false;  // the current desktop's pointer settings were looked for
  std::unique_ptr<CLanguageSwitch> language_;
  CTrayIcon tray_;
  HWND trayMenu_ = nullptr;
  HWND aboutBox_ = nullptr;
  HWND macroMenu_ = nullptr;
  CMacroControlUI* menuMacroPanel_ = nullptr;
  koru::PageHandle menuMacroPage_;
  std::unique_ptr<CDeviceHook> hook_;

  ScreenSize screen_;
  // The page whose profile combo armed the switch timer; pages live as long as the window.
  IDevicePage* profileSwitchPage_ = nullptr;
  int dpi_ = 96;
  bool pendingRescale_ = false;
  // The window has been sized and centred for its screen once.
  bool placed_ = false;
  bool active_ = false;
  bool hovered_ = false;
  bool started_ = false;
  bool shutDown_ = false;
  // What the pages were last told: shown to the user, or hidden or minimised.
  bool shownToUser_ = false;
  bool keyCapture_ = false;
  bool dataFolderWarned_ = false;
  // The handle as the worker threads see it: set before they start.
  std::atomic<HWND> workerTarget_{nullptr};
  std::vector<int> threadsLeftRunning_;
  std::unique_ptr<CAudioCompanion> audioCompanion_;
  koru::AudioStyleSet audioStyles_;
  bool companionStyled_ = false;
  std::array<std::uint8_t, mainwnd::kAudioFrameBytes> audioFrame_{};
  std::array<std::uint8_t, mainwnd::kAudioKeyboardBytes> audioKeyboard_{};
};
