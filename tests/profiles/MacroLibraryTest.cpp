/*
 * Drives MacroLibrary, which keeps an ordered list of macros in a list file (macro.config here)
 * and one .mac file per macro, named by its time-stamp Guid. SetUp points the library at the
 * temporary folder. Each test then calls Load, NewMacro, SaveEvents, RenameMacro, DeleteMacro,
 * ImportMacro or ExportMacro and compares the MacroResult, the in-memory names and Guids, and the
 * files on disk. Snapshot records every file's bytes, so a test can show that a refused or failed
 * call changed nothing. FileSizeLimit makes writes fail on purpose.
 */
#include "FileSizeLimit.h"
#include "ProfileTestSupport.h"

#include "profiles/MacroLibrary.h"
#include "profiles/TimeStampId.h"

#include <sys/stat.h>
#include <unistd.h>

namespace koru::test {
namespace {

// Two distinct well-formed ids, used as Guids of macro files the tests write by hand.
constexpr const char* kGuidA = "2024_03_05_14_07_09_042";
constexpr const char* kGuidB = "2024_03_05_14_07_10_001";

class MacroLibraryTest : public TempFolderTest {
 protected:
  // The base SetUp runs first so that folder_ exists before the library is pointed at it.
  void SetUp() override {
    TempFolderTest::SetUp();
    library.SetFolder(folder_);
  }
  Json::Value List() { return JsonFile::ReadJson(library.ListPath()); }
  std::string ListText() { return ReadFile(library.ListPath()); }
  // Expects Done but still returns the events, so a failed read shows up as a failed comparison as
  // well.
  std::vector<MacroEvent> EventsOf(int index) {
    MacroContent content;
    EXPECT_EQ(library.ReadEvents(index, content), MacroResult::Done);
    return content.events;
  }
  void WriteList(const std::string& text) { WriteFile(library.ListPath(), text); }
  // Written through JsonFile, not the library, so the list file is not touched.
  void WriteMacro(const std::string& guid, const std::string& name, const std::vector<MacroEvent>& events) {
    ASSERT_TRUE(JsonFile::WriteJson(Path(guid + ".mac"), MacroFile::ToJson(Json::Value(), name, guid, events)));
  }
  // Every file of the folder with its bytes, to show that nothing changed.
  std::map<std::string, std::string> Snapshot() {
    // Directories are recorded as "<dir>", so making or removing one also counts as a change.
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(folder_))
      files[item.path().filename().string()] = item.is_regular_file() ? ReadFile(item.path().string()) : "<dir>";
    return files;
  }

