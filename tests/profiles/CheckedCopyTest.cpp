/*
 * Checks CopyCheckedFile in a temporary folder. Each kind of bad source or target gives its own
 * CopyResult and leaves the old target and the folders as they were, with no temporary files left
 * behind. A good copy writes every byte of a binary file over a longer target. A validator, where
 * one is given, sees the whole source and can refuse it.
 */
#include "profiles/CheckedCopy.h"

#include <filesystem>
#include <string>

#include "tests/profiles/ProfileTestSupport.h"

namespace {

using koru::CopyResult;
using koru::test::ReadFile;
using koru::test::WriteFile;

class CheckedCopyTest : public koru::test::TempFolderTest {};

// Accepts a JSON object, like the profile and template copies.
bool IsJsonObject(std::string_view bytes) {
  // The bytes are parsed as JSON and only an object is accepted, so the array in bad.json is
  // refused.
  Json::Value value;
  return JsonFile::ParseJson(bytes, value) && value.isObject();
}

TEST_F(CheckedCopyTest, RefusesBadSourcesAndTargetsAndKeepsTheOldTarget) {
  const std::string good = Path("good.json");
  const std::string bad = Path("bad.json");
  const std::string folderSource = Path("a_folder");
  WriteFile(good, "{ \"effect\" : 3 }\n");
  WriteFile(bad, "[ 1, 2 ]\n");
  std::filesystem::create_directory(folderSource);
  const std::string occupied = Path("occupied");  // a folder where the target should go
  std::filesystem::create_directory(occupied);

  struct Case {
    const char* what;
    std::string source;
    std::string target;
    CopyResult expected;
  };
  const Case cases[] = {
      {"missing source", Path("none.json"), Path("target.json"), CopyResult::SourceMissing},
      {"source below a missing folder", Path("no/none.json"), Path("target.json"), CopyResult::SourceMissing},
      {"source is no regular file", folderSource, Path("target.json"), CopyResult::SourceUnreadable},
      {"validator refuses", bad, Path("target.json"), CopyResult::SourceRejected},
      {"target folder missing", good, Path("no/target.json"), CopyResult::TargetFolderMissing},
      {"target cannot be replaced", good, occupied, CopyResult::TargetNotWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target is rewritten before each case, so an overwrite by any case would show in the
    // check below.
    WriteFile(Path("target.json"), "old");
    EXPECT_EQ(koru::CopyCheckedFile(c.source, c.target, IsJsonObject), c.expected);
    EXPECT_EQ(ReadFile(Path("target.json")), "old");
    EXPECT_TRUE(std::filesystem::is_directory(occupied));
    // No case may create the missing "no" folder, whether it was named for the source or for the
    // target.
    EXPECT_FALSE(std::filesystem::exists(Path("no")));
    // No temporary file may stay behind with the target's name or the occupied folder's name as
    // its prefix.
    EXPECT_EQ(koru::test::FilesStartingWith(folder_, "target.json.tmp").size(), 0u);
    EXPECT_EQ(koru::test::FilesStartingWith(folder_, "occupied.tmp").size(), 0u);
  }
}

TEST_F(CheckedCopyTest, CopiesEveryByteOverTheOldTarget) {
  // Binary data with a NUL inside, which text readers would cut off.
  const std::string bytes("KORU\0\x01\xff tail", 11);
  WriteFile(Path("source.bin"), bytes);
  // A longer old target shows that the copy replaces the file rather than writing over its start.
  WriteFile(Path("target.bin"), "old and longer than the new one");

  // No validator is passed here.
  EXPECT_EQ(koru::CopyCheckedFile(Path("source.bin"), Path("target.bin")), CopyResult::Copied);
  EXPECT_EQ(ReadFile(Path("target.bin")), bytes);
  EXPECT_EQ(ReadFile(Path("source.bin")), bytes);

  // The validator sees the whole file.
  std::string seen;
  EXPECT_EQ(koru::CopyCheckedFile(Path("source.bin"), Path("new.bin"),
                                  [&](std::string_view b) {
                                    // A copy of the view is kept, because it is checked after the
                                    // call returns.
                                    seen = b;
                                    return true;
                                  }),
            CopyResult::Copied);
  EXPECT_EQ(seen, bytes);
  EXPECT_EQ(ReadFile(Path("new.bin")), bytes);
  EXPECT_TRUE(koru::test::FilesStartingWith(folder_, "new.bin.tmp").empty());
}

}  // namespace
