/*
 * Runs the application's main window on the user-interface thread. The constructor fills in
 * default services, and StartSequence runs once to start the scanner and sync-lighting workers.
 * Device events come from the scanner thread as synchronous messages. HandleCustomMessage answers
 * power, activation and a few registered messages first, and while the sleep gate is closed it
 * holds back attach and detach events. Everything else goes through HandleGatedMessage, which
 * passes slot events to the active strip_ and then refreshes the no-device link, the audio
 * companion and openRgb_. Shutdown is guarded by shutDown_, so WM_DESTROY and the destructor may
 * both call it.
 */
#include "app/CMainWnd.h"

#include <QDBusConnection>
#include <cstdio>

#include <unistd.h>

#include <cerrno>
#include <utility>

#include <cstdlib>

#include "app/CAboutWnd.h"
#include "app/DesktopPointer.h"
#include "catalogue/CDeviceScanner.h"
#include "catalogue/DeviceCatalogue.h"
#include "catalogue/WorkToolReply.h"
#include "editors/CDeviceProfileUI.h"
#include "editors/CKeySetControlUI.h"
#include "editors/CLightControlUI.h"
#include "editors/CMacroControlUI.h"
#include "editors/CMagicControlUI.h"
#include "editors/CShootControlUI.h"
#include "editors/CVoice6533ControlUI.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"
#include "platform/RegisteredMessages.h"
#include "platform/hid/HidBackend.h"
#include "platform/qt/DesktopSignals.h"
#include "platform/qt/DeviceSettingsShell.h"
#include "platform/qt/MessageClient.h"
#include "platform/qt/SettingsStore.h"
#include "profiles/ProfileFolders.h"
#include "toolkit/controls/CButtonUI.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CRenderEngine.h"
#include "toolkit/window/CMenuWnd.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowRegistry.h"
#include "windows/CAuxiliaryWnd.h"
#include "windows/CColorSelectWnd.h"
#include "windows/CMsgWnd.h"
#include "windows/CMusicWnd.h"
#include "windows/CSetWnd.h"

using namespace mainwnd;

namespace {

// Every companion command and style block goes to the window matched by this class and title pair.
constexpr std::string_view kAudioCompanionClass = "KORU7315AudioRecord";
constexpr std::string_view kAudioCompanionTitle = "KORU7315AUDIORECORD";
// Copy data kind of the audio style sent to the companion.
constexpr unsigned kAudioStyleKind = 10;

// Checking DebugOutputEnabled first means nothing is written unless debug output is on, but
// callers still build the string before the call.
void Trace(const std::string& line) {
  if (koru::DebugOutputEnabled()) koru::DebugOutput(line);
}

// Announce calls services_.broadcast, so a window built without a broadcast service announces
// nothing.
void DefaultBroadcast(const koru::BusMessage&) {}

// Reaches the companion over the D-Bus session bus, matching it by class name and title.
void DefaultSendToCompanion(std::string_view className, std::string_view title, const koru::BusMessage& message) {
  koru::SendToWindow(QDBusConnection::sessionBus(), className, title, message);
}

// Used by Rescale to find the screen under the window's centre; a nullopt result makes Rescale
// keep 96 DPI and treat the window as on screen.
std::optional<koru::ScreenGeometry> DefaultMonitorAt(UIPoint pt) { return koru::DisplayMonitor::ScreenAt(pt.x, pt.y); }

}  // namespace

// The numbers are registered only on the first call, through a function-local static, and reused
// afterwards. The message handlers compare incoming numbers against them because they are not
// compile-time constants.
const CMainWnd::RegisteredMessages& CMainWnd::Registered() {
  static const RegisteredMessages numbers = [] {
    RegisteredMessages r;
    r.showRequest = koru::RegisterWindowMessage(koru::kShowRequestMessage);
    r.updateProgress = koru::RegisterWindowMessage(koru::kUpdateProgressMessage);
    r.lightControlBroadcast = koru::RegisterWindowMessage(koru::kLightControlBroadcastMessage);
    r.lightControlRequest = koru::RegisterWindowMessage(koru::kLightControlRequestMessage);
    r.workToolQuery = koru::RegisterWindowMessage(koru::kWorkToolQueryMessage);
    r.audioCompanion = koru::RegisterWindowMessage(koru::kAudioCompanionMessage);
    r.gameEvents = {
        koru::RegisterWindowMessage(koru::kGameStartMessage), koru::RegisterWindowMessage(koru::kGameEndMessage),
        koru::RegisterWindowMessage(koru::kGameKillMessage), koru::RegisterWindowMessage(koru::kGameDeathMessage)};
    // The hook message names are registered too, although the struct keeps no number for them.
    for (std::string_view name : koru::HookMessageNames()) koru::RegisterWindowMessage(name);
    return r;
  }();
  return numbers;
}

// lighting_ receives two callbacks: one repaints the status label, and one announces the lighting
// state as 1 or 0. games_ arms its restore timer through SetTimer.
CMainWnd::CMainWnd(MainWndServices services)
    : services_(std::move(services)),
      lighting_(
          pages_, [this](bool on) { ShowLightingLabel(on); },
          [this](bool on) { Announce(koru::kLightControlBroadcastMessage, 1, on ? 1 : 0); }),
      games_([this](unsigned id, unsigned ms) { SetTimer(id, ms); }) {
  // Each service left empty gets a default here, so the rest of the window calls services_ members
  // without checking them.
  if (!services_.broadcast) services_.broadcast = DefaultBroadcast;
  if (!services_.sendToCompanion) services_.sendToCompanion = DefaultSendToCompanion;
  if (!services_.monitorAt) services_.monitorAt = DefaultMonitorAt;
  if (!services_.confirm) {
    services_.confirm = [this](std::string_view textId) {
      // Counts as a confirmation only when the box returns 1; closing it any other way declines.
      return ShowMessageBox(GetHWND(), {}, textId, m_pm.GetDPI(), true, kMsgConfirmCancel) == 1;
    };
  }
  if (!services_.tell) {
    // TellMacroResult passes a count for a positive macro result; that goes to the number box, and
    // a call without a number shows the plain box.
    services_.tell = [this](std::string_view textId, std::optional<long long> number) {
      if (number) ShowNumberMessageBox(GetHWND(), textId, *number, m_pm.GetDPI(), kMsgConfirmOnly);
      else ShowMessageBox(GetHWND(), {}, textId, m_pm.GetDPI(), true, kMsgConfirmOnly);
    };
  }
  // When no settings store is supplied the window owns one; ownSettings_ keeps it alive for as
  // long as services_.settings points at it.
  if (services_.settings == nullptr) {
    ownSettings_ = std::make_unique<koru::SettingsStore>();
    services_.settings = ownSettings_.get();
  }
  if (!services_.openDesktopSettings) {
    services_.openDesktopSettings = [](int which) {
      koru::OpenDeviceSettings(which == 0 ? koru::DeviceSettingsPage::Keyboard : koru::DeviceSettingsPage::Mouse);
    };
  }
  if (services_.languageConfigPath.empty()) {
    services_.languageConfigPath = koru::ProgramSubfolder("DefaultData") + "/Language.config";
  }
  if (!services_.audioCompanion.tell) {
    // The command travels as the message's wParam with an empty payload, through the
    // sendToCompanion chosen above.
    services_.audioCompanion.tell = [this](std::uint64_t command) {
      services_.sendToCompanion(kAudioCompanionClass, kAudioCompanionTitle,
                                {std::string(koru::kAudioCompanionMessage), command, 0, {}});
    };
  }
  // Built after tell is filled in, because the companion is handed services_.audioCompanion.
  audioCompanion_ = std::make_unique<CAudioCompanion>(services_.audioCompanion);
  // A failed load is only traced; audioStyles_ keeps whatever Load left in it.
  if (!koru::AudioStyleFile::Load(audioStyles_)) Trace("audio styles: neither the user's nor the factory copy read");
  // The hook reads active_ and the window rectangle through lambdas, so it sees their values at
  // the time of each call, not at construction.
  hook_ = std::make_unique<CDeviceHook>(
      m_pm, [this] { return active_; }, [this] { return GetWindowRect(); });
  language_ = std::make_unique<CLanguageSwitch>(*services_.settings, services_.languageConfigPath);
  // strip_ never goes null: it starts on the empty strip, and SetDeviceStrip(nullptr) falls back
  // to it again.
  emptyStrip_ = std::make_unique<CEmptyDeviceStrip>(slots_);
  strip_ = emptyStrip_.get();
  Registered();
}

