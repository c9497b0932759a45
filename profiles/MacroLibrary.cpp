/*
 * Keeps the macro list (the "MacroInfo" array of the list file) in step with the macro files its
 * entries name by time-stamp Guid. Load reads the list, or sets a damaged one aside and rebuilds
 * it from the .mac files in the folder. Each changing operation calls Refresh first, changes
 * entries_, writes the whole list back with WriteList and reloads from disk when that write fails.
 * Every entry keeps its original JSON, so entries this code cannot use are written back unchanged.
 * known_ holds the non-event keys of the last macro file read or written, tied to its path, size
 * and change time, so SaveEvents can skip reading it again.
 */
#include "profiles/MacroLibrary.h"

#include <sys/stat.h>

#include "platform/DebugOutput.h"
#include "profiles/CheckedCopy.h"
#include "profiles/CheckedValue.h"
#include "profiles/JsonFile.h"
#include "profiles/NameText.h"
#include "profiles/TimeStampId.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace koru {

namespace {

constexpr const char* kInfo = "MacroInfo";
constexpr const char* kName = "MacroName";
constexpr const char* kGuid = "Guid";

void Trace(const std::string& line) {
  if (DebugOutputEnabled()) DebugOutput("macro library: " + line);
}

// The element is stored untouched in original, so WriteList writes it back the same way whatever
// problem is found.
MacroEntry ReadEntry(const Json::Value& original) {
  MacroEntry entry;
  entry.original = original;
  if (!original.isObject()) {
    entry.problem = MacroEntryProblem::NotAnObject;
    return entry;
  }
  const Json::Value& name = Member(original, kName);
  const Json::Value& guid = Member(original, kGuid);
  if (name.isString()) entry.name = name.asString();
  // A Guid problem outranks a name problem: it is the one that makes the macro unusable.
  if (guid.isNull()) {
    entry.problem = MacroEntryProblem::GuidMissing;
  } else if (!guid.isString()) {
    entry.problem = MacroEntryProblem::GuidNotText;
  } else if (!IsTimeStampId(guid.asString())) {
    entry.problem = MacroEntryProblem::GuidNotTimeStamp;
  } else {
    entry.guid = guid.asString();
    if (name.isNull()) entry.problem = MacroEntryProblem::NameMissing;
    else if (!name.isString()) entry.problem = MacroEntryProblem::NameNotText;
  }
  if (entry.problem != MacroEntryProblem::None)
    Trace(std::string("entry kept as it is: ") + MacroEntryProblemText(entry.problem));
  return entry;
}

Json::Value NewEntry(const std::string& name, const std::string& guid) {
  Json::Value object(Json::objectValue);
  object[kName] = name;
  object[kGuid] = guid;
  return object;
}

// Export validator: the bytes must parse as JSON and pass MacroFile::Parse, so a damaged file is
// not copied out.
bool LooksLikeMacro(std::string_view bytes) {
  Json::Value document;
  MacroContent content;
  return JsonFile::ParseJson(bytes, document) && MacroFile::Parse(document, content);
}

}  // namespace

const char* MacroResultText(MacroResult result) {
  switch (result) {
    case MacroResult::Done:
      return "done";
    case MacroResult::NoFolder:
      return "no data folder";
    case MacroResult::NoSuchMacro:
      return "no such macro";
    case MacroResult::LimitReached:
      return "macro limit reached";
    case MacroResult::NameEmpty:
      return "name empty";
    case MacroResult::NameTaken:
      return "name taken";
    case MacroResult::BadEntry:
      return "macro entry unusable";
    case MacroResult::FileDamaged:
      return "macro file damaged";
    case MacroResult::FileUnreadable:
      return "macro file unreadable";
    case MacroResult::ListUnreadable:
      return "macro list unreadable";
    case MacroResult::SourceUnreadable:
      return "source unreadable";
    case MacroResult::NotAMacro:
      return "not a macro";
    case MacroResult::TooManyEvents:
      return "too many events";
    case MacroResult::WriteFailed:
      return "write failed";
  }
  return "unknown";
}