  MacroLibrary library;
};

TEST(MacroGuids, OnlyTheTimeStampFormIsAccepted) {
  EXPECT_TRUE(IsTimeStampId(MakeTimeStampId()));
  // The year may have from one to six digits: "1" and "202412" pass and seven digits fail. Every
  // other field must have exactly its width, and no separator other than "_" is allowed.
  for (const char* good : {"2024_03_05_14_07_09_042", "1_00_00_00_00_00_000", "202412_12_31_23_59_59_999"})
    EXPECT_TRUE(IsTimeStampId(good)) << good;
  for (const char* bad : {"", "..", "../2024_03_05_14_07_09_042", "2024_03_05_14_07_09_042/..", "a/b",
                          "2024_03_05_14_07_09_042.mac", "2024_3_05_14_07_09_042", "2024_03_05_14_07_09_42",
                          "2024_03_05_14_07_09", "2024-03-05-14-07-09-042", " 2024_03_05_14_07_09_042",
                          "2024_03_05_14_07_09_042 ", "1234567_03_05_14_07_09_042", "2024_03_05_14_07_09_0421"})
    EXPECT_FALSE(IsTimeStampId(bad)) << bad;
  // A trailing NUL makes the id invalid.
  EXPECT_FALSE(IsTimeStampId(std::string("2024_03_05_14_07_09_042\0", 24)));
}

TEST_F(MacroLibraryTest, NewMacrosFillTheFirstFreeNumberAndTheFilesSayWhatTheListSays) {
  ASSERT_EQ(library.Load(), MacroListState::Ok);
  EXPECT_EQ(library.Count(), 0);
  // Loading a folder with no list gives Ok and zero macros.
  EXPECT_FALSE(std::filesystem::exists(library.ListPath()));  // reading writes nothing

  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  // The exact bytes of the list after the first NewMacro, in JsonFile's styled layout with the
  // entry's keys sorted.
  EXPECT_EQ(ListText(), "{\n   \"MacroInfo\" : [\n      {\n         \"Guid\" : \"" + library.Guid(0) +
                            "\",\n         \"MacroName\" : \"macro_1\"\n      }\n   ]\n}\n\n");
  for (int i = 0; i < 2; ++i) ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  ASSERT_EQ(library.DeleteMacro(1), MacroResult::Done);
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"macro_1", "macro_3"}));
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  // After macro_2 is deleted, NewMacro takes the lowest free number, 2, but appends the entry at
  // the end of the list.
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"macro_1", "macro_3", "macro_2"}));

  const Json::Value list = List();
  ASSERT_EQ(list["MacroInfo"].size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Json::Value& entry = list["MacroInfo"][i];
    // getMemberNames is sorted, so each entry must hold exactly the keys Guid and MacroName.
    EXPECT_EQ(entry.getMemberNames(), (std::vector<std::string>{"Guid", "MacroName"}));
    EXPECT_EQ(entry["MacroName"], library.Names()[static_cast<size_t>(i)]);
    EXPECT_EQ(entry["Guid"], library.Guid(i));
    EXPECT_TRUE(IsTimeStampId(library.Guid(i)));
    // Each new macro's file repeats its entry's name and Guid, with an empty Events array and
    // Version 64.
    const Json::Value file = JsonFile::ReadJson(library.MacroPath(library.Guid(i)));
    EXPECT_EQ(file["MacroName"], entry["MacroName"]);
    EXPECT_EQ(file["Guid"], entry["Guid"]);
    EXPECT_EQ(file["Events"], Json::Value(Json::arrayValue));
    EXPECT_EQ(file["Version"], 64);
  }
  EXPECT_NE(library.Guid(0), library.Guid(2));
  EXPECT_TRUE(EventsOf(2).empty());
}

TEST_F(MacroLibraryTest, SavedEventsComeBackForTheDeviceSide) {
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  const std::vector<MacroEvent> events = {
      {kMacroKey, 0x04, true, 0}, {kMacroKey, 0x04, false, 65535}, {kMacroMoveX, 10, true, 20}};
  ASSERT_EQ(library.SaveEvents(1, events), MacroResult::Done);

  // A second library over the same folder reads only from disk, so its results show that
  // SaveEvents wrote both the list and the file.
  MacroLibrary device(folder_);  // another reader, as the device page is
  ASSERT_EQ(device.Load(), MacroListState::Ok);
  EXPECT_EQ(device.Count(), 2);
  EXPECT_EQ(device.Names(), (std::vector<std::string>{"macro_1", "macro_2"}));
  MacroContent content;
  ASSERT_EQ(device.ReadEvents(1, content), MacroResult::Done);
  EXPECT_EQ(content.events, events);
  EXPECT_EQ(content.name, "macro_2");
  EXPECT_TRUE(content.report.Clean());
  EXPECT_EQ(device.ReadEvents(2, content), MacroResult::NoSuchMacro);
  EXPECT_EQ(device.ReadEvents(-1, content), MacroResult::NoSuchMacro);
  // An index out of range gives an empty Guid, not an error.
  EXPECT_EQ(device.Guid(2), "");

  // A macro whose file was never written has no events; a damaged file is an error, not an empty macro.
  ASSERT_EQ(::unlink(library.MacroPath(library.Guid(0)).c_str()), 0);
  EXPECT_EQ(device.ReadEvents(0, content), MacroResult::Done);
  EXPECT_TRUE(content.events.empty());
  WriteFile(library.MacroPath(library.Guid(0)), "{\"Events\": ");
  EXPECT_EQ(device.ReadEvents(0, content), MacroResult::FileDamaged);
}

