/*
 * Maps the keyboard section onto records: the system stages, the Fn keyset flag, and custom light
 * colours kept as groups of colour rows under CustomLightMode/LightColorInfo, plus the selected
 * group index. Reads go through the template-backed Checked view, except for the group count.
 * Writes use ObjectMember and ArrayMember, so other keys in those objects survive.
 */
#include "profiles/CKeyboardProfiledata.h"

#include "profiles/RecordFields.h"

#include <algorithm>
#include <array>

using koru::Field;
using koru::RecordField;

namespace {

// Keys of the SystemStages object, spelled as stored.
constexpr std::array<RecordField<KeyboardSystemStages>, 6> kSystemFields{{
    Field<KeyboardSystemStages, &KeyboardSystemStages::repeat>("Repeat"),
    Field<KeyboardSystemStages, &KeyboardSystemStages::repeatDelay>("RepeatDelay"),
    Field<KeyboardSystemStages, &KeyboardSystemStages::key6Flag>("Key6Flag"),
    Field<KeyboardSystemStages, &KeyboardSystemStages::pollingRate>("PollingRate"),
    Field<KeyboardSystemStages, &KeyboardSystemStages::wFlag>("WFlag"),
    Field<KeyboardSystemStages, &KeyboardSystemStages::winFlag>("WinFlag"),
}};

// Keys of each colour entry in a custom group row.
constexpr std::array<RecordField<LightColor>, 4> kColourFields{{
    Field<LightColor, &LightColor::red>("Red"),
    Field<LightColor, &LightColor::green>("Green"),
    Field<LightColor, &LightColor::blue>("Blue"),
    Field<LightColor, &LightColor::alpha>("Alpha"),
}};

}  // namespace

KeyboardSystemStages CKeyboardProfiledata::GetKeyboardSystemStages() {
  systemStages_ = {};
  koru::ReadFields<KeyboardSystemStages>(Checked().Child("SystemStages", Json::objectValue), systemStages_,
                                         kSystemFields);
  return systemStages_;
}

// Only these six keys are written; other keys in SystemStages stay.
void CKeyboardProfiledata::SetKeyboardSystemStages(const KeyboardSystemStages& stages) {
  systemStages_ = stages;
  koru::WriteFields<KeyboardSystemStages>(koru::ObjectMember(WritableSection(), "SystemStages"), stages, kSystemFields);
}

bool CKeyboardProfiledata::GetFnKeysetFlag() { return Checked().Bool("FnKeysetFlag"); }

void CKeyboardProfiledata::SetFnKeysetFlag(bool flag) { WritableSection()["FnKeysetFlag"] = Json::Value(flag); }

// An invalid group or a count of zero or less gives an empty list; a larger count is cut to
// kMaxCustomColours. The result always has that many entries, with missing ones read through the
// template.
std::vector<LightColor> CKeyboardProfiledata::GetCustomLightColors(int group, int count) {
  customColours_.clear();
  if (group < 0 || group >= kMaxCustomGroups || count <= 0) return customColours_;
  count = std::min(count, kMaxCustomColours);
  const auto colours = Checked()
                           .Child("CustomLightMode", Json::objectValue)
                           .Child("LightColorInfo", Json::arrayValue)
                           .At(static_cast<Json::ArrayIndex>(group), Json::arrayValue);
  customColours_.resize(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j)
    koru::ReadFields<LightColor>(colours.At(static_cast<Json::ArrayIndex>(j), Json::objectValue),
                                 customColours_[static_cast<size_t>(j)], kColourFields);
  return customColours_;
}

// Too many colours, or a bad group, is refused with no change. Stored colours beyond
// colours.size() in the row stay.
bool CKeyboardProfiledata::SetCustomLightColors(int group, const std::vector<LightColor>& colours) {
  if (group < 0 || group >= kMaxCustomGroups || colours.size() > static_cast<size_t>(kMaxCustomColours)) return false;
  customColours_ = colours;
  Json::Value& groups = koru::ArrayMember(koru::ObjectMember(WritableSection(), "CustomLightMode"), "LightColorInfo");
  Json::Value& row = koru::ElementOfType(groups, static_cast<Json::ArrayIndex>(group), Json::arrayValue);
  for (Json::ArrayIndex j = 0; j < colours.size(); ++j)
    koru::WriteFields<LightColor>(koru::ElementOfType(row, j, Json::objectValue), colours[j], kColourFields);
  return true;
}

// Reads the raw section with no template fallback, so a section without groups counts 0; the count
// is capped at kMaxCustomGroups.
int CKeyboardProfiledata::GetCustomLightGroupCount() {
  const Json::Value& groups = koru::Member(koru::Member(CurrentSection(), "CustomLightMode"), "LightColorInfo");
  return groups.isArray() ? static_cast<int>(std::min<Json::ArrayIndex>(groups.size(), kMaxCustomGroups)) : 0;
}

// Read within 0..kMaxCustomGroups-1 and cached.
int CKeyboardProfiledata::GetCustomLightGroupIndex() {
  customGroupIndex_ = static_cast<int>(Checked()
                                           .Child("CustomLightMode", Json::objectValue)
                                           .Integer("CustomLightModeGroupIndex", 0, kMaxCustomGroups - 1));
  return customGroupIndex_;
}

// The index is stored without a range check; GetCustomLightGroupIndex applies the range when
// reading it back.
void CKeyboardProfiledata::SetCustomLightGroupIndex(int index) {
  customGroupIndex_ = index;
  koru::ObjectMember(WritableSection(), "CustomLightMode")["CustomLightModeGroupIndex"] = Json::Value(index);
}
