/*
 * Drives ProfileListStore against a MemoryListView in a private device folder, checking the list
 * file, each profile file and the view after every operation. SetUp writes the keyboard template
 * and points the store at it. Each test then calls Init (InitProfileList) before any other store
 * call, and MakeProfiles builds on that with AddProfile. Checks read the list back through
 * ListPath, profiles through GetProfilePathAt and the combo through the view, so a test sees that
 * store, files and view agree.
 */
#include "ProfileTestSupport.h"

#include "profiles/MemoryListView.h"
#include "profiles/ProfileListStore.h"

namespace koru::test {
namespace {

// Template for device kind 1 in these tests; its LightInfo.Red of 1 lets the reset test tell a
// keyboard reset from a headset one.
constexpr const char* kKeyboardTemplate =
    R"({"Device": [{"LightInfo": {"Red": 1}, "KeyList": [], "FnKeysetFlag": false}]})";
// Template for device kind 7: Red is 2, and it carries the custom EQ arrays that a headset reset
// keeps.
constexpr const char* kHeadsetTemplate =
    R"({"Device": [{"LightInfo": {"Red": 2}, "SystemSetStages": {}, "CustomEQNameInfo": [], "CustomEQHzValueInfo": []}]})";

class ProfileListStoreTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Every test starts as a keyboard; UseTemplate can switch the kind later once the folder is
    // emptied.
    UseTemplate(kKeyboardTemplate, 1);
  }
  // The template file is written before SetFolders names it, and the kind is set before the
  // folders.
  void UseTemplate(const char* text, int kind) {
    WriteFile(Path("template.Json"), text);
    store.SetDeviceKind(kind);
    store.SetFolders(folder_, Path("template.Json"));
  }
  // The list file is read from disk on each call, so every check sees what the last operation
  // wrote.
  Json::Value List() { return JsonFile::ReadJson(store.ListPath()); }
  Json::Value Entry(int i) { return List()["profilelist"][i]; }
  Json::Value ProfileAt(int i) { return JsonFile::ReadJson(store.GetProfilePathAt(i)); }
  // The names as the store put them into the view, in combo order.
  std::vector<std::string> Names() { return view.Items(); }
  // An ASSERT in a void helper only returns from the helper, so the calling test goes on after a
  // failed Init.
  void Init() { ASSERT_EQ(store.InitProfileList(), ProfileListResult::Done); }
  // A list of n profiles named P1..Pn, as if made earlier.
  void MakeProfiles(int n) {
    // Init makes Profile1, so n - 1 adds give n profiles: Profile1, profile2 … profilen.
    Init();
    for (int i = 1; i < n; ++i) ASSERT_EQ(store.AddProfile(), ProfileListResult::Done);
  }
  std::string Export(const std::string& name) {
    // The export lands in root_, outside folder_, so it is not one of the device folder's files.
    const std::string path = root_ + "/" + name;
    EXPECT_EQ(store.ExportProfile(path), ProfileListResult::Done);
    return path;
  }

  // view is declared before store, which takes it in its constructor; members are built in
  // declaration order.
  MemoryListView view;
  ProfileListStore store{view};
};

// With no list file yet, Init writes a one-entry list that selects index 0, plus a profile whose
// Device equals the template and whose profileUUID matches its list entry.
TEST_F(ProfileListStoreTest, FirstStartCreatesProfile1FromTheTemplate) {
  Init();
  const Json::Value list = List();
  ASSERT_EQ(list["profilelist"].size(), 1u);
  EXPECT_EQ(Entry(0)["profilename"], "Profile1");
  EXPECT_EQ(Entry(0)["profileislink"], 0);
  EXPECT_EQ(Entry(0)["profilelinkmame"], "");
  EXPECT_EQ(list["profileselect"], 0);
  const Json::Value profile = ProfileAt(0);
  EXPECT_EQ(profile["Device"], Parse(kKeyboardTemplate)["Device"]);
  EXPECT_EQ(profile["profileUUID"], Entry(0)["profileUUID"]);
  EXPECT_EQ(store.GetSelectedUuid(), Entry(0)["profileUUID"].asString());
  EXPECT_EQ(Names(), std::vector<std::string>{"Profile1"});
  EXPECT_EQ(view.SelectedIndex(), 0);
  EXPECT_EQ(view.ShownName(), "Profile1");
}

