#pragma once
// The main window on the headless host with the real device strip, for tests
// of the device life: simulated devices with their firmware on a private bus,
// the pages' profiles in a temporary folder, and the scanner's events handed
// to the window as sent messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CDeviceStrip.h"
#include "app/CMainWnd.h"
#include "catalogue/CDeviceScanner.h"
#include "catalogue/IDeviceEventSink.h"
#include "controls/CDeviceOptionUI.h"
#include "controls/RegisterControls.h"
#include "devices/DevicePageFactory.h"
#include "platform/hid/VirtualHidBus.h"
#include "platform/qt/SettingsStore.h"
#include "sim/SimulatedDevice.h"
#include "sim/firmware/DeviceFirmware.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedHidBackends.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempFolder.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/window/HeadlessWindowBackend.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowRegistry.h"

namespace koru::test {

// The scanner's events reach the window as they do from its thread: as sent messages.
class WindowSink : public IDeviceEventSink {
 public:
  explicit WindowSink(HWND& window) : window_(window) {}
  void OnInterfaceAttached(int slot) override { ::SendMessage(window_, mainwnd::kInterfaceAttached, WPARAM(slot), 0); }
  void OnInterfaceDetached(int slot) override { ::SendMessage(window_, mainwnd::kInterfaceDetached, WPARAM(slot), 0); }
  void OnFirstPassComplete() override { ::PostMessage(window_, CMainWnd::Registered().showRequest, 0, 0); }
  void OnInterfaceRefused(const std::string&) override { ::PostMessage(window_, mainwnd::kDeviceRefused, 0, 0); }

 private:
  HWND& window_;
};

class DeviceWindowTest : public ::testing::Test {
 protected:
  enum class Painting { On, Off };
  // Painting::Off keeps the window's client area empty, so nothing is ever
  // drawn: Qt converts large images on a thread pool of its own, which
  // ThreadSanitizer cannot see into.
  explicit DeviceWindowTest(Painting painting = Painting::On) : painting_(painting) {}

  void SetUp() override {
    backend = &koru::UseHeadlessWindowBackend();
    hidBackends.emplace(std::vector<std::shared_ptr<koru::hid::Backend>>{bus});
    CPaintManagerUI::SetResourcePath(SourceDir() + "/skin");
    ASSERT_TRUE(CResourceManager::GetInstance().LoadResource(SourceDir() + "/skin"));
    RegisterDeviceControls();
    RegisterDevicePageClasses();
    // Pages load and save profiles once connected: in the test's folder, not
    // the home. Set before any thread starts.
    homes.emplace(folder);
    settings_ = std::make_unique<koru::SettingsStore>((folder / "settings.ini").string());

    MainWndServices services;
    services.broadcast = [](const koru::BusMessage&) {};
    services.sendToCompanion = [](std::string_view, std::string_view, const koru::BusMessage&) {};
    services.monitorAt = [](UIPoint) { return std::optional<koru::ScreenGeometry>({0, 0, 1920, 1080}); };
    services.settings = settings_.get();
    services.languageConfigPath = SourceDir() + "/DefaultData/Language.config";
    services.startWorkers = false;
    services.openRgbPort = 0;  // any free port: a test never takes the real one
    if (companionOptions) services.audioCompanion = *companionOptions;
    if (confirm) services.confirm = confirm;
    services.tell = [this](std::string_view textId, std::optional<long long> number) {
      told.push_back(std::string(textId) + (number ? " " + std::to_string(*number) : std::string()));
    };
    services.desktopPointer = desktopPointer;
    services.openDesktopSettings = openDesktopSettings ? openDesktopSettings : [](int) {};
    window = std::make_unique<CMainWnd>(services);
    strip = std::make_unique<CDeviceStrip>(*window);
    window->SetDeviceStrip(strip.get());
    hwnd = window->CreateMainWindow();
    ASSERT_NE(hwnd, nullptr);
    if (painting_ == Painting::Off) window->GetPaintManager().SetClientSize({0, 0});
    Dispatch();
    // The start-up rescale would give the window its size back.
    if (painting_ == Painting::Off) window->KillTimer(mainwnd::kRescaleTimer);
  }

  void TearDown() override {
    devices.clear();
    if (::IsWindow(hwnd)) {
      window->DestroyWindow();
      koru::RunMessageLoop();
    }
    window.reset();
    strip.reset();
    homes.reset();
    hidBackends.reset();
  }

