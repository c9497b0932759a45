/*
 * Drives CMainWnd headlessly with a stub device strip and two stub device pages. Every broadcast
 * and companion message is recorded in vectors rather than sent. SetUp loads the skin and builds
 * the window through MakeWindow. Tests destroy the window and call MakeWindow again when tray
 * availability, a fake companion or the environment must differ at construction. Tests then feed
 * the window registered messages, Win32 messages, copy data and tray clicks, advance the headless
 * clock, and check the peer's visibility and geometry, the stubs' recorded calls and the captured
 * messages.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/CMainWnd.h"
#include "platform/RegisteredMessages.h"
#include "platform/qt/SettingsStore.h"
#include "tests/app/FakeCompanion.h"
#include "tests/app/StubDevicePage.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempFolder.h"
#include "toolkit/controls/CButtonUI.h"
#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/window/HeadlessWindowBackend.h"
#include "toolkit/window/MessageLoop.h"
#include "toolkit/window/WindowRegistry.h"
#include "windows/CMusicWnd.h"

namespace {

namespace fs = std::filesystem;
using koru::test::SourceDir;
using namespace mainwnd;

// A strip with one selected page and a record of the device events.
class StubStrip : public IDeviceStrip {
 public:
  IDevicePage* SelectedPage() override { return selected; }
  int CountVisibleTabs() const override { return visibleTabs; }
  void OnInterfaceAttached(int slot) override { events.push_back({SlotEventKind::Attached, slot}); }
  void OnInterfaceDetached(int slot) override { events.push_back({SlotEventKind::Detached, slot}); }
  // Ignores which tab is meant and keeps only whether one is shown, as 0 or 1.
  void ShowTab(int, bool show) override { visibleTabs = show ? 1 : 0; }

  IDevicePage* selected = nullptr;
  int visibleTabs = 0;
  std::vector<SlotEvent> events;
};

class MainWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The headless backend is chosen before any window is made. Its pointer is kept to drive the
    // clock and the tray.
    backend = &koru::UseHeadlessWindowBackend();
    CPaintManagerUI::SetResourcePath(SourceDir() + "/skin");
    ASSERT_TRUE(CResourceManager::GetInstance().LoadResource(SourceDir() + "/skin"));
    // Settings live in a file inside the test's temporary folder.
    settings = std::make_unique<koru::SettingsStore>((folder / "settings.ini").string());

    MakeWindow();
    Dispatch();
  }
  void TearDown() override {
    // Some tests have already destroyed the window, so it is destroyed only while the handle is
    // still valid.
    if (::IsWindow(hwnd)) {
      window->DestroyWindow();
      koru::RunMessageLoop();  // takes the quit request the window leaves
    }
    window.reset();
    // Resets the paint managers' DPI to 96 so a scaled test does not carry over into the next.
    CPaintManagerUI::SetAllDPI(96);
  }

  void MakeWindow() {
    MainWndServices services;
    // Each callback appends to a fixture vector. A companion message named kAudioCompanionMessage
    // is also handed to the fake companion's Tell, so the fake sees the same wParams the window
    // sent.
    services.broadcast = [this](const koru::BusMessage& m) { broadcasts.push_back(m); };
    services.sendToCompanion = [this](std::string_view cls, std::string_view title, const koru::BusMessage& m) {
      companion.push_back({std::string(cls), std::string(title), m});
      if (fakeCompanion && m.name == koru::kAudioCompanionMessage) fakeCompanion->Tell(m.wParam);
    };
    // The fake companion's options are used only if it was created before MakeWindow.
    if (fakeCompanion) services.audioCompanion = fakeCompanion->Options();
    // Every point maps to the one monitor field, so tests resize the monitor by assigning it
    // before showing.
    services.monitorAt = [this](UIPoint) { return std::optional<koru::ScreenGeometry>(monitor); };
    services.settings = settings.get();
    services.languageConfigPath = SourceDir() + "/DefaultData/Language.config";
    services.startWorkers = false;
    window = std::make_unique<CMainWnd>(services);
    window->SetDeviceStrip(&strip);
    // Both stub pages are added before the window is created. The mouse is selected, so page calls
    // land on the mouse unless a test selects the keyboard.
    for (StubDevicePage* page : {&keyboard, &mouse}) window->Pages().Add(page);
    strip.selected = &mouse;
    hwnd = window->CreateMainWindow();
    ASSERT_NE(hwnd, nullptr);
  }
  void Dispatch() { koru::DispatchPendingMessages(); }
  void Advance(std::uint64_t ms) {
    // Moves the headless clock forward, then runs the timers and messages that became due.
    backend->AdvanceTime(ms);
    Dispatch();
  }
  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  LRESULT Send(std::string_view name, WPARAM wParam, LPARAM lParam) {
    // Messages are registered by name, so the same name yields the id the window itself
    // registered.
    return ::SendMessage(hwnd, koru::RegisterWindowMessage(name), wParam, lParam);
  }
  void Show() {
    Send(koru::kShowRequestMessage, 0, 1);
    Dispatch();
  }
  std::string LightingLabel() { return window->GetPaintManager().FindControl("control_light_status")->GetRawText(); }
  int CountBroadcasts(std::string_view name) const {
    return int(std::count_if(broadcasts.begin(), broadcasts.end(), [&](const auto& m) { return m.name == name; }));
  }

  // The style blocks (copy data kind 10) the companion was sent.
  std::vector<std::vector<std::uint8_t>> StyleBlocks() const {
    std::vector<std::vector<std::uint8_t>> blocks;
    for (const auto& m : companion) {
      // A block counts only if it went to class KORU7315AudioRecord with lParam 10; its data is
      // the style block.
      if (m.className == "KORU7315AudioRecord" && m.message.lParam == 10) blocks.push_back(m.message.data);
    }
    return blocks;
  }

  struct CompanionMessage {
    std::string className;
    std::string title;
    koru::BusMessage message;
  };

  koru::HeadlessWindowBackend* backend = nullptr;
  koru::test::TempFolder temp;
  // folder is initialised from temp, which is declared just before it; this member order makes the
  // path exist before settings and the window use it.
  const fs::path folder = temp.Path();
  std::unique_ptr<koru::SettingsStore> settings;
  koru::ScreenGeometry monitor{0, 0, 1920, 1080};
  std::vector<koru::BusMessage> broadcasts;
  std::vector<CompanionMessage> companion;
  // Stays null unless a test creates it before calling MakeWindow.
  std::unique_ptr<koru::test::FakeCompanion> fakeCompanion;
  StubStrip strip;
  StubDevicePage keyboard{1};
  StubDevicePage mouse{2};
  std::unique_ptr<CMainWnd> window;
  HWND hwnd = nullptr;
};

TEST_F(MainWndTest, StartsHiddenAnnouncesLightingControlAndShowsOnRequest) {
  EXPECT_FALSE(Peer().IsVisible());
  // The broadcast made at startup is the only one so far, so broadcasts[0] is that one.
  ASSERT_EQ(CountBroadcasts(koru::kLightControlBroadcastMessage), 1);
  EXPECT_EQ(broadcasts[0].wParam, 1u);
  EXPECT_EQ(broadcasts[0].lParam, 1);
  EXPECT_EQ(LightingLabel(), "light_control_on_text");
  // No device: the panel that says so lies over the pages.
  EXPECT_TRUE(window->GetPaintManager().FindControl("No_device_Link")->IsVisible());

  Show();
  EXPECT_TRUE(Peer().IsVisible());
  EXPECT_GE(Peer().RaiseCount(), 1);
  // One size only: restoring does not bring back the zoom buttons.
  EXPECT_FALSE(window->GetPaintManager().FindControl("maxbtn")->IsVisible());
  // Showing the window starts power polling on the selected page, the mouse.
  EXPECT_TRUE(mouse.powerPolling);
}

TEST_F(MainWndTest, CloseAndNoDeviceButtonsHideToTheTrayAndTheWindowLives) {
  // Each button runs from a freshly shown window. Each must hide it, keep the handle valid and
  // stop polling on both pages. Afterwards the tray icon is still there to bring the window back.
  for (const char* button : {"closebtn", "nodevice_ok_btn"}) {
    Show();
    ASSERT_TRUE(Peer().ClickControl(button)) << button;
    Dispatch();
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_FALSE(Peer().IsVisible()) << button;
    EXPECT_FALSE(mouse.powerPolling);
    EXPECT_FALSE(keyboard.powerPolling);
  }
  ASSERT_NE(backend->LastTray(), nullptr);
  EXPECT_TRUE(backend->LastTray()->IsVisible());
}

// The key-capture field runs the capture while it has the focus; the window
// knows it by name, wherever the key editor puts it.
TEST_F(MainWndTest, TheCaptureFieldsFocusStartsAndEndsKeyCapture) {
  CControlUI field;
  field.SetName("KeySet_Keyboard_Text_Edit");
  CPaintManagerUI& pm = window->GetPaintManager();
  pm.SendNotify(&field, DUI_MSGTYPE_SETFOCUS);
  EXPECT_TRUE(window->IsKeyCaptureRunning());
  pm.SendNotify(&field, DUI_MSGTYPE_KILLFOCUS);
  EXPECT_FALSE(window->IsKeyCaptureRunning());
  // Another field's focus leaves it alone.
  pm.SendNotify(&field, DUI_MSGTYPE_SETFOCUS);
  // Renamed while capture runs, the field's focus loss no longer matches the capture field, so
  // capture keeps running.
  field.SetName("macro_delay");
  pm.SendNotify(&field, DUI_MSGTYPE_KILLFOCUS);
  EXPECT_TRUE(window->IsKeyCaptureRunning());
}

TEST_F(MainWndTest, WithoutATrayClosingMinimisesSoTheWindowCanComeBack) {
  window->DestroyWindow();
  koru::RunMessageLoop();
  // The window is rebuilt while no tray is available. Turning the tray back on afterwards does not
  // change how this window closes.
  backend->SetTrayAvailable(false);
  MakeWindow();
  Dispatch();
  backend->SetTrayAvailable(true);
  Show();
  ASSERT_TRUE(Peer().ClickControl("closebtn"));
  Dispatch();
  EXPECT_TRUE(Peer().IsMinimized());
  EXPECT_FALSE(mouse.powerPolling);
  // Minimising stops polling and marks the pages inactive.
  EXPECT_FALSE(keyboard.windowActive);

  // The window manager brings it back: everything the minimise paused resumes.
  Peer().Restore();
  Peer().SetActive(true);
  Dispatch();
  EXPECT_TRUE(mouse.powerPolling);
  EXPECT_TRUE(keyboard.powerPolling);
  EXPECT_TRUE(mouse.windowActive);
  EXPECT_TRUE(keyboard.windowActive);
}

TEST_F(MainWndTest, APlaceTheWindowManagerChoseIsKeptAcrossHideAndShow) {
  // Hides to the tray, then shows the window again with a left click on the tray icon.
  auto hideAndShowFromTray = [&] {
    ASSERT_TRUE(Peer().ClickControl("closebtn"));
    Dispatch();
    backend->LastTray()->Click(UI_TRAY_LBUTTONUP);
    Dispatch();
  };
  Show();
  hideAndShowFromTray();
  // The first show from the tray places the window inside the monitor.
  const UIRect centred = Peer().GetGeometry();
  EXPECT_GE(centred.left, 0);
  EXPECT_GE(centred.top, 0);
  EXPECT_LE(centred.right, monitor.width);
  EXPECT_LE(centred.bottom, monitor.height);

  // Moved, and given another size by the window manager: nothing snaps back.
  UIRect moved = centred;
  moved.Offset(-centred.left + 40, -centred.top + 30);
  moved.right += 8;
  Peer().SetGeometry(moved);
  ::SendMessage(hwnd, WM_SIZE, WPARAM(moved.GetWidth()) | (WPARAM(moved.GetHeight()) << 16), 0);
  Dispatch();
  hideAndShowFromTray();
  ASSERT_TRUE(Peer().IsVisible());
  EXPECT_EQ(Peer().GetGeometry(), moved);

  // Half off its screen (another monitor went away), it comes back whole.
  UIRect off = moved;
  // Puts the left edge 200 pixels short of the monitor's right edge, e.g. x = 1720 on a 1920-wide
  // monitor, so a window wider than 200 pixels overhangs it.
  off.Offset(monitor.width - 200 - off.left, 0);
  Peer().SetGeometry(off);
  ::SendMessage(hwnd, WM_DISPLAYCHANGE, 0, 0);
  Dispatch();
  const UIRect back = Peer().GetGeometry();
  EXPECT_LE(back.right, monitor.width);
  EXPECT_GE(back.left, 0);
}

TEST_F(MainWndTest, LightingControlOffLooksOff) {
  CControlUI* button = window->GetPaintManager().FindControl("control_light_status");
  ASSERT_NE(button, nullptr);
  const std::string onImage = static_cast<CButtonUI*>(button)->GetNormalImage();
  const UIColor onColour = button->GetBkColor();
  // wParam 1 with lParam 0 turns lighting control off, changing both the button's image and its
  // background. lParam 1 restores exactly the image and colour taken at the start.
  Send(koru::kLightControlRequestMessage, 1, 0);
  EXPECT_NE(static_cast<CButtonUI*>(button)->GetNormalImage(), onImage);
  EXPECT_NE(button->GetBkColor(), onColour);
  Send(koru::kLightControlRequestMessage, 1, 1);
  EXPECT_EQ(static_cast<CButtonUI*>(button)->GetNormalImage(), onImage);
  EXPECT_EQ(button->GetBkColor(), onColour);
}

// A monitor size and the DPI the window should scale to on it.
struct ScaleCase {
  int monitorWidth;
  int monitorHeight;
  int dpi;
};

class TrayScalingTest : public MainWndTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TrayScalingTest, LeftClickShowsTheWindowScaledByTheMonitor) {
  monitor = {0, 0, GetParam().monitorWidth, GetParam().monitorHeight};
  Show();
  ASSERT_TRUE(Peer().ClickControl("closebtn"));
  Dispatch();
  backend->LastTray()->Click(UI_TRAY_LBUTTONUP);
  Dispatch();
  EXPECT_TRUE(Peer().IsVisible());
  EXPECT_EQ(window->ScalingDpi(), GetParam().dpi);
  const UIRect rc = Peer().GetGeometry();
  // The size scales by dpi / 96 with integer division; for example, a width of 800 would become
  // 1200 at 144.
  EXPECT_EQ(rc.GetWidth(), kWindowWidth * GetParam().dpi / 96);
  EXPECT_EQ(rc.GetHeight(), kWindowHeight * GetParam().dpi / 96);
  EXPECT_TRUE(mouse.powerPolling);

  // A second left click hides it again.
  backend->LastTray()->Click(UI_TRAY_LBUTTONUP);
  Dispatch();
  EXPECT_FALSE(Peer().IsVisible());
}

// In these cases the window needs to be both wider than 1500 and taller than 960 to scale to 144.
// At 1500 wide or 960 tall it stays at 96.
INSTANTIATE_TEST_SUITE_P(Monitors, TrayScalingTest,
                         ::testing::Values(ScaleCase{1920, 1080, 144}, ScaleCase{1501, 961, 144},
                                           ScaleCase{1500, 1080, 96}, ScaleCase{1920, 960, 96},
                                           ScaleCase{1366, 768, 96}));

TEST_F(MainWndTest, SuspendClosesTheDeviceGateUntilResume) {
  ::SendMessage(hwnd, WM_POWERBROADCAST, kPowerSuspend, 0);
  EXPECT_FALSE(window->IsDeviceGateOpen());
  EXPECT_EQ(mouse.lightingControl, std::vector<bool>{false});
  EXPECT_EQ(keyboard.lightingControl, std::vector<bool>{false});

  ::SendMessage(hwnd, kInterfaceAttached, 4, 0);
  ::SendMessage(hwnd, kInterfaceDetached, 0, 0);
  // Slot events and a game event arriving while the gate is closed must reach neither the strip
  // nor the selected page.
  Send(koru::kGameStartMessage, 0, 3);
  EXPECT_TRUE(strip.events.empty());
  EXPECT_TRUE(mouse.calls.empty());

  ::SendMessage(hwnd, WM_POWERBROADCAST, kPowerResumeAutomatic, 0);
  EXPECT_TRUE(window->IsDeviceGateOpen());
  const std::vector<SlotEvent> expected{{SlotEventKind::Attached, 4}, {SlotEventKind::Detached, 0}};
  EXPECT_EQ(strip.events, expected);
  EXPECT_EQ(mouse.lightingControl, (std::vector<bool>{false, true}));
  EXPECT_EQ(CountBroadcasts(koru::kLightControlBroadcastMessage), 1);  // only the start
}

TEST_F(MainWndTest, OutsideRequestSetsTheLabelSilentlyAndTheButtonAnnounces) {
  // An outside request changes the label and the pages but broadcasts nothing, which the count
  // staying at 1 shows.
  Send(koru::kLightControlRequestMessage, 1, 0);
  EXPECT_EQ(LightingLabel(), "light_control_off_text");
  EXPECT_FALSE(window->LightingControl());
  Send(koru::kLightControlRequestMessage, 1, 1);
  EXPECT_EQ(LightingLabel(), "light_control_on_text");
  EXPECT_EQ(keyboard.lightingControl, (std::vector<bool>{false, true}));
  Send(koru::kLightControlRequestMessage, 2, 0);  // other wParam values change nothing
  EXPECT_TRUE(window->LightingControl());
  EXPECT_EQ(CountBroadcasts(koru::kLightControlBroadcastMessage), 1);

  Show();
  // Clicking the button switches on to off and, unlike the request, broadcasts with wParam 1 and
  // lParam 0.
  ASSERT_TRUE(Peer().ClickControl("control_light_status"));
  Dispatch();
  EXPECT_EQ(LightingLabel(), "light_control_off_text");
  ASSERT_EQ(CountBroadcasts(koru::kLightControlBroadcastMessage), 2);
  EXPECT_EQ(broadcasts.back().wParam, 1u);
  EXPECT_EQ(broadcasts.back().lParam, 0);
}

TEST_F(MainWndTest, GameEventShowsItsEffectForFiveSecondsAfterTheLastEvent) {
  mouse.light.selectItem = 2;
  // The effect is held for 5000 ms after the last game message. The kill message at 4000 ms
  // restarts that count, so at 4000 + 4999 ms item 3 still shows, and one more millisecond brings
  // back item 2.
  Send(koru::kGameStartMessage, 0, 3);
  EXPECT_EQ(mouse.light.selectItem, 3);
  Advance(4000);
  Send(koru::kGameKillMessage, 3, 9);  // only restarts the five seconds
  EXPECT_EQ(mouse.light.selectItem, 3);
  Advance(4999);
  EXPECT_EQ(mouse.light.selectItem, 3);
  Advance(1);
  EXPECT_EQ(mouse.light.selectItem, 2);
}

TEST_F(MainWndTest, CopyDataIsCheckedForKindAndSize) {
  strip.selected = &keyboard;
  const std::vector<std::uint8_t> six{1, 2, 3, 4, 5, 6};
  const std::vector<std::uint8_t> seven{1, 2, 3, 4, 5, 6, 7};
  // Kind 2 is accepted with six bytes but not seven. Kind 1 is accepted with 2000 bytes but not
  // 2001. Kind 3 is refused. Accepted blocks reach the selected page, the keyboard, in order.
  EXPECT_EQ(koru::SendCopyData(hwnd, nullptr, 2, six), 1);
  EXPECT_EQ(koru::SendCopyData(hwnd, nullptr, 2, seven), 0);
  EXPECT_EQ(koru::SendCopyData(hwnd, nullptr, 1, std::vector<std::uint8_t>(2001)), 0);
  EXPECT_EQ(koru::SendCopyData(hwnd, nullptr, 1, std::vector<std::uint8_t>(2000, 9)), 1);
  EXPECT_EQ(koru::SendCopyData(hwnd, nullptr, 3, six), 0);
  ASSERT_EQ(keyboard.audio.size(), 2u);
  EXPECT_EQ(keyboard.audio[0].kind, 2);
  EXPECT_EQ(keyboard.audio[0].bytes, six);
  EXPECT_EQ(keyboard.audio[1].bytes.size(), 2000u);
}

TEST_F(MainWndTest, WorkToolGetsTheModelTable) {
  Send(koru::kWorkToolQueryMessage, 0, 0);
  ASSERT_EQ(companion.size(), 1u);
  EXPECT_EQ(companion[0].title, "WorkTool");
  const koru::BusMessage& m = companion[0].message;
  // The reply is a 1024-byte copy data message of kind 5 sent to the window titled WorkTool.
  EXPECT_EQ(m.name, koru::kCopyDataMessage);
  EXPECT_EQ(m.lParam, 5);
  ASSERT_EQ(m.data.size(), 1024u);
  // Reads four bytes little-endian, so word(i) is the i-th 32-bit value of the table.
  auto word = [&](int i) {
    return std::uint32_t(m.data[4 * i]) | std::uint32_t(m.data[4 * i + 1]) << 8 |
           std::uint32_t(m.data[4 * i + 2]) << 16 | std::uint32_t(m.data[4 * i + 3]) << 24;
  };
  EXPECT_EQ(word(0), 2u);
  EXPECT_EQ(word(1), 3u);
  EXPECT_EQ(word(3), 2u);
  EXPECT_EQ(word(4), 4u);
  EXPECT_EQ(word(5), 0x320Fu);  // the mouse, the first model
  EXPECT_EQ(word(6), 0x50EFu);
  EXPECT_EQ(word(7), 2u);
  EXPECT_EQ(word(16), 7u);  // the headset's kind, the last model
  EXPECT_EQ(word(17), 0u);
}

TEST_F(MainWndTest, TrayMenuExitEndsTheProgramAndTellsTheAudioCompanion) {
  auto command = std::make_unique<MenuCmd>();
  command->szName = "exit";
  ASSERT_TRUE(koru::PostMenuCommand(hwnd, std::move(command)));
  // The exit command ends the loop with 0 and destroys the window. Along the way the audio
  // companion class is sent three messages, with wParams 2, 4 and 5.
  EXPECT_EQ(koru::RunMessageLoop(), 0);
  EXPECT_FALSE(::IsWindow(hwnd));
  const std::uint64_t closing[] = {2, 4, 5};
  ASSERT_EQ(companion.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(companion[i].className, "KORU7315AudioRecord");
    EXPECT_EQ(companion[i].message.name, koru::kAudioCompanionMessage);
    EXPECT_EQ(companion[i].message.wParam, closing[i]);
  }
}

TEST_F(MainWndTest, AnAudioEffectRunsTheCompanionUntilExit) {
  window->DestroyWindow();
  koru::RunMessageLoop();
  // The window is rebuilt with a fake companion that ends when told. It starts once the audio
  // effect is in use, and exit tells it 2, 4 and 5 before the loop returns.
  fakeCompanion = std::make_unique<koru::test::FakeCompanion>(koru::test::Behaviour::EndsWhenTold);
  MakeWindow();
  Dispatch();
  companion.clear();

  window->SetAudioEffectInUse(true);
  ASSERT_TRUE(fakeCompanion->WaitForStart(1));
  auto command = std::make_unique<MenuCmd>();
  command->szName = "exit";
  ASSERT_TRUE(koru::PostMenuCommand(hwnd, std::move(command)));
  EXPECT_EQ(koru::RunMessageLoop(), 0);
  EXPECT_EQ(fakeCompanion->told, (std::vector<std::uint64_t>{2, 4, 5}));
  EXPECT_EQ(fakeCompanion->Read("log"), "ended\n") << "it ended when told, before the program";
}

}  // namespace

TEST_F(MainWndTest, TheCompanionIsToldTheAudioStyleWhenItFirstSpeaksAndWhenTheUserChangesIt) {
  // The XDG homes point at the temporary folder before the rebuild, so the style file is read from
  // and saved there.
  koru::test::ScopedXdgHomes homes(folder);
  window->DestroyWindow();
  koru::RunMessageLoop();
  MakeWindow();  // reads the styles from the homes just set: the factory copy
  Dispatch();
  Show();
  // No style block goes out before the companion has sent anything.
  ASSERT_TRUE(StyleBlocks().empty());
  ASSERT_EQ(koru::SendCopyData(hwnd, nullptr, 1, std::vector<std::uint8_t>(100, 3)), 1);
  ASSERT_EQ(koru::SendCopyData(hwnd, nullptr, 1, std::vector<std::uint8_t>(100, 3)), 1);
  auto blocks = StyleBlocks();
  // Two kind-1 blocks arrive, but the style is sent only in answer to the first.
  ASSERT_EQ(blocks.size(), 1u) << "once, at its first block";
  ASSERT_EQ(blocks[0].size(), 40u);
  EXPECT_EQ(blocks[0][0], 9) << "the factory's first style: red 9, green 3, blue 0";
  EXPECT_EQ(blocks[0][4], 3);

  // The user picks the fourth style in the style window and accepts.
  window->GetPaintManager().PostTask([] {
    auto* peer = koru::HeadlessWindowBackend::PeerOf(CMusicWnd::OpenWindow());
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->ClickControl("audio_select_tab4"));
    EXPECT_TRUE(peer->ClickControl("okbtn"));
  });
  ASSERT_TRUE(Peer().ClickControl("music_setting_btn"));
  Dispatch();
  blocks = StyleBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  // A colour value sits every four bytes; the fourth style starts with 9, 0, 0, 0 three times.
  EXPECT_EQ(std::vector<std::uint8_t>(blocks[1].begin(), blocks[1].begin() + 12),
            (std::vector<std::uint8_t>{9, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0}));
  koru::AudioStyleSet saved;
  // Loading the style file afterwards shows that the choice was saved as index 3, the fourth
  // style.
  ASSERT_TRUE(koru::AudioStyleFile::Load(saved));
  EXPECT_EQ(saved.active, 3) << "kept in the user's copy";
}
