// A keyboard's page against its simulated firmware through the main window:
// what the keyboard holds reaches the page, its notifications move the page,
// and what the page writes reaches the keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "devices/CKestroKeyboardDevice.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/MacroLibrary.h"
#include "protocol/DeviceLayouts.h"
#include "tests/app/DeviceWindowTest.h"
#include "tests/support/WaitUntil.h"

namespace {

namespace kb = koru::settings::keyboard;
using koru::sim::MemoryRegion;
using koru::sim::SimModel;

// Each test plugs a simulated keyboard and checks both directions: what the firmware holds and
// sends reaches the page, and what the page writes reaches the firmware.
class KeyboardPageTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  // A keyboard whose record of `profile` was changed before it is plugged.
  CKestroKeyboardDevice* Connect(const std::function<void(koru::sim::DeviceFirmware&)>& prepare) {
    auto* page = dynamic_cast<CKestroKeyboardDevice*>(ConnectedKeyboard(prepare));
    firmware = keyboardFirmware;
    return page;
  }
  void PokeRecord(int profile, size_t byte, uint8_t value) {
    // Each onboard profile has a 40-byte settings record. For example, byte 30 of profile 3 sits
    // at address 150.
    ASSERT_TRUE(firmware->Poke(MemoryRegion::Settings, uint32_t(profile * 40 + byte), std::vector<uint8_t>{value}));
  }
  // The synchronisation threads post to the user-interface thread: dispatch until `done` (bounded).
  bool DispatchUntil(const std::function<bool()>& done) {
    // Gives up after `kWaitLimit`, dispatching the window's messages between tries so that posts
    // from the synchronisation threads are handled.
    return koru::test::WaitUntil(done, koru::test::kWaitLimit, [this] { Dispatch(); });
  }

  std::shared_ptr<koru::sim::DeviceFirmware> firmware;
};

TEST_F(KeyboardPageTest, ThePageShowsTheKeyboardsOwnSettingsAndFollowsItsNotifications) {
  CKestroKeyboardDevice* page = Connect([](koru::sim::DeviceFirmware& f) {
    const std::vector<uint8_t> effect{9};
    ASSERT_TRUE(f.Poke(MemoryRegion::Settings, kb::kEffect, effect));
  });
  ASSERT_NE(page, nullptr);
  // The page takes the effect from the keyboard's record rather than from its profile file.
  EXPECT_EQ(page->GetLightInfo().selectItem, 9) << "the keyboard's own effect, not the profile's";
  EXPECT_EQ(page->Profile().GetLightInfo().selectItem, 9) << "and the profile follows it";
  EXPECT_TRUE(page->SyncThreadsRunning());

  // The user switches the onboard profile on the keyboard.
  ASSERT_TRUE(firmware->SwitchProfile(3));
  // The switch is noticed on another thread, so the page's active profile is awaited rather than
  // read at once.
  EXPECT_TRUE(DispatchUntil([&] { return page->Driver().ActiveProfile() == 3; }));

  // The keyboard says its settings changed: the page reloads them after its timer.
  PokeRecord(3, kb::kEffect, 12);
  PokeRecord(3, 30, 0x5A);  // a byte of the keyboard's own
  ASSERT_TRUE(firmware->SendNotification(koru::notify::kReload));
  EXPECT_TRUE(DispatchUntil([&] {
    // The reload happens only after the page's delay. Each try moves the fake clock by that delay
    // before checking.
    Advance(CKestroKeyboardDevice::kReloadDelayMs);
    return page->GetLightInfo().selectItem == 12;
  }));

  // What the page writes lands in the active profile's record, the keyboard's own bytes kept.
  LightInfoData info = page->GetLightInfo();
  info.selectItem = 4;
  page->SetLightInfo(info);
  // The write must merge into profile 3's record. The effect changes, while the byte the page does
  // not manage keeps 0x5A, and the session with the firmware is closed afterwards.
  ASSERT_EQ(page->WriteDeviceSettings(3, 3, 1, 0, 0), koru::result::kSuccess);
  EXPECT_EQ(firmware->SettingsRecord(3)[kb::kEffect], 4);
  EXPECT_EQ(firmware->SettingsRecord(3)[30], 0x5A);
  EXPECT_FALSE(firmware->SessionOpen());
}

