#pragma once
// One macro's file, Guid + ".mac" in the device's data folder: a JSON object
// with "MacroName", "Guid", "Events" (in playback order) and "Version" 64.
// Every event is an object {"Action": "down"|"up", "Button": 0..255,
// "Delay": decimal text, "Type": kind}.
//
// Reading is forgiving about single events and strict about the file: an
// element that is no usable event (not an object, unknown "Type", "Action"
// other than "down"/"up", "Button" missing or outside 0..255, "Delay" neither
// a whole number nor decimal text) is dropped and counted; delays outside
// 0..65535 are read as the nearest end and counted; beyond kMaxEvents usable
// events the rest is dropped. A file that is not a JSON object, or whose
// "Events" is not an array, is damaged: it is reported, never read as empty,
// and set aside before anything replaces it.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace koru {

// The kinds of event, as "Type" stores them.
enum MacroEventType : uint8_t {
  kMacroMouseButton = 1,  // Button 0x01 left, 0x02 right, 0x04 middle, 0x10 forward, 0x08 back
  kMacroMouseKind2 = 2,   // kept and played, shown as a mouse row without a name
  kMacroMouseKind3 = 3,   // likewise
  kMacroMoveX = 4,        // Button = distance; "down" moves left, "up" right
  kMacroMoveY = 5,        // Button = distance; "down" moves up, "up" down
  kMacroModifierKey = 9,  // Button = the modifier bit 0x01..0x80
  kMacroKey = 10,         // Button = the HID keyboard usage
};

bool IsMacroEventType(int64_t type);

struct MacroEvent {
  uint8_t type = 0;
  uint8_t button = 0;
  bool down = false;
  uint16_t delayMs = 0;  // wait after this event

  // Type with bit 7 set for "down": the byte the device's macro image and the
  // mouse event table use.
  uint8_t State() const { return static_cast<uint8_t>(type | (down ? 0x80 : 0)); }
  bool operator==(const MacroEvent&) const = default;
};

// What reading left out or changed; all zero for a file this program wrote.
struct MacroReadReport {
  int droppedEvents = 0;   // elements that were no usable event
  bool truncated = false;  // more than kMaxEvents usable events; the rest was dropped
  int clampedDelays = 0;   // delays below 0 or above 65535
  bool Clean() const { return droppedEvents == 0 && !truncated && clampedDelays == 0; }
};

struct MacroContent {
  std::string name;  // "MacroName"; empty when missing or not text
  std::string guid;  // "Guid" as the file has it (informative: the list's Guid names the file)
  std::vector<MacroEvent> events;
  MacroReadReport report;
};

enum class MacroFileState {
  Ok,
  Missing,     // no file: a macro that has no events yet
  Unreadable,  // exists but cannot be read; nothing may replace it
  Damaged,     // not a macro file
};

class MacroFile {
 public:
  static constexpr size_t kMaxEvents = 4000;
  static constexpr int kVersion = 64;
  static constexpr uint16_t kMaxDelayMs = 65535;
  static constexpr const char* kExtension = ".mac";

  // Missing and Damaged leave out empty; the document read is handed back
  // (null unless Ok) so that a writer can keep the keys it does not own.
  static MacroFileState Read(const std::string& path, MacroContent& out, Json::Value* document = nullptr);
  // False for a damaged document; an object without "Events" has none.
  static bool Parse(const Json::Value& document, MacroContent& out);
  // False for an element that is no usable event; clamped says whether the
  // delay was out of range.
  static bool ParseEvent(const Json::Value& element, MacroEvent& out, bool& clamped);

  static Json::Value EventToJson(const MacroEvent& event);
  // base with "MacroName", "Guid", "Events" and "Version" replaced; its other
  // keys stay. A base that is no object is replaced.
  static Json::Value ToJson(Json::Value base, const std::string& name, const std::string& guid,
                            const std::vector<MacroEvent>& events);

  // Writes document to path through a temporary file and a rename. A damaged
  // file at path is set aside first ("name.damaged-<time stamp>"); false,
  // with the old file untouched, when it is unreadable, cannot be set aside,
  // or the write fails.
  static bool Write(const std::string& path, const Json::Value& document);
  // The same for a caller that has just read path and found it `current`
  // (Ok, Missing or Damaged): the file is not read once more.
  static bool Write(const std::string& path, const Json::Value& document, MacroFileState current);
  // "Events", the key of the events array: the rest of a file is what a
  // writer keeps.
  static constexpr const char* kEventsKey = "Events";
};

}  // namespace koru
