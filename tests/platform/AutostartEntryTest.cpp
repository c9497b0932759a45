/*
 * Tests AutostartEntry, which writes, reads and deletes a desktop entry that starts the program
 * with --tray. Some tests let DefaultPath derive the file's place from HOME and XDG_CONFIG_HOME,
 * set through scoped environment overrides. Others pass an explicit path inside a temporary
 * folder. Parameterised suites cover how program paths are quoted into the Exec line and which key
 * lines make an existing entry count as off. The last test runs desktop-file-validate on a written
 * file when that tool is installed.
 */
#include "platform/AutostartEntry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace koru {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempFolder;

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the text after the first line that starts with "Exec=", or an empty string when there is
// none; rfind at position 0 only tests the prefix.
std::string ExecLine(const std::string& entry) {
  std::istringstream lines(entry);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  return {};
}

TEST(AutostartEntry, LivesInTheSessionsAutostartFolderAndComesAndGoes) {
  TempFolder home;
  // The config home is home/config here, so the entry is expected under config/autostart rather
  // than .config.
  test::ScopedXdgHomes homes(home.Path());
  const fs::path entryPath = home.Path() / "config/autostart/koru7315.desktop";
  ASSERT_EQ(fs::path(AutostartEntry::DefaultPath()), entryPath);

  const AutostartEntry entry("/usr/bin/koru7315");
  EXPECT_FALSE(entry.IsEnabled());
  ASSERT_TRUE(entry.Enable());
  EXPECT_TRUE(entry.IsEnabled());
  const std::string text = Read(entryPath);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  // This path has no reserved character, so it stands unquoted before " --tray".
  EXPECT_EQ(ExecLine(text), "/usr/bin/koru7315 --tray");
  // Written through the atomic writer: no temporary file is left beside it.
  for (const auto& item : fs::directory_iterator(entryPath.parent_path()))
    EXPECT_EQ(item.path().filename(), "koru7315.desktop");

  ASSERT_TRUE(entry.Disable());
  EXPECT_FALSE(fs::exists(entryPath));
  EXPECT_FALSE(entry.IsEnabled());
  // A second Disable with no file present still succeeds.
  EXPECT_TRUE(entry.Disable()) << "nothing left to remove is no failure";
}

TEST(AutostartEntry, AnUnsetOrRelativeConfigHomeFallsBackToTheHomeFolder) {
  TempFolder home;
  ScopedEnv homeVar("HOME", home.Path().string());
  {
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(fs::path(AutostartEntry::DefaultPath()), home.Path() / ".config/autostart/koru7315.desktop");
  }
  // A relative XDG_CONFIG_HOME is ignored just like an unset one, and the path falls back to
  // HOME/.config.
  ScopedEnv config("XDG_CONFIG_HOME", std::string("relative/config"));
  EXPECT_EQ(fs::path(AutostartEntry::DefaultPath()), home.Path() / ".config/autostart/koru7315.desktop");
}

struct ExecCase {
  const char* program;
  const char* exec;  // the Exec value as it stands in the file; "" when refused
};

class AutostartExec : public ::testing::TestWithParam<ExecCase> {};

TEST_P(AutostartExec, PutsTheProgramPathIntoTheExecLineOrRefusesIt) {
  const ExecCase& c = GetParam();
  TempFolder folder;
  const fs::path entryPath = folder.Path() / "autostart/koru7315.desktop";
  const AutostartEntry entry(c.program, entryPath.string());
  const std::string expected = c.exec;
  // An empty expected value means the path is refused: Contents is empty, Enable fails and no file
  // is created.
  if (expected.empty()) {
    EXPECT_EQ(entry.Contents(), "");
    EXPECT_FALSE(entry.Enable());
    EXPECT_FALSE(fs::exists(entryPath));
    return;
  }
  ASSERT_TRUE(entry.Enable());
  // Example: "/opt/a$b/koru7315" has a $, so it is quoted, $ gets one backslash and the string
  // escaping doubles it, giving two backslashes before $ in the file; the C++ literal writes each
  // of those twice again. Relative, empty, newline and tab paths are refused.
  EXPECT_EQ(ExecLine(Read(entryPath)), expected + " --tray");
}

// A reserved character quotes the whole path; inside the quotes " ` $ \ take a
// backslash, and the value's own string escaping doubles every backslash once
// more. A literal % is always doubled.
INSTANTIATE_TEST_SUITE_P(Paths, AutostartExec,
                         ::testing::Values(ExecCase{"/usr/bin/koru7315", "/usr/bin/koru7315"},
                                           ExecCase{"/opt/My Apps/koru7315", "\"/opt/My Apps/koru7315\""},
                                           ExecCase{"/opt/a$b/koru7315", "\"/opt/a\\\\$b/koru7315\""},
                                           ExecCase{"/opt/say\"hi\"/koru7315", "\"/opt/say\\\\\"hi\\\\\"/koru7315\""},
                                           ExecCase{"/opt/back\\slash/koru7315", "\"/opt/back\\\\\\\\slash/koru7315\""},
                                           ExecCase{"/opt/it's/koru7315", "\"/opt/it's/koru7315\""},
                                           ExecCase{"/opt/50%/koru7315", "/opt/50%%/koru7315"},
                                           ExecCase{"/opt/50% off/koru7315", "\"/opt/50%% off/koru7315\""},
                                           ExecCase{"koru7315", ""}, ExecCase{"", ""},
                                           ExecCase{"/opt/new\nline/koru7315", ""},
                                           ExecCase{"/opt/tab\tbed/koru7315", ""}));

