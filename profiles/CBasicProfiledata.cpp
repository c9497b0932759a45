/*
 * Loads one device's section of a profile file into memory and maps its JSON keys onto records
 * through the field tables below, which ReadFields and WriteFields walk. LoadInto is the single
 * load path for both the current and the reference section, falling back to the factory template's
 * section and writing the repair back when it may. The template section is read lazily and cached
 * until the template path or the device index changes. Getters read against that template, and
 * setters edit only the in-memory section until SaveSection merges it into the file on disk.
 */
#include "profiles/CBasicProfiledata.h"

#include "platform/DebugOutput.h"
#include "profiles/ProfileDocument.h"
#include "profiles/RecordFields.h"

#include <array>

using koru::CheckedValue;
using koru::Field;
using koru::RecordField;

namespace {

// The range 0..0xFFFFFF within which each packed key assignment is read before it is unpacked.
constexpr int64_t kMaxAssignment = 0xFFFFFF;

// Each entry binds one stored key to one LightInfoData member, so keys must be spelled exactly as
// existing files spell them; changing one stops that value from being read or written.
constexpr std::array<RecordField<LightInfoData>, 14> kLightInfoFields{{
    Field<LightInfoData, &LightInfoData::selectItem>("SelectItem"),
    Field<LightInfoData, &LightInfoData::light>("Light"),
    Field<LightInfoData, &LightInfoData::speed>("Speed"),
    Field<LightInfoData, &LightInfoData::fx>("Fx"),
    Field<LightInfoData, &LightInfoData::multiColor>("MultiColor"),
    Field<LightInfoData, &LightInfoData::red>("Red"),
    Field<LightInfoData, &LightInfoData::green>("Green"),
    Field<LightInfoData, &LightInfoData::blue>("Blue"),
    Field<LightInfoData, &LightInfoData::zzccLedMode>("ZZCCLedMode"),
    Field<LightInfoData, &LightInfoData::customGroup>("CustomGroup"),
    Field<LightInfoData, &LightInfoData::oldLedMode>("OldLedmode"),
    Field<LightInfoData, &LightInfoData::voiceLedModeSwitch>("byVoiceLedmodeSwith"),
    Field<LightInfoData, &LightInfoData::voiceLedMode>("byVoiceLedmode"),
    Field<LightInfoData, &LightInfoData::voiceSensitivity>("byVoiceSensitivity"),
}};

// The light list and the custom effect steps share these eight keys.
constexpr std::array<RecordField<LightInfoData>, 8> kLightEntryFields{{
    Field<LightInfoData, &LightInfoData::selectItem>("LEDREGMode"),
    Field<LightInfoData, &LightInfoData::light>("LEDBrightness"),
    Field<LightInfoData, &LightInfoData::speed>("LEDSpeed"),
    Field<LightInfoData, &LightInfoData::fx>("LEDDirection"),
    Field<LightInfoData, &LightInfoData::multiColor>("LEDMultiColor"),
    Field<LightInfoData, &LightInfoData::red>("red"),
    Field<LightInfoData, &LightInfoData::green>("green"),
    Field<LightInfoData, &LightInfoData::blue>("blue"),
}};

// A step object also carries the eight shared light keys; these two are read from the same object
// into the step's own fields.
constexpr std::array<RecordField<LightEffectStep>, 2> kEffectStepFields{{
    Field<LightEffectStep, &LightEffectStep::time>("Time", 0),
    Field<LightEffectStep, &LightEffectStep::cycle>("Cyle"),
}};

// Background and foreground colour keys of the AudioLightInfo object, in the order WriteFields
// writes them.
constexpr std::array<RecordField<AudioLightInfoData>, 9> kAudioLightFields{{
    Field<AudioLightInfoData, &AudioLightInfoData::audioMode>("AudioMode"),
    Field<AudioLightInfoData, &AudioLightInfoData::bkColorR>("BkColorR"),
    Field<AudioLightInfoData, &AudioLightInfoData::bkColorG>("BkColorG"),
    Field<AudioLightInfoData, &AudioLightInfoData::bkColorB>("BkColorB"),
    Field<AudioLightInfoData, &AudioLightInfoData::fgColorR>("FgColorR"),
    Field<AudioLightInfoData, &AudioLightInfoData::fgColorG>("FgColorG"),
    Field<AudioLightInfoData, &AudioLightInfoData::fgColorB>("FgColorB"),
    Field<AudioLightInfoData, &AudioLightInfoData::sevenColorFlags>("7ColorFlags"),
    Field<AudioLightInfoData, &AudioLightInfoData::colorTypeFlags>("ColorTypeFlags"),
}};

// An empty template path gives a null value, so TemplateSection is not an object and both repair
// and ResetToTemplate refuse to use it. The read's state is ignored; a failed read simply yields
// whatever DeviceSection finds in the resulting document.
Json::Value ReadTemplateSection(const std::string& path, Json::ArrayIndex index) {
  if (path.empty()) return {};
  Json::Value document;
  JsonFile::ReadJson(path, document);
  return koru::DeviceSection(document, index);
}

// The folder part of a path, with its trailing separator; empty when there is none.
std::string FolderOf(const std::string& path) {
  // Only '/' counts as a separator: "/d/lib.json" gives "/d/", while "lib.json" gives "".
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Fails while no profile path has been set, because SetProfilePath ignores empty paths.
bool CBasicProfiledata::Save() { return SaveSection(section_, profilePath_); }

// Saves the reference section through the same merge, into any path the caller names.
bool CBasicProfiledata::SaveReference(const std::string& path) { return SaveSection(referenceSection_, path); }

// Writes the whole document as given, with no merge and no shape check.
bool CBasicProfiledata::WriteDocument(const Json::Value& document, const std::string& path) {
  return !path.empty() && JsonFile::WriteJson(path, document);
}

// The file is read first so its other top-level keys, and any other device entries, survive the
// write.
bool CBasicProfiledata::SaveSection(const Json::Value& section, const std::string& path) {
  // A section that never loaded would write an empty "Device" over the profile.
  if (path.empty() || !section.isObject()) return false;
  Json::Value document;
  const JsonFileState state = JsonFile::ReadJson(path, document);
  // An existing file that is not shaped like a profile is renamed aside before anything is
  // written; if that rename fails, the save stops rather than overwrite it.
  if (state != JsonFileState::Missing && !koru::HasProfileShape(document, deviceIndex_)) {
    if (JsonFile::KeepAside(path).empty()) return false;
    // A document that parsed as something other than an object, such as an array, is replaced so
    // that members can be set on it.
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    document.removeMember("Device");
  }
  koru::PutDeviceSection(document, deviceIndex_, section);
  return JsonFile::WriteJson(path, document);
}

// An empty path leaves the previous profile path in place.
void CBasicProfiledata::SetProfilePath(const std::string& path) {
  if (!path.empty()) profilePath_ = path;
}

// Setting the same path again keeps the cached template; a new path forces TemplateSection to read
// again.
void CBasicProfiledata::SetTemplatePath(const std::string& path) {
  if (path.empty() || path == templatePath_) return;
  templatePath_ = path;
  templateLoaded_ = false;
}

// The cached template section belongs to the old index, so it is dropped. For example, 20 or -1
// both become 0.
void CBasicProfiledata::SetDeviceIndex(int index) {
  // Every device page uses section 0; a bad index would address nothing sensible.
  deviceIndex_ = index >= 0 && index < 16 ? static_cast<Json::ArrayIndex>(index) : 0;
  templateLoaded_ = false;
}

// The loaded flag is set even when the read fails, so a missing template is not re-read on every
// call until the path or index changes.
const Json::Value& CBasicProfiledata::TemplateSection() {
  if (!templateLoaded_) {
    templateSection_ = ReadTemplateSection(templatePath_, deviceIndex_);
    templateLoaded_ = true;
  }
  return templateSection_;
}

// The section is replaced whole by a copy of the template's section.
bool CBasicProfiledata::ResetToTemplate() {
  const Json::Value& factory = TemplateSection();
  if (!factory.isObject()) return false;
  section_ = factory;
  return true;
}

// Pairs the current section with the template's, so a missing or ill-typed key reads as the
// template's value.
CheckedValue CBasicProfiledata::Checked() { return CheckedValue(section_, TemplateSection()); }

// A null section, as left by a load with no template, becomes an empty object so setters can add
// keys to it.
Json::Value& CBasicProfiledata::WritableSection() {
  if (!section_.isObject()) section_ = Json::Value(Json::objectValue);
  return section_;
}

const Json::Value& CBasicProfiledata::LoadSection(const std::string& path) { return LoadInto(path, section_); }

const Json::Value& CBasicProfiledata::LoadReferenceSection(const std::string& path) {
  return LoadInto(path, referenceSection_);
}

// The report is reset on each call, so LastLoad describes only the most recent load of either
// section.
const Json::Value& CBasicProfiledata::LoadInto(const std::string& path, Json::Value& target) {
  lastLoad_ = {};
  Json::Value document;
  lastLoad_.fileState = JsonFile::ReadJson(path, document);
  // Success needs all three: a readable file, a profile shape for this index, and an object at
  // "Device"[index].
  if (lastLoad_.fileState == JsonFileState::Ok && koru::HasProfileShape(document, deviceIndex_) &&
      koru::DeviceSection(document, deviceIndex_).isObject()) {
    // The document is ours to take apart: move the section out instead of copying it.
    target.swap(document["Device"][deviceIndex_]);
    return target;
  }

  // Nothing usable: repair from the template, after moving a damaged file aside.
  bool mayWrite = !path.empty();
  // A file that is Ok and shaped but whose section is not an object skips this block: it is not
  // marked damaged and is repaired in place, keeping its other keys.
  if (lastLoad_.fileState != JsonFileState::Missing && !koru::HasProfileShape(document, deviceIndex_)) {
    lastLoad_.damaged = true;
    lastLoad_.keptAsidePath = JsonFile::KeepAside(path);
    // If the damaged file could not be moved aside, it is not overwritten.
    mayWrite = mayWrite && !lastLoad_.keptAsidePath.empty();
    // Keep what can be kept of a parsable document (its name and UUID).
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    document.removeMember("Device");
  }
  const Json::Value& factory = TemplateSection();
  // With no template, the target becomes null rather than keeping an earlier section.
  if (!factory.isObject()) {
    // No template either: the file stays as it is and the getters give defaults.
    if (koru::DebugOutputEnabled()) koru::DebugOutput("profile: no template to repair " + path);
    target = Json::Value();
    return target;
  }
  target = factory;
  lastLoad_.repaired = true;
  if (mayWrite) {
    // Only this device's entry receives the template; the rest of the document, including a
    // salvaged name and UUID, is written back with it.
    koru::PutDeviceSection(document, deviceIndex_, factory);
    lastLoad_.repairWritten = JsonFile::WriteJson(path, document);
  }
  return target;
}

// Only the library document is stored here; GetCustomLightEffect takes its folder from
// SetLightLibraryPath, so both must be set.
Json::Value CBasicProfiledata::LoadLightLibrary(const std::string& path) {
  lightLibrary_ = JsonFile::ReadJson(path);
  return lightLibrary_;
}

// The record is reset first so keys absent from both the section and the template read as
// defaults; the result is also cached for GetCustomLightEffect, which uses its selectItem.
LightInfoData CBasicProfiledata::GetLightInfo() {
  lightInfo_ = {};
  koru::ReadFields<LightInfoData>(Checked().Child("LightInfo", Json::objectValue), lightInfo_, kLightInfoFields);
  return lightInfo_;
}

// The whole LightInfo object is replaced, so keys not in kLightInfoFields are dropped from the
// section.
void CBasicProfiledata::SetLightInfo(const LightInfoData& info) {
  lightInfo_ = info;
  Json::Value object(Json::objectValue);
  koru::WriteFields<LightInfoData>(object, info, kLightInfoFields);
  WritableSection()["LightInfo"] = std::move(object);
}

// Reads AudioLightInfo the same way as GetLightInfo, resetting the cached record first.
AudioLightInfoData CBasicProfiledata::GetAudioLightInfo() {
  audioLightInfo_ = {};
  koru::ReadFields<AudioLightInfoData>(Checked().Child("AudioLightInfo", Json::objectValue), audioLightInfo_,
                                       kAudioLightFields);
  return audioLightInfo_;
}

// Like SetLightInfo, this replaces the object and drops keys not in the table.
void CBasicProfiledata::SetAudioLightInfo(const AudioLightInfoData& info) {
  audioLightInfo_ = info;
  Json::Value object(Json::objectValue);
  koru::WriteFields<AudioLightInfoData>(object, info, kAudioLightFields);
  WritableSection()["AudioLightInfo"] = std::move(object);
}

// The result has one record per stored entry; entries that come back null keep default values and
// no valid mark.
std::vector<LightInfoData> CBasicProfiledata::GetLightList() {
  const CheckedValue list = Checked().Child("LightList", Json::arrayValue);
  lightList_.assign(list.Size(), LightInfoData{});
  for (Json::ArrayIndex i = 0; i < list.Size(); ++i) {
    const CheckedValue entry = list.At(i, Json::objectValue);
    if (entry.IsNull()) continue;
    koru::ReadFields<LightInfoData>(entry, lightList_[i], kLightEntryFields);
    lightList_[i].valid = 1;
  }
  return lightList_;
}

// Walks library "LightInfo"[deviceIndex][selectItem]["Guid"]; any missing level yields an empty
// list.
std::vector<LightEffectStep> CBasicProfiledata::GetCustomLightEffect() {
  effectSteps_.clear();
  const Json::Value& entry =
      koru::Element(koru::Element(koru::Member(lightLibrary_, "LightInfo"), deviceIndex_), lightInfo_.selectItem);
  const Json::Value& guid = koru::Member(entry, "Guid");
  const std::string folder = FolderOf(lightLibraryPath_);
  // The effect file lies beside the light library; a name that leads elsewhere is refused.
  if (!guid.isString() || !koru::IsPlainFileName(guid.asString()) || folder.empty()) return effectSteps_;
  // With library path "/d/lib.json" and Guid "abc", the file read is "/d/abc.light".
  const Json::Value document = JsonFile::ReadJson(folder + guid.asString() + ".light");
  // A null template means steps get no fallback values from elsewhere.
  const CheckedValue steps = CheckedValue(document, koru::NullJson()).Child("LEDEffectList", Json::arrayValue);
  effectSteps_.resize(steps.Size());
  for (Json::ArrayIndex i = 0; i < steps.Size(); ++i) {
    const CheckedValue step = steps.At(i, Json::objectValue);
    koru::ReadFields<LightInfoData>(step, effectSteps_[i].light, kLightEntryFields);
    koru::ReadFields<LightEffectStep>(step, effectSteps_[i], kEffectStepFields);
  }
  return effectSteps_;
}

// Any section, the reference one included, is read against the current template's section.
std::vector<KeyListItem> CBasicProfiledata::ReadKeyList(const Json::Value& section) {
  const CheckedValue list = CheckedValue(section, TemplateSection()).Child("KeyList", Json::arrayValue);
  // The count is capped at 0x10000 so every index fits the uint16_t key below: 0..0xFFFF.
  const Json::ArrayIndex count = std::min<Json::ArrayIndex>(list.Size(), 0x10000);
  std::vector<KeyListItem> items(count);
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    const CheckedValue item = list.At(i, Json::objectValue);
    const auto key = static_cast<uint16_t>(i);
    items[i].fnAssignment =
        KeyAssignment::FromPacked(key, static_cast<uint32_t>(item.Integer("FnAssignment", 0, kMaxAssignment)));
    items[i].assignment =
        KeyAssignment::FromPacked(key, static_cast<uint32_t>(item.Integer("Assignment", 0, kMaxAssignment)));
    items[i].defaultAssignment =
        KeyAssignment::FromPacked(key, static_cast<uint32_t>(item.Integer("DefaultAssignment", 0, kMaxAssignment)));
  }
  return items;
}

// Only the first items.size() entries are written; stored entries beyond them stay as they are.
void CBasicProfiledata::WriteKeyList(Json::Value& section, const std::vector<KeyListItem>& items) {
  Json::Value& list = koru::ArrayMember(section, "KeyList");
  for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
    Json::Value& item = koru::ElementOfType(list, i, Json::objectValue);
    item["Assignment"] = Json::Value(items[i].assignment.Packed());
    item["FnAssignment"] = Json::Value(items[i].fnAssignment.Packed());
    // The default belongs to the template; only an entry that never had one gets it.
    if (!item.isMember("DefaultAssignment"))
      item["DefaultAssignment"] = Json::Value(items[i].defaultAssignment.Packed());
  }
}

std::vector<KeyListItem> CBasicProfiledata::GetKeyList() {
  keyList_ = ReadKeyList(section_);
  return keyList_;
}

// Writes into the current section through WritableSection, so a null section becomes an object
// first.
void CBasicProfiledata::SetKeyList(const std::vector<KeyListItem>& items) {
  keyList_ = items;
  WriteKeyList(WritableSection(), items);
}

std::vector<KeyListItem> CBasicProfiledata::GetReferenceKeyList() {
  referenceKeyList_ = ReadKeyList(referenceSection_);
  return referenceKeyList_;
}

void CBasicProfiledata::SetReferenceKeyList(const std::vector<KeyListItem>& items) {
  referenceKeyList_ = items;
  // Same guard as WritableSection, for the reference section.
  if (!referenceSection_.isObject()) referenceSection_ = Json::Value(Json::objectValue);
  WriteKeyList(referenceSection_, items);
}