TEST_F(MacroLibraryTest, ListEntriesWithBadFieldsKeepTheirPlaceAndTheirText) {
  struct Case {
    const char* entry;
    MacroEntryProblem problem;
    const char* name;
    bool usable;
  };
  // Each case gives an entry, the problem Load records for it, the name kept and whether its Guid
  // can be used. Name problems leave the Guid usable. Any Guid not in time-stamp form, including
  // "..", absolute paths and paths with folders, makes the entry unusable.
  const Case cases[] = {
      {R"({"MacroName": "ok", "Guid": "2024_03_05_14_07_09_042"})", MacroEntryProblem::None, "ok", true},
      {R"({"Guid": "2024_03_05_14_07_09_042"})", MacroEntryProblem::NameMissing, "", true},
      {R"({"MacroName": 7, "Guid": "2024_03_05_14_07_09_042"})", MacroEntryProblem::NameNotText, "", true},
      {R"({"MacroName": "a"})", MacroEntryProblem::GuidMissing, "a", false},
      {R"({"MacroName": "a", "Guid": 2024})", MacroEntryProblem::GuidNotText, "a", false},
      {R"({"MacroName": "a", "Guid": ""})", MacroEntryProblem::GuidNotTimeStamp, "a", false},
      {R"({"MacroName": "a", "Guid": ".."})", MacroEntryProblem::GuidNotTimeStamp, "a", false},
      {R"({"MacroName": "a", "Guid": "../../etc/passwd"})", MacroEntryProblem::GuidNotTimeStamp, "a", false},
      {R"({"MacroName": "a", "Guid": "sub/2024_03_05_14_07_09_042"})", MacroEntryProblem::GuidNotTimeStamp, "a", false},
      {R"({"MacroName": "a", "Guid": "/tmp/x"})", MacroEntryProblem::GuidNotTimeStamp, "a", false},
      {R"("macro")", MacroEntryProblem::NotAnObject, "", false},
      {R"(null)", MacroEntryProblem::NotAnObject, "", false},
  };
  // The file for kGuidA exists, so every usable entry reads Done, whatever its name problem.
  WriteMacro(kGuidA, "ok", {{kMacroKey, 5, true, 9}});
  for (const Case& c : cases) {
    // The bad entry sits between two good ones: the one after it keeps its number.
    const std::string list = std::string(R"({"MacroInfo": [{"MacroName": "first", "Guid": ")") + kGuidA + "\"}, " +
                             c.entry + R"(, {"MacroName": "last", "Guid": ")" + kGuidA + "\"}]}";
    WriteList(list);
    ASSERT_EQ(library.Load(), MacroListState::Ok) << c.entry;
    ASSERT_EQ(library.Count(), 3) << c.entry;
    const MacroEntry* entry = library.Entry(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->problem, c.problem) << c.entry;
    EXPECT_EQ(entry->name, c.name) << c.entry;
    EXPECT_EQ(entry->HasUsableGuid(), c.usable) << c.entry;
    EXPECT_EQ(library.Names()[2], "last");
    MacroContent content;
    // An unusable entry refuses to read, save and export with BadEntry, so no file outside the
    // time-stamp names is touched.
    EXPECT_EQ(library.ReadEvents(1, content), c.usable ? MacroResult::Done : MacroResult::BadEntry) << c.entry;
    if (!c.usable) {
      EXPECT_EQ(library.Guid(1), "") << c.entry;
      EXPECT_EQ(library.SaveEvents(1, {}), MacroResult::BadEntry) << c.entry;
      EXPECT_EQ(library.ExportMacro(1, root_ + "/out.mac"), MacroResult::BadEntry) << c.entry;
    }

    // A change elsewhere writes the entry back as it was; deleting it touches no file.
    ASSERT_EQ(library.NewMacro(), MacroResult::Done) << c.entry;
    EXPECT_EQ(List()["MacroInfo"][1], Parse(c.entry)) << c.entry;
    // The new fourth macro is removed again, so the next check sees only the change the deletion
    // makes.
    ASSERT_EQ(library.DeleteMacro(3), MacroResult::Done);
    if (!c.usable) {
      // Deleting an unusable entry must rewrite only macro.config: every other file keeps its
      // exact bytes.
      const auto before = Snapshot();
      ASSERT_EQ(library.DeleteMacro(1), MacroResult::Done) << c.entry;
      auto after = Snapshot();
      EXPECT_EQ(after.erase("macro.config"), 1u);
      auto expected = before;
      expected.erase("macro.config");
      EXPECT_EQ(after, expected) << c.entry;
    }
  }
  // The shared kGuidA file survives because only bad entries and the new macros were deleted.
  EXPECT_TRUE(std::filesystem::exists(Path(std::string(kGuidA) + ".mac")));
}

