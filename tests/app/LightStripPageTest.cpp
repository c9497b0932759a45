// The headset and mouse pad pages in the main window, as the user meets them:
// an effect picked in the lighting panel lands in the device's light state in
// onboard bank 0 and in the profile file; the headset's lights take the frames
// as output reports, and only those that changed; a change the device reports
// comes back to the page; the pad shows the phone on its charging surface.
#include <gtest/gtest.h>

#include <string>

#include "controls/CMpDevicePowerUI.h"
#include "devices/CKestroHS6533Device.h"
#include "devices/CKestroMousePadDevice.h"
#include "devices/core/HeadsetLightReports.h"
#include "profiles/JsonFile.h"
#include "protocol/CommandFrame.h"
#include "protocol/DeviceLayouts.h"
#include "tests/app/DeviceWindowTest.h"
#include "tests/support/WaitUntil.h"
#include "toolkit/controls/CComboUI.h"

namespace {

namespace st = koru::settings::strip;
using koru::sim::SimModel;

// kLightingPage is the page's function page index. The other three are rows of the effect combo;
// row 1, the spectrum, is used directly below.
constexpr int kLightingPage = 1;
constexpr int kBreathing = 2;
constexpr int kStatic = 3;
constexpr int kBlink = 4;

// The fixture builds on the scanned window: Connect sets device, firmware and page, and every test
// asserts that it returned non-null before using page.
class LightStripPageTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  // The device by cable, answered: the window shown and the connect timer run.
  CKestroUSBDevice* Connect(SimModel model, int kind) {
    device = Make(model);
    // The firmware is kept so tests can poke its memory, inject faults and read the frames it
    // received.
    firmware = koru::sim::FirmwareOf(device);
    device->PlugCable();
    Scan();
    ShowAfterFirstPass();
    // Without advancing the connect delay the connect timer never runs and the page has no open
    // channel.
    Advance(tabtimer::kConnectDelayMs);
    page = strip->PageOfKind(kind);
    if (page != nullptr) page->SetFunctionPage(kLightingPage);
    // Dispatch runs the work queued by the page switch before the tests look at controls.
    Dispatch();
    return page;
  }
  // The failed ASSERTs here return only from Pick, not from the calling test.
  void Pick(const char* combo, int row) {
    auto* control = dynamic_cast<CComboUI*>(CPaintManagerUI::FindSubControlByName(page, combo));
    ASSERT_NE(control, nullptr) << combo;
    // Dispatch lets the handlers queued by the selection run, so the profile and the device writes
    // have happened before the caller checks.
    ASSERT_TRUE(control->SelectItem(row, false, true));
    Dispatch();
  }
  int ShownEffect() {
    auto* control = dynamic_cast<CComboUI*>(CPaintManagerUI::FindSubControlByName(page, "light_combo_modeSelect"));
    // -1 for a missing combo can never equal a valid row, so a missing combo fails the comparison.
    return control != nullptr ? control->GetCurSel() : -1;
  }
  // Reads the profile file from disk, so checks see what was actually saved, not the page's
  // memory.
  Json::Value SavedLight() { return JsonFile::ReadJson(page->ProfileFilePath())["Device"][0]["LightInfo"]; }
  // Filters the firmware's whole log by command byte. Call ClearLog first to count only the frames
  // after a point.
  std::vector<koru::sim::CommandFrame> Sent(uint8_t command) const {
    std::vector<koru::sim::CommandFrame> frames;
    for (const auto& f : firmware->ReceivedFrames())
      if (f[koru::frame::kCommand] == command) frames.push_back(f);
    return frames;
  }
  // The notification's reload runs once its timer is due.
  bool ReloadedUntil(const std::function<bool()>& condition) {
    return koru::test::WaitUntil([&] {
      Advance(CLightStripDevice::kReloadDelayMs);
      return condition();
    });
  }

  std::shared_ptr<koru::sim::SimulatedDevice> device;
  std::shared_ptr<koru::sim::DeviceFirmware> firmware;
  CKestroUSBDevice* page = nullptr;
};

// ---- Both kinds

struct Kind {
  const char* name;
  SimModel model;
  int kind;
};

class BothStripsTest : public LightStripPageTest, public ::testing::WithParamInterface<Kind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, BothStripsTest,
                         ::testing::Values(Kind{"Headset", SimModel::Headset, kKindHeadset},
                                           Kind{"MousePad", SimModel::MousePad, kKindMousePad}),
                         [](const auto& info) { return info.param.name; });