// Shutdown does nothing if WM_DESTROY already ran it. The text query interface set in InitWindow
// is cleared so the resource manager keeps no pointer to this window.
CMainWnd::~CMainWnd() {
  Shutdown();
  CResourceManager::GetInstance().SetTextQueryInterface(nullptr);
}

unsigned CMainWnd::GetClassStyle() const {
  constexpr unsigned kDoubleClicks = 0x0008;
  return kDoubleClicks;
}

// The window is created at its fixed 96-DPI size and centred only when creation succeeds; Rescale
// scales it later.
HWND CMainWnd::CreateMainWindow() {
  HWND hwnd =
      Create(nullptr, "KORU7315",
             WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
             0, kWindowWidth, kWindowHeight);
  if (hwnd != nullptr) CenterWindow();
  return hwnd;
}

void CMainWnd::SetDeviceStrip(IDeviceStrip* strip) { strip_ = strip != nullptr ? strip : emptyStrip_.get(); }

IDevicePage* CMainWnd::SelectedPage() { return strip_->SelectedPage(); }

// Always answers nullopt, so every text lookup falls back to the resource manager's own texts.
std::optional<std::string> CMainWnd::QueryControlText(std::string_view, std::string_view) { return std::nullopt; }

// Tags are matched without regard to case, and the first matching entry wins.
CControlUI* CMainWnd::CreateControl(std::string_view className) {
  // Panels whose markup lives in a file of its own, built with this window as
  // the callback again. A file the skin does not have yet builds nothing.
  // A panel with a class of its own holds the file's controls; the others
  // are the file's root.
  struct SubTree {
    std::string_view tag;
    std::string_view file;
    CControlUI* (*make)() = nullptr;
  };
  static constexpr SubTree kSubTrees[] = {
      {"DeviceProfileUI", "XML\\CustomControlXML\\DeviceProfile.xml",
       []() -> CControlUI* { return new CDeviceProfileUI; }},
      {"LightSetControlUI", "XML\\CustomControlXML\\LightControl.xml",
       []() -> CControlUI* { return new CLightControlUI; }},
      {"Voice6533SetControlUI", "XML\\CustomControlXML\\Voice6533Control.xml",
       []() -> CControlUI* { return new CVoice6533ControlUI; }},
      {"MagicSetControlUI", "XML\\CustomControlXML\\MagicControl.xml",
       []() -> CControlUI* { return new CMagicControlUI; }},
      {"KeySetControlUI", "XML\\CustomControlXML\\KeySetControl.xml",
       []() -> CControlUI* { return new CKeySetControlUI; }},
      {"MacroSetControlUI", "XML\\CustomControlXML\\MacroControl.xml",
       []() -> CControlUI* { return new CMacroControlUI; }},
      {"ShootKeySetControlUI", "XML\\CustomControlXML\\ShootControl.xml",
       []() -> CControlUI* { return new CShootControlUI; }},
      {"VirtualSetControlUI", "XML\\CustomControlXML\\VirtualSet.xml"},
  };
  for (const SubTree& subTree : kSubTrees) {
    if (!koru::ui::EqualsNoCase(className, subTree.tag)) continue;
    CDialogBuilder builder;
    // A panel without a class of its own is the file's root, which may be null when the file does
    // not build.
    if (subTree.make == nullptr) return builder.Create(subTree.file, this, &m_pm);
    CControlUI* panel = subTree.make();
    // A panel with a class is returned even when its markup fails, so the tag still yields a
    // control and only a trace records the failure.
    if (builder.Create(subTree.file, this, &m_pm, panel) == nullptr) {
      Trace("panel markup not built: " + builder.GetLastError());
    }
    return panel;
  }
  // The device pages and the custom control classes join here as they are
  // written; every other tag is the toolkit's.
  return nullptr;
}

// ---------------------------------------------------------------------------
// Start and shutdown

void CMainWnd::InitWindow() {
  // This registers the text query interface, the tray icon and the skin subscription, then
  // reapplies the stored background when it still loads.
  Trace("InitWindow");
  CResourceManager::GetInstance().SetTextQueryInterface(this);
  SetIcon("IMG_APP_ICON");
  // Tray mouse events come back as kTrayCallback, which HandleGatedMessage passes to OnTrayMouse.
  tray_.CreateTrayIcon(GetHWND(), "IMG_TRAY_ICON", "KORU7315", kTrayCallback);
  tray_.SetShowIcon();
  SkinChanges().Subscribe(this);
  // The background chosen last time, when it still loads.
  if (const std::optional<SkinChangedParam> kept =
          CSkinFrame::StoredBackground(services_.skinFrame.settingsPath.empty() ? CSkinFrame::DefaultSettingsPath()
                                                                                : services_.skinFrame.settingsPath)) {
    // A stored image that no longer loads is skipped, so a deleted file leaves the skin's own
    // background instead of an empty one.
    if (kept->isColour || m_pm.GetImageEx(CRenderEngine::ParseImageString(kept->image).file) != nullptr) {
      OnSkinChanged(*kept);
    }
  }
}

// Returns 1 in every case. Setting a colour clears the image and setting an image clears the
// colour to 0, so only one of the two shows at a time.
int CMainWnd::OnSkinChanged(SkinChangedParam param) {
  CControlUI* root = m_pm.FindControl("root");
  if (root == nullptr) return 1;
  if (param.isColour) {
    root->SetBkColor(param.colour);
    root->SetBkImage("");
  } else {
    root->SetBkColor(0);
    root->SetBkImage(param.image);
  }
  return 1;
}

