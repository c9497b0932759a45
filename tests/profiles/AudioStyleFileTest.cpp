// The audio companion's colour styles in "AudioFile.json": read key by key,
// written without losing the file's other keys, reset from the factory copy,
// and the block the companion is sent.
#include "profiles/AudioStyleFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "profiles/JsonFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace koru {
namespace {

// EXPECT rather than ASSERT: a bad text marks the test failed but still returns a null value for
// the test to go on with.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(JsonFile::ParseJson(text, value)) << text;
  return value;
}

// The set is filled first, so every key the file gets wrong can be seen to leave its value alone.
TEST(AudioStyleFileTest, KeysThatAreMissingOrWrongKeepTheirValues) {
  AudioStyleSet set;
  set.active = 2;
  set.names = {"a", "b", "c", "d"};
  set.levels[1] = {1, 2, 3};
  AudioStyleFile::Read(Parse(R"({"Device": {"AudioLightInfo": {
      "nAudioStyle": 7, "nStyleName2": "loud", "nStyleName3": 5,
      "nStyleR1": 9, "nStyleG1": 10, "nStyleB1": "4", "nStyleR3": 0}}})"),
                       set);
  // nAudioStyle 7 lands on index 3, the last of four styles.
  EXPECT_EQ(set.active, 3) << "no fifth style: the last";
  // nStyleName2 fills names[1]. nStyleName3 is a number, so names[2] keeps "c".
  EXPECT_EQ(set.names, (std::array<std::string, 4>{"a", "loud", "c", "d"}));
  // nStyleR1 and nStyleG1 fill levels[1]: 9 stays 9, 10 reads as 9, and the text "4" leaves blue
  // at 3.
  EXPECT_EQ(set.levels[1], (std::array<uint8_t, 3>{9, 9, 3})) << "10 is the top level; text is no level";
  EXPECT_EQ(set.levels[3][0], 0);

  // Not an object where one is wanted: nothing changes.
  const AudioStyleSet before = set;
  // A Device that is an array, and a top-level array, both leave every field as it was.
  AudioStyleFile::Read(Parse(R"({"Device": []})"), set);
  AudioStyleFile::Read(Parse(R"([1, 2])"), set);
  EXPECT_EQ(set, before);
}

TEST(AudioStyleFileTest, WritingKeepsTheOtherKeysAndReadsBack) {
  Json::Value document = Parse(R"({"Device": {"Other": 1, "AudioLightInfo": {"Extra": true}}, "Top": "x"})");
  AudioStyleSet set;
  set.active = 3;
  set.names = {"one", "two", "three", "four"};
  set.levels = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 9}}};
  // Put writes into the document in place. The checks below find the keys outside and inside
  // AudioLightInfo still there.
  AudioStyleFile::Put(set, document);
  EXPECT_EQ(document["Top"].asString(), "x");
  EXPECT_EQ(document["Device"]["Other"].asInt(), 1);
  EXPECT_TRUE(document["Device"]["AudioLightInfo"]["Extra"].asBool());
  AudioStyleSet back;
  // Reading into a default set must give back every field that Put wrote.
  AudioStyleFile::Read(document, back);
  EXPECT_EQ(back, set);
}

TEST(AudioStyleFileTest, TheCompanionGetsTheActiveStyleWithGreenNeverZero) {
  AudioStyleSet set;
  set.active = 1;
  set.levels[1] = {7, 0, 3};
  const std::vector<uint8_t> block = AudioStyleFile::CompanionBlock(set);
  ASSERT_EQ(block.size(), 40u);
  // Twelve bytes of four-byte fields, low byte first: red 7, green 0 sent as 1, and blue 3. The 28
  // bytes after them are all zero.
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 12),
            (std::vector<uint8_t>{7, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0}));
  EXPECT_EQ(std::count(block.begin() + 12, block.end(), 0), 28);
}

TEST(AudioStyleFileTest, TheUsersCopyStartsAsTheFactorysAndResetsToIt) {
  test::TempFolder home;
  // The user and data homes point into the temporary folder, so the first Load finds no user copy.
  test::ScopedXdgHomes homes(home.Path());
  AudioStyleSet set;
  ASSERT_TRUE(AudioStyleFile::Load(set)) << "the factory copy";
  const AudioStyleSet factory = set;
  EXPECT_EQ(set.names[1], AudioStyleFile::DefaultName(1));

  set.names[1] = "mine";
  set.active = 3;
  ASSERT_TRUE(AudioStyleFile::Save(set));
  AudioStyleSet loaded;
  ASSERT_TRUE(AudioStyleFile::Load(loaded));
  EXPECT_EQ(loaded, set);

  // A user copy that is no JSON is kept aside, not lost, when the styles are saved.
  { std::ofstream(AudioStyleFile::UserPath()) << "{ broken"; }
  ASSERT_TRUE(AudioStyleFile::Save(set));
  bool aside = false;
  for (const auto& entry : std::filesystem::directory_iterator(home.Path() / "data" / "KORU7315"))
    aside |= entry.path().filename().string().starts_with("AudioFile.json.damaged-");
  EXPECT_TRUE(aside);

  AudioStyleSet reset = set;
  // ResetToFactory both changes the set and rewrites the user copy, as the Load after it shows.
  ASSERT_TRUE(AudioStyleFile::ResetToFactory(reset));
  EXPECT_EQ(reset, factory);
  ASSERT_TRUE(AudioStyleFile::Load(loaded));
  EXPECT_EQ(loaded, factory);
}

}  // namespace
}  // namespace koru
