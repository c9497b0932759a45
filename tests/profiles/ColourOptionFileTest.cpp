// The colour picker's file: colour texts, bounded slot numbers, the factory
// copy on first use, and a damaged user file.
#include <gtest/gtest.h>

#include <fstream>

#include "profiles/ColourOptionFile.h"
#include "profiles/JsonFile.h"
#include "tests/profiles/ProfileTestSupport.h"
#include "tests/support/TempFolder.h"

namespace koru::test {
namespace {

// The factory copy's path in the factory folder, used as the fallback for every Load below.
std::string FactoryColours() { return FactoryFolder() + ColourOptionFile::kFileName; }

TEST(ColourOptionFileTest, ColoursAreEightHexDigitsAndAnythingElseIsZero) {
  const struct {
    Json::Value text;
    uint32_t colour;
  } cases[] = {
      {"FF00FF00", 0xFF00FF00},
      {"ff00ff00", 0xFF00FF00},
      {"80", 0x80},
      {"", 0},
      {"GG00FF00", 0},
      {"FF00FF00FF", 0},
      {"-1", 0},
      {"0x12", 0},
      {12, 0},
      {Json::Value(), 0},
      {" FF", 0},
  };
  // Up to eight hex digits in either case read as a colour, with "80" giving 0x80. Empty text,
  // non-hex digits, more than eight digits, a sign, a 0x prefix, a leading space, a number or null
  // all read as 0.
  for (const auto& c : cases) EXPECT_EQ(ColourOptionFile::ParseColour(c.text), c.colour) << c.text.toStyledString();
  EXPECT_EQ(ColourOptionFile::ColourText(0xFF00FF00), "FF00FF00");
  // ColourText pads to eight upper-case digits: 0x0A becomes "0000000A".
  EXPECT_EQ(ColourOptionFile::ColourText(0x0000000A), "0000000A");
}

TEST(ColourOptionFileTest, SlotNumbersOutsideTheRowsReadAsNone) {
  // 20, -1 and 1<<30 are out of range, and the text "3" is not a number. Parse still succeeds, but
  // with no selection.
  for (const Json::Value& number : {Json::Value(20), Json::Value(-1), Json::Value(1 << 30), Json::Value("3")}) {
    Json::Value document;
    document["coloroptioninfo"]["palletDialogcoloroption_selectitem"] = number;
    document["coloroptioninfo"]["palletDialogcollectcoloroption_selectitem"] = number;
    ColourOptions options;
    ASSERT_TRUE(ColourOptionFile::Parse(document, options));
    EXPECT_FALSE(options.presetSelected.has_value()) << number.toStyledString();
    EXPECT_FALSE(options.collectedSelected.has_value());
  }
  Json::Value document;
  document["coloroptioninfo"]["palletDialogcoloroption_selectitem"] = 19;
  ColourOptions options;
  ASSERT_TRUE(ColourOptionFile::Parse(document, options));
  // 19 is accepted, so the last valid slot is 19.
  EXPECT_EQ(options.presetSelected, 19);
}

TEST(ColourOptionFileTest, TheFactoryCopyBecomesTheUsersWhenTheirsIsMissingOrDamaged) {
  // An empty entry writes no file, so the first case is a missing user copy. The others are not
  // JSON, not an object, or have a coloroptioninfo that is not an object.
  for (const char* user : {"", "{not json", "[1, 2]", "{\"coloroptioninfo\": 5}"}) {
    SCOPED_TRACE(user);
    TempFolder temp;
    const std::string path = temp / ColourOptionFile::kFileName;
    if (*user != '\0') std::ofstream(path) << user;
    const ColourOptions options = ColourOptionFile::Load(path, FactoryColours());
    EXPECT_EQ(options.presets[4], 0xFF00FF00u) << "opaque green, as the factory has it";
    // Load replaces the user file with the factory copy, so both read as the same JSON.
    EXPECT_EQ(JsonFile::ReadJson(path), JsonFile::ReadJson(FactoryColours()));
  }
}

TEST(ColourOptionFileTest, SavedOptionsReadBackAndAHostileRowIsBounded) {
  TempFolder temp;
  const std::string path = temp / ColourOptionFile::kFileName;
  ColourOptions saved;
  // Each preset differs, 0xFF000000 plus its index, so a shifted slot would show.
  for (int i = 0; i < ColourOptions::kSlots; ++i) saved.presets[static_cast<size_t>(i)] = 0xFF000000u + i;
  saved.collected[3] = 0xFF123456;
  saved.collectedFilled[3] = true;
  saved.presetSelected = 7;
  saved.collectedSelected = 3;
  ASSERT_TRUE(ColourOptionFile::Save(path, saved));
  ColourOptions read = ColourOptionFile::Load(path, FactoryColours());
  EXPECT_EQ(read.presets, saved.presets);
  EXPECT_EQ(read.collected[3], 0xFF123456u);
  EXPECT_TRUE(read.collectedFilled[3]);
  // Slot 4 was never filled, so it reads back unfilled.
  EXPECT_FALSE(read.collectedFilled[4]);
  EXPECT_EQ(read.presetSelected, 7);
  EXPECT_EQ(read.collectedSelected, 3);

  // Forty elements, and elements of the wrong kind: only twenty slots, nothing else read.
  Json::Value document = ColourOptionFile::ToJson(saved);
  Json::Value& row = document["coloroptioninfo"]["palletDialogcoloroption"];
  for (int i = 0; i < 20; ++i) row.append(row[0]);
  row[1] = "red";
  row[2]["color"] = Json::Value(Json::arrayValue);
  // Parse reads into a set that is already filled, and still clears presets[1].
  ASSERT_TRUE(ColourOptionFile::Parse(document, read));
  // A text element gives no value for its slot.
  EXPECT_FALSE(read.presets[1].has_value());
  // An element whose colour is an array gives a slot holding 0.
  EXPECT_EQ(read.presets[2], 0u);
  // Slot 19 is still read; the elements past it are ignored.
  EXPECT_EQ(read.presets[19], saved.presets[19]);
}

}  // namespace
}  // namespace koru::test