// Byte 20 of the settings is set to 0x5A before the pick. After the write, record 0 must still
// hold it, so the page writes back the device's bytes rather than zeros. Speed is stored reversed
// as kMaxLevel minus the page's speed.
TEST_P(BothStripsTest, PickingAnEffectReachesTheProfileAndBankZeroOfTheDevice) {
  ASSERT_NE(Connect(GetParam().model, GetParam().kind), nullptr);
  EXPECT_TRUE(page->IsLightThreadRunning());
  EXPECT_EQ(ShownEffect(), page->GetLightInfo().selectItem) << "the profile's effect shows";
  // Bank 0 is another record than the active profile's when the device uses another one.
  const uint8_t tail = 0x5A;
  ASSERT_TRUE(firmware->Poke(koru::sim::MemoryRegion::Settings, 20, std::vector<uint8_t>{tail}));
  firmware->ClearLog();

  Pick("light_combo_modeSelect", kBlink);
  EXPECT_EQ(SavedLight()["SelectItem"].asInt(), kBlink);
  // Exactly one profile write is expected, and it must address 0.
  const auto writes = Sent(koru::cmd::kWriteProfileData);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(koru::frame::Address(writes[0].data()), 0) << "bank 0";
  const auto record = firmware->SettingsRecord(0);
  EXPECT_EQ(record[st::kEffect], kBlink);
  EXPECT_EQ(record[st::kSpeed], st::kMaxLevel - page->GetLightInfo().speed);
  EXPECT_EQ(record[20], tail) << "the device's own bytes go back as they were";
  EXPECT_EQ(record[st::kActiveProfile], 0) << "the active profile stays";

  Pick("light_combo_modeSelect", kBreathing);
  EXPECT_EQ(firmware->SettingsRecord(0)[st::kEffect], kBreathing);
}

// Byte 20 changes to 0x33 while unplugged. The next write after the reconnect must carry 0x33, so
// the page rereads the device's bytes on reconnect instead of reusing those from the first
// connection.
TEST_P(BothStripsTest, AfterAReconnectTheDevicesOwnBytesAreReadAgain) {
  ASSERT_NE(Connect(GetParam().model, GetParam().kind), nullptr);
  Pick("light_combo_modeSelect", kBlink);
  device->UnplugCable();
  Scan();
  ASSERT_TRUE(firmware->Poke(koru::sim::MemoryRegion::Settings, 20, std::vector<uint8_t>{0x33}));
  device->PlugCable();
  Scan();
  Advance(tabtimer::kConnectDelayMs);
  // The same page object must come back for the reconnected device.
  ASSERT_EQ(strip->PageOfKind(GetParam().kind), page);
  ASSERT_TRUE(page->IsChannelOpen());
  Pick("light_combo_modeSelect", kBreathing);
  EXPECT_EQ(firmware->SettingsRecord(0)[st::kEffect], kBreathing);
  EXPECT_EQ(firmware->SettingsRecord(0)[20], 0x33);
}

// The sync thread must run on the open notify endpoint for the reload notification to reach the
// page.
TEST_P(BothStripsTest, AChangeTheDeviceReportsComesBackToThePanelAndTheProfile) {
  ASSERT_NE(Connect(GetParam().model, GetParam().kind), nullptr);
  EXPECT_TRUE(page->Connection().IsNotifyEndpointOpen(false));
  EXPECT_TRUE(static_cast<CLightStripDevice*>(page)->SyncThreadRunning());
  const uint8_t active = 2;
  // The device switched to its profile 2 and the effect there to blink, speed 1.
  ASSERT_TRUE(firmware->Poke(koru::sim::MemoryRegion::Settings, 0, std::vector<uint8_t>{active}));
  ASSERT_TRUE(
      firmware->Poke(koru::sim::MemoryRegion::Settings, active * 64 + st::kEffect, std::vector<uint8_t>{kBlink, 4, 3}));
  ASSERT_TRUE(firmware->SendNotification(koru::notify::kReload));
  ASSERT_TRUE(ReloadedUntil([&] { return page->GetLightInfo().selectItem == kBlink; }));
  EXPECT_EQ(page->GetLightInfo().speed, 1);
  EXPECT_EQ(ShownEffect(), kBlink);
  EXPECT_EQ(SavedLight()["SelectItem"].asInt(), kBlink);
  EXPECT_EQ(static_cast<CLightStripDevice*>(page)->LightState()[st::kActiveProfile], active);
}

