#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <memory>

#include "app/CDeviceStrip.h"
#include "app/CMainWnd.h"
#include "app/GameLightEvents.h"
#include "app/SyncLighting.h"
#include "catalogue/CDeviceScanner.h"
#include "controls/CDeviceKeyButtonUI.h"
#include "controls/CDeviceOptionUI.h"
#include "controls/CMpDevicePowerUI.h"
#include "devices/CKestroUSBDevice.h"
#include "devices/PictureBinding.h"
#include "platform/RegisteredMessages.h"
#include "profiles/CKeyboardProfiledata.h"
#include "protocol/CommandFrame.h"
#include "sim/SimulatedDevice.h"
#include "tests/app/DeviceWindowTest.h"
#include "toolkit/controls/CButtonUI.h"
#include "toolkit/layout/CTabLayoutUI.h"

namespace {

using koru::sim::SimModel;

// The main window with the real strip; devices found by one scanner pass at a time.
class DeviceStripTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  // Two devices plugged by cable and found by one scanner pass.
  std::pair<std::shared_ptr<koru::sim::SimulatedDevice>, std::shared_ptr<koru::sim::SimulatedDevice>> PlugByCable(
      SimModel first, SimModel second) {
    auto a = Make(first);
    auto b = Make(second);
    a->PlugCable();
    b->PlugCable();
    Scan();
    return {a, b};
  }

  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  CContainerUI* Layout(const char* name) {
    return static_cast<CContainerUI*>(window->GetPaintManager().FindControl(name));
  }
  CTabLayoutUI* PowerLayout() { return static_cast<CTabLayoutUI*>(Layout("device_power_switch")); }
  CDeviceOptionUI* ItemOf(int kind) { return strip->PageOfKind(kind)->GetTabItem(); }
  // The user clicks the tab's picture.
  void ClickTab(int kind) {
    window->GetPaintManager().Paint();
    CControlUI* option = ItemOf(kind)->FindSubControl("device_select");
    ASSERT_NE(option, nullptr);
    Peer().ClickAt(option->GetPos().Center());
    Dispatch();
  }
  void Click(const char* name) {
    ASSERT_TRUE(Peer().ClickControl(name)) << name;
    Dispatch();
  }
  // The kind whose indicator the power layout shows; 0 when it is hidden.
  int IndicatorShown() {
    CTabLayoutUI* power = PowerLayout();
    if (power == nullptr || !power->IsVisible()) return 0;
    for (int kind : {kKindMouse, kKindKeyboard, kKindMousePad, kKindHeadset}) {
      CKestroUSBDevice* page = strip->PageOfKind(kind);
      if (page != nullptr && page->GetTabItem()->GetPowerIndex() == power->GetCurSel()) return kind;
    }
    return -1;
  }
  int SelectedKind() {
    IDevicePage* page = strip->SelectedPage();
    return page != nullptr ? page->PageKind() : 0;
  }
  // The tab of `kind` is selected, with its page and its power indicator.
  void ExpectSelected(int kind) {
    EXPECT_EQ(SelectedKind(), kind);
    EXPECT_EQ(IndicatorShown(), kind);
    EXPECT_EQ(static_cast<CTabLayoutUI*>(Layout("device_switch"))->GetCurSel(), ItemOf(kind)->GetPageIndex());
  }
  // The kinds of the visible tabs, left to right.
  std::vector<int> VisibleTabKinds() {
    std::vector<int> kinds;
    CContainerUI* tabs = Layout("device_select_layout");
    for (int i = 0; i < tabs->GetCount(); ++i) {
      auto* item = static_cast<CDeviceOptionUI*>(tabs->GetItemAt(i));
      if (item->IsItemVisible()) kinds.push_back(item->GetKind());
    }
    return kinds;
  }
};