TEST_F(MacroLibraryTest, ADamagedListIsSetAsideAndRebuiltFromTheMacroFiles) {
  WriteMacro(kGuidB, "second", {{kMacroKey, 6, true, 1}});
  WriteMacro(kGuidA, "first", {});
  // The damaged file is still listed, with its id as its name, while notes.mac has no time-stamp
  // name and is left out.
  WriteFile(Path("2024_01_01_00_00_00_000.mac"), "not json");  // damaged, still holds its place
  WriteFile(Path("notes.mac"), "{}");                          // no time-stamp name: not a macro of ours
  // Each round is a list that cannot be used: text that is not JSON, a top-level array, or
  // MacroInfo as an object or a string.
  for (const char* damaged : {"not json", "[]", R"({"MacroInfo": {}})", R"({"MacroInfo": "x"})"}) {
    WriteList(damaged);
    // Copies from earlier rounds are removed so that each round finds exactly one aside copy.
    for (const std::string& old : FilesStartingWith(folder_, "macro.config.damaged-")) std::filesystem::remove(old);
    ASSERT_EQ(library.Load(), MacroListState::Rebuilt) << damaged;
    EXPECT_EQ(library.Names(), (std::vector<std::string>{"2024_01_01_00_00_00_000", "first", "second"}));
    EXPECT_EQ(library.Guid(1), kGuidA);
    const std::vector<std::string> aside = FilesStartingWith(folder_, "macro.config.damaged-");
    ASSERT_EQ(aside.size(), 1u) << damaged;
    EXPECT_EQ(ReadFile(aside[0]), damaged);
    EXPECT_EQ(List()["MacroInfo"].size(), 3u);
    EXPECT_EQ(library.Load(), MacroListState::Ok);  // the rebuilt list is read as it is
  }
  // A missing list with macro files is rebuilt too; an empty one is kept as it is.
  std::filesystem::remove(library.ListPath());
  // A missing list is rebuilt when macro files exist. A list with an empty MacroInfo array is
  // taken as it is, even though files are present.
  EXPECT_EQ(library.Load(), MacroListState::Rebuilt);
  EXPECT_EQ(library.Count(), 3);
  WriteList(R"({"MacroInfo": []})");
  EXPECT_EQ(library.Load(), MacroListState::Ok);
  EXPECT_EQ(library.Count(), 0);
}

TEST_F(MacroLibraryTest, AnUnreadableListIsNeverWrittenOver) {
  // With a directory at the list path, every call that would change something returns
  // ListUnreadable. fire.mac is written to root_, outside the folder, so it does not enter the
  // snapshot.
  std::filesystem::create_directory(library.ListPath());
  const auto before = Snapshot();
  EXPECT_EQ(library.Load(), MacroListState::Unreadable);
  EXPECT_EQ(library.NewMacro(), MacroResult::ListUnreadable);
  EXPECT_EQ(library.RenameMacro(0, "x"), MacroResult::ListUnreadable);
  EXPECT_EQ(library.DeleteMacro(0), MacroResult::ListUnreadable);
  WriteFile(root_ + "/fire.mac", R"({"Events": []})");
  EXPECT_EQ(library.ImportMacro(root_ + "/fire.mac"), MacroResult::ListUnreadable);
  EXPECT_EQ(Snapshot(), before);

  MacroLibrary nowhere;
  // A library that was never given a folder reports NoFolder for both loading and changes.
  EXPECT_EQ(nowhere.Load(), MacroListState::NoFolder);
  EXPECT_EQ(nowhere.NewMacro(), MacroResult::NoFolder);
}