// The result follows the device: kSuccess, then kStatusFailed with the injected fault, then
// kNoAnswer with the command endpoints closed, when no frame goes out at all.
TEST_P(BothStripsTest, WritingReportsWhatTheDeviceAnswered) {
  ASSERT_NE(Connect(GetParam().model, GetParam().kind), nullptr);
  EXPECT_EQ(page->WriteCurrentSettings(1920, 1080), koru::result::kSuccess);
  firmware->AddFault({.action = koru::sim::FaultAction::StatusFailed, .command = koru::cmd::kWriteProfileData});
  EXPECT_EQ(page->WriteCurrentSettings(1920, 1080), koru::result::kStatusFailed);
  page->Connection().CloseCommandEndpoints();
  firmware->ClearLog();
  EXPECT_EQ(page->WriteCurrentSettings(1920, 1080), koru::result::kNoAnswer) << "not a success";
  EXPECT_TRUE(firmware->ReceivedFrames().empty());
}

// ---- The headset's light reports

class HeadsetPageTest : public LightStripPageTest {
 protected:
  // dynamic_cast yields nullptr when no page came up or the page is not a headset, which the tests
  // assert against.
  CKestroHS6533Device* Connect() {
    return dynamic_cast<CKestroHS6533Device*>(LightStripPageTest::Connect(SimModel::Headset, kKindHeadset));
  }
  // reportCount counts every output report the simulated headset received, so differences between
  // readings count the reports sent.
  uint64_t Reports() const { return firmware->HeadsetLightState().reportCount; }
  void Refresh() { Advance(tabtimer::kRefreshMs); }
};

// The headset shows 13 lights on each of 2 controllers, with each channel scaled by the brightness
// level through ColourValue. The test waits until light 12, the last, holds the static colour.
// After one refresh, ten more refreshes must add no reports.
TEST_F(HeadsetPageTest, AStillEffectIsSentOnceThenCostsNothing) {
  ASSERT_NE(Connect(), nullptr);
  Pick("light_combo_modeSelect", kStatic);
  const LightInfoData info = page->GetLightInfo();
  ASSERT_EQ(info.selectItem, kStatic);
  const uint8_t level = koru::lighting::BrightnessOf(info.light);
  ASSERT_TRUE(koru::test::WaitUntil([&] {
    return page->Frame().Get(12) == LightFrameEntry{info.red, info.green, info.blue, level};
  }));
  Refresh();
  const auto shown = firmware->HeadsetLightState();
  for (int controller = 0; controller < 2; ++controller)
    for (int light = 0; light < 13; ++light)
      EXPECT_EQ(shown.colour[controller][light], (std::array<uint8_t, 3>{koru::headset::ColourValue(info.red, level),
                                                                         koru::headset::ColourValue(info.green, level),
                                                                         koru::headset::ColourValue(info.blue, level)}))
          << controller << "/" << light;

  const uint64_t before = Reports();
  for (int refresh = 0; refresh < 10; ++refresh) Refresh();
  EXPECT_EQ(Reports(), before) << "a still effect sends nothing after its first frame";
}

// Stopping the light thread freezes the frame. The next refresh then sends only what differs,
// leaving every light on both controllers equal to the frame.
TEST_F(HeadsetPageTest, AMovingEffectKeepsTheHeadsetInStepWithThePicture) {
  ASSERT_NE(Connect(), nullptr);
  Pick("light_combo_modeSelect", 1);  // the spectrum: the colours keep changing
  const uint64_t before = Reports();
  ASSERT_TRUE(koru::test::WaitUntil([&] {
    Refresh();
    return Reports() > before + 12;
  }));
  // Held still, the next refresh leaves the headset showing exactly the frame.
  page->StopLightThread();
  Refresh();
  const auto shown = firmware->HeadsetLightState();
  for (int light = 0; light < 13; ++light) {
    const LightFrameEntry e = page->Frame().Get(light);
    const std::array<uint8_t, 3> expected{koru::headset::ColourValue(e.red, e.level),
                                          koru::headset::ColourValue(e.green, e.level),
                                          koru::headset::ColourValue(e.blue, e.level)};
    EXPECT_EQ(shown.colour[0][light], expected) << light;
    EXPECT_EQ(shown.colour[1][light], expected) << light;
  }
}