const char* MacroEntryProblemText(MacroEntryProblem problem) {
  switch (problem) {
    case MacroEntryProblem::None:
      return "none";
    case MacroEntryProblem::NotAnObject:
      return "entry is not an object";
    case MacroEntryProblem::NameMissing:
      return "MacroName missing";
    case MacroEntryProblem::NameNotText:
      return "MacroName is not text";
    case MacroEntryProblem::GuidMissing:
      return "Guid missing";
    case MacroEntryProblem::GuidNotText:
      return "Guid is not text";
    case MacroEntryProblem::GuidNotTimeStamp:
      return "Guid is not a time stamp";
  }
  return "unknown";
}

void MacroLibrary::SetFolder(const std::string& dataFolder) {
  folder_ = dataFolder;
  // A trailing slash lets paths be built by plain concatenation.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  entries_.clear();
  document_ = Json::Value(Json::objectValue);
  // Nothing is loaded until Load runs for the new folder.
  state_ = MacroListState::NoFolder;
}

std::string MacroLibrary::MacroPath(const std::string& guid) const {
  // Empty when no folder is set or the Guid is not a time stamp.
  return !folder_.empty() && IsTimeStampId(guid) ? folder_ + guid + MacroFile::kExtension : std::string();
}

bool MacroLibrary::ParseList(const Json::Value& document) {
  const Json::Value& info = Member(document, kInfo);
  // A missing "MacroInfo" is an empty list and any other non-array is damage; the whole document
  // is kept so WriteList keeps its other keys.
  if (!document.isObject() || !(info.isNull() || info.isArray())) return false;
  document_ = document;
  entries_.clear();
  for (Json::ArrayIndex i = 0; info.isArray() && i < info.size(); ++i) entries_.push_back(ReadEntry(info[i]));
  return true;
}

void MacroLibrary::RebuildFromMacroFiles() {
  document_ = Json::Value(Json::objectValue);
  entries_.clear();
  std::error_code error;
  // With the error_code form, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& item : std::filesystem::directory_iterator(folder_, error)) {
    const std::filesystem::path& path = item.path();
    const std::string guid = path.stem().string();
    // Only regular files named "<time stamp>.mac" become entries.
    if (path.extension() != MacroFile::kExtension || !IsTimeStampId(guid) || !item.is_regular_file(error)) continue;
    MacroContent content;
    // A damaged file still holds its place; its events then read as damaged.
    const bool named = MacroFile::Read(path.string(), content) == MacroFileState::Ok && !IsBlank(content.name);
    entries_.push_back(ReadEntry(NewEntry(named ? content.name : guid, guid)));
  }
  // Time-stamp Guids sort in creation order, which is the order macros are appended in.
  std::sort(entries_.begin(), entries_.end(), [](const MacroEntry& a, const MacroEntry& b) { return a.guid < b.guid; });
  Trace("list rebuilt with " + std::to_string(entries_.size()) + " macros");
}

MacroListState MacroLibrary::Load() {
  entries_.clear();
  document_ = Json::Value(Json::objectValue);
  // Each assignment stores the state in state_ and returns it.
  if (folder_.empty()) return state_ = MacroListState::NoFolder;
  Json::Value document;
  const JsonFileState read = JsonFile::ReadJson(ListPath(), document);
  // An unreadable list is neither rebuilt nor overwritten; entries_ stays empty.
  if (read == JsonFileState::Unreadable) return state_ = MacroListState::Unreadable;
  if (read == JsonFileState::Ok && ParseList(document)) return state_ = MacroListState::Ok;
  // A damaged list (not JSON, or JSON that ParseList refuses) must be set aside before a rebuilt
  // one replaces it; if that rename fails it counts as unreadable.
  if (read != JsonFileState::Missing && JsonFile::KeepAside(ListPath()).empty()) {
    entries_.clear();
    return state_ = MacroListState::Unreadable;
  }
  RebuildFromMacroFiles();
  // No list and no macro files is an empty library and nothing is written; a missing list with
  // files is written and reported as Rebuilt.
  if (read == JsonFileState::Missing && entries_.empty()) return state_ = MacroListState::Ok;
  // The rebuilt entries stay in memory even when they cannot be written.
  if (!WriteList()) Trace("cannot write the rebuilt list");
  return state_ = MacroListState::Rebuilt;
}