TEST_F(DeviceStripTest, PluggedKeyboardGetsAShownTabAndItsPictureFollowsTheEffect) {
  ASSERT_TRUE(NoDeviceLinkShown());
  Make(SimModel::Keyboard)->PlugCable();
  Scan();

  ASSERT_EQ(strip->CountVisibleTabs(), 1);
  EXPECT_FALSE(NoDeviceLinkShown());
  CKestroUSBDevice* page = strip->PageOfKind(kKindKeyboard);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsChannelOpen());
  EXPECT_FALSE(page->IsReceiverMode());
  EXPECT_TRUE(page->Connection().IsNotifyEndpointOpen(false));
  EXPECT_EQ(window->Pages().OfKind(kKindKeyboard).size(), 1u);
  IDevicePage* selected = strip->SelectedPage();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->PageKind(), kKindKeyboard);

  // The window shows itself after the scanner's first pass; the connect timer
  // loads the current profile (the factory's columns wave) and starts the animation.
  ShowAfterFirstPass();
  Advance(tabtimer::kConnectDelayMs);
  EXPECT_EQ(page->GetLightInfo().selectItem, 1);
  EXPECT_TRUE(page->IsLightThreadRunning());
  EXPECT_EQ(page->GetPreviewActive(), 1);

  // Then a static red at full brightness, animated by hand so the test owns the ticks.
  page->StopLightThread();
  LightInfoData red;
  red.selectItem = 6;
  red.light = 4;
  red.red = 255;
  selected->SetLightInfo(red);
  for (int tick = 0; tick < 10; ++tick) page->AnimateOneTick();
  for (int refresh = 0; refresh < 3; ++refresh) Advance(tabtimer::kRefreshMs);

  ASSERT_FALSE(page->LightButtons().empty());
  auto* light = koru::AsKeyButton(page->LightButtons().front());
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(light->IsLightOn());
  EXPECT_GT(light->GetLightLevel(), 0);
  EXPECT_EQ(light->GetLightColour(), CDeviceKeyButtonUI::PackLightColour(255, 0, 0));
}

TEST_F(DeviceStripTest, AHiddenWindowsPicturesRestAndItsWirelessPagesStopPolling) {
  Make(SimModel::Mouse)->PlugCable();
  Make(SimModel::MousePad)->PlugCable();
  Scan();
  ShowAfterFirstPass();
  CKestroUSBDevice* mouse = strip->PageOfKind(kKindMouse);
  CKestroUSBDevice* pad = strip->PageOfKind(kKindMousePad);
  ASSERT_TRUE(mouse && pad);
  EXPECT_EQ(mouse->GetPreviewActive(), 1);
  EXPECT_TRUE(mouse->IsPowerPolling());

  CPaintManagerUI& pm = window->GetPaintManager();
  pm.SendNotify(pm.FindControl("closebtn"), "click");
  Dispatch();
  EXPECT_EQ(mouse->GetPreviewActive(), 0);
  EXPECT_EQ(pad->GetPreviewActive(), 0);
  EXPECT_FALSE(mouse->IsPowerPolling());

  // A device that arrives meanwhile rests from the start.
  Make(SimModel::Keyboard)->PlugCable();
  Scan();
  ASSERT_NE(strip->PageOfKind(kKindKeyboard), nullptr);
  EXPECT_EQ(strip->PageOfKind(kKindKeyboard)->GetPreviewActive(), 0);

  ::SendMessage(hwnd, CMainWnd::Registered().showRequest, 0, 1);  // a second start
  Dispatch();
  for (CKestroUSBDevice* page : {mouse, pad, strip->PageOfKind(kKindKeyboard)})
    EXPECT_EQ(page->GetPreviewActive(), 1) << page->GetKind();
  EXPECT_TRUE(mouse->IsPowerPolling());
}

TEST_F(DeviceStripTest, UnpluggingTheLastDeviceClosesItsChannelAndShowsNoDeviceLink) {
  auto [keyboard, pad] = PlugByCable(SimModel::Keyboard, SimModel::MousePad);
  ASSERT_EQ(strip->CountVisibleTabs(), 2);

  keyboard->UnplugCable();
  Scan();
  EXPECT_EQ(strip->CountVisibleTabs(), 1);
  EXPECT_FALSE(strip->PageOfKind(kKindKeyboard)->IsChannelOpen());
  EXPECT_FALSE(strip->PageOfKind(kKindKeyboard)->IsLightThreadRunning());
  ASSERT_NE(strip->SelectedPage(), nullptr);
  EXPECT_EQ(strip->SelectedPage()->PageKind(), kKindMousePad);
  EXPECT_FALSE(NoDeviceLinkShown());

  pad->UnplugCable();
  Scan();
  EXPECT_EQ(strip->CountVisibleTabs(), 0);
  EXPECT_EQ(strip->SelectedPage(), nullptr);
  EXPECT_TRUE(NoDeviceLinkShown());

  // Back again: the same page, not a second one.
  keyboard->PlugCable();
  Scan();
  EXPECT_EQ(strip->CountVisibleTabs(), 1);
  EXPECT_EQ(window->Pages().OfKind(kKindKeyboard).size(), 1u);
  EXPECT_TRUE(strip->PageOfKind(kKindKeyboard)->IsChannelOpen());
}