TEST_F(MacroLibraryTest, RenameChecksTheNameAndChangesListAndFile) {
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  ASSERT_EQ(library.SaveEvents(0, {{kMacroKey, 4, true, 3}}), MacroResult::Done);
  const struct {
    int index;
    const char* name;
    MacroResult result;
  } cases[] = {
      {0, "", MacroResult::NameEmpty},        {0, "   ", MacroResult::NameEmpty},
      {0, "MACRO_1", MacroResult::NameTaken},  // its own name, ignoring case
      {0, "Macro_2", MacroResult::NameTaken}, {2, "free", MacroResult::NoSuchMacro},
      {-1, "free", MacroResult::NoSuchMacro},
  };
  const auto before = Snapshot();
  for (const auto& c : cases) EXPECT_EQ(library.RenameMacro(c.index, c.name), c.result) << c.name;
  EXPECT_EQ(Snapshot(), before);

  // A rename changes both the list entry and the MacroName inside the macro file, and keeps its
  // events.
  ASSERT_EQ(library.RenameMacro(0, "Jump shot"), MacroResult::Done);
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"Jump shot", "macro_2"}));
  EXPECT_EQ(List()["MacroInfo"][0]["MacroName"], "Jump shot");
  const Json::Value file = JsonFile::ReadJson(library.MacroPath(library.Guid(0)));
  EXPECT_EQ(file["MacroName"], "Jump shot");
  EXPECT_EQ(EventsOf(0), (std::vector<MacroEvent>{{kMacroKey, 4, true, 3}}));

  // An entry without a name gets one, and is then whole again.
  WriteList(std::string(R"({"MacroInfo": [{"Guid": ")") + kGuidA + "\"}]}");
  ASSERT_EQ(library.RenameMacro(0, "named"), MacroResult::Done);
  EXPECT_EQ(library.Entry(0)->problem, MacroEntryProblem::None);
}

TEST_F(MacroLibraryTest, ImportChecksTheSourceAndNamesLikeTheFile) {
  const std::string source = root_ + "/fire.mac";
  // The source's MacroName "other" and its Guid are not used: the copy is named after the source
  // file's title and gets a new Guid.
  WriteFile(source, std::string(R"({"MacroName": "other", "Guid": "../../x", "Comment": "kept", "Events": [)") +
                        R"({"Action":"down","Button":4,"Delay":"70000","Type":10},)" +
                        R"({"Action":"down","Button":4,"Delay":"1","Type":99}]})");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(library.ImportMacro(source), MacroResult::Done);
  // Each clash adds "_" and a count to the name that clashed. The third import finds fire and
  // fire_1 taken and gets fire_1_2.
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"fire", "fire_1", "fire_1_2"}));

  MacroReadReport report;
  // The optional report gets the counts from reading the source: one element dropped for its Type
  // 99 and one delay clamped.
  ASSERT_EQ(library.ImportMacro(source, &report), MacroResult::Done);
  EXPECT_EQ(library.Names().back(), "fire_1_2_3");
  EXPECT_EQ(report.droppedEvents, 1);
  EXPECT_EQ(report.clampedDelays, 1);
  // The copy names itself as the list does; what could not be played is not copied.
  const Json::Value copy = JsonFile::ReadJson(library.MacroPath(library.Guid(0)));
  EXPECT_EQ(copy["MacroName"], "fire");
  EXPECT_EQ(copy["Guid"], library.Guid(0));
  EXPECT_EQ(copy["Comment"], "kept");
  EXPECT_EQ(copy["Version"], 64);
  EXPECT_EQ(EventsOf(0), (std::vector<MacroEvent>{{kMacroKey, 4, true, 65535}}));

  // Sources that are no macro change nothing.
  const auto before = Snapshot();
  const struct {
    const char* name;
    const char* text;
    MacroResult result;
  } bad[] = {
      {"profile.json", R"({"profilename": "p", "profileUUID": "u", "Device": []})", MacroResult::NotAMacro},
      {"empty.mac", "", MacroResult::NotAMacro},
      {"text.mac", "hello", MacroResult::NotAMacro},
      {"array.mac", R"([{"Events": []}])", MacroResult::NotAMacro},
      {"events.mac", R"({"Events": {}})", MacroResult::NotAMacro},
  };
  // None of these sources is taken, and the folder must stay exactly as the snapshot recorded it.
  for (const auto& c : bad) {
    WriteFile(root_ + "/" + c.name, c.text);
    EXPECT_EQ(library.ImportMacro(root_ + "/" + c.name), c.result) << c.name;
  }
  // A source that does not exist gives SourceUnreadable, not NotAMacro.
  EXPECT_EQ(library.ImportMacro(root_ + "/none.mac"), MacroResult::SourceUnreadable);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(MacroLibraryTest, FiftyMacrosAtMost) {
  WriteFile(root_ + "/fire.mac", R"({"Events": []})");
  while (library.Count() < MacroLibrary::kMaxMacros) ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  const auto before = Snapshot();
  // At kMaxMacros, both a new macro and an import are refused without writing anything. The last
  // name, macro_50, shows how many were made.
  EXPECT_EQ(library.NewMacro(), MacroResult::LimitReached);
  EXPECT_EQ(library.ImportMacro(root_ + "/fire.mac"), MacroResult::LimitReached);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(library.Names().back(), "macro_50");
}

