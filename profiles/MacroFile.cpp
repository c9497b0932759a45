/*
 * Reads and writes macro files. ParseEvent checks one element, Parse walks the "Events" array
 * counting what it drops, clamps or cuts off, and Read maps JsonFile's states onto MacroFileState
 * and hands back the document for writers. ToJson and EventToJson build a document again while
 * keeping a base object's other keys, and Write refuses to replace an unreadable file and sets a
 * damaged one aside before writing through a temporary file.
 */
#include "profiles/MacroFile.h"

#include "platform/DebugOutput.h"
#include "profiles/CheckedValue.h"
#include "profiles/JsonFile.h"

#include <limits>

namespace koru {

namespace {

constexpr const char* kName = "MacroName";
constexpr const char* kGuid = "Guid";
constexpr const char* kEvents = "Events";
constexpr const char* kVersionKey = "Version";

void Trace(const std::string& line) {
  if (DebugOutputEnabled()) DebugOutput("macro file: " + line);
}

// A whole JSON number (bools are no numbers here).
bool WholeNumber(const Json::Value& value, int64_t& out) {
  // Negative and ordinary numbers come back as they are; anything not a whole number (text, bools,
  // null) is refused.
  if (value.isInt64()) {
    out = value.asInt64();
    return true;
  }
  // Reached only for values above the int64 range; saturating makes the range checks reject or
  // clamp them instead of seeing a wrapped value.
  if (value.isUInt64()) {  // beyond int64: far above any limit
    out = std::numeric_limits<int64_t>::max();
    return true;
  }
  return false;
}

// "Delay" is decimal text ("-5", "70000"; empty reads as 0); a freshly
// recorded first event and the recoil patterns carry a number instead.
// Anything else is no delay. Long digit runs saturate instead of wrapping.
bool ReadDelay(const Json::Value& value, int64_t& out) {
  // A missing "Delay" is no wait.
  if (value.isNull()) {
    out = 0;
    return true;
  }
  if (!value.isString()) return WholeNumber(value, out);
  const std::string text = value.asString();
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  // at skips one sign; a lone "-" or "+" is refused just below.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  if (text.empty()) {
    out = 0;
    return true;
  }
  if (at == text.size()) return false;
  int64_t number = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return false;
    // Digits stop adding up once the number reaches 1000000, so no run of digits overflows;
    // "12345678901234567890" stops at 1234567, which ParseEvent then clamps to 65535.
    if (number < 1000000) number = number * 10 + (c - '0');
  }
  // "-5" gives -5, which ParseEvent clamps to 0.
  out = negative ? -number : number;
  return true;
}

}  // namespace

// Kinds 1..5, 9 and 10 are known; 6, 7, 8 and everything else make the event unusable.
bool IsMacroEventType(int64_t type) {
  switch (type) {
    case kMacroMouseButton:
    case kMacroMouseKind2:
    case kMacroMouseKind3:
    case kMacroMoveX:
    case kMacroMoveY:
    case kMacroModifierKey:
    case kMacroKey:
      return true;
    default:
      return false;
  }
}

bool MacroFile::ParseEvent(const Json::Value& element, MacroEvent& out, bool& clamped) {
  clamped = false;
  if (!element.isObject()) return false;
  const Json::Value& action = Member(element, "Action");
  int64_t type = 0;
  int64_t button = 0;
  int64_t delay = 0;
  if (!action.isString() || (action.asString() != "down" && action.asString() != "up")) return false;
  if (!WholeNumber(Member(element, "Type"), type) || !IsMacroEventType(type)) return false;
  // Button has to fit the event's byte.
  if (!WholeNumber(Member(element, "Button"), button) || button < 0 || button > 255) return false;
  if (!ReadDelay(Member(element, "Delay"), delay)) return false;
  // An out-of-range delay keeps the event but is moved to the nearest end: -5 becomes 0, 70000
  // becomes 65535.
  if (delay < 0 || delay > kMaxDelayMs) {
    clamped = true;
    delay = delay < 0 ? 0 : kMaxDelayMs;
  }
  // The checks above keep type, button and delay within their fields' ranges.
  out.type = static_cast<uint8_t>(type);
  out.button = static_cast<uint8_t>(button);
  out.down = action.asString() == "down";
  out.delayMs = static_cast<uint16_t>(delay);
  return true;
}