// started_ makes a second call do nothing. The language is applied before the lighting label, so
// the label gets translated text. screen_ is read before the pages are created in advance. The
// window then stays hidden until the scanner's first pass posts showRequest.
void CMainWnd::StartSequence() {
  if (started_) return;
  started_ = true;
  Announce(koru::kLightControlBroadcastMessage, 1, 1);
  language_->ApplyLanguage(language_->LoadLanguageIndex(), &m_pm);
  ShowLightingLabel(lighting_.IsOn());
  if (const auto primary = koru::DisplayMonitor::PrimaryScreen()) screen_ = {primary->width, primary->height};
  strip_->CreatePagesInAdvance();
  UpdateNoDeviceLink();
  // Shown by the scanner's first pass.
  ShowWindow(false);
  if (services_.startWorkers) StartWorkers();
  // The server starts either because the services ask for it or because the stored value is 1;
  // that value is written from the settings window.
  if (services_.openRgbAtStart ||
      services_.settings->ReadDword(koru::kProgramSettingsSection, kOpenRgbServerValue, 0) == 1)
    SetOpenRgbServer(true);
  SetTimer(kRescaleTimer, kRescaleDelayMs);
}

// workerTarget_ must be set before the scanner starts, because the scanner thread sends its events
// to that window. The scanner is adopted into workers_ only when Start succeeds.
void CMainWnd::StartWorkers() {
  workerTarget_ = GetHWND();
  scanner_ = std::make_unique<CDeviceScanner>(slots_, *this);
  CDeviceScanner* scanner = scanner_.get();
  if (scanner->Start()) {
    workers_.Adopt(
        CWorkerThreads::kScannerSlot, [scanner] { scanner->RequestStop(); },
        [scanner](std::chrono::milliseconds timeout) {
          // The scanner may be sending us an attach while we wait: keep answering.
          return koru::WaitServingSends([scanner] { return !scanner->IsRunning(); }, timeout);
        });
  }
  syncThread_ = std::make_unique<CSyncLightingThread>(pages_, syncSettings_);
  CSyncLightingThread* sync = syncThread_.get();
  // The sync thread gets a stop event from workers_; JoinSynchronisedLighting later wakes it
  // through that same event.
  workers_.Start(CWorkerThreads::kSyncLightingSlot, [sync](koru::StopEvent& stop) { sync->Run(stop); });
}

// StopCapture runs first so the input hook is released, and the server is dropped before the
// worker threads are shut down. workers_.Shutdown's result is kept in threadsLeftRunning_.
void CMainWnd::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  StopCapture();
  openRgb_.reset();
  threadsLeftRunning_ = workers_.Shutdown();
  // A scanner left running still uses the slot list and this window: keep it.
  if (scanner_ && !scanner_->IsRunning()) scanner_.reset();
}

// ---------------------------------------------------------------------------
// Notifications

void CMainWnd::Notify(TNotifyUI& msg) {
  // Timer notifications are not traced. Clicks go their own way; anything else reaches the base
  // window too, unless routing reports HandledOnly.
  const std::string& type = msg.sType;
  if (type != DUI_MSGTYPE_TIMER) Trace("notify " + type + " " + (msg.pSender != nullptr ? msg.pSender->GetName() : ""));
  if (type == DUI_MSGTYPE_CLICK) {
    OnClick(msg);
    return;
  }
  const std::string_view name = msg.pSender != nullptr ? std::string_view(msg.pSender->GetName()) : std::string_view();
  if (routes::RouteNotification(*this, type, name, msg.pSender, &msg) == routes::RouteResult::HandledOnly) return;
  WindowImplBase::Notify(msg);
}

// Unlike Notify, a click reaches the base window only when no route exists for it, so a routed
// click is never handled twice.
void CMainWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  if (routes::RouteNotification(*this, DUI_MSGTYPE_CLICK, msg.pSender->GetName(), msg.pSender, &msg) ==
      routes::RouteResult::Unrouted) {
    WindowImplBase::OnClick(msg);
  }
}

// ---------------------------------------------------------------------------
// What the routing table's rows do

std::optional<IDevicePage*> CMainWnd::PageOwning(const CControlUI* control) { return strip_->PageOwning(control); }

// Goes through services_.confirm, which the constructor makes a message box unless the services
// supply their own.
bool CMainWnd::Confirm(std::string_view textId) { return services_.confirm(textId); }

void CMainWnd::NotYetBuilt(routes::Panel panel, std::string_view type, std::string_view name) {
  Trace("no handler yet in the " + std::string(routes::PanelName(panel)) + " for " + std::string(type) + " " +
        std::string(name));
}

// The flag is cleared before Rescale, so a rescale triggered from inside does not run twice for
// one request.
void CMainWnd::RescaleIfPending() {
  if (!pendingRescale_) return;
  pendingRescale_ = false;
  Rescale();
}

// Without a driving client, the button simply flips the current state.
void CMainWnd::ToggleLightingControl() {
  // While a client drives the lighting the button takes it back for us.
  if (openRgb_ && openRgb_->IsDriving()) {
    openRgb_->TakeBack();
    lighting_.SetByButton(true);
    return;
  }
  lighting_.SetByButton(!lighting_.IsOn());
}

// Turning the server off always succeeds, and a server already running is kept. The bridge posts
// its tasks through m_pm.PostTask, so they run on this thread. While a client drives the lighting,
// the label shows off.
bool CMainWnd::SetOpenRgbServer(bool on) {
  if (!on) {
    openRgb_.reset();
    return true;
  }
  if (openRgb_) return true;
  openRgb_ = std::make_unique<COpenRgbBridge>(
      pages_, [this](std::function<void()> task) { m_pm.PostTask(std::move(task)); },
      [this](bool driven) { ShowLightingLabel(!driven && lighting_.IsOn()); }, screen_);
  // When the server cannot listen, the bridge is dropped, so openRgb_ stays null and the settings
  // window sees it as off.
  if (!openRgb_->Start(services_.openRgbPort)) {
    Trace("the OpenRGB server could not listen: " + openRgb_->Error());
    openRgb_.reset();
    return false;
  }
  return true;
}

// After the page joins, the sync-lighting thread is woken through its stop event, when that slot
// has one.
void CMainWnd::JoinSynchronisedLighting(IDevicePage& page) {
  ::JoinSynchronisedLighting(page, pages_, syncSettings_, screen_);
  if (koru::StopEvent* stop = workers_.StopOf(CWorkerThreads::kSyncLightingSlot)) stop->Wake();
}

void CMainWnd::OpenSettings() { ShowSettingsWindow(false); }

void CMainWnd::OpenSkinFrame(CControlUI* anchor) { CSkinFrame::Open(GetHWND(), anchor, services_.skinFrame); }

