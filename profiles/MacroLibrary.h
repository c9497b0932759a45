#pragma once
// The macros of one device: "macro.config" in the device's data folder lists
// them in order ({"MacroInfo": [{"MacroName": ..., "Guid": ...}, ...]}), and
// each has its events in Guid + ".mac" (see MacroFile). Keys refer to macros
// by their position in that list, so positions are never shifted behind the
// user's back:
//
// - An entry with a missing or wrong-typed field is kept in its place, with
//   the problem noted; the file keeps it exactly as it was. A name that is no
//   text reads as "". A Guid is used only in the time-stamp form
//   (IsTimeStampId): any other Guid ("", "../x", "a/b", a number) never
//   becomes part of a path, and that macro's events read as BadEntry.
// - A "macro.config" that is not JSON, not an object, or whose "MacroInfo"
//   is no array is set aside ("macro.config.damaged-<time stamp>") and the
//   list is rebuilt from the ".mac" files, which carry their own names, in
//   Guid order, which is creation order; so is a missing list when macro
//   files exist. A list that cannot be read at all is never written over.
//
// Load() takes a snapshot that the queries answer from; every change reads
// the list afresh first, writes at once (temporary file and rename), and
// writes a macro's file before the list names it and drops the list entry
// before deleting the file. One instance per thread.
#include "profiles/MacroFile.h"

#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

namespace koru {

enum class MacroResult {
  Done,
  NoFolder,          // no data folder set
  NoSuchMacro,       // index outside the list
  LimitReached,      // already kMaxMacros macros
  NameEmpty,         // empty or blank name
  NameTaken,         // equal, ignoring case, to a name in the list (the macro's own included)
  BadEntry,          // the entry's Guid is unusable
  FileDamaged,       // the macro's file is no macro file (it is kept)
  FileUnreadable,    // the macro's file exists but cannot be read
  ListUnreadable,    // "macro.config" exists but cannot be read; nothing is changed
  SourceUnreadable,  // import or export source missing or unreadable
  NotAMacro,         // import source is no JSON object with an "Events" array
  TooManyEvents,     // more than MacroFile::kMaxEvents
  WriteFailed,
};

const char* MacroResultText(MacroResult result);

enum class MacroEntryProblem {
  None,
  NotAnObject,
  NameMissing,
  NameNotText,
  GuidMissing,
  GuidNotText,
  GuidNotTimeStamp,
};

const char* MacroEntryProblemText(MacroEntryProblem problem);

struct MacroEntry {
  std::string name;  // "" when the entry has none
  std::string guid;  // "" unless the Guid is usable
  MacroEntryProblem problem = MacroEntryProblem::None;
  Json::Value original;  // the entry as read, so keys we do not own survive

  // Whether the macro has a file: name problems do not stop it.
  bool HasUsableGuid() const { return !guid.empty(); }
};

enum class MacroListState {
  Ok,          // read as it was (or there is none and no macro file either)
  Rebuilt,     // damaged or missing list rebuilt from the macro files
  Unreadable,  // exists but cannot be read or set aside: empty, and changes are refused
  NoFolder,
};

class MacroLibrary {
 public:
  static constexpr int kMaxMacros = 50;
  static constexpr const char* kListFileName = "macro.config";

  MacroLibrary() = default;
  explicit MacroLibrary(const std::string& dataFolder) { SetFolder(dataFolder); }

  // dataFolder need not end with '/'; an empty one leaves the library empty.
  void SetFolder(const std::string& dataFolder);
  const std::string& Folder() const { return folder_; }
  MacroListState Load();
  MacroListState State() const { return state_; }

  // For the name lists, the checks of macro numbers and the macro image.
  int Count() const { return static_cast<int>(entries_.size()); }
  std::vector<std::string> Names() const;
  // Null for an index outside the list; valid until the next Load or change.
  const MacroEntry* Entry(int index) const;
  // "" for an index outside the list or an unusable Guid.
  std::string Guid(int index) const;
  // The events of macro index. A macro without a file has none (Done).
  MacroResult ReadEvents(int index, MacroContent& out) const;

  // Changes. NewMacro and ImportMacro append; the new macro is the last entry.
  MacroResult NewMacro();
  MacroResult ImportMacro(const std::string& sourcePath, MacroReadReport* report = nullptr);
  MacroResult RenameMacro(int index, const std::string& newName);
  MacroResult DeleteMacro(int index);
  MacroResult SaveEvents(int index, const std::vector<MacroEvent>& events);
  // The macro's file byte for byte; a macro without a file exports as an empty macro.
  MacroResult ExportMacro(int index, const std::string& targetPath) const;

  std::string ListPath() const { return folder_ + kListFileName; }
  // Only for a Guid in the time-stamp form; "" otherwise.
  std::string MacroPath(const std::string& guid) const;

 private:
  bool ParseList(const Json::Value& document);
  void RebuildFromMacroFiles();
  bool WriteList();
  MacroResult Refresh();
  bool NameUsed(const std::string& name) const;
  std::string NewGuid() const;
  // Writes the new macro's file, then the list that names it.
  MacroResult Append(const std::string& name, const Json::Value& base, const std::vector<MacroEvent>& events);

  // The macro file last read or written: what a writer keeps of it (all but
  // the events) and the file's size and change time when that was so. A save
  // of the same, unchanged file needs not read it again (4000 events take
  // longer to parse than to write).
  struct FileStamp {
    long long size = -1;
    long long changedNs = -1;
    bool operator==(const FileStamp&) const = default;
  };
  static std::optional<FileStamp> StampOf(const std::string& path);
  struct KnownFile {
    std::string path;
    FileStamp stamp;
    Json::Value base;
  };
  void Remember(const std::string& path, Json::Value base) const;
  mutable std::optional<KnownFile> known_;

  std::string folder_;
  MacroListState state_ = MacroListState::NoFolder;
  Json::Value document_{Json::objectValue};  // the list file, keys we do not own included
  std::vector<MacroEntry> entries_;
};

}  // namespace koru