bool MacroLibrary::WriteList() {
  if (!document_.isObject()) document_ = Json::Value(Json::objectValue);
  // Only "MacroInfo" is replaced; the list document's other keys stay.
  Json::Value& info = document_[kInfo];
  info = Json::Value(Json::arrayValue);
  // Each entry's original goes back in the order of entries_.
  for (const MacroEntry& entry : entries_) info.append(entry.original);
  return JsonFile::WriteJson(ListPath(), document_);
}

MacroResult MacroLibrary::Refresh() {
  switch (Load()) {
    case MacroListState::NoFolder:
      return MacroResult::NoFolder;
    case MacroListState::Unreadable:
      return MacroResult::ListUnreadable;
    case MacroListState::Ok:
    case MacroListState::Rebuilt:
      break;
  }
  return MacroResult::Done;
}

std::vector<std::string> MacroLibrary::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const MacroEntry& entry : entries_) names.push_back(entry.name);
  return names;
}

const MacroEntry* MacroLibrary::Entry(int index) const {
  // Null for any index outside the list.
  return index >= 0 && index < Count() ? &entries_[static_cast<size_t>(index)] : nullptr;
}

std::string MacroLibrary::Guid(int index) const {
  const MacroEntry* entry = Entry(index);
  return entry ? entry->guid : std::string();
}

MacroResult MacroLibrary::ReadEvents(int index, MacroContent& out) const {
  out = MacroContent{};
  const MacroEntry* entry = Entry(index);
  if (!entry) return MacroResult::NoSuchMacro;
  if (!entry->HasUsableGuid()) return MacroResult::BadEntry;
  const std::string path = MacroPath(entry->guid);
  Json::Value document;
  switch (MacroFile::Read(path, out, &document)) {
    case MacroFileState::Ok:
      // Caches the file's other keys for a later SaveEvents on the same path.
      Remember(path, std::move(document));
      return MacroResult::Done;
    case MacroFileState::Missing:
      // A missing file is a macro with no events yet.
      return MacroResult::Done;
    case MacroFileState::Unreadable:
      return MacroResult::FileUnreadable;
    case MacroFileState::Damaged:
      return MacroResult::FileDamaged;
  }
  return MacroResult::FileDamaged;
}

bool MacroLibrary::NameUsed(const std::string& name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const MacroEntry& entry) { return SameNameIgnoringCase(entry.name, name); });
}

std::string MacroLibrary::NewGuid() const {
  // Unused as a file name and in the list, where an entry may name a file that is gone.
  std::string guid;
  // Retried until the Guid is also unused in the list.
  do {
    guid = MakeUnusedTimeStampId(folder_, MacroFile::kExtension);
  } while (std::any_of(entries_.begin(), entries_.end(), [&](const MacroEntry& e) { return e.guid == guid; }));
  return guid;
}

MacroResult MacroLibrary::Append(const std::string& name, const Json::Value& base,
                                 const std::vector<MacroEvent>& events) {
  if (Count() >= kMaxMacros) return MacroResult::LimitReached;
  const std::string guid = NewGuid();
  const std::string path = MacroPath(guid);
  // The file is written before the list, so a failed write leaves the list as it was.
  if (!MacroFile::Write(path, MacroFile::ToJson(base, name, guid, events))) return MacroResult::WriteFailed;
  entries_.push_back(ReadEntry(NewEntry(name, guid)));
  // When the list cannot be written the new file is removed and Load restores entries_ from disk,
  // so no macro file exists that the list lacks.
  if (!WriteList()) {
    ::unlink(path.c_str());
    Load();
    return MacroResult::WriteFailed;
  }
  return MacroResult::Done;
}

MacroResult MacroLibrary::NewMacro() {
  if (const MacroResult refreshed = Refresh(); refreshed != MacroResult::Done) return refreshed;
  if (Count() >= kMaxMacros) return MacroResult::LimitReached;
  // The smallest unused number: with macro_1 and macro_2 taken the new macro is macro_3.
  int n = 1;
  while (NameUsed("macro_" + std::to_string(n))) ++n;
  return Append("macro_" + std::to_string(n), Json::Value(Json::objectValue), {});
}