// SetHostLighting(0) hands the lights to another program, and refreshes send nothing. With 1 the
// whole frame goes again, at least 12 reports.
TEST_F(HeadsetPageTest, NothingIsSentWhileAnotherProgramHasTheLights) {
  ASSERT_NE(Connect(), nullptr);
  Refresh();
  page->SetHostLighting(0);
  const uint64_t before = Reports();
  for (int refresh = 0; refresh < 5; ++refresh) Refresh();
  EXPECT_EQ(Reports(), before);
  // Given back, the whole frame goes again: the headset shows what the other program left.
  page->SetHostLighting(1);
  Refresh();
  EXPECT_GE(Reports(), before + 12);
}

// Two headsets keep a light state each.
TEST_F(HeadsetPageTest, EachPageKeepsTheStateOfItsOwnHeadset) {
  std::shared_ptr<koru::sim::SimulatedDevice> devices[2] = {Make(SimModel::Headset), Make(SimModel::Headset)};
  CKestroHS6533Device pages[2];
  for (int i = 0; i < 2; ++i) {
    devices[i]->PlugCable();
    auto headset = koru::sim::FirmwareOf(devices[i]);
    ASSERT_TRUE(headset->Poke(koru::sim::MemoryRegion::Settings, 0, std::vector<uint8_t>{uint8_t(i + 1)}));
    ASSERT_TRUE(headset->Poke(koru::sim::MemoryRegion::Settings, (i + 1) * 64 + st::kRed,
                              std::vector<uint8_t>{uint8_t(0x10 * (i + 1))}));
    std::string path;
    for (const auto& candidate : bus->PathsOf(*devices[i]->CableId()))
      if (candidate.find("&mi_03") != std::string::npos) path = candidate;
    ASSERT_TRUE(pages[i].Connection().OpenCommandEndpoint(false, path, CDeviceChannel::kCableMode));
  }
  for (auto& headset : pages) headset.ReloadFromDevice();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pages[i].LightState()[st::kActiveProfile], i + 1);
    EXPECT_EQ(pages[i].LightState()[st::kRed], 0x10 * (i + 1));
  }
}

// ---- The mouse pad

class MousePadPageTest : public LightStripPageTest {
 protected:
  CKestroMousePadDevice* Connect() {
    return dynamic_cast<CKestroMousePadDevice*>(LightStripPageTest::Connect(SimModel::MousePad, kKindMousePad));
  }
  // "(none)" for a missing control makes a failure readable instead of matching an empty image.
  std::string PhoneShown() {
    CControlUI* phone = CPaintManagerUI::FindSubControlByName(page->GetPowerControl(), "device_phone_type");
    return phone != nullptr ? phone->GetBkImage() : std::string("(none)");
  }
};

// SetPhone changes only the firmware. The page learns of it on a reload, so each check advances
// the reload timer until the image follows.
TEST_F(MousePadPageTest, ThePhoneOnTheChargingSurfaceShowsAndFollows) {
  ASSERT_NE(Connect(), nullptr);
  EXPECT_EQ(PhoneShown(), "file='power/Phone_type_no_device.png'");
  firmware->SetPhone(koru::memory::kIPhone);
  EXPECT_TRUE(ReloadedUntil([&] { return PhoneShown() == "file='power/Phone_type_iphone.png'"; }));
  firmware->SetPhone(koru::memory::kSamsungPhone);
  EXPECT_TRUE(ReloadedUntil([&] { return PhoneShown() == "file='power/Phone_type_samsung.png'"; }));
}

// With no firmware the pad never answers, yet the page still loads its profile and runs the light
// thread. The preview counts as running once any light's level is nonzero.
TEST_F(MousePadPageTest, APadThatDoesNotAnswerStillGetsItsProfileAndPreview) {
  device = Make(SimModel::MousePad);
  device->SetFirmware(nullptr);
  device->PlugCable();
  Scan();
  ShowAfterFirstPass();
  Advance(tabtimer::kConnectDelayMs);
  page = strip->PageOfKind(kKindMousePad);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsProfileLoaded());
  EXPECT_TRUE(page->IsLightThreadRunning());
  page->SetPictureShown(true);
  EXPECT_TRUE(koru::test::WaitUntil([&] {
    for (int light = 0; light < page->GetLightCount(); ++light)
      if (page->Frame().Get(light).level != 0) return true;
    return false;
  })) << "the preview runs";
}

}  // namespace
