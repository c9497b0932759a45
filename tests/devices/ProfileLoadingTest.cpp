/*
 * Checks how keyboard and mouse pages build their profile from a template on first load, reuse it
 * on later loads, and let edits to its JSON drive the lighting frame. The fixture points the XDG
 * data home at a temporary folder and gives each page a manual clock. It also sets up a keyboard
 * page with 170 lights. EditProfile rewrites the first "Device" entry on disk, so the next
 * LoadCurrentProfile reads the change. Separate tests cover the keyboard grid layout, the column
 * wave, switching effects, a refused device folder, and the five-word packing of the light record.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "devices/CKestroKeyboardDevice.h"
#include "devices/CKestroMouseDevice.h"
#include "devices/core/KeyboardLayout.h"
#include "devices/core/LightingTables.h"
#include "profiles/JsonFile.h"
#include "tests/devices/PageTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace koru::lighting;

namespace {

namespace fs = std::filesystem;

// A private data folder, so profiles made here never reach the user's.
class ProfileLoadingTest : public testing::Test {
 protected:
  // The data home is created before any load, so the page's profile folder can be made beneath it.
  void SetUp() override {
    fs::create_directories(home);
    SetUpPage(keyboard, "keyboard", 170);
  }
  // SyncWithDevice may have started the light thread; stopping it here keeps it from running on
  // against members that are destroyed after the test.
  void TearDown() override { keyboard.StopLightThread(); }
  // Every page shares the one manual clock, so time moves only when the test moves it. The folder
  // name becomes the subfolder under home / "KORU7315".
  void SetUpPage(CKestroUSBDevice& page, const char* folder, int lights) {
    page.SetClock(clock.Function());
    page.SetDeviceFolder(folder);
    page.SetLightLibraryName("morva_light");
    page.SetLightCount(lights);
  }
  // Changes the device section of the page's current profile file on disk.
  template <typename Edit>
  void EditProfile(CKestroUSBDevice& page, Edit edit) {
    // The whole document is read, edited in memory and written back. A failed ASSERT here returns
    // only from this helper, not from the calling test.
    const std::string path = page.GetProfilePath();
    Json::Value document = JsonFile::ReadJson(path);
    ASSERT_TRUE(document.isObject()) << path;
    edit(document["Device"][0]);
    ASSERT_TRUE(JsonFile::WriteJson(path, document));
  }
  // Ticks are stepped directly rather than by the light thread, so each frame depends only on the
  // tick count.
  void Animate(CKestroUSBDevice& page, int ticks) {
    for (int i = 0; i < ticks; ++i) page.AnimateOneTick();
  }

  // Declaration order is initialisation order: the temp folder exists first, homes points the XDG
  // variables into it, and home then reads the data home from homes.
  koru::test::TempFolder temp;
  koru::test::ScopedXdgHomes homes{temp.Path()};
  const fs::path home = homes.DataHome();
  koru::test::ManualClock clock;
  CKestroKeyboardDevice keyboard;
};

TEST_F(ProfileLoadingTest, AFirstStartMakesTheProfileFromTheTemplateAndAnimatesIt) {
  // Before any load there is no profile, and LoadProfileToPage reports 0.
  EXPECT_EQ(keyboard.LoadProfileToPage(), 0) << "nothing is loaded yet";

  // The first load writes ProfileList.ini and a profile file named after the profile with a
  // ".Json" extension. The template's light info is selectItem 1, light 4 and multiColor 1.
  ASSERT_EQ(keyboard.LoadCurrentProfile(), 1);
  const fs::path folder = home / "KORU7315" / "keyboard";
  EXPECT_TRUE(fs::exists(folder / "ProfileList.ini"));
  EXPECT_EQ(fs::path(keyboard.GetProfilePath()), folder / (keyboard.GetProfileName() + ".Json"));
  EXPECT_TRUE(fs::exists(keyboard.GetProfilePath()));
  const LightInfoData info = keyboard.GetLightInfo();
  EXPECT_EQ(info.selectItem, 1);
  EXPECT_EQ(info.light, 4);
  EXPECT_EQ(info.multiColor, 1);

  // Loading again takes the same profile rather than making another one.
  const std::string first = keyboard.GetProfilePath();
  ASSERT_EQ(keyboard.LoadCurrentProfile(), 1);
  EXPECT_EQ(keyboard.GetProfilePath(), first);

  // Once a profile is loaded, syncing starts the light thread.
  keyboard.SyncWithDevice();
  EXPECT_TRUE(keyboard.IsLightThreadRunning());
}

TEST_F(ProfileLoadingTest, TheProfilesEffectAndPerLightRecordsDriveTheFrame) {
  ASSERT_EQ(keyboard.LoadCurrentProfile(), 1);
  // This sets a single-colour effect, selectItem 6 in blue 200, plus two per-light records.
  // LightList index 0 uses LEDREGMode 4 and index 1 uses mode 1 in red, so the record's position
  // in the list picks the light.
  EditProfile(keyboard, [](Json::Value& device) {
    Json::Value& light = device["LightInfo"];
    light["SelectItem"] = 6;  // static
    light["MultiColor"] = 0;
    light["Red"] = 0;
    light["Green"] = 0;
    light["Blue"] = 200;
    Json::Value steady;
    steady["LEDREGMode"] = 1;
    steady["LEDBrightness"] = 4;
    steady["red"] = 255;
    steady["green"] = 0;
    steady["blue"] = 0;
    Json::Value dark = steady;
    dark["LEDREGMode"] = 4;
    device["LightList"] = Json::Value(Json::arrayValue);
    device["LightList"].append(dark);
    device["LightList"].append(steady);
  });
  // A non-zero phase is set first, to show that loading a profile restarts the effect at phase 0.
  keyboard.SetPhase(40);
  ASSERT_EQ(keyboard.LoadCurrentProfile(), 1);
  EXPECT_EQ(keyboard.GetPhase(), 0);
  Animate(keyboard, 10);

  EXPECT_EQ(keyboard.Frame().Get(0), LightFrameEntry{}) << "its record darkens light 0";
  EXPECT_EQ(keyboard.Frame().Get(1), (LightFrameEntry{255, 0, 0, 255})) << "its record paints light 1";
  EXPECT_EQ(keyboard.Frame().Get(2), (LightFrameEntry{0, 0, 200, 255})) << "the effect paints the rest";
  EXPECT_EQ(keyboard.Frame().Get(169), (LightFrameEntry{0, 0, 200, 255}));
}

TEST_F(ProfileLoadingTest, KeyboardColumnsWaveColoursEachGridColumnAlike) {
  using namespace koru::keyboard;
  // With multiColor, each grid column gets the wheel colour at phase + column * 7 at level 255.
  // For example, after one step the phase is 1, so column 2 expects WheelAt(15).
  keyboard.SetLightInfo({.selectItem = 1, .light = 4, .speed = 4, .fx = 1, .multiColor = 1});
  keyboard.SetPhase(0);
  keyboard.StepColumnsWave();
  ASSERT_EQ(keyboard.GetPhase(), 1);
  for (int column = 0; column < kGridColumns; ++column) {
    const LightFrameEntry expected = LightFrameEntry::Of(WheelAt(1 + column * 7), 255);
    for (int row = 0; row < kGridRows; ++row) {
      const uint8_t key = KeyAt(column, row);
      // A cell holding kFirstNoKey has no key and is skipped.
      if (key == kFirstNoKey) continue;
      EXPECT_EQ(keyboard.Frame().Get(key), expected) << "column " << column << " row " << row;
    }
  }
  EXPECT_EQ(keyboard.Frame().Get(150), LightFrameEntry{}) << "a light outside the grid is left alone";

  // Single colour: the static colour, its level following the flow curve.
  keyboard.SetLightInfo({.selectItem = 1, .light = 2, .fx = 0, .multiColor = 0, .red = 9, .green = 8, .blue = 7});
  keyboard.StepColumnsWave();
  ASSERT_EQ(keyboard.GetPhase(), 0) << "backwards from 1";
  EXPECT_EQ(keyboard.Frame().Get(KeyAt(3, 2)), (LightFrameEntry{9, 8, 7, Scale(FlowAt(12), 135)}));
}

TEST_F(ProfileLoadingTest, AnotherKeyboardEffectStartsAfreshAndTheSameOneGoesOn) {
  ASSERT_EQ(keyboard.LoadCurrentProfile(), 1);
  // Each load sets SelectItem on disk, reloads, and drains queued inputs, so later checks see only
  // what the test queues afterwards.
  const auto load = [&](int effect) {
    EditProfile(keyboard, [effect](Json::Value& device) { device["LightInfo"]["SelectItem"] = effect; });
    ASSERT_EQ(keyboard.LoadCurrentProfile(), 1);
    keyboard.Lighting().DrainInputs();
  };
  load(9);
  // Under effect 9, a press of key 44 starts a wave after one tick.
  keyboard.Lighting().QueueKeyEvent(44, true);
  Animate(keyboard, 1);
  ASSERT_TRUE(keyboard.Effects().AnyWave());
  load(9);
  EXPECT_TRUE(keyboard.Effects().AnyWave()) << "the same effect keeps its waves";
  // Switching to effect 7 clears the waves and every one of the 170 ripple levels.
  load(7);
  EXPECT_FALSE(keyboard.Effects().AnyWave());
  for (int key = 0; key < 170; ++key) ASSERT_EQ(keyboard.Ripple().Level(key), 0) << key;
}

TEST(KeyboardLayoutTest, EveryKeyOfTheMainBlockStandsInTheGridOnce) {
  using namespace koru::keyboard;
  // The test counts how often each key below kFirstNoKey appears in the grid; each must appear
  // exactly once. KeyAt gives kFirstNoKey for a column or row outside the grid.
  std::array<int, kFirstNoKey> seen{};
  for (int column = 0; column < kGridColumns; ++column)
    for (int row = 0; row < kGridRows; ++row)
      if (const uint8_t key = KeyAt(column, row); key != kFirstNoKey) ++seen[key];
  for (int key = 0; key < kFirstNoKey; ++key) EXPECT_EQ(seen[static_cast<size_t>(key)], 1) << "key " << key;
  EXPECT_EQ(KeyAt(-1, 0), kFirstNoKey);
  EXPECT_EQ(KeyAt(kGridColumns, 0), kFirstNoKey);
  EXPECT_EQ(KeyAt(0, kGridRows), kFirstNoKey);
}

TEST_F(ProfileLoadingTest, EachKindKeepsItsOwnProfileFolder) {
  CKestroMouseDevice mouse;
  // The mouse page is given 4 lights in the "mouse" folder, so its profile lands apart from the
  // keyboard's.
  SetUpPage(mouse, "mouse", 4);
  ASSERT_EQ(mouse.LoadCurrentProfile(), 1);
  ASSERT_EQ(keyboard.LoadCurrentProfile(), 1);
  EXPECT_EQ(fs::path(mouse.GetProfilePath()).parent_path(), home / "KORU7315" / "mouse");
  EXPECT_NE(fs::path(keyboard.GetProfilePath()).parent_path(), fs::path(mouse.GetProfilePath()).parent_path());
  // The mouse template's spectrum runs on the mouse's own table.
  Animate(mouse, 40);
  // After 40 ticks, light 0 is no longer dark.
  EXPECT_NE(mouse.Frame().Get(0), LightFrameEntry{});
}

TEST_F(ProfileLoadingTest, WithoutADeviceFolderNothingIsLoaded) {
  CKestroKeyboardDevice page;
  // A folder name that climbs out of the data home makes both loads return 0 and creates nothing
  // there.
  SetUpPage(page, "../escape", 4);
  EXPECT_EQ(page.LoadCurrentProfile(), 0);
  EXPECT_EQ(page.LoadProfileToPage(), 0);
  EXPECT_FALSE(fs::exists(home / "escape"));
}

TEST(LightInfoWordsTest, TheLightingRecordTravelsAsFiveWords) {
  CKestroUSBDevice page;
  const LightInfoData info{.selectItem = 1,
                           .light = 2,
                           .speed = 3,
                           .fx = 4,
                           .multiColor = 5,
                           .red = 6,
                           .green = 7,
                           .blue = 8,
                           .voiceSensitivity = 17};
  page.SetLightInfo(info);
  const auto words = page.GetLightInfoWords();
  // words[0] packs selectItem, light, speed and fx into bytes from low to high, so 1, 2, 3 and 4
  // give 0x04030201. words[4] carries voiceSensitivity. Reading the words back with
  // SetLightInfoWords gives a record equal to the original.
  EXPECT_EQ(words[0], 0x04030201u);
  EXPECT_EQ(words[4], 17u);
  CKestroUSBDevice other;
  other.SetLightInfoWords(words);
  EXPECT_EQ(other.GetLightInfo(), info);
}

}  // namespace
