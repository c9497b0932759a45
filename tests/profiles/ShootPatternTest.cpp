// The recoil pattern files: which documents are patterns, what writing one
// shot changes, and how the device side reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "profiles/JsonFile.h"
#include "profiles/ShootPattern.h"
#include "tests/profiles/ProfileTestSupport.h"
#include "tests/support/TempFolder.h"

namespace koru::test {
namespace {

// Reads factory pattern gun from DefaultData in the source tree; gun 0 by default.
Json::Value Factory(int gun = 0) { return JsonFile::ReadJson(FactoryFolder() + ShootPattern::FileName(gun)); }

// Every one of the kGuns factory patterns must pass IsPattern.
TEST(ShootPatternTest, TheFactoryPatternsArePatterns) {
  for (int gun = 0; gun < ShootPattern::kGuns; ++gun) EXPECT_TRUE(ShootPattern::IsPattern(Factory(gun))) << gun;
}

TEST(ShootPatternTest, OnlyExactlyOneHundredEightyWellFormedEventsArePatterns) {
  // Each case edits a fresh copy of factory pattern 0 and says whether it is still a pattern.
  // Action is matched without regard to case, and Delay may be decimal text. There must be exactly
  // 180 object events, each with Button 0 … 255, an integral Delay 0 … 65535, a known Type and an
  // Action.
  struct Case {
    const char* name;
    void (*change)(Json::Value&);
    bool pattern;
  } const cases[] = {
      {"as it is", [](Json::Value&) {}, true},
      {"upper-case action", [](Json::Value& d) { d["Events"][4]["Action"] = "DOWN"; }, true},
      {"delay as decimal text", [](Json::Value& d) { d["Events"][4]["Delay"] = "15"; }, true},
      {"one more event", [](Json::Value& d) { d["Events"].append(d["Events"][0]); }, false},
      {"one event less", [](Json::Value& d) { d["Events"].resize(179); }, false},
      {"no events", [](Json::Value& d) { d.removeMember("Events"); }, false},
      {"events not an array", [](Json::Value& d) { d["Events"] = "many"; }, false},
      {"not an object", [](Json::Value& d) { d = Json::Value(Json::arrayValue); }, false},
      {"an event not an object", [](Json::Value& d) { d["Events"][9] = 4; }, false},
      {"button beyond a byte", [](Json::Value& d) { d["Events"][2]["Button"] = 256; }, false},
      {"negative button", [](Json::Value& d) { d["Events"][2]["Button"] = -1; }, false},
      {"delay beyond 65535", [](Json::Value& d) { d["Events"][3]["Delay"] = 65536; }, false},
      {"fractional delay", [](Json::Value& d) { d["Events"][3]["Delay"] = 1.5; }, false},
      {"unknown type", [](Json::Value& d) { d["Events"][3]["Type"] = 77; }, false},
      {"no action", [](Json::Value& d) { d["Events"][3].removeMember("Action"); }, false},
      {"delay as other text", [](Json::Value& d) { d["Events"][3]["Delay"] = "soon"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value document = Factory();
    c.change(document);
    EXPECT_EQ(ShootPattern::IsPattern(document), c.pattern);
    // The text overload must agree with the document one on the same document serialised by
    // StyledText.
    EXPECT_EQ(ShootPattern::IsPattern(std::string_view(JsonFile::StyledText(document))), c.pattern);
  }
  // Cut-off text is no pattern.
  EXPECT_FALSE(ShootPattern::IsPattern(std::string_view("{\"Events\": [")));
}

TEST(ShootPatternTest, WritingAShotChangesItsSixEventsOnlyAndClampsTheValues) {
  TempFolder temp;
  const std::string path = temp / "ShootData_0.Shoot";
  Json::Value document = Factory();
  document["Vendor"] = "kept";
  ASSERT_TRUE(JsonFile::WriteJson(path, document));

  // Shot 3 covers events 18 … 23, six events per shot (3 × 6 = 18). Out-of-range inputs are
  // clamped: the 300 becomes 255 at event 20, and the 70000 becomes 65535 at event 21.
  ASSERT_TRUE(ShootPattern::WriteShot(path, 3, {300, true, 12, false, 70000}));
  const Json::Value after = JsonFile::ReadJson(path);
  // Members other than Events survive the write.
  EXPECT_EQ(after["Vendor"].asString(), "kept");
  for (Json::ArrayIndex i = 0; i < 180; ++i) {
    if (i >= 18 && i <= 23) continue;
    EXPECT_EQ(after["Events"][i], document["Events"][i]) << i;
  }
  const struct {
    Json::ArrayIndex event;
    const char* action;
    int button, delay, type;
  } expected[] = {{18, "down", 1, 10, 1},   {19, "up", 1, 0, 1},   {20, "down", 255, 5, 4},
                  {21, "up", 12, 65535, 5}, {22, "down", 0, 0, 4}, {23, "up", 0, 0, 5}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.event);
    const Json::Value& event = after["Events"][e.event];
    EXPECT_EQ(event["Action"].asString(), e.action);
    EXPECT_EQ(event["Button"].asInt(), e.button);
    // Delay is stored as an integer, never as text.
    EXPECT_TRUE(event["Delay"].isInt());
    EXPECT_EQ(event["Delay"].asInt(), e.delay);
    EXPECT_EQ(event["Type"].asInt(), e.type);
  }
  // ReadShot gives the values back clamped, not as they were passed in.
  EXPECT_EQ(ShootPattern::ReadShot(path, 3), (ShotValues{255, true, 12, false, 65535}));
  // 180 events make shots 0 … 29, so 30 and -1 give no value.
  EXPECT_FALSE(ShootPattern::ReadShot(path, 30).has_value());
  EXPECT_FALSE(ShootPattern::ReadShot(path, -1).has_value());
}

TEST(ShootPatternTest, AFileThatIsNoPatternIsNeitherShownNorWritten) {
  TempFolder temp;
  const std::string path = temp / "ShootData_1.Shoot";
  const std::string damaged = "{\"Events\": [1, 2, 3]}";
  std::ofstream(path) << damaged;
  EXPECT_FALSE(ShootPattern::ReadShot(path, 0).has_value());
  // WriteShot refuses a file that is no pattern and leaves its text as it was.
  EXPECT_FALSE(ShootPattern::WriteShot(path, 0, {}));
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

TEST(ShootPatternTest, TheDeviceSideReadsEventsOrLearnsWhyNot) {
  TempFolder temp;
  std::vector<MacroEvent> events;
  // A missing file is Missing, and events stays empty.
  EXPECT_EQ(ShootPattern::ReadEvents(temp / "none.Shoot", events), ShootPattern::ReadState::Missing);
  EXPECT_TRUE(events.empty());

  Json::Value longer = Factory(1);
  longer["Events"].append(longer["Events"][0]);
  ASSERT_TRUE(JsonFile::WriteJson(temp / "long.Shoot", longer));
  // A 181-event file is Refused, and events is still not filled.
  EXPECT_EQ(ShootPattern::ReadEvents(temp / "long.Shoot", events), ShootPattern::ReadState::Refused);
  EXPECT_TRUE(events.empty());

  ASSERT_TRUE(JsonFile::WriteJson(temp / "good.Shoot", Factory(1)));
  ASSERT_EQ(ShootPattern::ReadEvents(temp / "good.Shoot", events), ShootPattern::ReadState::Ok);
  // A good file gives all 180 events in order; event 0 is a mouse button press and event 3 a Y
  // move.
  ASSERT_EQ(events.size(), 180u);
  EXPECT_EQ(events[0].type, kMacroMouseButton);
  EXPECT_TRUE(events[0].down);
  EXPECT_EQ(events[3].type, kMacroMoveY);
}

}  // namespace
}  // namespace koru::test
