/*
 * Applies PointerValues to the desktop. GNOME gets one child "gsettings set" run per value. KDE
 * gets its INI files edited line by line through SetIniValue, saved with WriteFileAtomically, and
 * then a notify callback. MakeDesktopPointerSettings picks the backend from the desktop list and
 * the search path, or returns none.
 */
#include "platform/DesktopPointerSettings.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/DebugOutput.h"

#include <unistd.h>

namespace koru {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Empty pieces are kept: "a::b" gives "a", "", "b", and "a:" gives "a", "".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Out-of-range values move to the nearer end: 50 ms gives 100 ms, and 9000 ms gives 5000 ms.
int DoubleClick(const PointerValues& v) { return std::clamp(v.doubleClickMs, 100, 5000); }
int WheelLines(const PointerValues& v) { return std::clamp(v.wheelLines, 1, 100); }

// Reads a text file whole; empty when it is missing.
bool ReadText(const std::string& path, std::string& out) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as empty, so it gets created. One that exists but cannot be opened fails,
  // so it is not overwritten.
  if (!in) return access(path.c_str(), F_OK) != 0;  // missing is fine, unreadable is not
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

bool SetValues(const std::string& path, std::string_view group,
               const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text;
  if (!ReadText(path, text)) {
    DebugOutput("pointer settings: cannot read " + path);
    return false;
  }
  // Each key is applied to the text left by the previous one, and the file is written once.
  for (const auto& [key, value] : values) text = SetIniValue(text, group, key, value);
  if (WriteFileAtomically(path, text)) return true;
  DebugOutput("pointer settings: cannot write " + path);
  return false;
}

}  // namespace

// Example: 1 gives -0.9, 10 gives 0 and 20 gives 1.0. Values outside 1..20 count as the nearer
// end.
double DesktopSpeed(int speed) { return (std::clamp(speed, 1, 20) - 10) / 10.0; }

std::vector<std::vector<std::string>> GnomePointerSettings::Commands(const PointerValues& v) {
  return {
      {"set", kSchema, "speed", Number(DesktopSpeed(v.speed))},
      {"set", kSchema, "accel-profile", v.precision ? "adaptive" : "flat"},
      {"set", kSchema, "double-click", std::to_string(DoubleClick(v))},
  };
}

bool GnomePointerSettings::Apply(const PointerValues& values) {
  // GNOME has no setting for the lines of a wheel notch or page scrolling.
  DebugOutput("pointer settings: GNOME keeps its own wheel scrolling");
  // Every command runs even after one fails; the result reports whether all of them succeeded.
  bool all = true;
  for (const auto& arguments : Commands(values)) {
    ChildProcess tool;
    bool ok = tool.Start(program_, arguments);
    // A tool still running after 5 s is ended with 500 ms patience and counts as failed.
    if (ok && !tool.WaitFor(std::chrono::seconds(5))) {
      tool.End(std::chrono::milliseconds(500));
      ok = false;
    }
    // ExitStatus is empty when the tool never started, and empty does not compare equal to 0.
    ok = ok && tool.ExitStatus() == 0;
    if (!ok) DebugOutput("pointer settings: gsettings " + arguments[2] + " failed");
    all = all && ok;
  }
  return all;
}

bool KdePointerSettings::Apply(const PointerValues& v) {
  if (folder_.empty()) {
    DebugOutput("pointer settings: no configuration folder");
    return false;
  }
  if (v.pageScroll) DebugOutput("pointer settings: KDE has no page scrolling; the wheel lines apply");
  const std::string folder = folder_.back() == '/' ? folder_ : folder_ + "/";
  const bool input = SetValues(folder + "kcminputrc", "Mouse",
                               {{"XLbInptPointerAcceleration", Number(DesktopSpeed(v.speed))},
                                {"XLbInptAccelProfileFlat", v.precision ? "false" : "true"}});
  const bool globals = SetValues(
      folder + "kdeglobals", "KDE",
      {{"DoubleClickInterval", std::to_string(DoubleClick(v))}, {"WheelScrollLines", std::to_string(WheelLines(v))}});
  // The notify callback runs when either file was written, so a partial change still reaches the
  // desktop; the result is true only when both were written.
  if ((input || globals) && notify_) notify_();
  return input && globals;
}