TEST_F(DeviceStripTest, ADeviceOnCableAndReceiverUsesTheCableWhileItIsThere) {
  auto mouse = Make(SimModel::Mouse);
  ASSERT_TRUE(mouse->PlugReceiver());
  Scan();
  CKestroUSBDevice* page = strip->PageOfKind(kKindMouse);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsChannelOpen());
  EXPECT_TRUE(page->IsReceiverMode());
  EXPECT_EQ(page->Channel().GetChunkSize(), CDeviceChannel::kReceiverChunkSize);

  // The frames are cut for the path they travel: a switch that kept the
  // receiver's chunks on the cable, or the reverse, would garble every block.
  mouse->PlugCable();
  Scan();
  EXPECT_EQ(window->Pages().OfKind(kKindMouse).size(), 1u);
  EXPECT_TRUE(page->IsChannelOpen());
  EXPECT_FALSE(page->IsReceiverMode());
  EXPECT_EQ(page->Channel().GetChunkSize(), CDeviceChannel::kCableChunkSize);
  EXPECT_TRUE(page->Channel().CableEndpoint().IsOpen());
  EXPECT_EQ(strip->CountVisibleTabs(), 1);

  auto firmware = std::dynamic_pointer_cast<koru::sim::DeviceFirmware>(mouse->Firmware());
  ASSERT_NE(firmware, nullptr);
  firmware->ClearLog();
  mouse->UnplugCable();
  Scan();
  EXPECT_TRUE(page->IsChannelOpen());
  EXPECT_TRUE(page->IsReceiverMode());
  EXPECT_EQ(page->Channel().GetChunkSize(), CDeviceChannel::kReceiverChunkSize);
  EXPECT_FALSE(page->Channel().CableEndpoint().IsOpen());
  // Back behind the receiver, the page opens a session with the device.
  const auto frames = firmware->ReceivedFrames();
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                          [](const auto& frame) { return frame[koru::frame::kCommand] == koru::cmd::kBeginSession; }));

  mouse->UnplugReceiver();
  Scan();
  EXPECT_FALSE(page->IsChannelOpen());
  EXPECT_EQ(strip->CountVisibleTabs(), 0);
  EXPECT_TRUE(NoDeviceLinkShown());
}

TEST_F(DeviceStripTest, AMouseBehindItsReceiverHasATabOnlyWhileTheWirelessLinkIsUp) {
  auto mouse = Make(SimModel::Mouse);
  mouse->SetLinkUp(false);
  ASSERT_TRUE(mouse->PlugReceiver());
  Scan();
  CKestroUSBDevice* page = strip->PageOfKind(kKindMouse);
  ASSERT_NE(page, nullptr);
  CDeviceOptionUI* item = page->GetTabItem();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(page->IsChannelOpen());
  EXPECT_TRUE(page->IsReceiverMode());
  EXPECT_EQ(page->Channel().GetChunkSize(), CDeviceChannel::kReceiverChunkSize);
  EXPECT_EQ(strip->CountVisibleTabs(), 0);
  EXPECT_TRUE(NoDeviceLinkShown());

  // The receiver is there, the mouse is not: every connect attempt fails.
  Advance(tabtimer::kConnectDelayMs);
  Advance(tabtimer::kConnectRetryMs);
  EXPECT_EQ(item->GetFailedLinkCount(), 2);
  EXPECT_EQ(strip->CountVisibleTabs(), 0);
  EXPECT_TRUE(NoDeviceLinkShown());

  mouse->SetLinkUp(true);
  Advance(tabtimer::kConnectRetryMs);
  EXPECT_EQ(item->GetFailedLinkCount(), 0);
  EXPECT_EQ(strip->CountVisibleTabs(), 1);
  EXPECT_FALSE(NoDeviceLinkShown());
  ASSERT_NE(strip->SelectedPage(), nullptr);
  EXPECT_EQ(strip->SelectedPage()->PageKind(), kKindMouse);

  // Out of reach later: the link timer takes the tab away and brings it back.
  mouse->SetLinkUp(false);
  Advance(tabtimer::kLinkFirstMs);
  EXPECT_EQ(strip->CountVisibleTabs(), 0);
  EXPECT_TRUE(NoDeviceLinkShown());
  EXPECT_TRUE(page->IsChannelOpen());
  mouse->SetLinkUp(true);
  Advance(tabtimer::kLinkMs);
  EXPECT_EQ(strip->CountVisibleTabs(), 1);
  EXPECT_FALSE(NoDeviceLinkShown());

  // The receiver goes: the tab goes, the link timer stops, and a show request
  // a timer posted before is not taken.
  mouse->UnplugReceiver();
  Scan();
  EXPECT_EQ(strip->CountVisibleTabs(), 0);
  Advance(tabtimer::kLinkMs);
  EXPECT_FALSE(window->GetPaintManager().HasTimer(item, tabtimer::kLink));
  CContainerUI* tabs = static_cast<CContainerUI*>(window->GetPaintManager().FindControl("device_select_layout"));
  ASSERT_NE(tabs, nullptr);
  ::PostMessage(hwnd, mainwnd::kShowDeviceTab, WPARAM(tabs->GetItemIndex(item)), 1);
  Dispatch();
  EXPECT_EQ(strip->CountVisibleTabs(), 0);
  EXPECT_TRUE(NoDeviceLinkShown());
}