bool MacroFile::Parse(const Json::Value& document, MacroContent& out) {
  out = MacroContent{};
  const Json::Value& events = Member(document, kEvents);
  // A missing "Events" is an empty macro; any other non-array value, or a document that is no
  // object, is damage.
  if (!document.isObject() || !(events.isNull() || events.isArray())) return false;
  if (Member(document, kName).isString()) out.name = document[kName].asString();
  if (Member(document, kGuid).isString()) out.guid = document[kGuid].asString();
  for (Json::ArrayIndex i = 0; events.isArray() && i < events.size(); ++i) {
    MacroEvent event;
    bool clamped = false;
    // Unusable elements are counted until the limit stops the walk, including ones after the last
    // kept event.
    if (!ParseEvent(events[i], event, clamped)) {
      ++out.report.droppedEvents;
      continue;
    }
    // The limit is checked only when another usable event arrives, so exactly kMaxEvents usable
    // events are not truncated.
    if (out.events.size() == kMaxEvents) {
      out.report.truncated = true;
      break;
    }
    // Counted only for events actually kept.
    if (clamped) ++out.report.clampedDelays;
    out.events.push_back(event);
  }
  return true;
}

MacroFileState MacroFile::Read(const std::string& path, MacroContent& out, Json::Value* document) {
  out = MacroContent{};
  Json::Value read;
  const JsonFileState state = JsonFile::ReadJson(path, read);
  // Cleared first so every non-Ok return hands back a null document.
  if (document) *document = Json::Value();
  switch (state) {
    case JsonFileState::Missing:
      return MacroFileState::Missing;
    case JsonFileState::Unreadable:
      return MacroFileState::Unreadable;
    case JsonFileState::Malformed:
      return MacroFileState::Damaged;
    case JsonFileState::Ok:
      break;
  }
  if (!Parse(read, out)) {
    Trace("not a macro: " + path);
    return MacroFileState::Damaged;
  }
  // Only a document that parsed as a macro is handed back.
  if (document) *document = std::move(read);
  return MacroFileState::Ok;
}

Json::Value MacroFile::EventToJson(const MacroEvent& event) {
  Json::Value object(Json::objectValue);
  object["Action"] = event.down ? "down" : "up";
  object["Button"] = event.button;
  // Delay is written as decimal text, Button and Type as numbers, matching what ReadDelay and
  // WholeNumber accept.
  object["Delay"] = std::to_string(event.delayMs);
  object["Type"] = event.type;
  return object;
}

Json::Value MacroFile::ToJson(Json::Value base, const std::string& name, const std::string& guid,
                              const std::vector<MacroEvent>& events) {
  // The four keys below are then written into a fresh object.
  if (!base.isObject()) base = Json::Value(Json::objectValue);
  base[kName] = name;
  base[kGuid] = guid;
  // Replacing the array through this reference drops the base's old events entirely.
  Json::Value& list = base[kEvents];
  list = Json::Value(Json::arrayValue);
  for (const MacroEvent& event : events) list.append(EventToJson(event));
  base[kVersionKey] = kVersion;
  return base;
}

bool MacroFile::Write(const std::string& path, const Json::Value& document) {
  MacroContent ignored;
  // Reads the file only to learn its state; the content is thrown away.
  return Write(path, document, Read(path, ignored));
}

bool MacroFile::Write(const std::string& path, const Json::Value& document, MacroFileState current) {
  switch (current) {
    case MacroFileState::Unreadable:
      Trace("not replacing an unreadable file: " + path);
      return false;
    case MacroFileState::Damaged:
      // Whatever is there may still matter to the user; it goes aside, never away.
      if (JsonFile::KeepAside(path).empty()) return false;
      break;
    case MacroFileState::Ok:
    case MacroFileState::Missing:
      break;
  }
  return JsonFile::WriteJson(path, document);
}

}  // namespace koru
