#pragma once
// The mouse profile's pointer values applied to the desktop, for users who
// choose so (off by default: the values are then only kept in the profile).
// GNOME takes them through GSettings (the "gsettings" tool, schema
// org.gnome.desktop.peripherals.mouse); KDE Plasma through its configuration
// files (kcminputrc, kdeglobals) and the settings-changed signal its
// applications and KWin listen to. Any other desktop gets nothing but a line
// in the debug output. Values a desktop has no setting for are skipped with
// a debug line.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace koru {

// The user's choice, a DWORD in the program's settings section
// (kProgramSettingsSection of platform/qt/SettingsStore.h): 1 applies the
// pointer values to the desktop; anything else, or none, leaves it alone.
inline constexpr std::string_view kApplyPointerToDesktopValue = "ApplyPointerToDesktop";

// In the profile's units ("SystemStages").
struct PointerValues {
  int speed = 10;           // 1..20, 10 the desktop's middle
  int doubleClickMs = 500;  // 100..5000 are used; outside counts as the nearest end
  int wheelLines = 3;       // 1..100
  bool precision = true;    // the pointer accelerates with the motion
  bool pageScroll = false;  // a wheel notch scrolls a page instead of lines
  bool operator==(const PointerValues&) const = default;
};

class IDesktopPointerSettings {
 public:
  virtual ~IDesktopPointerSettings() = default;
  // Whether the desktop took every value it has a setting for.
  virtual bool Apply(const PointerValues& values) = 0;
  virtual std::string_view Name() const = 0;
};

// The desktop's speed of -1..1 for the profile's 1..20.
double DesktopSpeed(int speed);

// GNOME: one "gsettings set" per value, through `program` (an absolute path).
class GnomePointerSettings : public IDesktopPointerSettings {
 public:
  static constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";
  explicit GnomePointerSettings(std::string program) : program_(std::move(program)) {}
  bool Apply(const PointerValues& values) override;
  std::string_view Name() const override { return "GNOME"; }
  // The argument lists Apply runs, in order.
  static std::vector<std::vector<std::string>> Commands(const PointerValues& values);

 private:
  std::string program_;
};

// KDE Plasma: kcminputrc [Mouse] (acceleration and its profile) and
// kdeglobals [KDE] (double-click interval, wheel lines) in `configFolder`
// (XDG_CONFIG_HOME), changed in place with every other line kept, then
// `notify` tells the desktop the mouse settings changed.
class KdePointerSettings : public IDesktopPointerSettings {
 public:
  KdePointerSettings(std::string configFolder, std::function<void()> notify)
      : folder_(std::move(configFolder)), notify_(std::move(notify)) {}
  bool Apply(const PointerValues& values) override;
  std::string_view Name() const override { return "KDE"; }

 private:
  std::string folder_;
  std::function<void()> notify_;
};

// Records what it was given: for tests and for desktops under test.
class FakeDesktopPointerSettings : public IDesktopPointerSettings {
 public:
  bool Apply(const PointerValues& values) override {
    applied.push_back(values);
    return true;
  }
  std::string_view Name() const override { return "fake"; }
  std::vector<PointerValues> applied;
};

// `text` (an INI file of the KDE kind) with key=value set in [group]: the
// key's line replaced, else added at the group's end, else the group added
// at the end. Every other line stays as it was.
std::string SetIniValue(std::string_view text, std::string_view group, std::string_view key, std::string_view value);

// The backend for the desktop named by $XDG_CURRENT_DESKTOP-style `desktops`
// (':'-separated): GNOME when "gnome" is among them and "gsettings" is on
// `searchPath`, KDE when "kde" is, else null (with a debug line).
std::unique_ptr<IDesktopPointerSettings> MakeDesktopPointerSettings(const std::string& desktops,
                                                                    const std::string& searchPath,
                                                                    const std::string& configFolder,
                                                                    std::function<void()> kdeNotify);

}  // namespace koru
