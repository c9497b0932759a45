#pragma once
// The program's entry in the desktop session's autostart folder
// ($XDG_CONFIG_HOME/autostart/koru7315.desktop): when it is there, the session
// starts the program hidden in the tray at login. The file itself is the
// setting; nothing else records it, so a user who deletes the file, or whose
// session settings mark it hidden, has switched it off.
#include <string>
#include <string_view>

namespace koru {

class AutostartEntry {
 public:
  // `program`: the absolute path of the program the session starts.
  // `entryPath`: the entry's file; DefaultPath() unless a test says otherwise.
  explicit AutostartEntry(std::string program, std::string entryPath = DefaultPath());

  // $XDG_CONFIG_HOME/autostart/koru7315.desktop; "" without a home folder.
  static std::string DefaultPath();
  // The entry that starts the program this process runs (koru7315 in the
  // executable's folder: /usr/bin when installed).
  static AutostartEntry ForThisProgram();

  // The entry exists and the session has not been told to skip it
  // ("Hidden=true", or "X-GNOME-Autostart-enabled=false" written by a session's
  // own settings).
  bool IsEnabled() const;
  // Writes the entry, creating the autostart folder; false when it cannot be
  // written or the program path has no place in an Exec line.
  bool Enable() const;
  // Removes the entry; true when none is left.
  bool Disable() const;

  // The entry's text; "" when the program path is not absolute or holds
  // control characters.
  std::string Contents() const;

  const std::string& Path() const { return entryPath_; }

 private:
  std::string program_;
  std::string entryPath_;
};

// One argument of a desktop entry's Exec key as it is written in the file:
// quoted when it holds a reserved character, "%" doubled, and the backslashes
// of the quoting escaped once more as the value is a string. "" for an
// argument with control characters, which no Exec line can carry.
std::string DesktopExecArgument(std::string_view argument);

}  // namespace koru