// The first row is the program's own version. Each later row is one device model's firmware, read
// from the HID version of its interface that is present right now.
std::vector<std::pair<std::string, std::string>> CMainWnd::InstalledVersions() const {
  // The language texts of the firmware list's device rows (mouse, keyboard, mouse pad).
  static constexpr std::array<std::string_view, kModelRowCount - 1> kDeviceTexts = {
      "ms_device_name_text", "kb_device_name_text", "hard_mp_device_name_text"};
  std::vector<std::pair<std::string, std::string>> rows;
  rows.emplace_back("update_program_name_text", "V" + koru::InstalledDisplayVersion(*services_.settings));
  std::vector<koru::hid::InterfaceInfo> present;
  koru::hid::EnumerateAll(present);
  const auto versionOf = [&](const std::string& path) -> std::optional<std::uint16_t> {
    for (const koru::hid::InterfaceInfo& info : present) {
      if (info.path == path) return info.versionNumber;
    }
    return std::nullopt;
  };
  // A zero entry means no version was found for that model. Rows whose version is zero, whose path
  // is absent or whose model has no text are skipped.
  std::array<std::uint16_t, kModelRowCount> versions{};
  std::array<bool, kModelRowCount> byCable{};
  // The slot list is the interface table in its order.
  const std::vector<InterfaceSlot> table = slots_.Snapshot();
  for (int row = 0; row < int(table.size()); ++row) {
    const InterfaceSlot& slot = table[std::size_t(row)];
    if (slot.path.empty()) continue;
    const std::optional<std::uint16_t> version = versionOf(slot.path);
    const int model = FindModelOfInterfaceRow(row);
    if (!version || *version == 0 || model < 0 || model >= int(kDeviceTexts.size())) continue;
    // The path in use: the cable's when both are there.
    const bool cable = slot.kind != kKindKeyboardReceiver && slot.kind != kKindMouseReceiver;
    // A cable version, once stored, is kept over a receiver's; a cable row overwrites a
    // receiver's. For example, if a receiver shows 0x0100 and the cable later shows 0x0102, the
    // row reads V1.02.
    if (versions[std::size_t(model)] != 0 && byCable[std::size_t(model)] && !cable) continue;
    versions[std::size_t(model)] = *version;
    byCable[std::size_t(model)] = cable;
  }
  for (std::size_t model = 0; model < kDeviceTexts.size(); ++model) {
    if (versions[model] == 0) continue;
    char text[16];
    // The high byte is printed in hex and the low byte as two hex digits: 0x1A05 becomes "V1A.05".
    // Six characters at most fit the 16-byte buffer.
    std::snprintf(text, sizeof text, "V%X.%02X", unsigned(versions[model] >> 8), unsigned(versions[model] & 0xFF));
    rows.emplace_back(std::string(kDeviceTexts[model]), text);
  }
  return rows;
}

void CMainWnd::ShowSettingsWindow(bool centred) {
  // Only one settings window is open at a time. A second request does nothing rather than bringing
  // the open one forward.
  if (CSetWnd::OpenWindow() != nullptr) return;
  CSetWnd::Options options;
  options.mainWindow = GetHWND();
  options.dpi = m_pm.GetDPI();
  options.currentLanguage = language_->CurrentIndex();
  const std::vector<LanguageEntry> entries = ReadLanguageConfig(services_.languageConfigPath);
  // Only the languages that ship are offered, but each keeps its index in the config file, which
  // is the value CurrentIndex and ApplyLanguage use.
  for (int i = 0; i < int(entries.size()); ++i) {
    if (CLanguageSwitch::Ships(entries[std::size_t(i)]))
      options.languages.push_back({i, entries[std::size_t(i)].textId});
  }
  for (auto& [textId, version] : InstalledVersions()) options.rows.push_back({textId, version});
  // From the tray the window is hidden: the settings come up on their own, centred.
  options.centred = centred || !IsVisible();
  options.updateTimePath = services_.updateTimePath;
  options.now = services_.now;
  options.openRgbServer = openRgb_ != nullptr;
  // Stores 1 only when the server was asked for and actually runs. A server that failed to listen
  // is therefore not tried again at the next start.
  options.setOpenRgbServer = [this](bool on) {
    const bool runs = SetOpenRgbServer(on);
    services_.settings->WriteDword(koru::kProgramSettingsSection, kOpenRgbServerValue, on && runs ? 1 : 0);
    return runs;
  };
  CSetWnd::Show(options);
}

void CMainWnd::CloseDataFolderWarning() {
  if (CControlUI* bar = m_pm.FindControl("data_folder_warning")) bar->SetVisible(false);
}

// TabSelected stops any capture or recording before the strip switches pages.
void CMainWnd::TabSelected() {
  // What was captured or recorded belonged to the page left.
  StopCapture();
  strip_->OnTabSelected();
}

void CMainWnd::SelectPreviousTab() { strip_->SelectPrevious(); }

void CMainWnd::SelectNextTab() { strip_->SelectNext(); }

void CMainWnd::CaptionButton(TNotifyUI& msg) { WindowImplBase::OnClick(msg); }

// Turning capture on always asks; turning it off asks only while a key capture is active. Both are
// handled synchronously as kHookControl, and only while the sleep gate is open.
void CMainWnd::SetKeyCapture(bool on) {
  if (on || keyCapture_) SendMessage(kHookControl, on ? 1 : 0, 0);
}

koru::DialogOwner CMainWnd::Dialogs() const { return {GetHWND(), m_pm.GetDPI()}; }

// Any running hook is stopped first. With no macro selected nothing starts and the device selector
// is left as it was.
void CMainWnd::StartMacroRecording(CMacroControlUI& panel, koru::input::CaptureMode mode, koru::macro::TimeMode time) {
  hook_->StopHook();
  keyCapture_ = false;
  if (panel.SelectedMacro() < 0) return;
  panel.StartRecording(time, koru::WindowBackend().NowMs());
  std::string error;
  if (!hook_->StartHook(mode, &panel, error)) {
    // Nothing records: the panel says why and is editable again.
    panel.StopRecording();
    panel.ShowRecordProblem(error);
    return;
  }
  panel.ShowRecordScope(hook_->Scope());
  // What is recorded belongs to this page: no other device is picked meanwhile.
  EnableDeviceSelector(false);
}

void CMainWnd::StopMacroRecording() { StopCapture(); }

// Stopping any capture also re-enables the device selector that StartMacroRecording disabled.
void CMainWnd::StopCapture() {
  hook_->StopHook();
  keyCapture_ = false;
  EnableDeviceSelector(true);
}

void CMainWnd::EnableDeviceSelector(bool enabled) {
  if (CControlUI* selector = m_pm.FindControl("device_select_layout")) selector->SetEnabled(enabled);
}

