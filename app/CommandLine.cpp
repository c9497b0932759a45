/*
 * Turns the arguments that Qt leaves into a CommandLine, and answers the requests that end the
 * program before it runs. ParseCommandLine reads from left to right and stops at the first --help,
 * --version or error, so nothing after it is checked. AnswerCommandLine then prints the matching
 * text and gives the exit status, or nullopt when the line says Run.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <string_view>

namespace koru {
namespace {

constexpr std::string_view kSimulate = "--simulate";
constexpr std::string_view kOpenRgb = "--openrgb";
// The port that a bare "--openrgb" takes, with no "=PORT" after it.
constexpr std::uint16_t kOpenRgbDefaultPort = 6742;

// 1 to 65535 in decimal digits only.
std::optional<std::uint16_t> ParsePort(std::string_view text) {
  // Five digits at most keeps the sum below 100000, so it cannot overflow. "65536" passes this
  // test and is refused below. Leading zeros are allowed: "007" is read as 7.
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + unsigned(ch - '0');
  }
  // Zero is refused too: "0" and "00000" both give nullopt.
  if (value == 0 || value > 65535) return std::nullopt;
  return std::uint16_t(value);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // A later option overwrites an earlier one: "--openrgb=80 --openrgb" ends with port 6742, and a
  // second --simulate replaces the first list.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::Action::Help;
      // Returning here leaves every later argument unread, even an unknown one. An unknown option
      // before --help still returns Error first.
      return line;
    }
    if (argument == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    }
    if (argument == "--tray") {
      line.startInTray = true;
    } else if (argument == kOpenRgb) {
      line.openRgbPort = kOpenRgbDefaultPort;
    } else if (argument.starts_with(std::string(kOpenRgb) + "=")) {
      // "--openrgb=" with nothing after it gives an empty text, which ParsePort refuses.
      line.openRgbPort = ParsePort(std::string_view(argument).substr(kOpenRgb.size() + 1));
      if (!line.openRgbPort) {
        line.action = CommandLine::Action::Error;
        line.error = "--openrgb needs a port from 1 to 65535";
        return line;
      }
    } else if (argument == kSimulate) {
      // The separate form takes the next argument whatever it is: "--simulate --tray" sets the
      // list to "--tray".
      if (i + 1 >= arguments.size()) {
        line.action = CommandLine::Action::Error;
        line.error = "--simulate needs a list of devices";
        return line;
      }
      line.simulate = arguments[++i];
    } else if (argument.starts_with(std::string(kSimulate) + "=")) {
      // "--simulate=" keeps an empty list here and is not an error; the list is only checked when
      // it is used.
      line.simulate = argument.substr(kSimulate.size() + 1);
    } else {
      line.action = CommandLine::Action::Error;
      // A lone "-" also counts as an unknown option, because it starts with "-".
      line.error =
          argument.starts_with("-") ? "unknown option '" + argument + "'" : "unexpected argument '" + argument + "'";
      return line;
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: koru7315 [--simulate LIST] [--tray] [--openrgb[=PORT]] [--help] [--version]\n"
         "\n"
         "Configures the keyboard, mouse, mouse pad and headset of one maker.\n"
         "\n"
         "  --simulate LIST  plug simulated devices instead of looking for real ones;\n"
         "                   LIST is a comma-separated list of keyboard, keyboard-receiver,\n"
         "                   mouse, mouse-receiver, mousepad, headset, all or none\n"
         "                   (also: the environment variable KORU_SIMULATE)\n"
         "  --tray           start hidden in the tray, as when the desktop session starts\n"
         "                   the program (also: KORU_START_IN_TRAY=1)\n"
         "  --openrgb[=PORT] let OpenRGB SDK clients drive the devices, on the loopback\n"
         "                   address only (port 6742 unless given; also the settings)\n"
         "  --help           print this text and exit\n"
         "  --version        print the version and exit\n"
         "\n"
         "Without --simulate, all four devices are simulated when no real one is present.\n";
}

std::string VersionText() { return "koru7315 " KORU_VERSION "\n"; }

std::optional<int> AnswerCommandLine(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::Run:
      return std::nullopt;
    case CommandLine::Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Error:
      std::fprintf(stderr, "koru7315: %s\n\n%s", line.error.c_str(), UsageText().c_str());
      return 2;
  }
  // Reached only for an Action value outside the four the switch names.
  return std::nullopt;
}

}  // namespace koru