TEST_F(DeviceStripTest, ThePowerIndicatorFollowsTheSelectedTabAndGoesWithTheLastDevice) {
  // The pages exist before any device: their tabs wait hidden, their light threads unstarted.
  for (int kind : {kKindMouse, kKindKeyboard, kKindMousePad}) {
    ASSERT_NE(strip->PageOfKind(kind), nullptr);
    EXPECT_FALSE(strip->PageOfKind(kind)->IsLightThreadRunning());
  }
  EXPECT_EQ(IndicatorShown(), 0);
  auto pad = Make(SimModel::MousePad);
  auto keyboard = Make(SimModel::Keyboard);
  pad->PlugCable();
  Scan();
  ShowAfterFirstPass();
  ExpectSelected(kKindMousePad);

  // A pad plugged first does not keep the keyboard's battery away.
  keyboard->PlugCable();
  Scan();
  ExpectSelected(kKindMousePad);
  ClickTab(kKindKeyboard);
  ExpectSelected(kKindKeyboard);
  EXPECT_TRUE(ItemOf(kKindKeyboard)->GetIndicator()->FindSubControl("device_power_Layout")->IsVisible());

  // The arrows walk the visible tabs; at either end the arrow that leads nowhere is off.
  auto enabled = [&](const char* name) { return window->GetPaintManager().FindControl(name)->IsEnabled(); };
  EXPECT_FALSE(enabled("device_select_prev"));
  EXPECT_TRUE(enabled("device_select_next"));
  Click("device_select_next");
  ExpectSelected(kKindMousePad);
  EXPECT_TRUE(enabled("device_select_prev"));
  EXPECT_FALSE(enabled("device_select_next"));
  Click("device_select_prev");
  ExpectSelected(kKindKeyboard);

  // The selected device goes: the other one is selected with its indicator.
  keyboard->UnplugCable();
  Scan();
  ExpectSelected(kKindMousePad);

  // The last one goes: no battery, and no page behind the no-device panel.
  pad->UnplugCable();
  Scan();
  EXPECT_EQ(IndicatorShown(), 0);
  EXPECT_TRUE(NoDeviceLinkShown());
  auto* pages = static_cast<CTabLayoutUI*>(Layout("device_switch"));
  EXPECT_EQ(pages->GetCurSel(), 0);
  EXPECT_FALSE(pages->IsVisible());
  EXPECT_FALSE(window->GetPaintManager().FindControl("device_select_next")->IsEnabled());
  EXPECT_FALSE(window->GetPaintManager().FindControl("device_select_prev")->IsEnabled());

  pad->PlugCable();
  Scan();
  EXPECT_TRUE(pages->IsVisible());
  EXPECT_EQ(IndicatorShown(), kKindMousePad);
}

TEST_F(DeviceStripTest, TheIndicatorOfAReceiverMouseGoesWithItsLink) {
  auto mouse = Make(SimModel::Mouse);
  auto pad = Make(SimModel::MousePad);
  pad->PlugCable();
  ASSERT_TRUE(mouse->PlugReceiver());
  Scan();
  ShowAfterFirstPass();
  Advance(tabtimer::kConnectDelayMs);
  ASSERT_EQ(VisibleTabKinds(), (std::vector<int>{kKindMouse, kKindMousePad}));
  ClickTab(kKindMouse);
  EXPECT_EQ(SelectedKind(), kKindMouse);
  EXPECT_EQ(IndicatorShown(), kKindMouse);
  mouse->SetLinkUp(false);
  Advance(tabtimer::kLinkFirstMs);
  EXPECT_EQ(SelectedKind(), kKindMousePad);
  EXPECT_EQ(IndicatorShown(), kKindMousePad);
}

