// A profile switch as the user sees it: the main window on the headless host
// with a simulated keyboard by cable (1 ms each way per report), two profiles,
// and the other one chosen in the profile combo. Measured from the end of the
// window's deliberate pause after a choice to the keyboard holding the new
// settings, macros and key tables; the frames sent give the floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/CDeviceStrip.h"
#include "app/CMainWnd.h"
#include "app/MainWndMessages.h"
#include "bench/support/ScratchFolder.h"
#include "bench/support/SimulatedLink.h"
#include "catalogue/CDeviceScanner.h"
#include "catalogue/IDeviceEventSink.h"
#include "controls/CDeviceOptionUI.h"
#include "controls/RegisterControls.h"
#include "devices/CKestroUSBDevice.h"
#include "devices/DevicePageFactory.h"
#include "platform/KnownFolders.h"
#include "platform/hid/VirtualHidBus.h"
#include "platform/qt/SettingsStore.h"
#include "profiles/ProfileFolders.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/window/HeadlessWindowBackend.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowRegistry.h"

namespace {

// Forwards scanner events to the main window: attach and detach are sent and handled before the
// call returns, first-pass completion is posted as the window's show request, and refusals are
// dropped.
class Sink : public IDeviceEventSink {
 public:
  explicit Sink(HWND& window) : window_(window) {}
  void OnInterfaceAttached(int slot) override { ::SendMessage(window_, mainwnd::kInterfaceAttached, WPARAM(slot), 0); }
  void OnInterfaceDetached(int slot) override { ::SendMessage(window_, mainwnd::kInterfaceDetached, WPARAM(slot), 0); }
  void OnFirstPassComplete() override { ::PostMessage(window_, CMainWnd::Registered().showRequest, 0, 0); }
  void OnInterfaceRefused(const std::string&) override {}

 private:
  // A reference to the caller's handle variable, so each event uses whatever handle it holds at
  // that moment; the handle must be set before the scanner reports anything.
  HWND& window_;
};

void BM_ProfileSwitchByCable(benchmark::State& state) {
  koru::bench::ScratchFolder scratch;
  if (scratch.path().empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  // Points data and config folders into the scratch folder so the profiles and settings written
  // here stay out of the user's own.
  setenv("XDG_DATA_HOME", (scratch.path() + "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (scratch.path() + "config").c_str(), 1);
  koru::HeadlessWindowBackend& backend = koru::UseHeadlessWindowBackend();
  auto bus = std::make_shared<koru::hid::VirtualHidBus>();
  // The virtual bus is the only backend, so the scanner finds just the simulated keyboard.
  koru::hid::SetBackends({bus});
  auto device = koru::sim::SimulatedDevice::Create(koru::sim::SimModel::Keyboard, bus);
  auto firmware = koru::sim::DeviceFirmware::Install(device);
  firmware->SetLatency(koru::bench::kLatency);
  device->PlugCable();
  const std::string skin = koru::ProgramSubfolder("skin");
  CPaintManagerUI::SetResourcePath(skin);
  CResourceManager::GetInstance().LoadResource(skin);
  RegisterDeviceControls();
  RegisterDevicePageClasses();
  koru::SettingsStore settings(scratch.path() + "settings.ini");
  MainWndServices services;
  services.broadcast = [](const koru::BusMessage&) {};
  services.sendToCompanion = [](std::string_view, std::string_view, const koru::BusMessage&) {};
  services.monitorAt = [](UIPoint) { return std::optional<koru::ScreenGeometry>({0, 0, 1920, 1080}); };
  services.settings = &settings;
  // No worker threads, so everything the window does runs through the message dispatches below.
  services.startWorkers = false;
  services.confirm = [](std::string_view) { return true; };
  services.tell = [](std::string_view, std::optional<long long>) {};
  auto window = std::make_unique<CMainWnd>(services);
  auto strip = std::make_unique<CDeviceStrip>(*window);
  window->SetDeviceStrip(strip.get());
  HWND hwnd = window->CreateMainWindow();
  Sink sink(hwnd);
  CDeviceScanner scanner(window->Slots(), sink);
  // One pass attaches the keyboard's interfaces; the dispatch then delivers what the pass queued.
  scanner.ScanOnce();
  koru::DispatchPendingMessages();
  // Called directly because a single ScanOnce is not followed by a first-pass event here; it posts
  // the show request.
  sink.OnFirstPassComplete();
  koru::DispatchPendingMessages();
  // Lets the tab timer's connect delay elapse so the keyboard page is built and connected before
  // the combo is looked up.
  backend.AdvanceTime(tabtimer::kConnectDelayMs);
  koru::DispatchPendingMessages();
  CKestroUSBDevice* page = strip->PageOfKind(kKindKeyboard);
  auto* combo = page != nullptr
                    ? dynamic_cast<CComboUI*>(CPaintManagerUI::FindSubControlByName(page, "device_profile_combo"))
                    : nullptr;
  // AddProfile supplies the second profile; without both a combo and a second profile, there is
  // nothing to switch between.
  if (combo == nullptr || page->ProfileStore().AddProfile() != koru::ProfileListResult::Done) {
    state.SkipWithError("no keyboard page with two profiles");
    return;
  }
  uint64_t frames = 0;
  int row = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Alternates 1, 0, 1, ..., so each iteration picks the profile not currently chosen.
    row = 1 - row;
    combo->SelectItem(row, false, true);
    koru::DispatchPendingMessages();
    // Runs the pause up to its last millisecond untimed; the timed step is then only the final
    // millisecond, which fires the switch and its transfers.
    backend.AdvanceTime(mainwnd::kProfileSwitchDelayMs - 1);
    koru::DispatchPendingMessages();
    const auto before = firmware->FrameCount();
    state.ResumeTiming();
    backend.AdvanceTime(1);
    koru::DispatchPendingMessages();
    // Keeps only the last iteration's count, which the floor report compares against two sessions.
    frames = firmware->FrameCount() - before;
  }
  // The record and the key tables (the profiles use no macro): two sessions.
  koru::bench::ReportAgainstFloor(state, frames, 2, false, 0);
  window->DestroyWindow();
  // Drains the messages that destroying the window leaves, before the backends are cleared.
  koru::RunMessageLoop();
  koru::hid::SetBackends({});
}

// Wall-clock time, so time spent waiting on the link counts, not just CPU time.
BENCHMARK(BM_ProfileSwitchByCable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
