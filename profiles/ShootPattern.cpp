/*
 * Reads and writes recoil pattern files, JSON objects whose events array must hold exactly kEvents
 * well-formed events before any shot is read or written. EventOf turns one array element into a
 * MacroEvent: WholeNumber accepts whole numbers or digit strings, and Direction accepts "down" or
 * "up" in any case. IsPattern applies EventOf to every element, so ReadShot and ReadEvents can
 * dereference its result without checking again. WriteShot clamps the values, rebuilds the shot's
 * six events with EventJson and writes the whole document back, leaving the other events and keys
 * as they were read.
 */
#include "profiles/ShootPattern.h"

#include <algorithm>
#include <charconv>

#include "profiles/JsonFile.h"

namespace koru {
namespace {

constexpr const char* kEventsKey = MacroFile::kEventsKey;

// Bit 0x20 is set on both sides before comparing, so "DOWN", "Down" and "down" all match "down".
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// A whole JSON number, or decimal digits as text (older files write delays so).
std::optional<int64_t> WholeNumber(const Json::Value& value) {
  if (value.isInt64()) return value.asInt64();
  if (value.isUInt64()) return std::nullopt;  // beyond every range used here
  if (value.isDouble()) {
    const double d = value.asDouble();
    // A double counts only when it has no fractional part and lies within ±1e9, so 12.0 gives 12
    // and 12.5 gives nothing.
    if (d != static_cast<double>(static_cast<int64_t>(d)) || d < -1e9 || d > 1e9) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  if (!value.isString()) return std::nullopt;
  const std::string text = value.asString();
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character that is not a digit, so "12ms" leaves end at 'm' and
  // is refused. Empty text is refused as well, and "-5" parses here but fails the range checks
  // later.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

std::optional<bool> Direction(const Json::Value& event) {
  const Json::Value& action = event["Action"];
  if (!action.isString()) return std::nullopt;
  if (EqualsNoCase(action.asString(), "down")) return true;
  if (EqualsNoCase(action.asString(), "up")) return false;
  return std::nullopt;
}

std::optional<MacroEvent> EventOf(const Json::Value& element) {
  if (!element.isObject()) return std::nullopt;
  const std::optional<bool> down = Direction(element);
  const std::optional<int64_t> type = WholeNumber(element["Type"]);
  const std::optional<int64_t> button = WholeNumber(element["Button"]);
  const std::optional<int64_t> delay = WholeNumber(element["Delay"]);
  // All four parts must be present and in range. A button within 0..255 fits uint8_t exactly.
  if (!down || !type || !IsMacroEventType(*type) || !button || *button < 0 || *button > 255 || !delay || *delay < 0 ||
      *delay > ShootPattern::kMaxDelayMs)
    return std::nullopt;
  MacroEvent event;
  event.type = static_cast<uint8_t>(*type);
  event.button = static_cast<uint8_t>(*button);
  event.down = *down;
  event.delayMs = static_cast<uint16_t>(*delay);
  return event;
}

Json::Value EventJson(bool down, int button, int delay, int type) {
  Json::Value event(Json::objectValue);
  event["Action"] = down ? "down" : "up";
  event["Button"] = button;
  event["Delay"] = delay;
  event["Type"] = type;
  return event;
}

}  // namespace

// For example, gun 2 gives "ShootData_2.Shoot". The gun number is not range-checked.
std::string ShootPattern::FileName(int gun) { return "ShootData_" + std::to_string(gun) + ".Shoot"; }

bool ShootPattern::IsPattern(const Json::Value& document) {
  if (!document.isObject()) return false;
  const Json::Value& events = document[kEventsKey];
  // The count must be exactly kEvents (180); a shorter or longer array is not a pattern.
  if (!events.isArray() || events.size() != static_cast<Json::ArrayIndex>(kEvents)) return false;
  return std::all_of(events.begin(), events.end(), [](const Json::Value& e) { return EventOf(e).has_value(); });
}

bool ShootPattern::IsPattern(std::string_view bytes) {
  Json::Value document;
  // Bytes that do not parse as JSON give false.
  return JsonFile::ParseJson(bytes, document) && IsPattern(document);
}

std::optional<ShotValues> ShootPattern::ReadShot(const std::string& path, int shot) {
  // The shot is checked before the file is read, so an out-of-range shot never touches the disk.
  if (shot < 0 || shot >= kShots) return std::nullopt;
  const Json::Value document = JsonFile::ReadJson(path);
  // Only a full pattern passes this check, and that is what makes the unchecked dereferences below
  // valid.
  if (!IsPattern(document)) return std::nullopt;
  const Json::Value& events = document[kEventsKey];
  // Shot 3 starts at event 18, so its horizontal and vertical moves are events 20 and 21.
  const auto at = static_cast<Json::ArrayIndex>(shot * kEventsPerShot);
  const MacroEvent horizontal = *EventOf(events[at + 2]);
  const MacroEvent vertical = *EventOf(events[at + 3]);
  // The directions come from each move's "down" flag, and the delay comes from the vertical move
  // only.
  return ShotValues{horizontal.button, horizontal.down, vertical.button, vertical.down, vertical.delayMs};
}

ShotValues ShootPattern::Clamped(const ShotValues& values) {
  ShotValues out = values;
  // For example, a horizontal of 300 becomes 255 and a delay of -5 becomes 0; the direction flags
  // are copied unchanged.
  out.horizontal = std::clamp(values.horizontal, 0, kMaxDistance);
  out.vertical = std::clamp(values.vertical, 0, kMaxDistance);
  out.delayMs = std::clamp(values.delayMs, 0, kMaxDelayMs);
  return out;
}

bool ShootPattern::WriteShot(const std::string& path, int shot, const ShotValues& values) {
  if (shot < 0 || shot >= kShots) return false;
  Json::Value document = JsonFile::ReadJson(path);
  if (!IsPattern(document)) return false;
  const ShotValues v = Clamped(values);
  Json::Value& events = document[kEventsKey];
  const auto at = static_cast<Json::ArrayIndex>(shot * kEventsPerShot);
  // The press, the release and the return moves get fixed values. The return moves repeat the
  // shot's directions with distance 0, and the horizontal move always waits 5 ms.
  events[at + 0] = EventJson(true, 1, 10, kMacroMouseButton);
  events[at + 1] = EventJson(false, 1, 0, kMacroMouseButton);
  events[at + 2] = EventJson(v.left, v.horizontal, 5, kMacroMoveX);
  events[at + 3] = EventJson(v.up, v.vertical, v.delayMs, kMacroMoveY);
  events[at + 4] = EventJson(v.left, 0, 0, kMacroMoveX);
  events[at + 5] = EventJson(v.up, 0, 0, kMacroMoveY);
  return JsonFile::WriteJson(path, document);
}

// out is cleared first, so it is empty on Missing and on Refused.
ShootPattern::ReadState ShootPattern::ReadEvents(const std::string& path, std::vector<MacroEvent>& out) {
  out.clear();
  Json::Value document;
  const JsonFileState state = JsonFile::ReadJson(path, document);
  if (state == JsonFileState::Missing) return ReadState::Missing;
  if (state != JsonFileState::Ok || !IsPattern(document)) return ReadState::Refused;
  for (const Json::Value& element : document[kEventsKey]) out.push_back(*EventOf(element));
  return ReadState::Ok;
}

}  // namespace koru
