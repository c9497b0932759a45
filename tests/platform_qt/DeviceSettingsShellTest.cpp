/*
 * Checks how FindDeviceSettingsCommand picks a settings program from the desktop list and a search
 * path, and that OpenDeviceSettings actually launches it. Each case builds a temporary folder of
 * stub scripts, so only the listed programs exist and are executable.
 */
#include "platform/qt/DeviceSettingsShell.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/platform_qt/QtTestSupport.h"

namespace koru {
namespace {

struct ShellCase {
  const char* what;
  std::vector<std::string> installed;
  const char* desktops;
  DeviceSettingsPage page;
  // A null program means no command may be found.
  const char* program;  // null: none
  std::vector<std::string> arguments;
};

TEST(DeviceSettingsShell, TheCurrentDesktopsToolComesFirstThenAnyKnownOne) {
  const ShellCase cases[] = {
      {"GNOME keyboard",
       {"gnome-control-center", "systemsettings"},
       "GNOME",
       DeviceSettingsPage::Keyboard,
       "gnome-control-center",
       {"keyboard"}},
      {"Plasma mouse",
       {"gnome-control-center", "systemsettings"},
       "KDE",
       DeviceSettingsPage::Mouse,
       "systemsettings",
       {"kcm_mouse"}},
      {"Ubuntu session names",
       {"gnome-control-center"},
       "ubuntu:GNOME",
       DeviceSettingsPage::Mouse,
       "gnome-control-center",
       {"mouse"}},
      {"Xfce has a program per page",
       {"xfce4-keyboard-settings", "xfce4-mouse-settings"},
       "XFCE",
       DeviceSettingsPage::Mouse,
       "xfce4-mouse-settings",
       {}},
      {"unknown desktop, a known tool",
       {"systemsettings"},
       "Sway",
       DeviceSettingsPage::Keyboard,
       "systemsettings",
       {"kcm_keyboard"}},
      {"nothing installed", {}, "GNOME", DeviceSettingsPage::Keyboard, nullptr, {}},
  };
  for (const ShellCase& c : cases) {
    test::TempFolder bin;
    for (const std::string& program : c.installed) {
      std::ofstream(bin / program) << "#!/bin/sh\n";
      ::chmod((bin / program).c_str(), 0755);
    }
    // A file that is present but not executable must never be chosen.
    std::ofstream(bin / "cinnamon-settings") << "not executable";
    // The missing folder comes first to show that nonexistent path entries are skipped.
    const std::string searchPath = "/nonexistent:" + bin.Path().string();
    const std::optional<ShellCommand> command = FindDeviceSettingsCommand(c.page, c.desktops, searchPath);
    if (!c.program) {
      EXPECT_EQ(command, std::nullopt) << c.what;
      continue;
    }
    ASSERT_TRUE(command) << c.what;
    // The program is the full path inside the temporary folder, not a bare name.
    EXPECT_EQ(command->program, bin / c.program) << c.what;
    EXPECT_EQ(command->arguments, c.arguments) << c.what;
  }
}

// The stub writes its first argument to a marker file. The tool runs detached, so the test polls
// events until the marker reads "mouse" instead of relying on the call's return.
TEST(DeviceSettingsShell, OpeningStartsTheToolDetached) {
  test::TempFolder bin;
  const std::string marker = bin / "started";
  std::ofstream(bin / "gnome-control-center") << "#!/bin/sh\necho \"$1\" > '" << marker << "'\n";
  ::chmod((bin / "gnome-control-center").c_str(), 0755);
  test::ScopedEnv path("PATH", bin.Path().string() + ":/usr/bin:/bin");
  test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::string("GNOME"));
  ASSERT_TRUE(OpenDeviceSettings(DeviceSettingsPage::Mouse));
  ASSERT_TRUE(test::ProcessEventsUntil([&] {
    std::ifstream file(marker);
    std::string word;
    return file >> word && word == "mouse";
  }));
}

TEST(DeviceSettingsShell, WithoutAToolNothingStarts) {
  test::TempFolder empty;
  // With PATH holding only an empty folder, no tool can be found and nothing is started.
  test::ScopedEnv path("PATH", empty.Path().string());
  EXPECT_FALSE(OpenDeviceSettings(DeviceSettingsPage::Keyboard));
}

}  // namespace
}  // namespace koru