// A save keeps the keys of the file it replaces, also those another program
// added after the library last read or wrote it, and over repeated saves.
TEST_F(MacroLibraryTest, KeysOfTheFileSurviveSavesAlsoWhenAddedMeanwhile) {
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  const std::string path = library.MacroPath(library.Guid(0));
  ASSERT_EQ(library.SaveEvents(0, {{kMacroKey, 4, true, 1}}), MacroResult::Done);
  MacroContent content;
  // The file is read once, so the Comment below is added after the library's last read and the
  // save must still keep it.
  ASSERT_EQ(library.ReadEvents(0, content), MacroResult::Done);

  Json::Value document = JsonFile::ReadJson(path);
  document["Comment"] = "kept by another program";
  ASSERT_TRUE(JsonFile::WriteJson(path, document));
  ASSERT_EQ(library.SaveEvents(0, {{kMacroKey, 5, true, 2}}), MacroResult::Done);
  ASSERT_EQ(library.SaveEvents(0, {{kMacroKey, 6, false, 3}}), MacroResult::Done);
  const Json::Value saved = JsonFile::ReadJson(path);
  EXPECT_EQ(saved["Comment"].asString(), "kept by another program");
  EXPECT_EQ(EventsOf(0), (std::vector<MacroEvent>{{kMacroKey, 6, false, 3}}));
}

TEST_F(MacroLibraryTest, SavingKeepsTheOldFileWhenItCannotBeReplacedSafely) {
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  const std::string path = library.MacroPath(library.Guid(0));
  ASSERT_EQ(library.SaveEvents(0, {{kMacroKey, 4, true, 1}}), MacroResult::Done);
  const std::string saved = ReadFile(path);

  // 4001 events are refused before anything is written, while exactly 4000 are accepted.
  EXPECT_EQ(library.SaveEvents(0, std::vector<MacroEvent>(4001, MacroEvent{kMacroKey, 4, true, 1})),
            MacroResult::TooManyEvents);
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_EQ(library.SaveEvents(0, std::vector<MacroEvent>(4000, MacroEvent{kMacroKey, 4, true, 1})), MacroResult::Done);
  EXPECT_EQ(EventsOf(0).size(), 4000u);
  // The earlier bytes are put back, so the failed write below can be compared against a known
  // file.
  WriteFile(path, saved);

  MacroResult failed = MacroResult::Done;
  {
    const FileSizeLimit full;
    // Under the 8-byte limit the save fails with WriteFailed and the old bytes stay.
    failed = library.SaveEvents(0, {});
  }
  EXPECT_EQ(failed, MacroResult::WriteFailed);
  EXPECT_EQ(ReadFile(path), saved);

  // A damaged macro file is set aside before the new events replace it.
  WriteFile(path, "{\"Events\": [ half");
  // The damaged file is moved to a <Guid>.mac.damaged-... copy, then the new events are written in
  // its place.
  EXPECT_EQ(library.SaveEvents(0, {{kMacroMoveY, 2, false, 5}}), MacroResult::Done);
  const std::vector<std::string> aside = FilesStartingWith(folder_, library.Guid(0) + ".mac.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), "{\"Events\": [ half");
  EXPECT_EQ(EventsOf(0), (std::vector<MacroEvent>{{kMacroMoveY, 2, false, 5}}));
}

TEST_F(MacroLibraryTest, AFailedListWriteLeavesListAndFilesAsTheyWere) {
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  const auto before = Snapshot();
  MacroResult added = MacroResult::Done;
  MacroResult renamed = MacroResult::Done;
  MacroResult deleted = MacroResult::Done;
  {
    // Adding, renaming and deleting all fail under the limit. Neither the files nor the in-memory
    // names change.
    const FileSizeLimit full;
    added = library.NewMacro();
    renamed = library.RenameMacro(0, "other");
    deleted = library.DeleteMacro(0);
  }
  EXPECT_EQ(added, MacroResult::WriteFailed);
  EXPECT_EQ(renamed, MacroResult::WriteFailed);
  EXPECT_EQ(deleted, MacroResult::WriteFailed);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(library.Names(), std::vector<std::string>{"macro_1"});

  // Room for the new macro's file but not for the longer list: the file goes again.
  const auto macroFileSize = std::filesystem::file_size(library.MacroPath(library.Guid(0)));
  // The limit must be below the size the list needs with a second entry, which is roughly twice
  // its current size. So the new macro's file fits, but the list write fails and NewMacro has to
  // remove that file again.
  ASSERT_LT(macroFileSize + 8, std::filesystem::file_size(library.ListPath()) * 2);
  {
    const FileSizeLimit roomForOneMacroFile(macroFileSize + 8);
    added = library.NewMacro();
  }
  EXPECT_EQ(added, MacroResult::WriteFailed);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(library.Count(), 1);
}

TEST_F(MacroLibraryTest, DeleteRemovesEntryAndFileButNotAFileAnotherEntryNames) {
  WriteMacro(kGuidA, "shared", {{kMacroKey, 4, true, 1}});
  WriteMacro(kGuidB, "own", {});
  // Entries a and b share kGuidA, and Extra is a key of the list outside MacroInfo.
  WriteList(std::string(R"({"Extra": 1, "MacroInfo": [{"MacroName": "a", "Guid": ")") + kGuidA +
            R"("}, {"MacroName": "b", "Guid": ")" + kGuidA + R"("}, {"MacroName": "c", "Guid": ")" + kGuidB + "\"}]}");
  ASSERT_EQ(library.DeleteMacro(0), MacroResult::Done);
  // The file stays because entry b still names kGuidA.
  EXPECT_TRUE(std::filesystem::exists(Path(std::string(kGuidA) + ".mac")));
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"b", "c"}));
  ASSERT_EQ(library.DeleteMacro(1), MacroResult::Done);
  EXPECT_FALSE(std::filesystem::exists(Path(std::string(kGuidB) + ".mac")));
  EXPECT_EQ(List()["Extra"], 1);
  EXPECT_EQ(List()["MacroInfo"].size(), 1u);
  // After two deletions only index 0 is left, so index 1 is NoSuchMacro.
  EXPECT_EQ(library.DeleteMacro(1), MacroResult::NoSuchMacro);
  ASSERT_EQ(library.DeleteMacro(0), MacroResult::Done);
  EXPECT_EQ(List()["MacroInfo"], Json::Value(Json::arrayValue));
  EXPECT_FALSE(std::filesystem::exists(Path(std::string(kGuidA) + ".mac")));
}

