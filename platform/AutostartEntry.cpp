/*
 * Builds, checks and removes the session's autostart entry for the program. Contents writes a
 * fixed [Desktop Entry] text whose Exec line is the program path escaped by DesktopExecArgument.
 * Enable creates the folder and saves that text through WriteFileAtomically. IsEnabled reads the
 * file back and scans it for the keys that tell the session to skip it, and Disable removes the
 * file.
 */
#include "platform/AutostartEntry.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

// The option that starts the program hidden in the tray (app/CommandLine).
constexpr std::string_view kTrayOption = "--tray";
// An entry is a few hundred bytes; anything much longer is not ours to parse.
constexpr std::streamsize kLongestEntry = 64 * 1024;

// The cast keeps UTF-8 bytes (0x80 and up) from counting as control characters where char is
// signed.
bool HasControlCharacter(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// Also strips CR, so files with CRLF line ends parse the same; an all-blank line gives an empty
// view.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Whether the [Desktop Entry] group marks the entry as one the session skips.
bool SaysSkip(std::istream& in) {
  // Only keys under [Desktop Entry] count, and any other group header turns them off until that
  // header appears again. The scan stops at the first skip key, and a key or value with a
  // different case, such as "True", does not count.
  bool inMainGroup = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[') {
      inMainGroup = text == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(text.substr(0, equals));
    const std::string_view value = Trimmed(text.substr(equals + 1));
    if (key == "Hidden" && value == "true") return true;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return true;
  }
  return false;
}

}  // namespace

std::string DesktopExecArgument(std::string_view argument) {
  if (argument.empty() || HasControlCharacter(argument)) return {};
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  const bool quoted = argument.find_first_of(kReserved) != std::string_view::npos;
  std::string quoting;
  if (quoted) quoting += '"';
  for (const char c : argument) {
    // Inside double quotes, these four characters get a backslash.
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) quoting += '\\';
    // A "%" is doubled whether or not the argument is quoted.
    if (c == '%') quoting += '%';
    quoting += c;
  }
  if (quoted) quoting += '"';
  // The value is a string: its own escape rule comes on top of the quoting's.
  std::string value;
  // Example: "/opt/a b$" holds a space and "$", so it becomes "/opt/a b\$" in quotes, and then
  // "/opt/a b\\$" in quotes once the backslash is doubled here.
  for (const char c : quoting) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

AutostartEntry::AutostartEntry(std::string program, std::string entryPath)
    : program_(std::move(program)), entryPath_(std::move(entryPath)) {}

std::string AutostartEntry::DefaultPath() {
  const std::string config = UserConfigHome();
  return config.empty() ? std::string() : config + "/autostart/koru7315.desktop";
}

AutostartEntry AutostartEntry::ForThisProgram() {
  const std::string folder = ExecutableFolder();
  return AutostartEntry(folder.empty() ? std::string() : folder + "/koru7315");
}

std::string AutostartEntry::Contents() const {
  // A relative or empty program path gives no entry, so Enable refuses it.
  if (program_.empty() || program_.front() != '/') return {};
  const std::string exec = DesktopExecArgument(program_);
  if (exec.empty()) return {};
  std::ostringstream text;
  text << "[Desktop Entry]\n"
       << "Type=Application\n"
       << "Name=KORU7315\n"
       << "Comment=Keeps the keyboard, mouse, mouse pad and headset settings at hand in the tray\n"
       << "Exec=" << exec << ' ' << kTrayOption << "\n"
       << "Icon=" KORU_APP_ID "\n"
       << "Terminal=false\n"
       << "X-GNOME-Autostart-enabled=true\n";
  return text.str();
}

bool AutostartEntry::IsEnabled() const {
  std::error_code error;
  // is_regular_file follows links; a missing path, a folder or an error all count as off.
  if (entryPath_.empty() || !fs::is_regular_file(entryPath_, error)) return false;
  std::ifstream file(entryPath_, std::ios::binary);
  if (!file) return false;
  // Only the first kLongestEntry bytes are judged; gcount trims the buffer to what was actually
  // read.
  std::string head(static_cast<size_t>(kLongestEntry), '\0');
  file.read(head.data(), kLongestEntry);
  head.resize(static_cast<size_t>(file.gcount()));
  std::istringstream lines(head);
  return !SaysSkip(lines);
}

bool AutostartEntry::Enable() const {
  const std::string text = Contents();
  if (text.empty()) {
    DebugOutput("autostart: the program path '" + program_ + "' cannot be started from an entry");
    return false;
  }
  if (entryPath_.empty()) return false;
  if (!EnsureFolder(fs::path(entryPath_).parent_path().string())) return false;
  return WriteFileAtomically(entryPath_, text);
}

bool AutostartEntry::Disable() const {
  // With no path there is nothing to remove, so this counts as disabled.
  if (entryPath_.empty()) return true;
  std::error_code error;
  fs::remove(entryPath_, error);
  // remove's error is ignored; the result is whether anything is left at the path. symlink_status
  // does not follow links, so a leftover link counts as still there.
  return fs::symlink_status(entryPath_, error).type() == fs::file_type::not_found;
}

}  // namespace koru
