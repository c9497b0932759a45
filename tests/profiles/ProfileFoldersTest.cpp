#include "ProfileTestSupport.h"

#include "profiles/ProfileFolders.h"

#include <chrono>
#include <optional>

namespace koru::test {
namespace {

using ProfileFoldersTest = TempFolderTest;

TEST_F(ProfileFoldersTest, DataFolderFollowsXdgDataHome) {
  EXPECT_EQ(UserDataFolder(), root_ + "/share/KORU7315/");
  EXPECT_EQ(DeviceDataFolder("keyboard"), root_ + "/share/KORU7315/keyboard/");
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/share/KORU7315/keyboard"));
}

TEST_F(ProfileFoldersTest, WithoutXdgDataHomeTheHomeFolderIsUsed) {
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", root_.c_str(), 1);
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(UserDataFolder(), root_ + "/.local/share/KORU7315/");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(UserDataFolder(), root_ + "/.local/share/KORU7315/");
  ::setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(ProfileFoldersTest, StartUpClearsTemporaryFilesOfKilledSavesInOurFoldersOnly) {
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> savedConfig = oldConfig ? std::optional<std::string>(oldConfig) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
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
  EXPECT_EQ(RemoveStaleSaveFiles(now + 120), 3);
  for (const std::string& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  if (savedConfig) ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

TEST(FactoryFolder, IsTheSourceTreesWhenRunningFromTheBuildTree) {
  ASSERT_EQ(FactoryDataFolder(), FactoryFolder());
  EXPECT_TRUE(std::filesystem::exists(DefaultTemplatePath("keyboard")));
  EXPECT_EQ(DefaultTemplatePath("HD"), FactoryFolder() + "HD.Json");
}

}  // namespace
}  // namespace koru::test
