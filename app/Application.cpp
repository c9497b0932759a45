#include "app/Application.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "app/CDeviceStrip.h"
#include "app/CMainWnd.h"
#include "app/CommandLine.h"
#include "app/SimulatorMessages.h"
#include "app/StartupProbe.h"
#include "audio/AudioBackends.h"
#include "catalogue/DeviceCatalogue.h"
#include "controls/RegisterControls.h"
#include "devices/DevicePageFactory.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"
#include "platform/input/GlobalCaptureSource.h"
#include "platform/qt/DisplayMonitor.h"
#include "platform/qt/PowerMonitor.h"
#include "platform/qt/PrivateFonts.h"
#include "platform/qt/SingleInstance.h"
#include "profiles/ProfileFolders.h"
#include "sim/SimulatedAudioBackend.h"
#include "sim/Simulation.h"
#include "sim/firmware/DeviceFirmware.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowRegistry.h"

namespace koru {

namespace {

// Recording hears the whole desktop where it may: XInput 2 on X11; on Wayland
// the maker's own event nodes, readable only with the optional udev rule the
// user installs (the opt-in). Without either it hears our window only.
void UseGlobalCapture(CMainWnd& window) {
  std::string whyNone;
  CPaintManagerUI* manager = &window.GetPaintManager();
  auto poster = [manager](std::function<void()> task) { manager->PostTask(std::move(task)); };
  std::unique_ptr<input::ICaptureSource> global =
      input::MakeGlobalCaptureSource(input::CurrentDesktopSession(), poster, KeyboardAndMouseProducts(), true, whyNone);
  if (global == nullptr) {
    DebugOutput("macros record in the window only: " + whyNone);
    return;
  }
  window.Hook().SetGlobalSource(std::move(global));
}

// SIGTERM and SIGINT close the main window like the tray menu's "exit", so
// the threads stop and the audio companion is told, instead of dying mid-write.
class TerminationRequest {
 public:
  explicit TerminationRequest(HWND window) {
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    writeFd_ = fds_[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, window] {
      char byte;
      while (::read(fds_[0], &byte, 1) == 1) {
      }
      DebugOutput("termination requested: closing the main window");
      ::PostMessage(window, WM_CLOSE, IDOK, 0);
    });
    struct sigaction action {};
    action.sa_handler = [](int) {
      const char byte = 1;
      [[maybe_unused]] auto written = ::write(writeFd_, &byte, 1);
    };
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, &oldTerm_);
    ::sigaction(SIGINT, &action, &oldInt_);
  }
  ~TerminationRequest() {
    if (!notifier_) return;
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    ::sigaction(SIGINT, &oldInt_, nullptr);
    notifier_.reset();
    writeFd_ = -1;
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  TerminationRequest(const TerminationRequest&) = delete;
  TerminationRequest& operator=(const TerminationRequest&) = delete;

 private:
  static inline volatile int writeFd_ = -1;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction oldTerm_ {};
  struct sigaction oldInt_ {};
};

// The devices to simulate (empty for none); nullopt when the option or the
// variable names something unknown, said on standard error with the usage.
std::optional<sim::SimulationRequest> ChooseSimulatedDevices(const std::optional<std::string>& option) {
  sim::SimulationChoice choice;
  std::string error;
  if (!sim::ChooseSimulation(option, &choice, &error)) {
    std::fprintf(stderr, "koru7315: %s\n\n%s", error.c_str(), UsageText().c_str());
    return std::nullopt;
  }
  return choice.request;
}

std::unique_ptr<sim::Simulation> StartChosenSimulation(const sim::SimulationRequest& request) {
  if (request.Empty()) return nullptr;
  DebugOutput("simulated devices: " + sim::FormatSimulateList(request));
  // The emulated firmware: a device that answers nothing would hold the pages
  // in read time-outs on the event loop's thread.
  return sim::StartSimulation(request, sim::MakeDeviceFirmware);
}

}  // namespace

void RegisterCustomControls() {
  // The device pictures, the tab item, the power indicator and the device
  // pages; the panels' classes join as they are written.
  RegisterDeviceControls();
  RegisterDevicePageClasses();
}

