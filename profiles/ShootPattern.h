#pragma once
// The mouse's recoil patterns: one file per gun, "ShootData_<gun>.Shoot", in
// the device's data folder (the working copy) and in the factory data (the
// copy a reset restores). A file is a JSON object in the macro files' event
// format; only its "Events" array belongs to the patterns, every other key
// is kept as it is. Shot b is the six events 6b .. 6b + 5: the left button
// down and up, then the horizontal and the vertical move with their distances
// and the shot's delay, then both moves back to distance 0.
//
// A pattern is exactly kEvents well-formed events: the device image has room
// for no more, and a shorter one would leave shots without events.
#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/MacroFile.h"

namespace koru {

struct ShotValues {
  int horizontal = 0;  // distance 0..255
  bool left = false;   // horizontal direction: "down" moves left, "up" right
  int vertical = 0;    // distance 0..255
  bool up = false;     // vertical direction: "down" moves up, "up" down
  int delayMs = 0;     // after the vertical move, 0..65535
  bool operator==(const ShotValues&) const = default;
};

class ShootPattern {
 public:
  static constexpr int kGuns = 4;
  static constexpr int kShots = 30;
  static constexpr int kEventsPerShot = 6;
  static constexpr int kEvents = kShots * kEventsPerShot;
  static constexpr int kMaxDistance = 255;
  static constexpr int kMaxDelayMs = MacroFile::kMaxDelayMs;
  static constexpr const char* kExtension = ".shoot";  // the exchange files' filter

  // "ShootData_<gun>.Shoot".
  static std::string FileName(int gun);
  // Whether a document (or a file's bytes) is a pattern: an object whose
  // "Events" holds exactly kEvents well-formed events ("Action" "down" or "up"
  // in any case, a known "Type", "Button" 0..255, "Delay" 0..65535).
  static bool IsPattern(const Json::Value& document);
  static bool IsPattern(std::string_view bytes);

  // Shot `shot` of the pattern file; nothing when the file is no pattern or
  // the shot does not exist.
  static std::optional<ShotValues> ReadShot(const std::string& path, int shot);
  // Writes the six events of the shot into the pattern file (values clamped
  // to their ranges), keeping every other event and key, through a temporary
  // file and a rename. False, with the file untouched, when it is no pattern.
  static bool WriteShot(const std::string& path, int shot, const ShotValues& values);
  // The values clamped to what a shot can hold.
  static ShotValues Clamped(const ShotValues& values);

  enum class ReadState {
    Ok,
    Missing,  // no file: a pattern without events
    Refused,  // no pattern (more events than the device holds, damaged)
  };
  // The pattern's events for the device image.
  static ReadState ReadEvents(const std::string& path, std::vector<MacroEvent>& out);
};

}  // namespace koru