// An earlier menu is closed synchronously before a new one opens. The page is remembered as a
// handle, so MenuMacroPanel answers null once that page has gone while the menu was open.
void CMainWnd::OpenMacroMenu(CMacroControlUI& panel) {
  if (macroMenu_ != nullptr && ::IsWindow(macroMenu_)) ::SendMessage(macroMenu_, WM_CLOSE, 0, 0);
  macroMenu_ = nullptr;
  if (panel.Page() == nullptr) return;
  menuMacroPanel_ = &panel;
  menuMacroPage_ = panel.Page()->Handle();
  const UIPoint cursor = koru::WindowBackend().GetCursorPos();
  if (CMenuWnd* menu = CMenuWnd::CreateMenu(GetHWND(), "XML\\Menus\\macro_action_menu.xml", cursor))
    macroMenu_ = menu->GetHWND();
}

CMacroControlUI* CMainWnd::MenuMacroPanel() { return menuMacroPage_.Get() != nullptr ? menuMacroPanel_ : nullptr; }

// Popups are closed first, so none outlives the main window.
void CMainWnd::ExitProgram() {
  ClosePopups();
  Close(IDOK);
}

void CMainWnd::ShowAbout() { ShowAboutBox(); }

// ---------------------------------------------------------------------------
// Messages

LRESULT CMainWnd::HandleCustomMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // handled starts true. Activation, mouse, show, update-progress, lighting-request, work-tool,
  // destroy and power messages are answered before the gate check, so they still work while the
  // system sleeps.
  const RegisteredMessages& r = Registered();
  handled = true;
  if (message == WM_ACTIVATE) {
    // Activation sets hovered_ as well. handled is left false so the base window still processes
    // the activation.
    active_ = hovered_ = wParam != WA_INACTIVE;
    // Restored by the window manager after a minimise without a tray: resume
    // what the minimise paused.
    if (active_ && !shownToUser_ && IsVisible() && !IsMinimized()) OnShownChanged(true);
    TellPagesActive(active_);
    handled = false;
    return 0;
  }
  if (message == WM_MOUSELEAVE || message == WM_MOUSEHOVER) {
    // Only lighting pages are told about hover changes, through TellPagesActive.
    hovered_ = message == WM_MOUSEHOVER;
    Trace(hovered_ ? "鼠标移入" : "鼠标移出");
    TellPagesActive(hovered_);
    return 0;
  }
  if (message == r.showRequest) {
    OnShowRequest(wParam, lParam);
    return 0;
  }
  if (message == r.updateProgress) {
    // The outside updater's progress belongs to the settings window, when it is open.
    if (HWND settings = CSetWnd::OpenWindow()) ::PostMessage(settings, message, wParam, lParam);
    return 0;
  }
  if (message == r.lightControlRequest) {
    lighting_.SetByRequest(wParam, lParam);
    return 0;
  }
  if (message == r.workToolQuery) {
    ReplyToWorkTool();
    return 0;
  }
  // The order matters: the tray icon goes first, then the window hides, Shutdown joins the
  // workers, the companion stops, and the quit message is posted last.
  if (message == WM_DESTROY) {
    Trace("退出测试");
    tray_.DeleteTrayIcon();
    ShowWindow(false);
    Shutdown();
    audioCompanion_->Stop();
    PostQuitMessage(0);
    handled = false;  // the base window still tidies up
    return 0;
  }
  if (message == WM_POWERBROADCAST && (wParam == kPowerSuspend || wParam == kPowerResumeAutomatic)) {
    OnPower(wParam);
    return 0;
  }
  // A deferred attach or detach returns 0 at once, so the scanner's blocking send does not wait
  // for the resume.
  if (!gate_.IsOpen()) {
    // Asleep: nothing of devices, hooks, tray or timers; device events wait for the resume.
    if (message == kInterfaceAttached || message == kInterfaceDetached) {
      gate_.DeferIfClosed(
          {message == kInterfaceAttached ? SlotEventKind::Attached : SlotEventKind::Detached, int(wParam)});
      return 0;
    }
    handled = false;
    return 0;
  }
  return HandleGatedMessage(message, wParam, lParam, handled);
}

// Game events are checked before the switch because their registered numbers are not constants and
// cannot be case labels.
LRESULT CMainWnd::HandleGatedMessage(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) {
  const RegisteredMessages& r = Registered();
  for (unsigned game : r.gameEvents) {
    if (message == game) {
      games_.OnGameEvent(SelectedPage(), wParam, lParam, screen_);
      return 0;
    }
  }
  switch (message) {
    case kInterfaceAttached:
      HandleSlotEvent({SlotEventKind::Attached, int(wParam)});
      return 0;
    case kInterfaceDetached:
      HandleSlotEvent({SlotEventKind::Detached, int(wParam)});
      return 0;
    case kOpenSettings:
      ShowSettingsWindow(true);
      return 0;
    case kClearUpdateBadge:
      if (CControlUI* badge = m_pm.FindControl("setbtn")) badge->SetForeImage("");
      return 0;
    case kDataFolderUnwritable:
      ShowDataFolderWarning();
      return 0;
    case kDeviceRefused:
      ShowDeviceAccessWarning();
      return 0;
    case kLightEffectChanged:
      UpdateAudioCompanion();
      if (openRgb_) openRgb_->RefreshShown();
      return 0;
    // A non-zero lParam shows the tab and zero hides it. The no-device link and the server's
    // device list follow.
    case kShowDeviceTab:
      strip_->ShowTab(int(wParam), lParam != 0);
      UpdateNoDeviceLink();
      // A tab shows once its device answers: its controller appears.
      if (openRgb_) openRgb_->DevicesChanged();
      return 0;
    // The order here is: apply the language to this window, tell the auxiliary windows and an open
    // about box, refresh each page, redraw the lighting label, then repaint.
    case kLanguageChanged:
      language_->ApplyLanguage(int(wParam), &m_pm);
      CAuxiliaryWnd::NotifyLanguageChanged(wParam);
      if (aboutBox_ != nullptr && ::IsWindow(aboutBox_)) ::SendMessage(aboutBox_, kLanguageChanged, wParam, 0);
      for (IDevicePage* page : pages_.All()) page->LanguageChanged();
      ShowLightingLabel(lighting_.IsOn());
      m_pm.NeedUpdate();
      return 0;
    case kShowSettingProgress:
      if (CControlUI* progress = m_pm.FindControl("setting_progress")) progress->SetVisible(true);
      return 0;
    case kDpiNotice:
      Trace("界面 DPI 1发生变化");
      return 0;
    // wParam 0 means the capture field lost focus; any other value starts a single-key capture,
    // whose success is kept in keyCapture_.
    case kHookControl: {
      if (wParam == 0) {
        // The capture field lost the focus: a key capture ends, a recording goes on.
        if (hook_->Mode() == koru::input::CaptureMode::SingleKey) StopCapture();
        return 0;
      }
      std::string error;
      keyCapture_ = hook_->StartHook(koru::input::CaptureMode::SingleKey, nullptr, error);
      if (!keyCapture_) Trace("key capture not started: " + error);
      return 0;
    }
    case WM_DPICHANGED: {
      // The low word carries the new DPI. Values from 96 to 384 (100% to 400%) are applied and
      // others are ignored; the change is traced either way.
      const int dpi = int(wParam & 0xFFFF);
      if (dpi >= 96 && dpi <= 384) {
        SetDPI(dpi);
        m_pm.ResetDPIAssets();
        CenterWindow();
        m_pm.NeedUpdate();
      }
      Trace("界面 DPI 发生变化");
      return 0;
    }
    case kTrayCallback:
      OnTrayMouse(lParam);
      return 0;
    case kMenuCommand:
      if (const MenuCmd* command = koru::MenuCommandOf(wParam)) OnMenuCommand(command->szName);
      return 0;
    case WM_COPYDATA:
      return OnCopyData(koru::CopyDataOf(lParam));
    // pendingRescale_ stays set after this immediate Rescale, so a later RescaleIfPending rescales
    // once more.
    case WM_DISPLAYCHANGE:
      Trace("显示器分辨率发生变化");
      pendingRescale_ = true;
      Rescale();
      return 0;
    default:
      break;
  }
  handled = false;
  return 0;
}

