/*
 * Checks the folder lookups against a temporary home. Absolute XDG data and config values are
 * used, and other values give way to the home folder's defaults. Folders are made as they are
 * asked for, and one that cannot be made comes back empty. A subfolder is taken from the first
 * root in an ordered list that holds it.
 */
#include "platform/KnownFolders.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/platform_qt/QtTestSupport.h"
#include "tests/support/SourceDir.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempFolder;

TEST(KnownFolders, DataAndConfigFoldersFollowXdgAndAreCreatedOnDemand) {
  TempFolder home;
  // HOME points at the temporary folder so that the fallback paths checked after the inner block
  // land inside it.
  ScopedEnv homeVar("HOME", home.Path().string());
  {
    test::ScopedXdgHomes homes(home.Path() / "data", home.Path() / "conf");
    EXPECT_EQ(LocalAppDataFolder(), home / "data");
    EXPECT_EQ(UserConfigFolder(), home / "conf/KORU7315");
    EXPECT_TRUE(fs::is_directory(home / "data"));
    EXPECT_TRUE(fs::is_directory(home / "conf/KORU7315"));
  }
  // Unset or relative XDG values fall back to the home folder's defaults.
  ScopedEnv data("XDG_DATA_HOME", std::string("relative/data"));
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(LocalAppDataFolder(), home / ".local/share");
  EXPECT_EQ(UserConfigFolder(), home / ".config/KORU7315");
}

TEST(KnownFolders, AFolderThatCannotBeCreatedIsEmpty) {
  TempFolder home;
  std::ofstream(home / "file") << "x";
  // Both XDG values lie below a regular file, so no directory can be made there, and each lookup
  // must give an empty string rather than a path.
  test::ScopedXdgHomes homes(home.Path() / "file/below", home.Path() / "file/below");
  EXPECT_EQ(LocalAppDataFolder(), "");
  EXPECT_EQ(UserConfigFolder(), "");
}

TEST(KnownFolders, TheFirstRootThatHasTheSubfolderWins) {
  TempFolder roots;
  fs::create_directories(roots / "a/skin");
  fs::create_directories(roots / "b/skin");
  fs::create_directories(roots / "b/Font");
  const std::vector<std::string> order = {roots / "missing", roots / "a", roots / "b"};
  EXPECT_EQ(FindProgramSubfolder("skin", order), roots / "a/skin");
  EXPECT_EQ(FindProgramSubfolder("Font", order), roots / "b/Font");
  EXPECT_EQ(FindProgramSubfolder("DefaultData", order), "");
}

TEST(KnownFolders, TheSourceTreeGivenToTestsHoldsTheFactoryData) {
  EXPECT_EQ(fs::path(ProgramSubfolder("DefaultData")), fs::path(test::SourceDir()) / "DefaultData");
}

}  // namespace
}  // namespace koru
