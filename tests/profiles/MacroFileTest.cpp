/*
 * Checks MacroFile, which turns a list of MacroEvent into a macro document and back. ToJson builds
 * the document over a base value, Write stores it, and Read and Parse load it again. ParseEvent
 * decides for each element of "Events" whether it is kept, dropped, or kept with its delay
 * clamped, and the content's report counts what reading changed. FileSizeLimit makes writes fail,
 * to show that a failed Write keeps the old file.
 */
#include "FileSizeLimit.h"
#include "ProfileTestSupport.h"

#include "profiles/MacroFile.h"

namespace koru::test {
namespace {

using MacroFileTest = TempFolderTest;

// The four arguments follow MacroEvent's aggregate order, the same order the brace-initialised
// events in the cases below use.
MacroEvent Event(uint8_t type, uint8_t button, bool down, uint16_t delay) { return {type, button, down, delay}; }

TEST_F(MacroFileTest, WritesTheFileLayoutAndReadsEveryKindBack) {
  // One event for each kind constant, the delay extremes 0 and 65535, and buttons up to 255, so
  // the round trip covers every field's range.
  const std::vector<MacroEvent> events = {
      Event(kMacroKey, 0x04, true, 0),         Event(kMacroKey, 0x04, false, 65535),
      Event(kMacroModifierKey, 0x80, true, 7), Event(kMacroMouseButton, 0x10, false, 50),
      Event(kMacroMoveX, 255, true, 1),        Event(kMacroMoveY, 3, false, 2),
      Event(kMacroMouseKind2, 0, true, 3),     Event(kMacroMouseKind3, 1, false, 4),
  };
  const Json::Value document = MacroFile::ToJson(Json::Value(), "Fire", "2024_03_05_14_07_09_042", events);
  ASSERT_TRUE(MacroFile::Write(Path("m.mac"), document));
  const std::string text = ReadFile(Path("m.mac"));
  // Key names and value types as the files have them: Delay as decimal text, Version 64.
  EXPECT_NE(text.find("{\n         \"Action\" : \"down\",\n         \"Button\" : 4,\n         \"Delay\" : \"0\",\n"
                      "         \"Type\" : 10\n      },"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"Delay\" : \"65535\""), std::string::npos);
  EXPECT_NE(text.find("\"Guid\" : \"2024_03_05_14_07_09_042\""), std::string::npos);
  EXPECT_NE(text.find("\"MacroName\" : \"Fire\""), std::string::npos);
  EXPECT_NE(text.find("\"Version\" : 64"), std::string::npos);

  MacroContent content;
  // Everything ToJson wrote must come back unchanged: the events compare equal one by one, and the
  // report has nothing to say.
  ASSERT_EQ(MacroFile::Read(Path("m.mac"), content), MacroFileState::Ok);
  EXPECT_EQ(content.events, events);
  EXPECT_EQ(content.name, "Fire");
  EXPECT_EQ(content.guid, "2024_03_05_14_07_09_042");
  EXPECT_TRUE(content.report.Clean());
  EXPECT_EQ(events[2].State(), 0x89);
  EXPECT_EQ(events[3].State(), 0x01);
}

TEST(MacroFileEvents, EachElementIsReadOrDropped) {
  struct Case {
    const char* element;
    bool kept;
    MacroEvent event;
    bool clamped;
  };
  // Each case gives an element, whether ParseEvent keeps it, the event it must give and whether
  // the delay was clamped. Delay may be decimal text or a number, and an empty or missing Delay is
  // read as 0 without clamping. Out-of-range delays are clamped: "70000" becomes 65535 and -5
  // becomes 0. A Type of 7, 138 or 99, a non-integer Type, a Button outside 0 to 255, an unknown
  // Action, non-numeric Delay text, a fractional or array Delay, or an element that is not an
  // object drops it.
  const Case cases[] = {
      {R"({"Action":"down","Button":4,"Delay":"50","Type":10})", true, {10, 4, true, 50}, false},
      // The first recorded event carries the number 0; recoil patterns carry numbers too.
      {R"({"Action":"up","Button":1,"Delay":0,"Type":1})", true, {1, 1, false, 0}, false},
      {R"({"Action":"up","Button":1,"Delay":"","Type":1})", true, {1, 1, false, 0}, false},
      {R"({"Action":"up","Button":1,"Type":1})", true, {1, 1, false, 0}, false},
      {R"({"Action":"up","Button":1,"Delay":"-5","Type":1})", true, {1, 1, false, 0}, true},
      {R"({"Action":"up","Button":1,"Delay":"70000","Type":1})", true, {1, 1, false, 65535}, true},
      {R"({"Action":"up","Button":1,"Delay":70000,"Type":1})", true, {1, 1, false, 65535}, true},
      {R"({"Action":"up","Button":1,"Delay":-5,"Type":1})", true, {1, 1, false, 0}, true},
      {R"({"Action":"up","Button":1,"Delay":"99999999999999999999999","Type":1})", true, {1, 1, false, 65535}, true},
      {R"({"Action":"up","Button":1,"Delay":18446744073709551615,"Type":1})", true, {1, 1, false, 65535}, true},
      {R"({"Action":"down","Button":0,"Delay":"1","Type":2})", true, {2, 0, true, 1}, false},
      {R"({"Action":"down","Button":255,"Delay":"1","Type":3})", true, {3, 255, true, 1}, false},
      // Unknown kinds and wrong or missing fields.
      {R"({"Action":"down","Button":4,"Delay":"1","Type":7})", false, {}, false},
      {R"({"Action":"down","Button":4,"Delay":"1","Type":138})", false, {}, false},
      {R"({"Action":"down","Button":4,"Delay":"1","Type":"10"})", false, {}, false},
      {R"({"Action":"down","Button":4,"Delay":"1","Type":true})", false, {}, false},
      {R"({"Action":"down","Button":4,"Delay":"1"})", false, {}, false},
      {R"({"Action":"down","Button":256,"Delay":"1","Type":10})", false, {}, false},
      {R"({"Action":"down","Button":-1,"Delay":"1","Type":10})", false, {}, false},
      {R"({"Action":"down","Button":"4","Delay":"1","Type":10})", false, {}, false},
      {R"({"Action":"down","Delay":"1","Type":10})", false, {}, false},
      {R"({"Action":"press","Button":4,"Delay":"1","Type":10})", false, {}, false},
      {R"({"Action":"DOWN","Button":4,"Delay":"1","Type":10})", false, {}, false},
      {R"({"Button":4,"Delay":"1","Type":10})", false, {}, false},
      {R"({"Action":"down","Button":4,"Delay":"12ms","Type":10})", false, {}, false},
      {R"({"Action":"down","Button":4,"Delay":"-","Type":10})", false, {}, false},
      {R"({"Action":"down","Button":4,"Delay":1.5,"Type":10})", false, {}, false},
      {R"({"Action":"down","Button":4,"Delay":[1],"Type":10})", false, {}, false},
      {R"([1, 2])", false, {}, false},
      {R"("down")", false, {}, false},
  };
  for (const Case& c : cases) {
    MacroEvent event;
    bool clamped = false;
    EXPECT_EQ(MacroFile::ParseEvent(Parse(c.element), event, clamped), c.kept) << c.element;
    // For dropped elements the event and the clamped flag are not compared.
    if (!c.kept) continue;
    EXPECT_EQ(event, c.event) << c.element;
    EXPECT_EQ(clamped, c.clamped) << c.element;
  }
}

TEST(MacroFileEvents, TheReportCountsWhatReadingChanged) {
  Json::Value document(Json::objectValue);
  Json::Value& events = document["Events"];
  // The clamped and the dropped element come first, so 1 + 3999 + 1 = 4001 usable events follow,
  // one more than the limit.
  events.append(Parse(R"({"Action":"down","Button":4,"Delay":"70000","Type":10})"));
  events.append(Parse(R"({"Action":"down","Button":4,"Delay":"1","Type":99})"));
  for (int i = 0; i < 3999; ++i) events.append(MacroFile::EventToJson({10, 5, i % 2 == 0, 1}));
  events.append(MacroFile::EventToJson({10, 6, true, 2}));  // number 4001 of the usable ones
  MacroContent content;
  ASSERT_TRUE(MacroFile::Parse(document, content));
  ASSERT_EQ(content.events.size(), MacroFile::kMaxEvents);
  // The cut keeps the first 4000 usable events. The last one kept is loop event i = 3998, which is
  // even and so a down event.
  EXPECT_EQ(content.events.back(), (MacroEvent{10, 5, true, 1}));  // the last of the 3999
  EXPECT_TRUE(content.report.truncated);
  EXPECT_EQ(content.report.droppedEvents, 1);
  EXPECT_EQ(content.report.clampedDelays, 1);

  // resize(4001) removes only the final appended event, which leaves exactly 4000 usable ones.
  events.resize(4001);  // exactly 4000 usable events: nothing cut
  // The same content is reused, so the false truncated flag shows that Parse resets the report
  // instead of keeping the earlier one.
  ASSERT_TRUE(MacroFile::Parse(document, content));
  EXPECT_EQ(content.events.size(), MacroFile::kMaxEvents);
  EXPECT_FALSE(content.report.truncated);
}

TEST_F(MacroFileTest, TellsMissingDamagedAndUnreadableFilesApart) {
  MacroContent content;
  EXPECT_EQ(MacroFile::Read(Path("none.mac"), content), MacroFileState::Missing);
  const struct {
    const char* text;
    MacroFileState state;
  } cases[] = {
      {"{}", MacroFileState::Ok},  // no events yet
      {R"({"Events": []})", MacroFileState::Ok},
      {"", MacroFileState::Damaged},
      {"not json", MacroFileState::Damaged},
      {R"({"Events": [)", MacroFileState::Damaged},
      {"[]", MacroFileState::Damaged},
      {R"({"Events": {}})", MacroFileState::Damaged},
      {R"({"Events": 5})", MacroFileState::Damaged},
  };
  for (const auto& c : cases) {
    WriteFile(Path("m.mac"), c.text);
    EXPECT_EQ(MacroFile::Read(Path("m.mac"), content), c.state) << c.text;
    // No state fills content with events, not even a partly read one.
    EXPECT_TRUE(content.events.empty());
  }
  std::filesystem::create_directory(Path("dir.mac"));
  // A directory at the path is Unreadable, not Damaged, so it is never set aside or replaced.
  EXPECT_EQ(MacroFile::Read(Path("dir.mac"), content), MacroFileState::Unreadable);
}

TEST_F(MacroFileTest, ADamagedFileIsSetAsideAndAnUnreadableOneIsNeverReplaced) {
  const Json::Value document = MacroFile::ToJson(Json::Value(), "m", "2024_03_05_14_07_09_042", {{10, 4, true, 1}});
  // The half-written text is moved to a single m.mac.damaged-... file before the new document is
  // written in its place.
  WriteFile(Path("m.mac"), "half a fi");
  ASSERT_TRUE(MacroFile::Write(Path("m.mac"), document));
  const std::vector<std::string> aside = FilesStartingWith(folder_, "m.mac.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), "half a fi");
  EXPECT_EQ(JsonFile::ReadJson(Path("m.mac")), document);

  std::filesystem::create_directory(Path("dir.mac"));
  // Write refuses a path that is a directory and leaves the directory where it is.
  EXPECT_FALSE(MacroFile::Write(Path("dir.mac"), document));
  EXPECT_TRUE(std::filesystem::is_directory(Path("dir.mac")));

  // A write that fails leaves the old file as it was.
  const std::string before = ReadFile(Path("m.mac"));
  bool written = true;
  {
    // The default limit of 8 bytes is smaller than any macro document. The scope closes before the
    // checks, because gtest output must not be written while the limit lives.
    const FileSizeLimit full;
    written = MacroFile::Write(Path("m.mac"), MacroFile::ToJson(Json::Value(), "n", "x", {}));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(Path("m.mac")), before);
}

TEST_F(MacroFileTest, OtherKeysOfTheBaseSurvive) {
  // ToJson keeps the base's other keys, such as Comment, but replaces Events with the given list,
  // here empty, and Version with 64.
  const Json::Value base = Parse(R"({"Comment": "mine", "Events": [1], "Version": 1})");
  const Json::Value document = MacroFile::ToJson(base, "m", "g", {});
  EXPECT_EQ(document["Comment"], "mine");
  EXPECT_EQ(document["Events"], Json::Value(Json::arrayValue));
  EXPECT_EQ(document["Version"], 64);
}

}  // namespace
}  // namespace koru::test
