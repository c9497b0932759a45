/*
 * Exercises JsonFile's styled writing and reading, the states it gives missing, unreadable and
 * malformed files, how it sets a damaged file aside, and its file-title helper, together with the
 * time-stamp ids and the plain file name check used to name files. Fixture tests write into the
 * temporary folder that TempFolderTest gives through folder_ and Path. The plain TEST cases touch
 * no files.
 */
#include "ProfileTestSupport.h"

#include "profiles/JsonFile.h"
#include "profiles/ProfileDocument.h"
#include "profiles/TimeStampId.h"

#include <sys/stat.h>
#include <set>

namespace koru::test {
namespace {

using JsonFileTest = TempFolderTest;

TEST_F(JsonFileTest, WritesTheStyledLayoutAndReadsItBack) {
  const Json::Value value = Parse(R"({"b": [1, 2], "a": {"x": "é"}})");
  ASSERT_TRUE(JsonFile::WriteJson(Path("doc.json"), value));
  // Keys sorted, three-space indent, short arrays on one line, one more line end.
  EXPECT_EQ(ReadFile(Path("doc.json")), "{\n   \"a\" : {\n      \"x\" : \"é\"\n   },\n   \"b\" : [ 1, 2 ]\n}\n\n");
  EXPECT_EQ(JsonFile::ReadJson(Path("doc.json")), value);
  // A successful write leaves no file whose name begins with doc.json.tmp in the folder.
  EXPECT_TRUE(FilesStartingWith(folder_, "doc.json.tmp").empty());
}

TEST(JsonFileText, KeepsUtf8PlainAndOtherEscapesAsTheyAre) {
  // An escaped backslash before "u00e9" is text, not an escape; control characters stay escaped.
  const Json::Value value = Parse(R"(["低音 Bühne 🎧", "tab\t", "back\\u00e9"])");
  const std::string text = JsonFile::StyledText(value);
  EXPECT_NE(text.find("\"低音 Bühne 🎧\""), std::string::npos) << text;
  EXPECT_NE(text.find(R"("tab\t")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("back\\u00e9")"), std::string::npos) << text;
  // The escaped text must parse back to the same three strings.
  EXPECT_EQ(Parse(text), value);
}

TEST_F(JsonFileTest, TellsMissingUnreadableAndMalformedApart) {
  Json::Value value;
  EXPECT_EQ(JsonFile::ReadJson(Path("none.json"), value), JsonFileState::Missing);
  WriteFile(Path("bad.json"), "{\"Device\": [");
  EXPECT_EQ(JsonFile::ReadJson(Path("bad.json"), value), JsonFileState::Malformed);
  EXPECT_TRUE(value.isNull());
  std::filesystem::create_directory(Path("folder.json"));
  // A directory with the file's name is Unreadable, not Missing, so callers can tell "create it"
  // apart from "leave it alone".
  EXPECT_EQ(JsonFile::ReadJson(Path("folder.json"), value), JsonFileState::Unreadable);
  // Text ends at the first NUL byte, as the program always read it.
  WriteFile(Path("nul.json"), std::string("{\"a\":1}\0garbage", 15));
  EXPECT_EQ(JsonFile::ReadJson(Path("nul.json"), value), JsonFileState::Ok);
  EXPECT_EQ(value["a"].asInt(), 1);
}

TEST_F(JsonFileTest, DeepNestingIsRejectedWithoutThrowing) {
  Json::Value value;
  // 5000 nested arrays must give false and a null value rather than an exception, which would fail
  // the test on its own.
  EXPECT_FALSE(JsonFile::ParseJson(std::string(5000, '[') + std::string(5000, ']'), value));
  EXPECT_TRUE(value.isNull());
}

TEST_F(JsonFileTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
  // A path through folders that do not exist makes the write return false.
  EXPECT_FALSE(JsonFile::WriteJson(Path("no/such/folder/doc.json"), Json::Value(1)));
  WriteFile(Path("keep.json"), "{\"old\": true}");
  ::chmod(folder_.c_str(), 0500);
  const bool written = JsonFile::WriteJson(Path("keep.json"), Json::Value(2));
  ::chmod(folder_.c_str(), 0700);
  if (::geteuid() != 0) {
    EXPECT_FALSE(written);  // root writes anyway
  }
  // Whenever the write was refused, the old bytes must be untouched.
  if (!written) {
    EXPECT_EQ(ReadFile(Path("keep.json")), "{\"old\": true}");
  }
}

TEST_F(JsonFileTest, KeepAsideMovesTheFileUnderANewName) {
  WriteFile(Path("p.Json"), "damaged");
  const std::string aside = JsonFile::KeepAside(Path("p.Json"));
  ASSERT_FALSE(aside.empty());
  EXPECT_FALSE(std::filesystem::exists(Path("p.Json")));
  EXPECT_EQ(ReadFile(aside), "damaged");
  // rfind with position 0 matches only at the start, so this checks that the aside path begins
  // with p.Json.damaged- in the same folder.
  EXPECT_EQ(aside.rfind(Path("p.Json.damaged-"), 0), 0u);
}

TEST(JsonFileTitle, StripsFolderAndExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/Gaming.json", "Gaming"}, {"Gaming", "Gaming"},      {"/a/my.profile.json", "my.profile"},
      {"C:\\x\\Win.json", "Win"},     {"/a/.hidden", ".hidden"}, {"/a/b/", ""},
  };
  // Backslash folders are stripped too, a trailing slash gives an empty title, and a name that
  // starts with a dot keeps it.
  for (const auto& [path, title] : cases) EXPECT_EQ(JsonFile::FileTitle(path), title) << path;
}

TEST(TimeStampId, HasTheStoredFormatAndNeverRepeatsInOneProcess) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = MakeTimeStampId();
    EXPECT_TRUE(Matches(id, "dddd_dd_dd_dd_dd_dd_ddd")) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
}

TEST_F(JsonFileTest, AnIdNamingAnExistingFileIsBumped) {
  // Occupy the next few milliseconds' names; the new id must step past them.
  const auto now = std::chrono::system_clock::now();
  std::set<std::string> taken;
  for (int ms = 0; ms < 50; ++ms) {
    const std::string id = FormatTimeStampId(now + std::chrono::milliseconds(ms));
    WriteFile(Path(id + ".Json"), "{}");
    taken.insert(id);
  }
  const std::string id = MakeUnusedTimeStampId(folder_, ".Json");
  EXPECT_EQ(taken.count(id), 0u);
  EXPECT_FALSE(std::filesystem::exists(Path(id + ".Json")));
}

TEST(PlainFileName, RefusesNamesThatLeaveTheFolder) {
  EXPECT_TRUE(IsPlainFileName("2024_03_05_14_07_09_042"));
  // "x..y" is refused even though it has no separator, as is the empty name.
  for (const char* name : {"", "../x", "a/b", "a\\b", "..", "x..y"}) EXPECT_FALSE(IsPlainFileName(name)) << name;
  // A NUL inside the name is refused, so the name cannot be cut short at the NUL.
  EXPECT_FALSE(IsPlainFileName(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace koru::test