TEST_F(DeviceStripTest, TabOrderAndNamesDoNotDependOnThePlugOrder) {
  const std::vector<std::vector<SimModel>> orders{{SimModel::MousePad, SimModel::Keyboard, SimModel::Mouse},
                                                  {SimModel::Keyboard, SimModel::Mouse, SimModel::MousePad},
                                                  {SimModel::Mouse, SimModel::MousePad, SimModel::Keyboard}};
  std::vector<std::shared_ptr<koru::sim::SimulatedDevice>> plugged;
  for (SimModel model : orders.front()) plugged.push_back(Make(model));
  for (const auto& order : orders) {
    for (SimModel model : order) {
      for (auto& device : plugged)
        if (device->Model() == model) device->PlugCable();
      Scan();
    }
    EXPECT_EQ(VisibleTabKinds(), (std::vector<int>{kKindMouse, kKindKeyboard, kKindMousePad}));
    for (auto& device : plugged) device->UnplugCable();
    Scan();
  }
  // The names are the language's, not the catalogue's identifiers.
  const std::vector<std::pair<int, std::string>> names{{kKindMouse, "ms_device_name_text"},
                                                       {kKindKeyboard, "kb_device_name_text"},
                                                       {kKindMousePad, "hard_mp_device_name_text"}};
  for (const auto& [kind, text] : names) {
    CControlUI* label = ItemOf(kind)->FindSubControl("device_select_name");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetRawText(), text);
    EXPECT_NE(label->GetText(), text) << "resolved through the language file";
  }
}

TEST_F(DeviceStripTest, SynchronisedLightingIsOfferedOnlyWhileTwoTabsShow) {
  auto keyboard = Make(SimModel::Keyboard);
  auto pad = Make(SimModel::MousePad);
  keyboard->PlugCable();
  Scan();
  CKestroUSBDevice* kb = strip->PageOfKind(kKindKeyboard);
  CKestroUSBDevice* mp = strip->PageOfKind(kKindMousePad);
  EXPECT_FALSE(kb->IsSyncLightingOffered());
  pad->PlugCable();
  Scan();
  EXPECT_TRUE(kb->IsSyncLightingOffered());
  EXPECT_TRUE(mp->IsSyncLightingOffered());

  kb->SetSyncLighting(true);
  mp->SetSyncLighting(true);
  ItemOf(kKindKeyboard)->SetSyncChecked(true);
  ItemOf(kKindMousePad)->SetSyncChecked(true);
  pad->UnplugCable();
  Scan();
  EXPECT_FALSE(kb->IsSyncLightingOffered());
  EXPECT_FALSE(kb->IsSyncLighting());
  EXPECT_FALSE(mp->IsSyncLighting());
  EXPECT_FALSE(ItemOf(kKindKeyboard)->IsSyncChecked());
}

TEST_F(DeviceStripTest, RemovingTheSelectedTabStopsKeyCaptureButAnotherTabDoesNot) {
  auto [keyboard, pad] = PlugByCable(SimModel::Keyboard, SimModel::MousePad);
  ASSERT_EQ(SelectedKind(), kKindKeyboard);
  ::SendMessage(hwnd, mainwnd::kHookControl, 1, 0);
  pad->UnplugCable();
  Scan();
  EXPECT_TRUE(window->IsKeyCaptureRunning());
  keyboard->UnplugCable();
  Scan();
  EXPECT_FALSE(window->IsKeyCaptureRunning());
}

TEST_F(DeviceStripTest, AGameEventShowsItsEffectAndTheRestorePutsTheOldOneBack) {
  CKestroUSBDevice* page = ConnectedKeyboard();
  ASSERT_TRUE(page->IsProfileLoaded());
  const int factoryEffect = page->GetLightInfo().selectItem;
  constexpr int kGameEffect = 6;
  ASSERT_NE(factoryEffect, kGameEffect);

  ::SendMessage(hwnd, koru::RegisterWindowMessage(koru::kGameStartMessage), 0, kGameEffect);
  Dispatch();
  EXPECT_EQ(page->GetLightInfo().selectItem, kGameEffect);
  // Saved, so a reload from the profile keeps it.
  CKeyboardProfiledata onDisk;
  onDisk.SetTemplatePath(page->GetDefaultTemplatePath());
  onDisk.LoadSection(page->GetProfilePath());
  EXPECT_EQ(onDisk.GetLightInfo().selectItem, kGameEffect);

  Advance(CGameLightEvents::kRestoreDelayMs);
  EXPECT_EQ(page->GetLightInfo().selectItem, factoryEffect);
  onDisk.LoadSection(page->GetProfilePath());
  EXPECT_EQ(onDisk.GetLightInfo().selectItem, factoryEffect);
}

