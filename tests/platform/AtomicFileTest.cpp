/*
 * Tests WriteFileAtomically, IsTemporaryFileName and RemoveStaleTemporaryFiles, each in a fresh
 * temporary folder. The fixture builds paths inside that folder, reads and writes whole files and
 * reads permission bits. It also backdates file times against a now_ captured once at
 * construction. That same now_ is passed to RemoveStaleTemporaryFiles, so each age is exact to the
 * second. Several tests end by counting the folder's entries, which shows that no temporary file
 * was left beside the target.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "tests/support/TempFolder.h"

namespace koru {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Read(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    // Keeps the permission, setuid, setgid and sticky bits (07777) so the file type bits stay out
    // of comparisons; a failed stat gives 0, which matches no expected mode.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  // Sets the change time of a file this many seconds before now.
  void Age(const std::string& path, std::time_t seconds) const {
    // Access and modification time both get the same backdated second; AT_SYMLINK_NOFOLLOW ages a
    // link itself rather than its target, which the link case of the stale-file test needs.
    const timespec times[2] = {{now_ - seconds, 0}, {now_ - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }

  test::TempFolder temp_;
  // Declared after temp_, so the folder exists before its path is read, because members initialise
  // in declaration order.
  const std::string folder_ = temp_.Path().string();
  std::time_t now_ = std::time(nullptr);
};

TEST_F(AtomicFileTest, NewFilesFollowTheUmaskAndExistingOnesKeepTheirMode) {
  struct Case {
    const char* what;
    mode_t umask;
    std::optional<mode_t> existing;  // unset: the file is new
    mode_t expected;
  };
  const Case cases[] = {
      {"new, umask 022", 022, std::nullopt, 0644},   {"new, umask 077", 077, std::nullopt, 0600},
      {"new, umask 002", 002, std::nullopt, 0664},   {"existing 0600, umask 022", 022, 0600, 0600},
      {"existing 0640, umask 022", 022, 0640, 0640}, {"existing 0644, umask 077", 077, 0644, 0644},
  };
  for (const Case& c : cases) {
    const std::string path = Path("settings.ini");
    // All cases reuse one name, so each one starts with no file left by the case before.
    fs::remove(path);
    if (c.existing) {
      Write(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), *c.existing), 0);
    }
    // umask returns the old mask, which is restored at once so later cases see the process's own
    // mask; the expected new-file modes are 0666 with the umask bits cleared, e.g. 0666 & ~077 =
    // 0600.
    const mode_t previous = ::umask(c.umask);
    const bool written = WriteFileAtomically(path, "new\n");
    ::umask(previous);
    ASSERT_TRUE(written) << c.what;
    EXPECT_EQ(Read(path), "new\n") << c.what;
    EXPECT_EQ(ModeOf(path), c.expected) << c.what << ": " << std::oct << ModeOf(path);
    // A second save keeps what the first one gave.
    ASSERT_TRUE(WriteFileAtomically(path, "again\n")) << c.what;
    EXPECT_EQ(ModeOf(path), c.expected) << c.what;
  }
  // After every case only settings.ini remains, so no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  EXPECT_FALSE(WriteFileAtomically(Path("no/such/folder/a.ini"), "x"));
  // The target is a folder: the rename fails after the data were written.
  fs::create_directory(Path("taken"));
  Write(Path("taken/inside"), "kept");
  EXPECT_FALSE(WriteFileAtomically(Path("taken"), "x"));
  EXPECT_EQ(Read(Path("taken/inside")), "kept");
  // Both failed writes together leave just the "taken" folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, ALinkIsWrittenThroughAndStays) {
  fs::create_directory(Path("dotfiles"));
  Write(Path("dotfiles/settings.ini"), "old");
  ASSERT_EQ(::chmod(Path("dotfiles/settings.ini").c_str(), 0600), 0);
  // settings.ini points into dotfiles, so the write must go to the target, keep its 0600 mode and
  // leave the link a link; the dangling link is expected to end up as a plain file holding the new
  // text.
  fs::create_symlink(Path("dotfiles/settings.ini"), Path("settings.ini"));
  fs::create_symlink(Path("nowhere"), Path("dangling.ini"));
  ASSERT_TRUE(WriteFileAtomically(Path("settings.ini"), "new"));
  ASSERT_TRUE(WriteFileAtomically(Path("dangling.ini"), "made"));
  EXPECT_TRUE(fs::is_symlink(Path("settings.ini")));
  EXPECT_EQ(Read(Path("dotfiles/settings.ini")), "new");
  EXPECT_EQ(ModeOf(Path("dotfiles/settings.ini")), 0600u);
  EXPECT_FALSE(fs::is_symlink(Path("dangling.ini")));
  EXPECT_EQ(Read(Path("dangling.ini")), "made");
}

TEST(TemporaryFileName, IsExactlyWhatTheWriterMakes) {
  // Accepted names have a non-empty stem, ".tmp-" and exactly six letters or digits; the rejected
  // ones have an empty stem, five or seven characters, a dot among the six, an underscore before
  // "tmp" or no marker at all.
  for (const char* ours : {"p.Json.tmp-a1B2c3", "KORU7315.ini.tmp-XXXXXX", "x.tmp-000000"}) {
    EXPECT_TRUE(IsTemporaryFileName(ours)) << ours;
  }
  for (const char* other : {".tmp-abcdef", "p.Json.tmp-abcde", "p.Json.tmp-abcdefg", "p.Json.tmp-abc.ef",
                            "p.Json.tmp_abcdef", "p.Json", "notes.tmp", "p.Json.damaged-2024_01_01"}) {
    EXPECT_FALSE(IsTemporaryFileName(other)) << other;
  }
}

// A data folder as a killed save and the user leave it.
TEST_F(AtomicFileTest, OnlyOurOldTemporaryFilesAreRemoved) {
  // deeper sits two levels below folder_, so with depth 1 its file is kept while files directly in
  // mouse/ are swept.
  fs::create_directories(Path("mouse/deeper"));
  struct File {
    std::string name;
    std::time_t age;
    bool removed;
  };
  const File files[] = {
      {"ProfileList.ini.tmp-Ab12Cd", 3600, true},       // left by a killed save
      {"mouse/p.Json.tmp-Zz9Yy8", 61, true},            // in a device folder
      {"mouse/p.Json.tmp-Qq1Ww2", 60, true},            // exactly a minute
      {"mouse/q.Json.tmp-Ee3Rr4", 30, false},           // a save may still be writing it
      {"mouse/r.Json.tmp-Tt5Yy6", -600, false},         // dated in the future
      {"mouse/p.Json", 3600, false},                    // the profile itself
      {"mouse/notes.tmp", 3600, false},                 // the user's
      {"mouse/p.Json.tmp-short", 3600, false},          // not our pattern
      {"mouse/deeper/p.Json.tmp-Uu7Ii8", 3600, false},  // below the depth asked for
  };
  for (const File& f : files) {
    Write(Path(f.name), "x");
    // Ages 61 and 60 are removed and 30 is kept, so one minute counts as stale; the negative age
    // dates a file 600 seconds after now_, and it is kept.
    Age(Path(f.name), f.age);
  }
  // A link named like ours, and a folder named like ours, are not files we wrote.
  fs::create_symlink(Path("mouse/p.Json"), Path("link.Json.tmp-Oo9Pp0"));
  fs::create_directory(Path("dir.Json.tmp-Aa1Ss2"));
  Age(Path("link.Json.tmp-Oo9Pp0"), 3600);
  Age(Path("dir.Json.tmp-Aa1Ss2"), 3600);
  int expectedRemoved = 0;
  // This file is not in files, so it stays out of expectedRemoved and must survive the sweep.
  if (::geteuid() == 0) {  // only root can give a file to another user
    Write(Path("foreign.Json.tmp-Dd3Ff4"), "x");
    ASSERT_EQ(::chown(Path("foreign.Json.tmp-Dd3Ff4").c_str(), 65534, 65534), 0);
    Age(Path("foreign.Json.tmp-Dd3Ff4"), 3600);
  }

  for (const File& f : files) expectedRemoved += f.removed ? 1 : 0;
  // The return value is the number removed, three here.
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder_, 1, now_), expectedRemoved);
  for (const File& f : files) EXPECT_EQ(fs::exists(Path(f.name)), !f.removed) << f.name;
  EXPECT_TRUE(fs::is_symlink(Path("link.Json.tmp-Oo9Pp0")));
  EXPECT_TRUE(fs::is_directory(Path("dir.Json.tmp-Aa1Ss2")));
  if (::geteuid() == 0) {
    EXPECT_TRUE(fs::exists(Path("foreign.Json.tmp-Dd3Ff4")));
  }
  // A folder that does not exist yields 0 rather than an error.
  EXPECT_EQ(RemoveStaleTemporaryFiles(Path("missing"), 1, now_), 0);
}

}  // namespace
}  // namespace koru
