/*
 * Converts the colour picker's JSON document to and from ColourOptions and loads it with a
 * fallback chain. Parse reads both rows slot by slot and both selections, leaving unset whatever
 * is absent or out of range, while ToJson always writes all twenty slots of each row. Load tries
 * the user's file, then copies over it a factory file that passes Usable, then parses the factory
 * file where it lies, and otherwise returns default options.
 */
#include "profiles/ColourOptionFile.h"

#include <charconv>
#include <cstdio>

#include "profiles/CheckedCopy.h"
#include "profiles/JsonFile.h"

namespace koru {
namespace {

constexpr const char* kRoot = "coloroptioninfo";
constexpr const char* kPresets = "palletDialogcoloroption";
constexpr const char* kPresetSelected = "palletDialogcoloroption_selectitem";
constexpr const char* kCollected = "palletDialogcollectcoloroption";
constexpr const char* kCollectedSelected = "palletDialogcollectcoloroption_selectitem";

// A slot number, or nothing for any other value.
std::optional<int> SlotNumber(const Json::Value& value) {
  // Only integers count: "4" as text gives nothing.
  if (!value.isInt()) return std::nullopt;
  const int n = value.asInt();
  // kSlots is 20, so 0..19 are slots; -1 or 20 gives nothing.
  if (n < 0 || n >= ColourOptions::kSlots) return std::nullopt;
  return n;
}

void ReadRow(const Json::Value& row, std::array<std::optional<uint32_t>, ColourOptions::kSlots>& colours,
             std::array<bool, ColourOptions::kSlots>* filled) {
  // A missing (null) or non-array row leaves every slot unset.
  if (!row.isArray()) return;
  // Elements past the twentieth are ignored; a shorter row leaves the remaining slots unset.
  for (Json::ArrayIndex i = 0; i < row.size() && i < static_cast<Json::ArrayIndex>(ColourOptions::kSlots); ++i) {
    const Json::Value& slot = row[i];
    if (!slot.isObject()) continue;
    // A "color" that does not parse gives 0, not an unset slot; only a missing "color" keeps the
    // layout's colour.
    if (slot.isMember("color")) colours[i] = ColourOptionFile::ParseColour(slot["color"]);
    // Anything but the string "1", including a missing "UserData", clears the mark.
    if (filled != nullptr) (*filled)[i] = slot["UserData"].isString() && slot["UserData"].asString() == "1";
  }
}

// The factory copy's validator: a document counts as usable exactly when Parse accepts it.
bool Usable(const Json::Value& document) {
  ColourOptions options;
  return ColourOptionFile::Parse(document, options);
}

}  // namespace

uint32_t ColourOptionFile::ParseColour(const Json::Value& text) {
  if (!text.isString()) return 0;
  const std::string s = text.asString();
  // Eight hex digits fill 32 bits; empty or longer text is refused before parsing.
  if (s.empty() || s.size() > 8) return 0;
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  // Any character from_chars does not consume, such as a "0x" prefix or a trailing space, leaves
  // end short of the text's end and gives 0.
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return value;
}

std::string ColourOptionFile::ColourText(uint32_t argb) {
  // Eight digits plus the terminating NUL; %08X pads, so 0xFF becomes "000000FF".
  char text[9];
  std::snprintf(text, sizeof text, "%08X", argb);
  return text;
}

bool ColourOptionFile::Parse(const Json::Value& document, ColourOptions& out) {
  // Reset first, so a false return leaves default options.
  out = {};
  if (!document.isObject() || !document[kRoot].isObject()) return false;
  const Json::Value& info = document[kRoot];
  ReadRow(info[kPresets], out.presets, nullptr);
  ReadRow(info[kCollected], out.collected, &out.collectedFilled);
  out.presetSelected = SlotNumber(info[kPresetSelected]);
  out.collectedSelected = SlotNumber(info[kCollectedSelected]);
  return true;
}

Json::Value ColourOptionFile::ToJson(const ColourOptions& options) {
  Json::Value presets(Json::arrayValue);
  Json::Value collected(Json::arrayValue);
  for (int i = 0; i < ColourOptions::kSlots; ++i) {
    const auto at = static_cast<size_t>(i);
    Json::Value preset(Json::objectValue);
    preset["color"] = ColourText(options.presets[at].value_or(0));
    presets.append(preset);
    Json::Value slot(Json::objectValue);
    slot["color"] = ColourText(options.collected[at].value_or(0));
    slot["UserData"] = options.collectedFilled[at] ? "1" : "";
    collected.append(slot);
  }
  Json::Value info(Json::objectValue);
  info[kPresets] = presets;
  // An unset selection is written as the default slot (4 for presets, 0 for collected), so after a
  // save and a reload it reads as that number.
  info[kPresetSelected] = options.presetSelected.value_or(ColourOptions::kDefaultPreset);
  info[kCollected] = collected;
  info[kCollectedSelected] = options.collectedSelected.value_or(ColourOptions::kDefaultCollected);
  Json::Value document(Json::objectValue);
  document[kRoot] = info;
  return document;
}

ColourOptions ColourOptionFile::Load(const std::string& userPath, const std::string& factoryPath) {
  ColourOptions options;
  Json::Value document;
  // A file that reads but lacks the root object falls through to the factory copy like a missing
  // one.
  if (JsonFile::ReadJson(userPath, document) == JsonFileState::Ok && Parse(document, options)) return options;
  // The factory copy becomes the user's, but only a usable one replaces what is there.
  if (CopyCheckedFile(factoryPath, userPath, [](std::string_view bytes) {
        Json::Value factory;
        return JsonFile::ParseJson(bytes, factory) && Usable(factory);
      }) == CopyResult::Copied) {
    // Reads back what was just written; the validator has already required that it parse.
    Parse(JsonFile::ReadJson(userPath), options);
    return options;
  }
  // The user's file may be gone while the factory one is fine but cannot be written over it.
  if (Parse(JsonFile::ReadJson(factoryPath), options)) return options;
  // Every slot unset and both selections empty.
  return {};
}

bool ColourOptionFile::Save(const std::string& userPath, const ColourOptions& options) {
  // An empty path is refused before anything is written.
  return !userPath.empty() && JsonFile::WriteJson(userPath, ToJson(options));
}

}  // namespace koru
