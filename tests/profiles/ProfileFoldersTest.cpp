/*
 * Tests where the user and device data folders are placed from XDG_DATA_HOME or HOME, and which
 * temporary save files start-up removes. Also checks that factory templates resolve to the source
 * tree when tests run from the build tree. The TempFolderTest fixture points the XDG variables
 * under root_.
 */
#include "ProfileTestSupport.h"

#include "profiles/ProfileFolders.h"

#include <chrono>
#include <optional>

namespace koru::test {
namespace {

using ProfileFoldersTest = TempFolderTest;

TEST_F(ProfileFoldersTest, DataFolderFollowsXdgDataHome) {
  EXPECT_EQ(UserDataFolder(), root_ + "/share/KORU7315/");
  // DeviceDataFolder also creates the folder, as the directory check shows.
  EXPECT_EQ(DeviceDataFolder("keyboard"), root_ + "/share/KORU7315/keyboard/");
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/share/KORU7315/keyboard"));
}

// A relative XDG_DATA_HOME is treated like an unset one, both falling back to HOME/.local/share.
TEST_F(ProfileFoldersTest, WithoutXdgDataHomeTheHomeFolderIsUsed) {
  ScopedEnv home("HOME", root_);
  {
    ScopedEnv relative("XDG_DATA_HOME", std::string("relative/ignored"));
    EXPECT_EQ(UserDataFolder(), root_ + "/.local/share/KORU7315/");
  }
  ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(UserDataFolder(), root_ + "/.local/share/KORU7315/");
}

// Only ".tmp-" files inside the device, user data or config folders are removed. A file under
// root_/share outside them is kept, and so is the plain p.Json.
TEST_F(ProfileFoldersTest, StartUpClearsTemporaryFilesOfKilledSavesInOurFoldersOnly) {
  // The fixture's XDG_CONFIG_HOME is root_/config.
  const std::string device = DeviceDataFolder("mouse");
  const std::string config = root_ + "/config/KORU7315/";
  std::filesystem::create_directories(config);
  const std::string left[] = {device + "p.Json.tmp-Ab12Cd", UserDataFolder() + "ProfileList.ini.tmp-Ef34Gh",
                              config + "KORU7315.ini.tmp-Ij56Kl"};
  const std::string kept[] = {device + "p.Json", root_ + "/share/other.Json.tmp-Mn78Op",
                              device + "fresh.Json.tmp-Qr90St"};
  for (const std::string& path : left) WriteFile(path, "x");
  for (const std::string& path : kept) WriteFile(path, "x");
  const std::time_t now = std::time(nullptr);
  // Everything written just now; a start two minutes later finds all but the fresh one stale.
  std::filesystem::last_write_time(kept[2], std::filesystem::file_time_type::clock::now() + std::chrono::minutes(2));
  // The count returned is the number of files removed: the three in "left".
  EXPECT_EQ(RemoveStaleSaveFiles(now + 120), 3);
  for (const std::string& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST(FactoryFolder, IsTheSourceTreesWhenRunningFromTheBuildTree) {
  ASSERT_EQ(FactoryDataFolder(), FactoryFolder());
  EXPECT_TRUE(std::filesystem::exists(DefaultTemplatePath("keyboard")));
  EXPECT_EQ(DefaultTemplatePath("HD"), FactoryFolder() + "HD.Json");
}

}  // namespace
}  // namespace koru::test