struct SkipCase {
  const char* text;
  bool enabled;
};

class AutostartSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(AutostartSkip, CountsAsOffWhenTheSessionWasToldToSkipIt) {
  TempFolder folder;
  const fs::path entryPath = folder.Path() / "koru7315.desktop";
  Write(entryPath, GetParam().text);
  // The entry is built with an explicit path, so IsEnabled reads just this file.
  EXPECT_EQ(AutostartEntry("/usr/bin/koru7315", entryPath.string()).IsEnabled(), GetParam().enabled);
}

// Hidden=true or X-GNOME-Autostart-enabled=false in [Desktop Entry] turns the entry off, even with
// spaces around "=" and a CRLF ending; a commented-out key doesn't, and false/true values keep it
// on.
INSTANTIATE_TEST_SUITE_P(
    Entries, AutostartSkip,
    ::testing::Values(SkipCase{"[Desktop Entry]\nType=Application\nExec=koru7315 --tray\n", true},
                      SkipCase{"[Desktop Entry]\nExec=koru7315 --tray\nHidden=true\n", false},
                      SkipCase{"[Desktop Entry]\nHidden = true\r\n", false},
                      SkipCase{"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
                      SkipCase{"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
                      SkipCase{"[Desktop Entry]\n# Hidden=true\n", true},
                      // Only the main group speaks for the entry.
                      SkipCase{"[Desktop Entry]\nExec=koru7315\n[Desktop Action tray]\nHidden=true\n", true}));

TEST(AutostartEntry, SwitchingOnAgainReplacesAnEntryTheSessionHid) {
  TempFolder folder;
  const fs::path entryPath = folder.Path() / "autostart/koru7315.desktop";
  Write(entryPath, "[Desktop Entry]\nExec=/old/place/koru7315 --tray\nHidden=true\n");
  const AutostartEntry entry("/usr/bin/koru7315", entryPath.string());
  ASSERT_FALSE(entry.IsEnabled());
  // Enable rewrites the hidden entry, so both the old Exec path and Hidden=true are gone
  // afterwards.
  ASSERT_TRUE(entry.Enable());
  EXPECT_TRUE(entry.IsEnabled());
  EXPECT_EQ(ExecLine(Read(entryPath)), "/usr/bin/koru7315 --tray");
}

TEST(AutostartEntry, WhatIsNoEntryFileIsOffAndAFolderThatCannotBeMadeFailsTheSwitch) {
  TempFolder folder;
  // A folder where the file should be is no entry.
  fs::create_directories(folder.Path() / "autostart/koru7315.desktop");
  // A directory at the entry's path reads as off.
  EXPECT_FALSE(AutostartEntry("/usr/bin/koru7315", folder / "autostart/koru7315.desktop").IsEnabled());
  // The autostart folder's place is taken by a file.
  Write(folder.Path() / "blocked", "x");
  const AutostartEntry blocked("/usr/bin/koru7315", folder / "blocked/koru7315.desktop");
  // A regular file sits where the autostart folder should be, so the folder can't be made and
  // Enable fails.
  EXPECT_FALSE(blocked.Enable());
  EXPECT_FALSE(blocked.IsEnabled());
  // Without a home folder there is nowhere to write.
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  // With HOME and XDG_CONFIG_HOME both unset, DefaultPath is empty; Enable and IsEnabled then
  // fail, while Disable succeeds because nothing is there to remove.
  EXPECT_EQ(AutostartEntry::DefaultPath(), "");
  const AutostartEntry homeless("/usr/bin/koru7315");
  EXPECT_FALSE(homeless.Enable());
  EXPECT_FALSE(homeless.IsEnabled());
  EXPECT_TRUE(homeless.Disable());
}

TEST(AutostartEntry, TheEntryIsAValidDesktopFile) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs desktop-file-validate (desktop-file-utils)";
  TempFolder folder;
  const fs::path entryPath = folder.Path() / "koru7315.desktop";
  // The path has a space, a $ and a %, so quoting, backslash escaping and %% doubling all go
  // through the validator.
  ASSERT_TRUE(AutostartEntry("/opt/My $Apps/50%/koru7315", entryPath.string()).Enable());
  const std::string command = "desktop-file-validate '" + entryPath.string() + "' 2>&1";
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose gives the tool's exit status; any printed warning also fails the check below, even
    // with status 0.
    EXPECT_EQ(::pclose(pipe), 0) << output << Read(entryPath);
  }
  EXPECT_EQ(output, "") << Read(entryPath);
}

}  // namespace
}  // namespace koru