int RunApplication(const ApplicationOptions& options) {
  const CommandLine line = ParseCommandLine(options.arguments);
  if (const std::optional<int> status = AnswerCommandLine(line)) return *status;
  // Chosen before the bus name is claimed: the simulator message is accepted
  // only while devices are simulated.
  const std::optional<sim::SimulationRequest> chosen = ChooseSimulatedDevices(line.simulate);
  if (!chosen) return 2;
  const sim::SimulationRequest& simulated = *chosen;

  PrivateFonts fonts;
  fonts.RegisterProgramFonts();
  std::unique_ptr<SingleInstance> instance =
      SingleInstance::Claim({}, simulated.Empty() ? ProgramMessagePolicy() : SimulatingProgramPolicy());
  if (instance->Role() == InstanceRole::Second) {
    DebugOutput("another instance runs; it was asked to show itself");
    return 0;
  }
  // Only the instance that owns the bus name clears what killed saves left.
  if (const int removed = RemoveStaleSaveFiles(); removed > 0)
    DebugOutput("removed " + std::to_string(removed) + " temporary files of interrupted saves");

  CPaintManagerUI::SetInstancePath(ExecutableFolder());
  const std::string skin = ProgramSubfolder("skin");
  CPaintManagerUI::SetResourcePath(skin);
  if (!CResourceManager::GetInstance().LoadResource(skin)) DebugOutput("skin: res.xml not found in '" + skin + "'");
  else if (DebugOutputEnabled()) DebugOutput("skin: " + skin);
  RegisterCustomControls();
  CMainWnd::Registered();

  std::unique_ptr<sim::Simulation> simulation = StartChosenSimulation(simulated);
  // The simulated headset's sound card lives in memory.
  std::optional<audio::ScopedAudioBackendMaker> simulatedSound;
  if (simulation != nullptr && simulated.headset) {
    if (auto headset = simulation->Device(sim::SimModel::Headset)) {
      const sim::UsbIdentity id = headset->CableIdentity();
      auto card = std::make_shared<sim::SimulatedAudioBackend>(id.vendorId, id.productId);
      simulatedSound.emplace([card](const audio::HeadsetLocation&) { return card; });
    }
  }

  MessageService* messages = instance->Messages();
  MainWndServices services;
  const char* inTray = std::getenv("KORU_START_IN_TRAY");
  services.openRgbAtStart = line.openRgbPort.has_value();
  services.openRgbPort = line.openRgbPort.value_or(services.openRgbPort);
  services.startInTray = line.startInTray || (inTray != nullptr && std::string(inTray) == "1");
  // With simulated devices the audio effects follow a generated signal.
  services.audioCompanion.simulate = !simulated.Empty();
  if (messages != nullptr) {
    services.broadcast = [messages](const BusMessage& message) { messages->Broadcast(message); };
  }
  int status = 0;
  {
    CMainWnd window(services);
    CDeviceStrip strip(window);
    window.SetDeviceStrip(&strip);
    if (window.CreateMainWindow() == nullptr) {
      DebugOutput("the main window could not be created");
      return 1;
    }
    const HWND hwnd = window.GetHWND();
    UseGlobalCapture(window);
    std::optional<SimulatorMessageSink> simulatorSink;
    IExternalMessageSink* sink = &window;
    if (simulation) sink = &simulatorSink.emplace(window, *simulation);
    if (messages != nullptr) messages->SetSink(sink);
    TerminationRequest termination(hwnd);
    PowerMonitor power([hwnd](PowerEvent event) { ::SendMessage(hwnd, WM_POWERBROADCAST, WPARAM(event), 0); });
    DisplayMonitor display([hwnd](const ScreenGeometry&) { ::PostMessage(hwnd, WM_DISPLAYCHANGE, 0, 0); });
    std::unique_ptr<StartupProbe> probe = StartupProbe::FromEnvironment(
        [&window](const std::string& path) { return window.GetPaintManager().SaveImage(path); },
        [hwnd] { ::PostMessage(hwnd, WM_CLOSE, IDOK, 0); });

    status = RunMessageLoop();
    if (messages != nullptr) messages->SetSink(nullptr);
    if (!window.ThreadsLeftRunning().empty()) {
      // A thread that did not stop still uses the window: end without tearing
      // down what it may touch.
      std::fflush(nullptr);
      std::_Exit(status);
    }
  }
  simulation.reset();
  CResourceManager::GetInstance().ResetTexts();
  return status;
}

}  // namespace koru