// While asleep the timer is neither killed nor acted on, so it fires again after the resume. Each
// known timer is one-shot and kills itself before acting.
LRESULT CMainWnd::OnTimer(unsigned, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // Asleep: the timer stays armed and fires again after the resume.
  if (!gate_.IsOpen()) return 0;
  const auto id = unsigned(wParam);
  switch (id) {
    case kRescaleTimer:
      KillTimer(id);
      Rescale();
      m_pm.Invalidate();
      break;
    case kTrayMenuTimer:
      KillTimer(id);
      OpenTrayMenu();
      break;
    case kDeferredProfileTimer:
      KillTimer(id);
      SwitchProfile();
      break;
    case kGameRestoreTimer:
      KillTimer(id);
      games_.OnRestoreTimer(SelectedPage(), screen_);
      break;
    default:
      handled = false;
      break;
  }
  return 0;
}

// The low four bits of the command are masked off, as system-command values require, before
// comparing with SC_MAXIMIZE.
LRESULT CMainWnd::OnSysCommand(unsigned message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // The window has one size: it is never maximised, and its zoom buttons stay hidden.
  if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
    handled = true;
    return 0;
  }
  const LRESULT result = WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
  // The zoom buttons are hidden again after every system command, whatever the base window did to
  // them.
  for (CButtonUI* zoom : {m_pMaxBtn, m_pRestoreBtn}) {
    if (zoom != nullptr) zoom->SetVisible(false);
  }
  return result;
}

// OnFirstPassComplete posts this message with lParam 0. When the program starts in the tray, that
// one request is consumed and the flag cleared, so any later request shows the window.
void CMainWnd::OnShowRequest(WPARAM wParam, LPARAM lParam) {
  Trace("软件标示 " + std::to_string(Registered().showRequest) + "，" + std::to_string(wParam) + " " +
        std::to_string(lParam));
  UpdateNoDeviceLink();
  const bool firstPassOfScanner = lParam == 0;
  if (services_.startInTray && firstPassOfScanner) {
    services_.startInTray = false;
    return;
  }
  OnShownChanged(true);
  if (IsMinimized()) SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  ShowWindow(true);
  BringForward();
}

// Copy-data messages are sent again as copy data, with the message's lParam and payload. Any other
// message is sent synchronously and its result returned.
std::int64_t CMainWnd::OnExternalMessage(const koru::ExternalMessage& external) {
  const koru::BusMessage& m = external.message;
  if (external.number == koru::kCopyDataMessageNumber) {
    return koru::SendCopyData(GetHWND(), nullptr, std::uintptr_t(m.lParam), m.data);
  }
  return SendMessage(external.number, WPARAM(m.wParam), LPARAM(m.lParam));
}

// Kind 1 carries an audio frame for the selected page, and kind 2 carries keyboard audio that only
// a keyboard page receives. Either kind returns 1 even when no page takes it.
LRESULT CMainWnd::OnCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr) return 0;
  // The companion's first block says it listens: it takes the style in use from now on.
  if ((data->dwData == 1 || data->dwData == 2) && !companionStyled_) {
    companionStyled_ = true;
    SendAudioStyle();
  }
  IDevicePage* page = SelectedPage();
  // Data is copied only when it fits the buffer. Larger blocks fall through to the refusal, which
  // traces them and returns 0.
  if (data->dwData == 1 && data->cbData() <= audioFrame_.size()) {
    std::copy(data->bytes.begin(), data->bytes.end(), audioFrame_.begin());
    if (page != nullptr) page->OnAudioData(1, std::span(audioFrame_.data(), data->cbData()));
    return 1;
  }
  if (data->dwData == 2 && data->cbData() <= audioKeyboard_.size()) {
    std::copy(data->bytes.begin(), data->bytes.end(), audioKeyboard_.begin());
    if (page != nullptr && page->PageKind() == kKindKeyboard) {
      page->OnAudioData(2, std::span(audioKeyboard_.data(), data->cbData()));
    }
    return 1;
  }
  Trace("copy data of kind " + std::to_string(data->dwData) + " with " + std::to_string(data->cbData()) +
        " bytes refused");
  return 0;
}

void CMainWnd::ReplyToWorkTool() {
  // The tool window is found by title alone. The reply carries the encoded DeviceModelTable under
  // kWorkToolReplyKind.
  services_.sendToCompanion(
      "", koru::kWorkToolWindowTitle,
      {std::string(koru::kCopyDataMessage), 0, koru::kWorkToolReplyKind, koru::EncodeWorkToolReply(DeviceModelTable)});
}

// Suspend closes the gate before lighting pauses. Resume replays the deferred slot events in their
// arrival order before lighting resumes.
void CMainWnd::OnPower(WPARAM event) {
  if (event == kPowerSuspend) {
    gate_.Close();
    lighting_.OnSuspend();
    return;
  }
  for (const SlotEvent& deferred : gate_.Open()) HandleSlotEvent(deferred);
  lighting_.OnResume();
}

// A detach also refreshes the audio companion, because a page whose channel closed no longer
// counts as using audio.
void CMainWnd::HandleSlotEvent(const SlotEvent& event) {
  if (event.kind == SlotEventKind::Attached) {
    strip_->OnInterfaceAttached(event.slot);
    UpdateNoDeviceLink();
  } else {
    strip_->OnInterfaceDetached(event.slot);
    UpdateNoDeviceLink();
    UpdateAudioCompanion();
  }
  if (openRgb_) openRgb_->DevicesChanged();
}

// ---------------------------------------------------------------------------
// Scanner events (scanner thread)

void CMainWnd::OnInterfaceAttached(int slot) { ::SendMessage(workerTarget_, kInterfaceAttached, WPARAM(slot), 0); }

// Like attach, this blocks the scanner thread until the window thread has handled it; refusals and
// the first pass are posted and do not wait.
void CMainWnd::OnInterfaceDetached(int slot) { ::SendMessage(workerTarget_, kInterfaceDetached, WPARAM(slot), 0); }