TEST_F(ProfileListStoreTest, NewNamesCopiesAndTheLimit) {
  Init();
  // Adds get lower-case names numbered after the existing count, so two adds give profile2 and
  // profile3.
  ASSERT_EQ(store.AddProfile(), ProfileListResult::Done);  // "profile1" would equal "Profile1"
  ASSERT_EQ(store.AddProfile(), ProfileListResult::Done);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Profile1", "profile2", "profile3"}));
  // Adding leaves the stored selection alone, as copying and importing do.
  EXPECT_EQ(List()["profileselect"], 0);
  EXPECT_EQ(view.SelectedIndex(), 0);

  // Renames the selected index 0, so the copies below start from Alpha.
  ASSERT_EQ(store.RenameProfile("Alpha"), kRenameDone);
  ASSERT_EQ(store.CopyProfile(), ProfileListResult::Done);
  ASSERT_EQ(store.CopyProfile(), ProfileListResult::Done);
  // The selection stays on Alpha, so the second copy's name "Alpha copy" is already taken and
  // another " copy" is added.
  EXPECT_EQ(Names().back(), "Alpha copy copy");
  EXPECT_EQ(ProfileAt(4)["profilename"], "Alpha copy copy");
  // A copy gets its own UUID, not the source's.
  EXPECT_NE(ProfileAt(4)["profileUUID"], ProfileAt(0)["profileUUID"]);

  while (view.Count() < ProfileListStore::kMaxProfiles) ASSERT_EQ(store.AddProfile(), ProfileListResult::Done);
  // The export is made before the limit is hit, so ImportProfile has a real profile to refuse.
  const std::string exported = Export("Gaming.json");
  // All three refusals below must leave the list text unchanged byte for byte.
  const std::string before = ReadFile(store.ListPath());
  EXPECT_EQ(store.AddProfile(), ProfileListResult::LimitReached);
  EXPECT_EQ(store.CopyProfile(), ProfileListResult::LimitReached);
  EXPECT_EQ(store.ImportProfile(exported), ProfileListResult::LimitReached);
  EXPECT_EQ(ReadFile(store.ListPath()), before);
  EXPECT_EQ(view.Count(), ProfileListStore::kMaxProfiles);
}

// Rename works on the view's selected item. Only spaces count as blank. A name that differs from
// another profile's only in case is taken. The item's own name is accepted, and non-ASCII text
// reaches the list, the profile file and the view alike.
TEST_F(ProfileListStoreTest, RenameResults) {
  MakeProfiles(2);
  view.SelectItem(1, false);
  EXPECT_EQ(store.RenameProfile("   "), kRenameNameBlank);
  EXPECT_EQ(store.RenameProfile("PROFILE1"), kRenameNameTaken);
  EXPECT_EQ(store.RenameProfile("profile2"), kRenameDone);  // its own name
  EXPECT_EQ(store.RenameProfile("Ünïcode name"), kRenameDone);
  EXPECT_EQ(Entry(1)["profilename"], "Ünïcode name");
  EXPECT_EQ(ProfileAt(1)["profilename"], "Ünïcode name");
  EXPECT_EQ(view.ItemText(1), "Ünïcode name");
  // Index -1 leaves nothing selected.
  view.SelectItem(-1, false);
  EXPECT_EQ(store.RenameProfile("x"), kRenameNothingSelected);
}

TEST_F(ProfileListStoreTest, DeleteIsRefusedForTheLastProfile) {
  Init();
  const std::string only = store.GetProfilePathAt(0);
  // The only profile can't be deleted, and its file stays.
  EXPECT_EQ(store.DeleteProfile(), ProfileListResult::LastProfile);
  EXPECT_TRUE(std::filesystem::exists(only));

  ASSERT_EQ(store.AddProfile(), ProfileListResult::Done);
  ASSERT_EQ(store.AddProfile(), ProfileListResult::Done);
  const std::string first = store.GetProfilePathAt(0);
  view.SelectItem(0, false);
  // Deleting index 0 removes its file; the stored selection stays 0, which is now profile2.
  ASSERT_EQ(store.DeleteProfile(), ProfileListResult::Done);
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(List()["profileselect"], 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"profile2", "profile3"}));

  view.SelectItem(1, false);
  // Deleting index 1 of two leaves 0 as the only index and the selection.
  ASSERT_EQ(store.DeleteProfile(), ProfileListResult::Done);
  EXPECT_EQ(List()["profileselect"], 0);
  EXPECT_EQ(store.ReadProfileCount(), 1);
}

