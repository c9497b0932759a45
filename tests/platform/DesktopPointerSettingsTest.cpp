// The pointer values on the desktops: the INI changes KDE's files get, the
// gsettings commands GNOME gets (through a stand-in tool), and which backend
// a desktop gets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/DesktopPointerSettings.h"
#include "tests/support/TempFolder.h"

namespace koru::test {
namespace {

// Reads the whole file into a string; a missing file gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DesktopPointerSettingsTest, AnIniValueIsSetWithEveryOtherLineKept) {
  const struct {
    const char* name;
    const char* before;
    const char* after;
  } cases[] = {
      {"empty file", "", "[Mouse]\nSpeed=2\n"},
      {"replaced in its group", "[Mouse]\nSpeed=1\nOther=x\n", "[Mouse]\nSpeed=2\nOther=x\n"},
      {"added at the group's end", "[Mouse]\nOther=x\n\n[Keyboard]\nSpeed=9\n",
       "[Mouse]\nOther=x\nSpeed=2\n\n[Keyboard]\nSpeed=9\n"},
      {"group added", "# comment\n[Keyboard]\nSpeed=9", "# comment\n[Keyboard]\nSpeed=9\n\n[Mouse]\nSpeed=2\n"},
      {"a marked key keeps its mark", "[Mouse]\nSpeed[$i]=1\n", "[Mouse]\nSpeed[$i]=2\n"},
      {"a longer name is another key", "[Mouse]\nSpeedy=1\n", "[Mouse]\nSpeedy=1\nSpeed=2\n"},
      {"a nested group is another group", "[Mouse][Extra]\nSpeed=1\n", "[Mouse][Extra]\nSpeed=1\n\n[Mouse]\nSpeed=2\n"},
  };
  // SetIniValue works on text alone. It replaces the key inside [Mouse], appends it after that
  // group's last entry, or adds the group after a blank line, and it ends the text with a newline.
  // It keeps a [$i] mark, treats Speedy as another key and treats a header with trailing text as
  // another group.
  for (const auto& c : cases) EXPECT_EQ(SetIniValue(c.before, "Mouse", "Speed", "2"), c.after) << c.name;
}

TEST(DesktopPointerSettingsTest, KdeGetsItsFilesChangedAndIsTold) {
  TempFolder config;
  std::ofstream(config / "kdeglobals") << "[General]\nColorScheme=Dark\n\n[KDE]\nDoubleClickInterval=400\n";
  int told = 0;
  // told counts the notifications; one Apply writes both files and notifies once.
  KdePointerSettings kde(config.Path().string(), [&told] { ++told; });
  PointerValues values;
  values.speed = 15;
  values.doubleClickMs = 650;
  values.wheelLines = 7;
  values.precision = false;
  ASSERT_TRUE(kde.Apply(values));
  EXPECT_EQ(told, 1);
  // Speed 15 is written as 0.50 and precision false as a flat profile; kcminputrc did not exist
  // and is created with just [Mouse].
  EXPECT_EQ(ReadAll(config / "kcminputrc"), "[Mouse]\nXLbInptPointerAcceleration=0.50\nXLbInptAccelProfileFlat=true\n");
  EXPECT_EQ(ReadAll(config / "kdeglobals"),
            "[General]\nColorScheme=Dark\n\n[KDE]\nDoubleClickInterval=650\nWheelScrollLines=7\n");
}

TEST(DesktopPointerSettingsTest, GnomeGetsOneGsettingsCommandPerSetting) {
  TempFolder temp;
  const std::string log = temp / "calls";
  const std::string tool = temp / "gsettings";
  // The tool appends its arguments to the log, one line per call, so the log lists every gsettings
  // command in order.
  std::ofstream(tool) << "#!/bin/sh\necho \"$@\" >> '" << log << "'\n";
  ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
  GnomePointerSettings gnome(tool);
  PointerValues values;
  values.speed = 1;
  values.doubleClickMs = 50;  // below what desktops take
  ASSERT_TRUE(gnome.Apply(values));
  // Speed 1 gives -0.90; precision left at its default gives adaptive; 50 ms is raised to 100.
  EXPECT_EQ(ReadAll(log),
            "set org.gnome.desktop.peripherals.mouse speed -0.90\n"
            "set org.gnome.desktop.peripherals.mouse accel-profile adaptive\n"
            "set org.gnome.desktop.peripherals.mouse double-click 100\n");

  // The rewritten tool exits 1, so Apply reports failure; a tool that doesn't exist fails too.
  std::ofstream(tool, std::ios::trunc) << "#!/bin/sh\nexit 1\n";
  EXPECT_FALSE(gnome.Apply(values)) << "a refusing tool is a failure";
  EXPECT_FALSE(GnomePointerSettings(temp / "missing").Apply(values));
}

TEST(DesktopPointerSettingsTest, EachDesktopGetsItsOwnBackendOrNone) {
  TempFolder bin;
  std::ofstream(bin / "gsettings") << "#!/bin/sh\n";
  ASSERT_EQ(chmod((bin / "gsettings").c_str(), 0755), 0);
  // A missing directory comes first, so the lookup must go on to the second entry to find
  // gsettings.
  const std::string path = "/nonexistent:" + bin.Path().string();
  const struct {
    const char* desktops;
    const char* searchPath;
    const char* backend;  // nullptr: none
  } cases[] = {
      {"ubuntu:GNOME", path.c_str(), "GNOME"}, {"GNOME", "/nonexistent", nullptr}, {"KDE", "", "KDE"},
      {"XFCE", path.c_str(), nullptr},         {"", path.c_str(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktops);
    // GNOME is picked from a colon-separated list, but only when gsettings is found on the search
    // path. KDE needs no tool and works with an empty path. Other desktops and an empty list give
    // nullptr.
    const auto backend = MakeDesktopPointerSettings(c.desktops, c.searchPath, "/tmp", {});
    if (c.backend == nullptr) {
      EXPECT_EQ(backend, nullptr);
    } else {
      ASSERT_NE(backend, nullptr);
      EXPECT_EQ(backend->Name(), c.backend);
    }
  }
}

}  // namespace
}  // namespace koru::test
