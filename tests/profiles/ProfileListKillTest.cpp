// A program killed at any moment of switching, adding and deleting profiles
// loses nothing: a child process works the profile list in a loop and is
// killed (SIGKILL) at random points; after each kill every profile file that
// existed before is still whole and the list is readable.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "ProfileTestSupport.h"
#include "profiles/MemoryListView.h"
#include "profiles/ProfileListStore.h"

namespace koru::test {
namespace {

constexpr const char* kTemplate = R"({"Device": [{"LightInfo": {"Red": 1}, "KeyList": [], "FnKeysetFlag": false}]})";
constexpr int kKills = 200;

class ProfileListKillTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile(Path("template.Json"), kTemplate);
  }
  void Prepare(ProfileListStore& store) {
    store.SetDeviceKind(1);
    store.SetFolders(folder_, Path("template.Json"));
  }
  // What a user does, as fast as it goes, until killed.
  [[noreturn]] void Work(unsigned seed) {
    MemoryListView view;
    ProfileListStore store(view);
    Prepare(store);
    std::mt19937 random(seed);
    for (;;) {
      if (store.InitProfileList() != ProfileListResult::Done) _exit(3);
      const int count = view.Count();
      switch (random() % 4) {
        case 0:
          store.AddProfile();
          break;
        case 1:
          store.CopyProfile();
          break;
        case 2:
          if (count > 1) store.DeleteProfile();
          break;
        default:
          store.SelectProfile(int(random() % unsigned(count)), false);
          break;
      }
    }
  }
  // Every profile file there is parses as a profile.
  void ExpectEveryFileWhole() {
    for (const auto& item : std::filesystem::directory_iterator(folder_)) {
      const std::filesystem::path& path = item.path();
      if (path.extension() != ".Json" || path.filename() == "template.Json") continue;
      Json::Value document;
      ASSERT_EQ(JsonFile::ReadJson(path.string(), document), JsonFileState::Ok) << path;
      EXPECT_TRUE(document["profileUUID"].isString()) << path;
    }
  }
};

TEST_F(ProfileListKillTest, KillsAtRandomPointsLeaveEveryProfileWholeAndTheListReadable) {
  std::mt19937 random(7315);
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) Work(random());
    std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the worker stopped by itself: " << WEXITSTATUS(status);
    ExpectEveryFileWhole();
    if (HasFailure()) return;
    // The list as the program reads it at its next start.
    MemoryListView view;
    ProfileListStore store(view);
    Prepare(store);
    ASSERT_EQ(store.InitProfileList(), ProfileListResult::Done) << "after kill " << kill;
    ASSERT_GE(view.Count(), 1);
    for (int i = 0; i < store.ReadProfileCount(); ++i)
      EXPECT_TRUE(std::filesystem::exists(store.GetProfilePathAt(i))) << "listed profile " << i << " is there";
  }
}

}  // namespace
}  // namespace koru::test