TEST_F(ProfileListStoreTest, ResetKeepsOnlyTheHeadsetsOwnEqualisers) {
  for (const int kind : {1, 7}) {
    SCOPED_TRACE(kind);
    // A fresh folder for each kind makes Init create a new Profile1 from that kind's template.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    UseTemplate(kind == 7 ? kHeadsetTemplate : kKeyboardTemplate, kind);
    // The view is emptied so its items come only from this round's Init.
    view.Clear();
    Init();
    const std::string path = store.GetProfilePathAt(0);
    Json::Value edited = JsonFile::ReadJson(path);
    edited["Device"][0]["LightInfo"]["Red"] = 99;
    edited["Device"][0]["CustomEQNameInfo"] = Parse(R"([{"Name": "Mine"}])");
    // The EQ arrays are added to both kinds, although only the headset template has them.
    edited["Device"][0]["CustomEQHzValueInfo"] = Parse(R"([[{"value": 3}]])");
    ASSERT_TRUE(JsonFile::WriteJson(path, edited));

    ASSERT_EQ(store.ResetProfile(), ProfileListResult::Done);
    const Json::Value reset = JsonFile::ReadJson(path);
    // Red returns to the kind's template value (2 for the headset, 1 for the keyboard). The edited
    // one-entry CustomEQNameInfo survives only for kind 7.
    EXPECT_EQ(reset["Device"][0]["LightInfo"]["Red"], kind == 7 ? 2 : 1);
    EXPECT_EQ(reset["Device"][0].isMember("CustomEQNameInfo") && reset["Device"][0]["CustomEQNameInfo"].size() == 1,
              kind == 7);
    EXPECT_EQ(reset["profilename"], "Profile1");
  }
}

TEST_F(ProfileListStoreTest, ExportThenImportMakesANewProfileNamedAfterTheFile) {
  Init();
  const std::string exported = Export("Gaming.json");
  // The exported file equals the profile file.
  EXPECT_EQ(JsonFile::ReadJson(exported), ProfileAt(0));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(store.ImportProfile(exported), ProfileListResult::Done);
  // Each import names the new profile after the file stem. On the third import both Gaming and
  // Gaming(1) are taken, so a suffix is added again, giving Gaming(1)(2).
  EXPECT_EQ(Names(), (std::vector<std::string>{"Profile1", "Gaming", "Gaming(1)", "Gaming(1)(2)"}));
  EXPECT_EQ(ProfileAt(1)["Device"], ProfileAt(0)["Device"]);
  EXPECT_NE(ProfileAt(1)["profileUUID"], ProfileAt(0)["profileUUID"]);
  EXPECT_EQ(ProfileAt(3)["profilename"], "Gaming(1)(2)");
  // Imports, like adds, leave the stored selection on 0.
  EXPECT_EQ(List()["profileselect"], 0);
}

TEST_F(ProfileListStoreTest, ImportRefusesWhatIsNotAProfileOfThisDevice) {
  Init();
  // One case for each refusal. Unparseable text is SourceUnreadable, and a missing Device or
  // profileUUID is NotAProfile. A string Red or an object KeyList is WrongTypes, and a document
  // that doesn't fit the keyboard is WrongDeviceKind. KeyList {} alone gives WrongTypes, not
  // WrongDeviceKind.
  const std::pair<const char*, ProfileListResult> cases[] = {
      {"{not json", ProfileListResult::SourceUnreadable},
      {R"({"profilename": "x", "Device": [{}]})", ProfileListResult::NotAProfile},
      {R"({"profilename": "x", "profileUUID": "y"})", ProfileListResult::NotAProfile},
      {R"({"profilename": "x", "profileUUID": "y", "Device": [{"LightInfo": {"Red": "red"}}]})",
       ProfileListResult::WrongTypes},
      {R"({"profilename": "x", "profileUUID": "y", "Device": [{"KeyList": {}}]})", ProfileListResult::WrongTypes},
      {R"({"profilename": "x", "profileUUID": "y", "Device": [{"DPIStages": {"StageActive": 1}}]})",
       ProfileListResult::WrongDeviceKind},
      {R"({"profilename": "x", "profileUUID": "y", "Device": [{"LightInfo": {}}]})",
       ProfileListResult::WrongDeviceKind},
  };
  const std::string listBefore = ReadFile(store.ListPath());
  for (const auto& [text, expected] : cases) {
    WriteFile(root_ + "/in.json", text);
    EXPECT_EQ(store.ImportProfile(root_ + "/in.json"), expected) << text;
  }
  EXPECT_EQ(ReadFile(store.ListPath()), listBefore);
  EXPECT_EQ(view.Count(), 1);
  // The profile files here have names starting with "20"; only Profile1's is there, so no refused
  // import left a file.
  EXPECT_EQ(FilesStartingWith(folder_, "20").size(), 1u);
}