TEST_F(DeviceStripTest, AnUnwritableDataFolderIsSaidOnceAndThePicturesStillShowTheFactoryEffect) {
  // A plain file where the data folder should be: not even root can write below it.
  const std::filesystem::path blocked = folder / "blocked";
  { std::ofstream(blocked) << "not a folder"; }
  homes.emplace(blocked, folder / "config");
  CKestroUSBDevice* page = ConnectedKeyboard();
  ASSERT_TRUE(page->IsProfileLoaded());
  EXPECT_EQ(page->GetLightInfo().selectItem, 1);  // the factory's columns wave
  CControlUI* bar = window->GetPaintManager().FindControl("data_folder_warning");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(window->GetPaintManager().FindControl("data_folder_warning_path")->GetText(),
            blocked.string() + "/KORU7315");

  Click("data_folder_warning_close");
  EXPECT_FALSE(bar->IsVisible());
  // A save that fails later does not bring the bar back, and the change still shows.
  ::SendMessage(hwnd, koru::RegisterWindowMessage(koru::kGameStartMessage), 0, 6);
  Dispatch();
  EXPECT_EQ(page->GetLightInfo().selectItem, 6);
  EXPECT_FALSE(bar->IsVisible());
}

// Notifications act on the page that holds their control: after a tab switch
// one still queued from the old page stays with it, and a page whose device
// has gone takes none.
TEST_F(DeviceStripTest, AControlBelongsToThePageThatHoldsItWhicheverTabIsSelected) {
  auto [keyboard, mouse] = PlugByCable(SimModel::Keyboard, SimModel::Mouse);
  ShowAfterFirstPass();
  ClickTab(kKindKeyboard);
  ExpectSelected(kKindKeyboard);

  // A control deep inside the mouse page.
  CControlUI* inMouse = strip->PageOfKind(kKindMouse);
  while (auto* container = static_cast<CContainerUI*>(inMouse->GetInterface(DUI_CTR_CONTAINER))) {
    if (container->GetCount() == 0) break;
    inMouse = container->GetItemAt(0);
  }
  ASSERT_NE(inMouse, strip->PageOfKind(kKindMouse));
  std::optional<IDevicePage*> owner = strip->PageOwning(inMouse);
  ASSERT_TRUE(owner && *owner != nullptr);
  EXPECT_EQ((*owner)->PageKind(), kKindMouse);
  EXPECT_FALSE(strip->PageOwning(window->GetPaintManager().FindControl("closebtn")));
  EXPECT_FALSE(strip->PageOwning(nullptr));

  mouse->UnplugCable();
  Scan();
  owner = strip->PageOwning(inMouse);
  ASSERT_TRUE(owner);
  EXPECT_EQ(*owner, nullptr);
}

// The synchronised-lighting button of the keyboard's page, clicked just before
// the user moves to the pad's tab: the pad's effect must not be the one shared.
TEST_F(DeviceStripTest, AClickQueuedOnAPageLeftBehindActsOnThatPage) {
  auto [keyboard, pad] = PlugByCable(SimModel::Keyboard, SimModel::MousePad);
  ShowAfterFirstPass();
  ClickTab(kKindKeyboard);
  ExpectSelected(kKindKeyboard);
  // Both show the first shared effect, each at a brightness of its own.
  for (auto [kind, brightness] : {std::pair{kKindKeyboard, 1}, std::pair{kKindMousePad, 3}}) {
    IDevicePage* page = *strip->PageOwning(strip->PageOfKind(kind));
    LightInfoData info = page->GetLightInfo();
    info.selectItem = std::uint8_t(*ModeOfSyncType(kind, 0));
    info.light = std::uint8_t(brightness);
    page->SetLightInfo(info);
  }
  auto* button = new CButtonUI;
  button->SetName("deng_same_mode");
  ASSERT_TRUE(strip->PageOfKind(kKindKeyboard)->Add(button));

  window->GetPaintManager().SendNotify(button, DUI_MSGTYPE_CLICK, 0, 0, true);
  strip->SelectNext();
  ASSERT_EQ(SelectedKind(), kKindMousePad);
  Dispatch();
  EXPECT_EQ(window->SyncSettings().Get().brightness, 1);
}

}  // namespace
