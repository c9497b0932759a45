/*
 * Maps the headset section onto records: system stages with fixed ranges, the preset equaliser
 * rows in EQHzValueInfo, and custom presets kept as two parallel arrays, names in CustomEQNameInfo
 * and band rows in CustomEQHzValueInfo. Every band row is read as exactly kBands values in
 * kBandMin..kBandMax. Custom type 13 has no preset row; its values come from the custom arrays by
 * index.
 */
#include "profiles/CHs6533Profiledata.h"

#include "profiles/RecordFields.h"

#include <algorithm>
#include <array>

using koru::CheckedValue;
using koru::Field;
using koru::RecordField;

namespace {

// Each key carries its valid range; EqType may reach 13, the custom type.
constexpr std::array<RecordField<HeadsetSystemSetStages>, 7> kFixedRangeFields{{
    Field<HeadsetSystemSetStages, &HeadsetSystemSetStages::magicEnable>("MagicEnable", 0, 1),
    Field<HeadsetSystemSetStages, &HeadsetSystemSetStages::magicType>("MagicType", 0, 4),
    Field<HeadsetSystemSetStages, &HeadsetSystemSetStages::eqType>("EqType", 0, CHs6533Profiledata::kCustomEqType),
    Field<HeadsetSystemSetStages, &HeadsetSystemSetStages::micInSelect>("MicInSelect", 0, 1),
    Field<HeadsetSystemSetStages, &HeadsetSystemSetStages::micInValue>("MicInValue", 0, 100),
    Field<HeadsetSystemSetStages, &HeadsetSystemSetStages::micMonitorSelect>("MicMoniterSelect", 0, 1),
    Field<HeadsetSystemSetStages, &HeadsetSystemSetStages::micMonitorValue>("MicMoniterValue", 0, 100),
}};

// Key spelled as stored files spell it.
constexpr const char* kCustomSelectKey = "CustomEqSeletIndex";

// Presets 1..12 have their own rows; 0 and anything unknown show row 1.
int EqRow(int eqType) { return eqType >= 1 && eqType <= 12 ? eqType : 1; }

}  // namespace

// Fixed-range fields are read first; the custom index depends on how many custom rows exist.
HeadsetSystemSetStages CHs6533Profiledata::GetSystemSetStages() {
  systemSetStages_ = {};
  const CheckedValue section = Checked();
  const CheckedValue stages = section.Child("SystemSetStages", Json::objectValue);
  koru::ReadFields<HeadsetSystemSetStages>(stages, systemSetStages_, kFixedRangeFields);
  // The custom preset index must name a preset (or be -1, none).
  const int presets = static_cast<int>(section.Child("CustomEQHzValueInfo", Json::arrayValue).Size());
  // The upper bound is the row count clamped to 1..256, minus one: 0 rows gives -1..0, 3 rows
  // gives -1..2, 300 rows gives -1..255.
  systemSetStages_.customEqSelectIndex =
      static_cast<int32_t>(stages.Integer(kCustomSelectKey, -1, std::clamp(presets, 1, kMaxCustomPresets) - 1));
  return systemSetStages_;
}

// ObjectMember keeps other keys in SystemSetStages; the custom index is written as given, without
// a range check.
void CHs6533Profiledata::SetSystemSetStages(const HeadsetSystemSetStages& stages) {
  systemSetStages_ = stages;
  Json::Value& object = koru::ObjectMember(WritableSection(), "SystemSetStages");
  koru::WriteFields<HeadsetSystemSetStages>(object, stages, kFixedRangeFields);
  object[kCustomSelectKey] = Json::Value(stages.customEqSelectIndex);
}

// Always returns kBands values; each band is an object's "value" read within kBandMin..kBandMax.
std::vector<int> CHs6533Profiledata::ReadBands(const CheckedValue& row) const {
  std::vector<int> values(kBands);
  for (int band = 0; band < kBands; ++band)
    values[static_cast<size_t>(band)] = static_cast<int>(
        row.At(static_cast<Json::ArrayIndex>(band), Json::objectValue).Integer("value", kBandMin, kBandMax));
  return values;
}

// Expects at least kBands values; both callers check for exactly kBands.
void CHs6533Profiledata::WriteBands(Json::Value& row, const std::vector<int>& values) {
  for (Json::ArrayIndex band = 0; band < static_cast<Json::ArrayIndex>(kBands); ++band)
    koru::ElementOfType(row, band, Json::objectValue)["value"] = Json::Value(values[band]);
}

// eqType 0, 5 and 20 read rows 1, 5 and 1.
std::vector<int> CHs6533Profiledata::GetEqValues(int eqType) {
  if (eqType == kCustomEqType) return {};
  const auto rows = Checked().Child("EQHzValueInfo", Json::arrayValue);
  return ReadBands(rows.At(static_cast<Json::ArrayIndex>(EqRow(eqType)), Json::arrayValue));
}

// Refuses the custom type and any vector whose length is not kBands, leaving the section
// unchanged.
bool CHs6533Profiledata::SetEqValues(int eqType, const std::vector<int>& values) {
  if (eqType == kCustomEqType || values.size() != static_cast<size_t>(kBands)) return false;
  Json::Value& rows = koru::ArrayMember(WritableSection(), "EQHzValueInfo");
  WriteBands(koru::ElementOfType(rows, static_cast<Json::ArrayIndex>(EqRow(eqType)), Json::arrayValue), values);
  return true;
}

// At most kMaxCustomPresets names are returned; an entry that is not an object gives String's
// fallback.
std::vector<std::string> CHs6533Profiledata::GetCustomEqNames() {
  const auto list = Checked().Child("CustomEQNameInfo", Json::arrayValue);
  std::vector<std::string> names(std::min<Json::ArrayIndex>(list.Size(), kMaxCustomPresets));
  for (Json::ArrayIndex i = 0; i < names.size(); ++i) names[i] = list.At(i, Json::objectValue).String("Name");
  return names;
}

// The whole name array is replaced; the count is not limited here.
void CHs6533Profiledata::SetCustomEqNames(const std::vector<std::string>& names) {
  Json::Value list(Json::arrayValue);
  for (const auto& name : names) {
    Json::Value entry(Json::objectValue);
    entry["Name"] = name;
    list.append(std::move(entry));
  }
  WritableSection()["CustomEQNameInfo"] = std::move(list);
}

// An index outside 0..255 returns empty rather than kBands values.
std::vector<int> CHs6533Profiledata::GetCustomEqValues(int index) {
  if (index < 0 || index >= kMaxCustomPresets) return {};
  const auto rows = Checked().Child("CustomEQHzValueInfo", Json::arrayValue);
  return ReadBands(rows.At(static_cast<Json::ArrayIndex>(index), Json::arrayValue));
}

bool CHs6533Profiledata::SetCustomEqValues(int index, const std::vector<int>& values) {
  if (index < 0 || index >= kMaxCustomPresets || values.size() != static_cast<size_t>(kBands)) return false;
  Json::Value& rows = koru::ArrayMember(WritableSection(), "CustomEQHzValueInfo");
  WriteBands(koru::ElementOfType(rows, static_cast<Json::ArrayIndex>(index), Json::arrayValue), values);
  return true;
}

// Bounded by the rows actually stored. Only the value row is removed; names and the selected
// custom index are left for the caller to keep in step.
bool CHs6533Profiledata::RemoveCustomEqValues(int index) {
  Json::Value& rows = koru::ArrayMember(WritableSection(), "CustomEQHzValueInfo");
  if (index < 0 || index >= static_cast<int>(rows.size())) return false;
  Json::Value removed;
  return rows.removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
}