TEST_F(KeyboardPageTest, AHostDrivenEffectStreamsItsFramesToTheKeyboard) {
  CKestroKeyboardDevice* page = Connect([](koru::sim::DeviceFirmware&) {});
  ASSERT_NE(page, nullptr);
  // Host-driven lighting with an effect from the host range means the program sends the frames
  // itself on its refresh timer.
  page->SetHostLighting(1);
  LightInfoData info = page->GetLightInfo();
  info.selectItem = koru::kHostEffectFirst;
  page->SetLightInfo(info);
  const uint64_t before = firmware->LightFrame().framesStarted;
  // Three refresh periods pass, so at least one new frame should have started.
  for (int i = 0; i < 3; ++i) Advance(tabtimer::kRefreshMs);
  EXPECT_GT(firmware->LightFrame().framesStarted, before);
}

TEST_F(KeyboardPageTest, MacrosTheLibraryLostFallBackAndAResetBringsTheFactoryProfileBack) {
  CKestroKeyboardDevice* page = Connect([](koru::sim::DeviceFirmware&) {});
  ASSERT_NE(page, nullptr);
  koru::MacroLibrary library(page->GetDataFolder());
  // The library holds only macro 0, so index 3 below points past its end.
  ASSERT_EQ(library.NewMacro(), koru::MacroResult::Done);  // macro 0 only

  auto& profile = static_cast<CKeyboardProfiledata&>(page->Profile());
  std::vector<KeyListItem> keys = profile.GetKeyList();
  ASSERT_GT(keys.size(), 7u);
  const KeyListItem factory5 = keys[5];
  // An assignment to a macro the library lacks falls back to the key's default, while the one to
  // macro 0 stays.
  keys[5].assignment = {5, 0x70, 3, 0};  // a macro beyond the library
  keys[6].assignment = {6, 0x70, 0, 0};
  profile.SetKeyList(keys);
  KeyboardSystemStages stages = profile.GetKeyboardSystemStages();
  const KeyboardSystemStages factoryStages = stages;
  stages.winFlag = 1;
  stages.repeatDelay = 3;
  profile.SetKeyboardSystemStages(stages);
  page->SaveProfile();
  // Reloading from disk confirms the saved changes before the validation runs.
  ASSERT_EQ(page->LoadCurrentProfile(), 1);

  // Fixes the page's list and the profile object alike, as the two checks that follow show.
  page->ValidateMacroAssignments();
  EXPECT_EQ(page->KeyList()[5].assignment.Packed(), factory5.defaultAssignment.Packed());
  EXPECT_EQ(page->KeyList()[6].assignment.Packed(), KeyAssignment({6, 0x70, 0, 0}).Packed());
  EXPECT_EQ(profile.GetKeyList()[5].assignment.Packed(), factory5.defaultAssignment.Packed());

  // The reset restores the factory stages and key actions and saves them, which the reload that
  // follows confirms.
  page->ResetToDefaultProfile();
  EXPECT_EQ(page->SystemStages(), factoryStages);
  EXPECT_EQ(page->KeyList()[6].assignment.Packed(), page->KeyList()[6].defaultAssignment.Packed());
  ASSERT_EQ(page->LoadCurrentProfile(), 1);
  EXPECT_EQ(static_cast<CKeyboardProfiledata&>(page->Profile()).GetKeyboardSystemStages(), factoryStages)
      << "the reset is saved";
}