std::string SetIniValue(std::string_view text, std::string_view group, std::string_view key, std::string_view value) {
  // Appended piece by piece: GCC's -O3 warns (wrongly) about `"text" + std::string`.
  std::string header("[");
  header.append(group).append("]");
  std::string line(key);
  line.append("=").append(value);
  std::vector<std::string> lines = Split(text, '\n');
  // Splitting "a\n" gives "a", "" and the empty tail is dropped; text without a final break keeps
  // its last line. The output always ends in a break.
  const bool endsWithBreak = !text.empty() && text.back() == '\n';
  if (endsWithBreak || text.empty()) lines.pop_back();
  const auto trimmed = [](const std::string& l) {
    const size_t first = l.find_first_not_of(" \t\r");
    const size_t last = l.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : l.substr(first, last - first + 1);
  };
  size_t at = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    // Header lines are compared after trimming, with exact case, and the first match wins.
    if (trimmed(lines[i]) == header) {
      at = i;
      break;
    }
  }
  if (at == lines.size()) {
    // An empty line separates the new group from earlier text, except at the very start or after
    // an empty line.
    if (!lines.empty() && !trimmed(lines.back()).empty()) lines.emplace_back();
    lines.push_back(header);
    lines.push_back(line);
  } else {
    size_t end = at + 1;
    size_t lastValue = at;
    bool replaced = false;
    // The scan stops at the next group header. Blank and comment lines do not move lastValue, so a
    // new key goes right after the group's last value line.
    for (; end < lines.size(); ++end) {
      const std::string l = trimmed(lines[end]);
      if (!l.empty() && l.front() == '[') break;
      if (l.empty() || l.front() == '#') continue;
      lastValue = end;
      const size_t equals = l.find('=');
      // KDE marks values with "[$i]" and the like after the key; those keep the mark.
      const std::string name = trimmed(l.substr(0, std::min(equals, l.find('['))));
      if (equals != std::string::npos && name == key) {
        // Every matching line in the group is rewritten, and each loses its leading blanks.
        lines[end] = l.substr(0, equals) + "=" + std::string(value);
        replaced = true;
      }
    }
    // In a group with no values, lastValue is still the header, so the line goes right under it.
    if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastValue + 1), line);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::unique_ptr<IDesktopPointerSettings> MakeDesktopPointerSettings(const std::string& desktops,
                                                                    const std::string& searchPath,
                                                                    const std::string& configFolder,
                                                                    std::function<void()> kdeNotify) {
  // The first recognized name wins: "ubuntu:GNOME" lowers to "ubuntu:gnome" and picks GNOME.
  for (const std::string& desktop : Split(Lower(desktops), ':')) {
    if (desktop == "gnome" || desktop == "unity") {
      for (const std::string& folder : Split(searchPath, ':')) {
        // Empty search-path entries are skipped rather than meaning the current folder.
        if (folder.empty()) continue;
        const std::string program = folder + "/gsettings";
        if (access(program.c_str(), X_OK) == 0) return std::make_unique<GnomePointerSettings>(program);
      }
      DebugOutput("pointer settings: GNOME without the gsettings tool");
      // If no gsettings is found, later names in the list are not tried.
      return nullptr;
    }
    // The folder is not checked here; Apply refuses an empty one.
    if (desktop == "kde") return std::make_unique<KdePointerSettings>(configFolder, std::move(kdeNotify));
  }
  DebugOutput("pointer settings: the desktop \"" + desktops +
              "\" is not one whose pointer settings this program knows");
  return nullptr;
}

}  // namespace koru
