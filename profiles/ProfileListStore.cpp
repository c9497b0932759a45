/*
 * Keeps the profile list file (a "profilelist" array of names and UUIDs plus a "profileselect"
 * index) in step with the profile files in the device folder and with the list view. Each
 * operation first reads the list afresh with ReadList, which repairs a damaged or empty list by
 * rebuilding it from the profile files, then brings the view in line with SyncView, and only then
 * changes and writes. A new profile's file is written before the list names it, and a deleted
 * profile leaves the list before its file is removed. selectedUuid_ follows the last selection
 * made through SelectProfile.
 */
#include "profiles/ProfileListStore.h"

#include "platform/DebugOutput.h"
#include "profiles/CheckedValue.h"
#include "profiles/JsonFile.h"
#include "profiles/NameText.h"
#include "profiles/ProfileDocument.h"
#include "profiles/TimeStampId.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace koru {

namespace {

// These keys are shared by the list entries and the profile files themselves.
constexpr const char* kName = "profilename";
constexpr const char* kUuid = "profileUUID";
constexpr const char* kProfileExtension = ".Json";

void Trace(const std::string& line) {
  if (DebugOutputEnabled()) DebugOutput("profile list: " + line);
}

// "profile%d", "(%d)": built with snprintf, as the names always were.
std::string Formatted(const char* format, int n) {
  // 32 bytes is enough for any int; the format must take exactly one int.
  char text[32];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

bool NamesProfile(const Json::Value& document) {
  // Both fields must be text; used for imports and for files found while rebuilding.
  return Member(document, kName).isString() && Member(document, kUuid).isString();
}

}  // namespace

void ProfileListStore::SetFolders(const std::string& dataFolder, const std::string& templatePath) {
  dataFolder_ = dataFolder;
  // The folder is stored ending in '/' unless it is empty.
  if (!dataFolder_.empty() && dataFolder_.back() != '/') dataFolder_ += '/';
  templatePath_ = templatePath;
}

bool ProfileListStore::ParseList(const Json::Value& document, List& list) const {
  const Json::Value& entries = Member(document, "profilelist");
  // Only a non-object or a "profilelist" that is present but no array fails; a missing array
  // parses as a list with no entries.
  if (!document.isObject() || !(entries.isNull() || entries.isArray())) return false;
  list.document = document;
  list.entries.clear();
  for (Json::ArrayIndex i = 0; entries.isArray() && i < entries.size(); ++i) {
    const Json::Value& entry = entries[i];
    const Json::Value& name = Member(entry, kName);
    const Json::Value& uuid = Member(entry, kUuid);
    // An entry whose UUID could lead outside the folder, or that repeats another, is dropped.
    if (!name.isString() || !uuid.isString() || !IsPlainFileName(uuid.asString())) {
      Trace("dropping a malformed entry");
      continue;
    }
    const std::string id = uuid.asString();
    // On a repeated UUID the first entry wins and later ones are dropped.
    if (std::any_of(list.entries.begin(), list.entries.end(), [&](const Entry& e) { return e.uuid == id; })) continue;
    // The entry as read is kept so that keys of its own survive WriteList.
    list.entries.push_back({name.asString(), id, entry});
  }
  int64_t select = 0;
  // A selection that ReadInteger refuses becomes 0; with 3 entries, "profileselect": 5 reads as 0.
  if (!ReadInteger(Member(document, "profileselect"), 0, static_cast<int64_t>(list.entries.size()) - 1, select))
    select = 0;
  list.select = static_cast<int>(select);
  return true;
}

std::vector<ProfileListStore::Entry> ProfileListStore::EntriesFromProfileFiles() const {
  std::vector<Entry> entries;
  std::error_code error;
  // Errors from opening or walking the folder are held in error and simply end the scan, giving
  // fewer or no entries.
  for (const auto& item : std::filesystem::directory_iterator(dataFolder_, error)) {
    const std::filesystem::path& path = item.path();
    if (path.extension() != kProfileExtension || !item.is_regular_file(error)) continue;
    Json::Value document;
    const JsonFileState state = JsonFile::ReadJson(path.string(), document);
    if (state == JsonFileState::Malformed || (state == JsonFileState::Ok && !HasProfileShape(document, 0))) {
      // Damaged as the profile loader would find it: kept aside the same way,
      // so it neither lies unlisted among the profiles nor is lost.
      JsonFile::KeepAside(path.string());
      Trace("kept a damaged profile aside: " + path.filename().string());
      continue;
    }
    // Each profile file carries its own name and UUID; the UUID must be its file name.
    if (!NamesProfile(document) || document[kUuid].asString() != path.stem().string()) continue;
    // An empty original makes WriteList build the entry from name and UUID alone.
    entries.push_back({document[kName].asString(), document[kUuid].asString(), Json::Value(Json::objectValue)});
  }
  // Time-stamp UUIDs sort in creation order.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.uuid < b.uuid; });
  return entries;
}

Json::Value ProfileListStore::ReadTemplate() const {
  Json::Value document;
  // Callers tell failure apart by isObject(): the null value comes back when there is no path, the
  // file does not read, or it lacks a device section object.
  if (templatePath_.empty() || JsonFile::ReadJson(templatePath_, document) != JsonFileState::Ok ||
      !DeviceSection(document, 0).isObject())
    return {};
  return document;
}

ProfileListStore::Entry ProfileListStore::CreateFirstProfile() {
  // The UUID is chosen so that no "<uuid>.Json" exists yet in the folder.
  Entry entry{"Profile1", MakeUnusedTimeStampId(dataFolder_, kProfileExtension), Json::Value(Json::objectValue)};
  Json::Value document = ReadTemplate();
  if (!document.isObject()) document = Json::Value(Json::objectValue);
  document[kName] = entry.name;
  document[kUuid] = entry.uuid;
  // The entry is returned even when the write fails; elsewhere CopyProfile reads a missing profile
  // file as the template.
  if (!JsonFile::WriteJson(ProfilePath(entry.uuid), document)) Trace("cannot write the first profile");
  return entry;
}

ProfileListStore::List ProfileListStore::ReadList() {
  List list;
  Json::Value document;
  const JsonFileState state = JsonFile::ReadJson(ListPath(), document);
  const bool parsed = state == JsonFileState::Ok && ParseList(document, list);
  // The list is used as read only when it parsed and names at least one profile; otherwise the
  // code below always ends with one or more entries and selection 0.
  if (parsed && !list.entries.empty()) return list;

  // Damaged: keep it for the user, then rebuild from the profile files, which
  // carry their own names and UUIDs.
  if (state != JsonFileState::Missing && !parsed) {
    JsonFile::KeepAside(ListPath());
    list = List{};
  }
  list.entries = EntriesFromProfileFiles();
  if (list.entries.empty()) list.entries.push_back(CreateFirstProfile());
  list.select = 0;
  Trace("list rebuilt with " + std::to_string(list.entries.size()) + " profiles");
  // The rebuilt list is written at once, so the next read finds it as it is now.
  WriteList(list);
  return list;
}

bool ProfileListStore::WriteList(const List& list) {
  Json::Value document = list.document.isObject() ? list.document : Json::Value(Json::objectValue);
  Json::Value& entries = document["profilelist"];
  entries = Json::Value(Json::arrayValue);
  for (const Entry& entry : list.entries) {
    Json::Value object = entry.original.isObject() ? entry.original : Json::Value(Json::objectValue);
    object[kName] = entry.name;
    object[kUuid] = entry.uuid;
    // The link keys are set on every entry at each write, whatever the entry held before.
    object["profileislink"] = 0;
    object["profilelinkmame"] = "";
    entries.append(std::move(object));
  }
  document["profileselect"] = list.select;
  // The list can be rebuilt from the profile files, so it does not wait for the disk.
  return JsonFile::WriteJson(ListPath(), document, JsonFile::Sync::NoWait);
}

void ProfileListStore::SyncView(const List& list) {
  // Only count and names are compared, so entries whose UUIDs changed under the same names leave
  // the view as it is.
  bool same = view_.Count() == static_cast<int>(list.entries.size());
  for (int i = 0; same && i < view_.Count(); ++i) same = view_.ItemText(i) == list.entries[static_cast<size_t>(i)].name;
  if (same) return;
  // The list changed behind our back (edited by hand or rebuilt): show it as it is now.
  const int selected = view_.SelectedIndex();
  view_.Clear();
  for (const Entry& entry : list.entries) view_.AppendItem(entry.name);
  const int count = static_cast<int>(list.entries.size());
  // The view's own selection is kept if it still fits; otherwise the list's saved selection is
  // shown, without notification.
  view_.SelectItem(selected >= 0 && selected < count ? selected : list.select, false);
}

// except skips one index, so renaming "Game" to "GAME" at its own position is allowed.
bool ProfileListStore::NameUsed(const List& list, const std::string& name, int except) const {
  for (size_t i = 0; i < list.entries.size(); ++i)
    if (static_cast<int>(i) != except && SameNameIgnoringCase(list.entries[i].name, name)) return true;
  return false;
}

int ProfileListStore::SelectedEntry(const List& list) const {
  const int selected = view_.SelectedIndex();
  // -1 when the view has nothing selected or its selection lies beyond the list.
  return selected >= 0 && selected < static_cast<int>(list.entries.size()) ? selected : -1;
}

ProfileListResult ProfileListStore::InitProfileList() {
  const List list = ReadList();
  view_.Clear();
  for (const Entry& entry : list.entries) view_.AppendItem(entry.name);
  // SelectProfile reads the list again and writes it only if the selection differs.
  return SelectProfile(list.select, false) ? ProfileListResult::Done : ProfileListResult::WriteFailed;
}

bool ProfileListStore::SelectProfile(int index, bool notify) {
  List list = ReadList();
  SyncView(list);
  // An index outside the list changes nothing and returns false.
  if (index < 0 || index >= static_cast<int>(list.entries.size())) return false;
  const Entry& entry = list.entries[static_cast<size_t>(index)];
  view_.SelectItem(index, notify);
  view_.ShowName(entry.name);
  selectedUuid_ = entry.uuid;
  // The list is rewritten only when the saved selection actually changes.
  if (list.select == index) return true;
  list.select = index;
  return WriteList(list);
}

// The limit is checked again here because every caller reaches this through a different path.
ProfileListResult ProfileListStore::AppendProfile(List& list, Json::Value document, const std::string& name) {
  if (static_cast<int>(list.entries.size()) >= kMaxProfiles) return ProfileListResult::LimitReached;
  const std::string uuid = MakeUnusedTimeStampId(dataFolder_, kProfileExtension);
  document[kName] = name;
  document[kUuid] = uuid;
  const std::string path = ProfilePath(uuid);
  if (!JsonFile::WriteJson(path, document)) return ProfileListResult::WriteFailed;
  list.entries.push_back({name, uuid, Json::Value(Json::objectValue)});
  if (!WriteList(list)) {
    ::unlink(path.c_str());
    return ProfileListResult::WriteFailed;
  }
  view_.AppendItem(name);
  return ProfileListResult::Done;
}

ProfileListResult ProfileListStore::AddProfile() {
  List list = ReadList();
  SyncView(list);
  if (static_cast<int>(list.entries.size()) >= kMaxProfiles) return ProfileListResult::LimitReached;
  Json::Value document = ReadTemplate();
  if (!document.isObject()) return ProfileListResult::TemplateMissing;
  // If "profile1" and "Profile2" exist, the case-blind check gives "profile3".
  int n = 1;
  while (NameUsed(list, Formatted("profile%d", n))) ++n;
  return AppendProfile(list, std::move(document), Formatted("profile%d", n));
}

ProfileListResult ProfileListStore::CopyProfile() {
  List list = ReadList();
  SyncView(list);
  const int selected = SelectedEntry(list);
  if (selected < 0) return ProfileListResult::NothingSelected;
  if (static_cast<int>(list.entries.size()) >= kMaxProfiles) return ProfileListResult::LimitReached;
  const Entry& source = list.entries[static_cast<size_t>(selected)];
  Json::Value document;
  const JsonFileState state = JsonFile::ReadJson(ProfilePath(source.uuid), document);
  // A profile that was never written reads as the template, so its copy is one too.
  if (state == JsonFileState::Missing) document = ReadTemplate();
  if (!document.isObject() || !HasProfileShape(document, 0)) return ProfileListResult::SourceUnreadable;
  std::string name = source.name + " copy";
  while (NameUsed(list, name)) name += " copy";
  return AppendProfile(list, std::move(document), name);
}

ProfileListResult ProfileListStore::DeleteProfile() {
  List list = ReadList();
  SyncView(list);
  const int selected = SelectedEntry(list);
  if (selected < 0) return ProfileListResult::NothingSelected;
  // The last remaining profile is never deleted.
  if (list.entries.size() < 2) return ProfileListResult::LastProfile;
  const std::string uuid = list.entries[static_cast<size_t>(selected)].uuid;
  list.entries.erase(list.entries.begin() + selected);
  // Selection moves to the previous profile; deleting index 0 keeps selection 0.
  list.select = selected > 0 ? selected - 1 : 0;
  // The list is written before the file is removed; if the unlink then fails, only an unlisted
  // file remains and the failure is traced.
  if (!WriteList(list)) return ProfileListResult::WriteFailed;
  if (::unlink(ProfilePath(uuid).c_str()) != 0) Trace("cannot delete the file of " + uuid);
  view_.RemoveItem(selected);
  return ProfileListResult::Done;
}

int ProfileListStore::RenameProfile(const std::string& newName) {
  // A blank name is refused before the list is even read.
  if (IsBlank(newName)) return kRenameNameBlank;
  List list = ReadList();
  SyncView(list);
  const int selected = SelectedEntry(list);
  if (selected < 0) return kRenameNothingSelected;
  if (NameUsed(list, newName, selected)) return kRenameNameTaken;
  Entry& entry = list.entries[static_cast<size_t>(selected)];
  // The profile file carries its name too; a missing or damaged file is left to
  // the repair of the next load rather than replaced here.
  Json::Value document;
  const std::string path = ProfilePath(entry.uuid);
  if (JsonFile::ReadJson(path, document) == JsonFileState::Ok && HasProfileShape(document, 0)) {
    document[kName] = newName;
    // The file is written before the list, so a failed write leaves both with the old name.
    if (!JsonFile::WriteJson(path, document)) return kRenameWriteFailed;
  }
  entry.name = newName;
  if (!WriteList(list)) return kRenameWriteFailed;
  view_.SetItemText(selected, newName);
  view_.ShowName(newName);
  return kRenameDone;
}

ProfileListResult ProfileListStore::ResetProfile() {
  List list = ReadList();
  SyncView(list);
  const int selected = SelectedEntry(list);
  if (selected < 0) return ProfileListResult::NothingSelected;
  // Reset keeps the profile's name and UUID, replaces all else with the template, and leaves the
  // list untouched.
  Json::Value document = ReadTemplate();
  if (!document.isObject()) return ProfileListResult::TemplateMissing;
  const Entry& entry = list.entries[static_cast<size_t>(selected)];
  document[kName] = entry.name;
  document[kUuid] = entry.uuid;
  const std::string path = ProfilePath(entry.uuid);
  if (deviceKind_ == kHeadsetKind) {
    // The user's own equaliser presets survive a reset.
    const Json::Value previous = JsonFile::ReadJson(path);
    const Json::Value& current = DeviceSection(previous, 0);
    // ReadTemplate already checked that the template has a device section object, so this indexes
    // an existing section.
    Json::Value& section = document["Device"][0];
    for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"})
      if (Member(current, key).isArray()) section[key] = current[key];
  }
  return JsonFile::WriteJson(path, document) ? ProfileListResult::Done : ProfileListResult::WriteFailed;
}

ProfileListResult ProfileListStore::ImportProfile(const std::string& sourcePath) {
  Json::Value document;
  if (JsonFile::ReadJson(sourcePath, document) != JsonFileState::Ok) return ProfileListResult::SourceUnreadable;
  const Json::Value& section = DeviceSection(document, 0);
  // The checks run before the list is read, so a rejected source changes nothing on disk.
  if (!NamesProfile(document) || !HasProfileShape(document, 0) || !section.isObject())
    return ProfileListResult::NotAProfile;
  if (!HasWellTypedValues(section)) return ProfileListResult::WrongTypes;
  const Json::Value factory = ReadTemplate();
  if (!factory.isObject()) return ProfileListResult::TemplateMissing;
  const ProfileKind kind = DetectProfileKind(section);
  // The profile kind detected in the source must be known and match the one detected in the
  // factory template.
  if (kind == ProfileKind::Unknown || kind != DetectProfileKind(DeviceSection(factory, 0)))
    return ProfileListResult::WrongDeviceKind;

  List list = ReadList();
  SyncView(list);
  if (static_cast<int>(list.entries.size()) >= kMaxProfiles) return ProfileListResult::LimitReached;
  std::string name = JsonFile::FileTitle(sourcePath);
  if (name.empty()) name = "profile";
  // Suffixes pile up: if "Game" is taken it becomes "Game(1)", and if that is taken too,
  // "Game(1)(2)".
  for (int n = 1; NameUsed(list, name); ++n) name += Formatted("(%d)", n);
  // AppendProfile replaces the source's own name and UUID with the new ones.
  return AppendProfile(list, std::move(document), name);
}

ProfileListResult ProfileListStore::ExportProfile(const std::string& targetPath) {
  List list = ReadList();
  SyncView(list);
  const int selected = SelectedEntry(list);
  if (selected < 0) return ProfileListResult::NothingSelected;
  Json::Value document;
  if (JsonFile::ReadJson(ProfilePath(list.entries[static_cast<size_t>(selected)].uuid), document) !=
          JsonFileState::Ok ||
      !HasProfileShape(document, 0))
    return ProfileListResult::SourceUnreadable;
  // The profile is parsed and written out again as JSON, not copied byte for byte.
  return JsonFile::WriteJson(targetPath, document) ? ProfileListResult::Done : ProfileListResult::WriteFailed;
}

int ProfileListStore::ReadProfileCount() {
  List list;
  // Reads without repair or writing: a damaged or missing list counts 0, and dropped malformed
  // entries are not counted.
  return ParseList(JsonFile::ReadJson(ListPath()), list) ? static_cast<int>(list.entries.size()) : 0;
}

std::string ProfileListStore::GetProfilePathAt(int index) {
  List list;
  // Like ReadProfileCount, this never repairs the list; "" for an unparsable list or an index
  // outside it.
  if (!ParseList(JsonFile::ReadJson(ListPath()), list) || index < 0 || index >= static_cast<int>(list.entries.size()))
    return {};
  return ProfilePath(list.entries[static_cast<size_t>(index)].uuid);
}

}  // namespace koru
