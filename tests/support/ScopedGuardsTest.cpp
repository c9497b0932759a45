/*
 * Checks the test-support helpers. Each scoped guard must restore exactly what it found, even when
 * guards of one kind nest. TempFolder must give each instance its own directory and delete it with
 * its contents. WaitUntil must say whether its condition came true. SourceDir must take the
 * environment over the built-in path.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/hid/VirtualHidBus.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedHidBackends.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace koru::test {
namespace {

constexpr const char* kVariable = "KORU_TEST_SUPPORT_PROBE";

// An unset variable gives nullopt rather than an empty string, so EXPECT_EQ can tell absence from
// an empty value.
std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The variable is unset first so the outermost guard records absence, which the last check expects
// back.
TEST(ScopedEnv, NestedScopesEachGiveBackWhatTheyFound) {
  ::unsetenv(kVariable);
  {
    ScopedEnv outer(kVariable, std::string("outer"));
    EXPECT_EQ(Env(kVariable), "outer");
    {
      // nullopt unsets the variable, so the innermost guard records absence and must unset again
      // on exit rather than set an empty value.
      ScopedEnv inner(kVariable, std::nullopt);
      EXPECT_EQ(Env(kVariable), std::nullopt);
      {
        ScopedEnv innermost(kVariable, std::string("innermost"));
        EXPECT_EQ(Env(kVariable), "innermost");
      }
      EXPECT_EQ(Env(kVariable), std::nullopt) << "an unset variable comes back unset";
    }
    EXPECT_EQ(Env(kVariable), "outer");
  }
  EXPECT_EQ(Env(kVariable), std::nullopt) << "a variable that was absent is absent again";
}

TEST(ScopedXdgHomes, PointsBothHomesIntoTheFolderAndRestoresThem) {
  // Known starting values, one set and one unset, so the end of the test checks that both a value
  // and an absence come back.
  ScopedEnv data("XDG_DATA_HOME", std::string("/before/data"));
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  TempFolder folder;
  {
    ScopedXdgHomes homes(folder.Path());
    EXPECT_EQ(Env("XDG_DATA_HOME"), (folder.Path() / "data").string());
    EXPECT_EQ(Env("XDG_CONFIG_HOME"), (folder.Path() / "config").string());
    EXPECT_EQ(homes.DataHome(), folder.Path() / "data");
    {
      // Leaving this nested guard must bring back the outer pair, not the values from before the
      // test.
      ScopedXdgHomes nested(folder.Path() / "d2", folder.Path() / "c2");
      EXPECT_EQ(Env("XDG_DATA_HOME"), (folder.Path() / "d2").string());
      EXPECT_EQ(Env("XDG_CONFIG_HOME"), (folder.Path() / "c2").string());
    }
    EXPECT_EQ(Env("XDG_DATA_HOME"), (folder.Path() / "data").string());
    EXPECT_EQ(Env("XDG_CONFIG_HOME"), (folder.Path() / "config").string());
  }
  EXPECT_EQ(Env("XDG_DATA_HOME"), "/before/data");
  EXPECT_EQ(Env("XDG_CONFIG_HOME"), std::nullopt);
}

TEST(ScopedHidBackends, NestedScopesRestoreTheBackendsInUseBeforeThem) {
  auto first = std::make_shared<hid::VirtualHidBus>();
  auto second = std::make_shared<hid::VirtualHidBus>();
  auto third = std::make_shared<hid::VirtualHidBus>();
  const auto before = hid::Backends();
  {
    ScopedHidBackends outer({first});
    EXPECT_EQ(hid::Backends(), (std::vector<std::shared_ptr<hid::Backend>>{first}));
    {
      ScopedHidBackends inner({second, third});
      EXPECT_EQ(hid::Backends(), (std::vector<std::shared_ptr<hid::Backend>>{second, third}));
      // Set leaves previous_ alone, so leaving inner restores {first}, not {second, third}.
      inner.Set({third});
      EXPECT_EQ(hid::Backends(), (std::vector<std::shared_ptr<hid::Backend>>{third}));
    }
    EXPECT_EQ(hid::Backends(), (std::vector<std::shared_ptr<hid::Backend>>{first})) << "not the inner Set's";
  }
  EXPECT_EQ(hid::Backends(), before);
}

TEST(TempFolder, EachIsItsOwnAndGoesWithEverythingInIt) {
  std::filesystem::path kept;
  {
    TempFolder one;
    TempFolder two;
    ASSERT_TRUE(std::filesystem::is_directory(one.Path()));
    EXPECT_NE(one.Path(), two.Path());
    std::filesystem::create_directories(one.Path() / "below");
    // TempFolder's operator/ gives the file path as a string.
    std::ofstream(one / "below/file") << "x";
    kept = one.Path();
  }
  // The destructor's remove_all took the subfolder and file with the folder.
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(WaitUntil, SaysWhetherTheConditionCameTrue) {
  std::atomic<bool> set{false};
  std::thread setter([&] { set = true; });
  EXPECT_TRUE(WaitUntil([&] { return set.load(); }));
  setter.join();

  int dispatched = 0;
  // betweenPolls runs only after a failed poll. Polls see 0, 1 and 2 and fail, then see 3 and
  // succeed, so it runs exactly three times.
  EXPECT_TRUE(WaitUntil([&] { return dispatched == 3; }, kWaitLimit, [&] { ++dispatched; }))
      << "what runs between polls can bring the condition about";
  EXPECT_EQ(dispatched, 3) << "polling stops once the condition holds";

  // A condition that never holds gives false once the 1 ms limit has passed, instead of hanging.
  EXPECT_FALSE(WaitUntil([] { return false; }, std::chrono::milliseconds(1)));
}

TEST(SourceDir, TheEnvironmentWinsAndTheBuiltInTreeHoldsTheData) {
  {
    ScopedEnv source("KORU_SOURCE_DIR", std::string("/elsewhere"));
    EXPECT_EQ(SourceDir(), "/elsewhere");
    EXPECT_EQ(SkinDir(), "/elsewhere/skin");
  }
  // With the variable unset, SourceDir falls back to the built-in path, which must hold the real
  // skin and DefaultData folders.
  ScopedEnv unset("KORU_SOURCE_DIR", std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(SkinDir()));
  EXPECT_TRUE(std::filesystem::is_directory(SourceDir() + "/DefaultData"));
}

}  // namespace
}  // namespace koru::test