  // With the firmware of its model: pages talk to their device from the first attach on.
  std::shared_ptr<koru::sim::SimulatedDevice> Make(koru::sim::SimModel model) {
    devices.push_back(koru::sim::SimulatedDevice::Create(model, bus));
    koru::sim::DeviceFirmware::Install(devices.back());
    return devices.back();
  }
  void Dispatch() { koru::DispatchPendingMessages(); }
  void Advance(std::uint64_t ms) {
    backend->AdvanceTime(ms);
    Dispatch();
  }
  bool NoDeviceLinkShown() {
    CControlUI* panel = window->GetPaintManager().FindControl("No_device_Link");
    return panel != nullptr && panel->IsVisible();
  }

  // Set before SetUp: the audio companion the window starts.
  std::optional<AudioCompanionOptions> companionOptions;
  // Set before SetUp: answers the routes' questions instead of the message box.
  std::function<bool(std::string_view)> confirm;
  // What the window told the user (its text ids, with the number put in).
  std::vector<std::string> told;
  // Set before SetUp: where pointer values go when the user opted in, and what
  // opens the desktop's own settings (by default nothing: no test starts a tool).
  std::shared_ptr<koru::IDesktopPointerSettings> desktopPointer = std::make_shared<koru::FakeDesktopPointerSettings>();
  std::function<void(int)> openDesktopSettings;
  koru::HeadlessWindowBackend* backend = nullptr;
  std::shared_ptr<koru::hid::VirtualHidBus> bus = std::make_shared<koru::hid::VirtualHidBus>();
  TempFolder temp;
  const std::filesystem::path folder = temp.Path();
  // From SetUp to TearDown, around the window's whole life.
  std::optional<ScopedHidBackends> hidBackends;
  std::optional<ScopedXdgHomes> homes;
  std::unique_ptr<CMainWnd> window;
  std::unique_ptr<CDeviceStrip> strip;
  HWND hwnd = nullptr;
  WindowSink sink{hwnd};
  std::vector<std::shared_ptr<koru::sim::SimulatedDevice>> devices;

 private:
  Painting painting_;
  std::unique_ptr<koru::SettingsStore> settings_;
};

// With a scanner whose passes the test runs one at a time.
class ScannedDeviceWindowTest : public DeviceWindowTest {
 protected:
  void SetUp() override {
    DeviceWindowTest::SetUp();
    if (HasFatalFailure()) return;
    scanner = std::make_unique<CDeviceScanner>(window->Slots(), sink);
  }
  void TearDown() override {
    scanner.reset();
    DeviceWindowTest::TearDown();
  }
  void Scan() {
    ASSERT_TRUE(scanner->ScanOnce());
    Dispatch();
  }
  // What the scanner's thread does after its first pass (ScanOnce alone does not).
  void ShowAfterFirstPass() {
    sink.OnFirstPassComplete();
    Dispatch();
  }
  // A keyboard by cable, answered: the window shown and the connect timer run.
  // `prepare` changes the keyboard's memory before it is plugged; its firmware
  // stays in keyboardFirmware.
  CKestroUSBDevice* ConnectedKeyboard(const std::function<void(koru::sim::DeviceFirmware&)>& prepare = {}) {
    auto device = Make(koru::sim::SimModel::Keyboard);
    keyboardFirmware = koru::sim::FirmwareOf(device);
    if (prepare) prepare(*keyboardFirmware);
    device->PlugCable();
    Scan();
    ShowAfterFirstPass();
    Advance(tabtimer::kConnectDelayMs);
    return strip->PageOfKind(kKindKeyboard);
  }

  // A mouse by cable or through its receiver, answered, as ConnectedKeyboard.
  CKestroUSBDevice* ConnectedMouse(bool receiver, const std::function<void(koru::sim::DeviceFirmware&)>& prepare = {}) {
    auto device = Make(koru::sim::SimModel::Mouse);
    mouseFirmware = koru::sim::FirmwareOf(device);
    if (prepare) prepare(*mouseFirmware);
    if (receiver) device->PlugReceiver();
    else device->PlugCable();
    Scan();
    ShowAfterFirstPass();
    Advance(tabtimer::kConnectDelayMs);
    return strip->PageOfKind(kKindMouse);
  }

  std::unique_ptr<CDeviceScanner> scanner;
  std::shared_ptr<koru::sim::DeviceFirmware> keyboardFirmware;
  std::shared_ptr<koru::sim::DeviceFirmware> mouseFirmware;
};

}  // namespace koru::test