MacroResult MacroLibrary::ImportMacro(const std::string& sourcePath, MacroReadReport* report) {
  if (report) *report = MacroReadReport{};
  // The source is checked before anything changes: a file that is no macro never becomes one.
  Json::Value source;
  const JsonFileState read = JsonFile::ReadJson(sourcePath, source);
  if (read == JsonFileState::Missing || read == JsonFileState::Unreadable) return MacroResult::SourceUnreadable;
  MacroContent content;
  // Unlike Parse, an import needs "Events" to be an array; a file without it is not a macro here.
  if (read != JsonFileState::Ok || !Member(source, "Events").isArray() || !MacroFile::Parse(source, content))
    return MacroResult::NotAMacro;
  // The library is refreshed only after the source has passed.
  if (const MacroResult refreshed = Refresh(); refreshed != MacroResult::Done) return refreshed;
  if (Count() >= kMaxMacros) return MacroResult::LimitReached;

  std::string name = JsonFile::FileTitle(sourcePath);
  if (IsBlank(name)) name = "macro";
  // fire, fire_1, fire_1_2, ...: each try extends the previous candidate.
  for (int counter = 1; NameUsed(name); ++counter) name.append("_").append(std::to_string(counter));
  // Stored as read: events that could not be played are left out, the other keys stay.
  const MacroResult result = Append(name, source, content.events);
  // The report is filled only when the macro was stored.
  if (report && result == MacroResult::Done) *report = content.report;
  return result;
}

MacroResult MacroLibrary::RenameMacro(int index, const std::string& newName) {
  // Checked before Refresh, so an empty name reloads nothing.
  if (IsBlank(newName)) return MacroResult::NameEmpty;
  if (const MacroResult refreshed = Refresh(); refreshed != MacroResult::Done) return refreshed;
  if (!Entry(index)) return MacroResult::NoSuchMacro;
  // The entry's own name counts too, so a rename that only changes case gives NameTaken.
  if (NameUsed(newName)) return MacroResult::NameTaken;
  MacroEntry& entry = entries_[static_cast<size_t>(index)];
  // An entry that is no object cannot take a name key.
  if (!entry.original.isObject()) return MacroResult::BadEntry;
  if (entry.HasUsableGuid()) {
    // The file carries the name too; a missing or damaged file is left alone.
    const std::string path = MacroPath(entry.guid);
    MacroContent content;
    Json::Value document;
    // The file is written before the list; if the list write then fails, Load restores the old
    // list name while the file keeps the new one.
    if (MacroFile::Read(path, content, &document) == MacroFileState::Ok) {
      document[kName] = newName;
      // This write changes the file's stamp, so a cached known_ for this path no longer matches
      // and SaveEvents reads the file again.
      if (!JsonFile::WriteJson(path, document)) return MacroResult::WriteFailed;
    }
  }
  Json::Value renamed = entry.original;
  renamed[kName] = newName;
  // Re-derived from the edited original so name and problem follow the new value.
  entry = ReadEntry(renamed);
  if (!WriteList()) {
    Load();
    return MacroResult::WriteFailed;
  }
  return MacroResult::Done;
}

MacroResult MacroLibrary::DeleteMacro(int index) {
  if (const MacroResult refreshed = Refresh(); refreshed != MacroResult::Done) return refreshed;
  if (!Entry(index)) return MacroResult::NoSuchMacro;
  // A copy, because erase would leave a reference pointing at another entry.
  const MacroEntry removed = entries_[static_cast<size_t>(index)];
  entries_.erase(entries_.begin() + index);
  // The list is written before the file goes, so a failed write reloads the list and leaves the
  // file in place.
  if (!WriteList()) {
    Load();
    return MacroResult::WriteFailed;
  }
  // A file that another entry still names (a hand-edited list) stays.
  const bool shared = std::any_of(entries_.begin(), entries_.end(),
                                  [&](const MacroEntry& entry) { return entry.guid == removed.guid; });
  if (removed.HasUsableGuid() && !shared) {
    const std::string path = MacroPath(removed.guid);
    // A file already gone is fine; other unlink failures are only traced and the delete still
    // counts as done.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Trace("cannot delete " + path + ": " + std::strerror(errno));
  }
  return MacroResult::Done;
}

