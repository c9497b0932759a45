#pragma once
// The program's own command line: --help, --version, --simulate LIST, --tray and --openrgb[=PORT].
// Qt's options (-platform, -display, ...) are taken out by Qt before this
// reads what is left.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace koru {

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  std::optional<std::string> simulate;       // the list as given; checked when chosen
  bool startInTray = false;                  // start hidden in the tray (the desktop session's autostart)
  std::optional<std::uint16_t> openRgbPort;  // --openrgb: serve OpenRGB clients on this loopback port
  std::string error;                         // with Action::Error
};

// The first --help or --version wins over everything after it; anything the
// program does not know is an error rather than ignored.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
std::string UsageText();
std::string VersionText();

// Prints what the command line asks for: usage or version on standard output
// (exit status 0), an error with the usage on standard error (2). Nullopt when
// the program should run.
std::optional<int> AnswerCommandLine(const CommandLine& line);

}  // namespace koru