TEST_F(ProfileListStoreTest, AnUnreadableListIsRebuiltFromTheProfileFiles) {
  MakeProfiles(3);
  view.SelectItem(1, false);
  ASSERT_EQ(store.RenameProfile("Beta"), kRenameDone);
  // An open array makes the list unparseable.
  WriteFile(store.ListPath(), "{\"profilelist\": [");

  view.Clear();
  Init();
  // The rebuild takes Beta from the renamed profile file and keeps the earlier order. The broken
  // list is kept once under a .damaged- name.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Profile1", "Beta", "profile3"}));
  EXPECT_EQ(FilesStartingWith(folder_, "ProfileList.ini.damaged-").size(), 1u);
  EXPECT_EQ(store.ReadProfileCount(), 3);
}

TEST_F(ProfileListStoreTest, ARebuildKeepsADamagedProfileAsideLikeTheLoaderDoes) {
  MakeProfiles(3);
  const std::string truncated = store.GetProfilePathAt(1);
  const std::string uuid = Entry(1)["profileUUID"].asString();
  // The profile is cut off mid-key; notes.Json is valid JSON but no profile.
  WriteFile(truncated, "{\"profilename\": \"profile2\", \"Dev");
  WriteFile(Path("notes.Json"), "[1, 2]");  // JSON, but no profile
  WriteFile(store.ListPath(), "{\"profilelist\": [");

  view.Clear();
  Init();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Profile1", "profile3"}));
  // Neither broken file is listed, and both are moved to .damaged- names, so the truncated profile
  // is gone from its own path.
  EXPECT_FALSE(std::filesystem::exists(truncated));
  EXPECT_EQ(FilesStartingWith(folder_, uuid + ".Json.damaged-").size(), 1u);
  EXPECT_EQ(FilesStartingWith(folder_, "notes.Json.damaged-").size(), 1u);
}

TEST_F(ProfileListStoreTest, BadEntriesAndSelectionsOfAHandEditedList) {
  MakeProfiles(2);
  Json::Value list = List();
  list["profileselect"] = 7;
  // A selection past the end, a UUID with path parts and a non-string name.
  list["profilelist"].append(Parse(R"({"profilename": "evil", "profileUUID": "../../escape"})"));
  list["profilelist"].append(Parse(R"({"profilename": 5})"));
  ASSERT_TRUE(JsonFile::WriteJson(store.ListPath(), list));

  view.Clear();
  Init();
  // Both bad entries are dropped and the selection falls back to 0; paths for indexes outside 0 …
  // count - 1 come back empty.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Profile1", "profile2"}));
  EXPECT_EQ(view.SelectedIndex(), 0);
  EXPECT_EQ(store.ReadProfileCount(), 2);
  EXPECT_EQ(store.GetProfilePathAt(2), "");
  EXPECT_EQ(store.GetProfilePathAt(-1), "");

  // The combo follows a list changed behind its back before any operation.
  ASSERT_TRUE(JsonFile::WriteJson(store.ListPath(), Parse(R"({"profilelist": [
      {"profilename": "Only", "profileUUID": "only"}], "profileselect": 0})")));
  // Delete sees the one-entry list just written, so it refuses it, and the view now shows only
  // that entry.
  EXPECT_EQ(store.DeleteProfile(), ProfileListResult::LastProfile);
  EXPECT_EQ(Names(), std::vector<std::string>{"Only"});
}

TEST_F(ProfileListStoreTest, SelectRecordsTheChoice) {
  MakeProfiles(3);
  // With true the view is told once; the stored selection and the selected UUID follow index 2.
  ASSERT_TRUE(store.SelectProfile(2, true));
  EXPECT_EQ(List()["profileselect"], 2);
  EXPECT_EQ(store.GetSelectedUuid(), Entry(2)["profileUUID"].asString());
  EXPECT_EQ(view.Notifications(), 1);
  EXPECT_EQ(view.ShownName(), "profile3");
  // Index 3 is past three profiles, so it returns false and profileselect stays 2.
  EXPECT_FALSE(store.SelectProfile(3, false));
  EXPECT_EQ(List()["profileselect"], 2);
}

}  // namespace
}  // namespace koru::test