void CMainWnd::OnInterfaceRefused(const std::string&) { ::PostMessage(workerTarget_, kDeviceRefused, 0, 0); }
void CMainWnd::OnFirstPassComplete() { ::PostMessage(workerTarget_, Registered().showRequest, 0, 0); }

// ---------------------------------------------------------------------------
// Tray, menu, popups

void CMainWnd::OnTrayMouse(LPARAM mouseMessage) {
  // A left click toggles: a window shown and not minimised hides, and anything else comes back
  // from the tray.
  if (mouseMessage == UI_TRAY_LBUTTONUP) {
    UpdateNoDeviceLink();
    const bool wasShown = IsVisible() && !IsMinimized();
    ClosePopups();
    if (wasShown) {
      ShowWindow(false);
      OnShownChanged(false);
    } else {
      ShowFromTray();
    }
  } else if (mouseMessage == UI_TRAY_RBUTTONUP) {
    // A right click only arms kTrayMenuTimer; the menu opens when that timer fires.
    SetTimer(kTrayMenuTimer, kTrayMenuDelayMs);
  }
}

// Any earlier tray menu is closed first, so at most one is open.
void CMainWnd::OpenTrayMenu() {
  if (trayMenu_ != nullptr && ::IsWindow(trayMenu_)) ::SendMessage(trayMenu_, WM_CLOSE, 0, 0);
  trayMenu_ = nullptr;
  const UIPoint cursor = koru::WindowBackend().GetCursorPos();
  const UIRect work = koru::WindowBackend().GetWorkArea(cursor);
  // Open towards the middle of the screen, away from the panel the tray lies in.
  unsigned alignment = cursor.y > work.top + work.GetHeight() / 2 ? eMenuAlignment_Bottom : eMenuAlignment_Top;
  alignment |= cursor.x > work.left + work.GetWidth() / 2 ? eMenuAlignment_Right : eMenuAlignment_Left;
  if (CMenuWnd* menu = CMenuWnd::CreateMenu(GetHWND(), "XML_MENU", cursor, alignment)) trayMenu_ = menu->GetHWND();
}

void CMainWnd::OnMenuCommand(const std::string& name) {
  routes::RouteNotification(*this, routes::kMenuCommand, name, nullptr, nullptr);
}

// aboutBox_ is set only while the modal loop runs, so language changes and ClosePopups can reach
// the box; it is cleared when the box returns.
void CMainWnd::ShowAboutBox() {
  if (aboutBox_ != nullptr && ::IsWindow(aboutBox_)) return;
  CAboutWnd* box = CAboutWnd::Create(GetHWND());
  if (box == nullptr) return;
  aboutBox_ = box->GetHWND();
  box->ShowModal();
  aboutBox_ = nullptr;
}

void CMainWnd::StopKeyCapture() { StopCapture(); }