TEST_F(MacroLibraryTest, ExportCopiesTheFileByteForByte) {
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  ASSERT_EQ(library.NewMacro(), MacroResult::Done);
  const std::string own = library.MacroPath(library.Guid(0));
  // Trailing spaces and unsorted keys show that the export copies the bytes instead of writing the
  // document again.
  WriteFile(own, "{\"Events\": [], \"Version\": 64, \"MacroName\": \"macro_1\"}   ");
  ASSERT_EQ(library.ExportMacro(0, root_ + "/out.mac"), MacroResult::Done);
  EXPECT_EQ(ReadFile(root_ + "/out.mac"), ReadFile(own));

  // Without a file the export is an empty macro; a damaged file is not passed on.
  std::filesystem::remove(library.MacroPath(library.Guid(1)));
  // With its file removed, macro_2 is exported as an empty macro that carries its list name.
  ASSERT_EQ(library.ExportMacro(1, root_ + "/empty.mac"), MacroResult::Done);
  MacroContent content;
  ASSERT_EQ(MacroFile::Read(root_ + "/empty.mac", content), MacroFileState::Ok);
  EXPECT_EQ(content.name, "macro_2");
  EXPECT_TRUE(content.events.empty());
  WriteFile(own, "garbage");
  EXPECT_EQ(library.ExportMacro(0, root_ + "/out.mac"), MacroResult::FileDamaged);
  // A damaged source does not overwrite the earlier export.
  EXPECT_NE(ReadFile(root_ + "/out.mac"), "garbage");
  // The damage is found before the destination is tried, so even a path that cannot be written
  // gives FileDamaged.
  EXPECT_EQ(library.ExportMacro(0, root_ + "/no/such/folder/out.mac"), MacroResult::FileDamaged);
  WriteFile(own, "{}");
  // With a readable source, the same bad destination gives WriteFailed.
  EXPECT_EQ(library.ExportMacro(0, root_ + "/no/such/folder/out.mac"), MacroResult::WriteFailed);
}

}  // namespace
}  // namespace koru::test
