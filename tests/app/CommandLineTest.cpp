/*
 * Checks ParseCommandLine on argument lists: the action, the --simulate value, the tray flag and
 * the OpenRGB port. It also checks that the usage and version texts hold the expected words and
 * that the autostart entry's Exec line parses to a start in the tray. A parameterised suite runs
 * the general cases through one set of expectations, and a plain loop covers the port. Error text
 * must be present exactly when the action is Error.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/AutostartEntry.h"

namespace {

using koru::CommandLine;

// tray defaults to false, so most cases leave it out.
struct LineCase {
  std::vector<std::string> arguments;
  CommandLine::Action action;
  std::optional<std::string> simulate;
  bool tray = false;
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, Parses) {
  const LineCase& c = GetParam();
  const CommandLine line = koru::ParseCommandLine(c.arguments);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.simulate, c.simulate);
  EXPECT_EQ(line.startInTray, c.tray);
  // Ties the error text to the action: non-empty exactly for Error.
  EXPECT_EQ(line.error.empty(), c.action != CommandLine::Action::Error);
}

using A = CommandLine::Action;
// The cases show that --help wins over a valid --simulate, but an unknown option before --help
// still gives Error. A bare --simulate with no value, a stray word and "=value" after --help or
// --tray are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(LineCase{{}, A::Run, std::nullopt}, LineCase{{"--simulate", "mouse"}, A::Run, "mouse"},
                      LineCase{{"--simulate=all"}, A::Run, "all"},
                      // The list is checked when the devices are chosen, with the variable's.
                      LineCase{{"--simulate=toaster"}, A::Run, "toaster"}, LineCase{{"--help"}, A::Help, std::nullopt},
                      LineCase{{"-h"}, A::Help, std::nullopt}, LineCase{{"--version"}, A::Version, std::nullopt},
                      LineCase{{"--simulate", "none", "--help"}, A::Help, "none"},
                      LineCase{{"--simulate"}, A::Error, std::nullopt},
                      LineCase{{"--frobnicate"}, A::Error, std::nullopt},
                      LineCase{{"--help=yes"}, A::Error, std::nullopt}, LineCase{{"stray"}, A::Error, std::nullopt},
                      LineCase{{"--bogus", "--help"}, A::Error, std::nullopt},
                      // The desktop session's autostart entry starts the program hidden in the tray.
                      LineCase{{"--tray"}, A::Run, std::nullopt, true},
                      LineCase{{"--simulate", "all", "--tray"}, A::Run, "all", true},
                      LineCase{{"--tray=yes"}, A::Error, std::nullopt}));

// A bare --openrgb gives 6742. Values 1 to 65535 are accepted, while 0, values too large,
// negatives, an empty value and trailing letters are refused.
TEST(CommandLineOpenRgb, PortIsTheDefaultOrAValidNumber) {
  struct Case {
    std::vector<std::string> arguments;
    koru::CommandLine::Action action;
    std::optional<std::uint16_t> port;
  };
  using A = koru::CommandLine::Action;
  const Case cases[] = {
      {{}, A::Run, std::nullopt},
      {{"--openrgb"}, A::Run, 6742},
      {{"--openrgb=7000"}, A::Run, 7000},
      {{"--openrgb=65535", "--tray"}, A::Run, 65535},
      {{"--openrgb=0"}, A::Error, {}},
      {{"--openrgb=65536"}, A::Error, {}},
      {{"--openrgb=99999999999"}, A::Error, {}},
      {{"--openrgb=-1"}, A::Error, {}},
      {{"--openrgb="}, A::Error, {}},
      {{"--openrgb=12ab"}, A::Error, {}},
  };
  for (const Case& c : cases) {
    const koru::CommandLine line = koru::ParseCommandLine(c.arguments);
    // Only the first argument is shown with a failure, which is enough to tell these cases apart.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(line.action, c.action) << shown;
    // The port is compared only for cases that run.
    if (c.action == A::Run) {
      EXPECT_EQ(line.openRgbPort, c.port) << shown;
    }
  }
}

TEST(CommandLineText, UsageNamesEveryOptionAndEverySimulatedDevice) {
  const std::string usage = koru::UsageText();
  for (const char* word : {"--simulate", "--tray", "--openrgb", "--help", "--version", "keyboard-receiver",
                           "mouse-receiver", "mousepad", "headset", "KORU_SIMULATE"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  // rfind at position 0 checks for a prefix: the version text must begin with "koru7315 ".
  EXPECT_EQ(koru::VersionText().rfind("koru7315 ", 0), 0u);
}

// The desktop session starts the program with the autostart entry's Exec line:
// what follows the program's path must be the option that starts it in the tray.
TEST(CommandLineText, TheAutostartEntryStartsTheProgramInTheTray) {
  const std::string contents = koru::AutostartEntry("/usr/bin/koru7315").Contents();
  std::istringstream lines(contents);
  std::string line;
  // Reads lines until the first one starting with "Exec=".
  while (std::getline(lines, line) && line.rfind("Exec=", 0) != 0) {
  }
  // Drops "Exec=", splits the rest at whitespace and expects the program's path first; the words
  // after it are parsed as the arguments.
  std::istringstream words(line.substr(5));
  std::vector<std::string> arguments;
  std::string word;
  words >> word;
  ASSERT_EQ(word, "/usr/bin/koru7315") << contents;
  while (words >> word) arguments.push_back(word);
  const CommandLine parsed = koru::ParseCommandLine(arguments);
  EXPECT_EQ(parsed.action, CommandLine::Action::Run) << contents;
  EXPECT_TRUE(parsed.startInTray) << contents;
}

}  // namespace