// Popups are closed by posted messages, so they close after this returns. Their handles are
// cleared at once.
void CMainWnd::ClosePopups() {
  CAuxiliaryWnd::CloseOpenDialogs();
  if (HWND frame = CSkinFrame::OpenFrame()) ::PostMessage(frame, WM_CLOSE, 0, 0);
  for (HWND* popup : {&aboutBox_, &trayMenu_}) {
    if (*popup != nullptr && ::IsWindow(*popup)) ::PostMessage(*popup, WM_CLOSE, IDCANCEL, 0);
    *popup = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Showing, hiding, scaling

void CMainWnd::HideToTray() {
  // Popups are closed before hiding, and the pages are told the window is no longer shown.
  ClosePopups();
  // Without a tray there would be no way back but a second start: minimise instead.
  if (tray_.IsAvailable()) {
    ShowWindow(false);
  } else {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
  OnShownChanged(false);
}

void CMainWnd::ShowFromTray() {
  // Rescaling comes first, so the window reappears at the scale and place that suit its current
  // screen.
  Rescale();
  if (IsMinimized()) SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  ShowWindow(true);
  BringForward();
  m_pm.Invalidate();
  OnShownChanged(true);
  m_pm.NeedUpdate();
}

void CMainWnd::BringForward() { BringToFront(); }

// A minimised window is restored first so its rectangle is real. The DPI comes from the size of
// the screen under the window's centre, or 96 when no screen is found.
void CMainWnd::Rescale() {
  const bool wasVisible = IsVisible();
  if (IsMinimized()) SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  const UIRect rc = GetWindowRect();
  const std::optional<koru::ScreenGeometry> monitor = services_.monitorAt(rc.Center());
  const int dpi = monitor ? koru::ScalingDpiForScreen(monitor->width, monitor->height) : 96;
  const bool onScreen =
      !monitor || (rc.left >= monitor->x && rc.top >= monitor->y && rc.right <= monitor->x + monitor->width &&
                   rc.bottom <= monitor->y + monitor->height);
  // A place the user or the window manager chose is kept while the scale
  // stays and the whole window is on its screen.
  if (placed_ && dpi == dpi_ && onScreen) {
    ShowWindow(wasVisible, false);
    return;
  }
  // A rescale places the window anew. At 144 DPI, for example, the client becomes
  // kWindowWidth*144/96, which is 1.5 times the base size (integer division), and the window is
  // centred. Its earlier visibility is then restored.
  dpi_ = dpi;
  placed_ = true;
  m_pm.SetClientSize({kWindowWidth, kWindowHeight});
  CPaintManagerUI::SetAllDPI(dpi_);
  m_pm.Paint();
  ResizeClient(kWindowWidth * dpi_ / 96, kWindowHeight * dpi_ / 96);
  CenterWindow();
  ShowWindow(wasVisible, false);
}

// Only mouse and keyboard pages are asked to poll power.
void CMainWnd::SetPowerPolling(bool on) {
  for (int kind : {kKindMouse, kKindKeyboard}) {
    for (IDevicePage* page : pages_.OfKind(kind)) page->SetPowerPolling(on);
  }
}

// Hidden, the pages neither poll power nor animate a picture nobody sees.
void CMainWnd::OnShownChanged(bool shown) {
  // Hiding also stops any capture. Every page learns the new state, unlike hover, which reaches
  // only the lighting pages.
  shownToUser_ = shown;
  if (!shown) StopCapture();
  SetPowerPolling(shown);
  for (IDevicePage* page : pages_.All()) page->SetWindowActive(shown);
}

void CMainWnd::TellPagesActive(bool active) {
  for (IDevicePage* page : pages_.LightingPages()) page->SetWindowActive(active);
}

// The warning bar shows the data folder's path.
void CMainWnd::ShowDataFolderWarning() {
  // Once: every page that tries to save would say the same.
  if (dataFolderWarned_) return;
  dataFolderWarned_ = true;
  if (CControlUI* path = m_pm.FindControl("data_folder_warning_path")) path->SetText(koru::UserDataFolderPath());
  if (CControlUI* bar = m_pm.FindControl("data_folder_warning")) bar->SetVisible(true);
}

void CMainWnd::UpdateAudioCompanion() {
  // Audio is in use when any page has its channel open and shows an audio effect.
  bool inUse = false;
  for (IDevicePage* page : pages_.All()) inUse = inUse || (page->IsChannelOpen() && page->IsAudioEffectShown());
  // A companion started again is told the style again.
  if (!inUse) companionStyled_ = false;
  SetAudioEffectInUse(inUse);
}

// Sends the current styles as copy data of kind kAudioStyleKind. This happens on the companion's
// first block, after editing and after a reset.
void CMainWnd::SendAudioStyle() {
  services_.sendToCompanion(
      kAudioCompanionClass, kAudioCompanionTitle,
      {std::string(koru::kCopyDataMessage), 0, kAudioStyleKind, koru::AudioStyleFile::CompanionBlock(audioStyles_)});
}

std::optional<std::uint32_t> CMainWnd::PickColour(std::uint32_t initial) {
  return ::PickColour(GetHWND(), initial, m_pm.GetDPI());
}

void CMainWnd::OpenDesktopSettings(int which) { services_.openDesktopSettings(which); }

// The desktop settings object is built only if ApplyPointerValuesIfChosen asks for it. Missing
// environment variables count as empty strings.
void CMainWnd::PointerValuesChanged(const koru::PointerValues& values) {
  const auto currentDesktop = []() -> std::unique_ptr<koru::IDesktopPointerSettings> {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    const char* path = std::getenv("PATH");
    return koru::MakeDesktopPointerSettings(desktops != nullptr ? desktops : "", path != nullptr ? path : "",
                                            koru::UserConfigHome(), koru::NotifyKdeMouseSettingsChanged);
  };
  const bool applied = koru::ApplyPointerValuesIfChosen(*services_.settings, services_.desktopPointer,
                                                        desktopPointerLooked_, currentDesktop, values);
  if (!applied && services_.desktopPointer) Trace("pointer values: not applied to the desktop");
}

// The handle is taken before the editor runs, so it can be checked afterwards. The styles are sent
// even when saving fails, and a cancelled edit changes nothing.
void CMainWnd::OpenAudioStyles() {
  const HWND self = GetHWND();
  const std::optional<koru::AudioStyleSet> edited = CMusicWnd::Edit(self, audioStyles_, m_pm.GetDPI());
  // The window ran a nested loop: act only if this window is still there.
  if (!edited || !::IsWindow(self)) return;
  audioStyles_ = *edited;
  if (!koru::AudioStyleFile::Save(audioStyles_)) Trace("audio styles not saved");
  SendAudioStyle();
}

// ---------------------------------------------------------------------------
// Profiles

void CMainWnd::ArmProfileSwitch(IDevicePage& page) {
  // A choice on another page while one waits: the waiting one goes first.
  if (profileSwitchPage_ != nullptr && profileSwitchPage_ != &page) SwitchProfile();
  // Only one page waits at a time; arming the same page again sets the timer again.
  profileSwitchPage_ = &page;
  SetTimer(kDeferredProfileTimer, kProfileSwitchDelayMs);
}

// The timer is killed and the page taken out first, so a switch reached again from inside finds
// nothing pending.
void CMainWnd::SwitchProfile() {
  KillTimer(kDeferredProfileTimer);
  IDevicePage* page = std::exchange(profileSwitchPage_, nullptr);
  if (page == nullptr) return;
  TellMacroResult(page->SwitchToSelectedProfile(screen_.width, screen_.height));
}

// A positive result is shown with its number and is the only case that returns false. The two
// named codes get their own message, and anything else returns true silently.
bool CMainWnd::TellMacroResult(int result) {
  if (result > 0) {
    services_.tell("message_text_16", result);
    return false;
  }
  if (result == koru::IPanelPage::kNoMacroMemory) services_.tell("message_text_7", std::nullopt);
  if (result == koru::IPanelPage::kMacrosNotSent) services_.tell("message_text_macro_not_sent", std::nullopt);
  return true;
}

// Deleting the colour choices file is what resets them; a file that is already missing is not an
// error. An empty folder path skips this step.
void CMainWnd::ResetProfile(IDevicePage& page) {
  // The colour picker falls back to its factory colours.
  if (const std::string folder = koru::UserDataFolderPath(); !folder.empty()) {
    const std::string colours = folder + "/color_option_info.config";
    if (::unlink(colours.c_str()) != 0 && errno != ENOENT) Trace("colour choices not reset: " + colours);
  }
  const int macros = page.ResetSelectedProfile(screen_.width, screen_.height);
  // The audio styles go back to the factory copy and are resent only when that copy can be read.
  if (koru::AudioStyleFile::ResetToFactory(audioStyles_)) SendAudioStyle();
  else Trace("audio styles not reset: the factory copy cannot be read");
  TellMacroResult(macros);
}

void CMainWnd::RestoreDefaults(IDevicePage& page) { page.RestoreDefaults(screen_.width, screen_.height); }

void CMainWnd::ShowDeviceAccessWarning() {
  if (CControlUI* bar = m_pm.FindControl("device_access_warning")) bar->SetVisible(true);
}

// The no-device link shows exactly when the strip has no visible tab.
void CMainWnd::UpdateNoDeviceLink() {
  if (CControlUI* panel = m_pm.FindControl("No_device_Link")) panel->SetVisible(strip_->CountVisibleTabs() == 0);
}

// The label gets a text id and one of two fixed attribute sets, chosen by the on flag.
void CMainWnd::ShowLightingLabel(bool on) {
  // Off looks off: a grey, struck-through bulb on a plain button.
  static constexpr std::string_view kOnLook =
      "textcolor=\"#FF22D3EE\" bkcolor=\"#FF0E2A31\" hotbkcolor=\"#FF12505C\" bordercolor=\"#FF1D6B78\" "
      "normalimage=\"file='common/caption/light_normal.svg' dest='14,8,30,24'\" "
      "hotimage=\"file='common/caption/light_hot.svg' dest='14,8,30,24'\"";
  static constexpr std::string_view kOffLook =
      "textcolor=\"#FF9AA4B2\" bkcolor=\"#FF1A1F28\" hotbkcolor=\"#FF232A35\" bordercolor=\"#FF2C3441\" "
      "normalimage=\"file='common/caption/light_off_normal.svg' dest='14,8,30,24'\" "
      "hotimage=\"file='common/caption/light_off_hot.svg' dest='14,8,30,24'\"";
  if (CControlUI* label = m_pm.FindControl("control_light_status")) {
    label->SetText(on ? "light_control_on_text" : "light_control_off_text");
    label->ApplyAttributeList(on ? kOnLook : kOffLook);
  }
}

// The payload is always empty, and only the name and the two numbers travel.
void CMainWnd::Announce(std::string_view name, std::uint64_t wParam, std::int64_t lParam) {
  services_.broadcast({std::string(name), wParam, lParam, {}});
}