TEST_F(KeyboardPageTest, ASelectedProfileReachesTheKeyboardWithItsMacrosAndKeyTables) {
  CKestroKeyboardDevice* page = Connect([](koru::sim::DeviceFirmware&) {});
  ASSERT_NE(page, nullptr);
  koru::MacroLibrary library(page->GetDataFolder());
  ASSERT_EQ(library.NewMacro(), koru::MacroResult::Done);
  ASSERT_EQ(library.NewMacro(), koru::MacroResult::Done);
  // Macro 1 gets a press and a release of the same button, 50 ms and 10 ms.
  const std::vector<koru::MacroEvent> events = {{.type = 1, .button = 0x04, .down = true, .delayMs = 50},
                                                {.type = 1, .button = 0x04, .delayMs = 10}};
  ASSERT_EQ(library.SaveEvents(1, events), koru::MacroResult::Done);

  auto& profile = static_cast<CKeyboardProfiledata&>(page->Profile());
  std::vector<KeyListItem> keys = profile.GetKeyList();
  ASSERT_GT(keys.size(), 65u);
  // Only macros that keys use go into the keyboard's image, numbered from 0 in order, so macro 1
  // is sent as slot 0.
  keys[64].assignment = {64, 0x70, 1, 0};  // "A" plays macro 1, which becomes slot 0
  profile.SetKeyList(keys);
  LightInfoData info = profile.GetLightInfo();
  info.selectItem = 3;
  profile.SetLightInfo(info);
  page->SaveProfile();

  // Applying the profile switches the keyboard to onboard profile 0 and writes the effect, the key
  // tables and the macro image in one go, closing the session at the end.
  EXPECT_EQ(page->ApplySelectedProfile(1920, 1080), 0);
  EXPECT_EQ(firmware->ActiveProfile(), 0);
  EXPECT_EQ(firmware->SettingsRecord(0)[kb::kEffect], 3);
  const auto& maps = page->Driver().Maps();
  const auto table = firmware->Snapshot(MemoryRegion::KeyMap);
  const size_t a = maps.keyToLed[64] * 3u;
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + a, table.begin() + a + 3), (std::vector<uint8_t>{0x70, 0, 0}));
  const auto image = firmware->Snapshot(MemoryRegion::Macro);
  ASSERT_GE(image.size(), 30u);
  EXPECT_EQ(image[4], 1) << "one macro in the image";
  EXPECT_EQ(image[18], 2) << "macro 1's two events";
  EXPECT_FALSE(firmware->SessionOpen());
}

TEST_F(KeyboardPageTest, ARecordWithValuesTheProgramDoesNotKnowLeavesThePagesValues) {
  CKestroKeyboardDevice* page = Connect([](koru::sim::DeviceFirmware& f) {
    // Effect code, brightness, speed, custom group and voice mode out of range.
    for (auto [at, value] : std::vector<std::pair<size_t, uint8_t>>{{kb::kEffect, 200},
                                                                    {kb::kBrightness, 7},
                                                                    {kb::kSpeed, 9},
                                                                    {kb::kCustomGroup, 200},
                                                                    {kb::kVoiceModeSwitch, 1},
                                                                    {kb::kVoiceMode, 90}})
      ASSERT_TRUE(f.Poke(MemoryRegion::Settings, uint32_t(at), std::vector<uint8_t>{value}));
  });
  ASSERT_NE(page, nullptr);
  // The factory profile's values stay: columns wave, full brightness.
  const LightInfoData shown = page->GetLightInfo();
  EXPECT_EQ(shown.selectItem, 1);
  EXPECT_LE(shown.light, kb::kMaxLevel);
  EXPECT_LE(shown.speed, kb::kMaxLevel);
  EXPECT_LT(shown.customGroup, koru::kMaxCustomGroups);
  // The profile object is left unchanged as well, matching what the page shows.
  EXPECT_EQ(page->Profile().GetLightInfo(), shown) << "and the profile saved keeps them too";
}

}  // namespace