MacroResult MacroLibrary::SaveEvents(int index, const std::vector<MacroEvent>& events) {
  // Checked before Refresh, so an oversized list changes nothing.
  if (events.size() > MacroFile::kMaxEvents) return MacroResult::TooManyEvents;
  if (const MacroResult refreshed = Refresh(); refreshed != MacroResult::Done) return refreshed;
  const MacroEntry* entry = Entry(index);
  if (!entry) return MacroResult::NoSuchMacro;
  if (!entry->HasUsableGuid()) return MacroResult::BadEntry;
  const std::string path = MacroPath(entry->guid);
  Json::Value base;
  MacroFileState state = MacroFileState::Ok;
  const std::optional<FileStamp> stamp = StampOf(path);
  // The cache is used only for the same path with the same size and change time; its base already
  // lacks "Events".
  if (known_ && known_->path == path && stamp && *stamp == known_->stamp) {
    base = known_->base;
  } else {
    MacroContent previous;
    state = MacroFile::Read(path, previous, &base);
    if (state == MacroFileState::Unreadable) return MacroResult::FileUnreadable;
    // A damaged file is set aside by the writer; its keys are not carried over.
    if (state != MacroFileState::Ok) base = Json::Value(Json::objectValue);
    base.removeMember(MacroFile::kEventsKey);
  }
  // Copied before base is moved into ToJson, to be remembered after the write.
  Json::Value kept = base;
  // Passing the state spares MacroFile::Write a second read; for Damaged it sets the file aside
  // first.
  if (!MacroFile::Write(path, MacroFile::ToJson(std::move(base), entry->name, entry->guid, events), state)) {
    // After a failed write what is on disk is no longer known, so the cache is dropped.
    known_.reset();
    // For a damaged file the failure may be the keep-aside as well as the write, and it is
    // reported as FileDamaged.
    return state == MacroFileState::Damaged ? MacroResult::FileDamaged : MacroResult::WriteFailed;
  }
  // Remembered with the new stamp, so the next SaveEvents on this macro skips the read.
  Remember(path, std::move(kept));
  return MacroResult::Done;
}

std::optional<MacroLibrary::FileStamp> MacroLibrary::StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Change time in nanoseconds: 12 s and 5 ns give 12000000005.
  return FileStamp{static_cast<long long>(info.st_size),
                   static_cast<long long>(info.st_ctim.tv_sec) * 1'000'000'000LL + info.st_ctim.tv_nsec};
}

void MacroLibrary::Remember(const std::string& path, Json::Value base) const {
  const std::optional<FileStamp> stamp = StampOf(path);
  // A stat failure or a base that is no object clears the cache instead of keeping a stale one.
  if (!stamp || !base.isObject()) {
    known_.reset();
    return;
  }
  base.removeMember(MacroFile::kEventsKey);
  known_ = KnownFile{path, *stamp, std::move(base)};
}

MacroResult MacroLibrary::ExportMacro(int index, const std::string& targetPath) const {
  const MacroEntry* entry = Entry(index);
  if (!entry) return MacroResult::NoSuchMacro;
  if (!entry->HasUsableGuid()) return MacroResult::BadEntry;
  switch (CopyCheckedFile(MacroPath(entry->guid), targetPath, LooksLikeMacro)) {
    case CopyResult::Copied:
      return MacroResult::Done;
    // A missing file is a macro with no events yet, so an empty macro document is written to the
    // target instead.
    case CopyResult::SourceMissing:
      break;
    case CopyResult::SourceUnreadable:
      return MacroResult::FileUnreadable;
    case CopyResult::SourceRejected:
      // LooksLikeMacro refused the bytes.
      return MacroResult::FileDamaged;
    case CopyResult::TargetFolderMissing:
    case CopyResult::TargetNotWritten:
      return MacroResult::WriteFailed;
  }
  const Json::Value empty = MacroFile::ToJson(Json::Value(Json::objectValue), entry->name, entry->guid, {});
  return JsonFile::WriteJson(targetPath, empty) ? MacroResult::Done : MacroResult::WriteFailed;
}

}  // namespace koru
