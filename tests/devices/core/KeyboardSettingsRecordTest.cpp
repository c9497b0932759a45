// The settings record's translation, with the values a damaged record or file
// may hold: none of them may select an effect, level or page that does not exist.
#include "devices/core/KeyboardSettingsRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kb = koru::settings::keyboard;
using koru::KeyboardPageValues;
using koru::KeyboardRecord;

namespace {

// Effect index i has device code i for 35 effects, so any index from 35 up has no code; the limit
// 8 bounds the custom group, which reads 7 but not 8.
const std::vector<int> kCodes = [] {
  std::vector<int> codes(35);
  for (int i = 0; i < 35; ++i) codes[size_t(i)] = i;
  return codes;
}();
const koru::KeyboardRecordLimits kLimits{kCodes, 8};

// The page's values before a read: a case expecting 5, 2, 2 or 3 shows that the record's byte was
// turned down and the current value kept.
KeyboardPageValues Current() {
  KeyboardPageValues values;
  values.light.selectItem = 5;
  values.light.light = 2;
  values.light.speed = 2;
  values.light.customGroup = 3;
  return values;
}

// Each case writes a few bytes over a neutral record and checks one field of the light info read
// from it.
TEST(KeyboardSettingsRecordTest, ReadingKeepsTheCurrentValueForWhatTheRecordCannotMean) {
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, uint8_t>> bytes;
    std::function<int(const LightInfoData&)> field;
    int expected;
  } const cases[] = {
      {"known effect code", {{kb::kEffect, 7}}, [](auto& l) { return l.selectItem; }, 7},
      {"unknown effect code", {{kb::kEffect, 200}}, [](auto& l) { return l.selectItem; }, 5},
      {"keep-effect code", {{kb::kEffect, kb::kKeepEffect}}, [](auto& l) { return l.selectItem; }, 5},
      {"voice mode 2 selects 23",
       {{kb::kVoiceModeSwitch, 1}, {kb::kVoiceMode, 2}},
       [](auto& l) { return l.selectItem; },
       23},
      {"voice mode beyond the effects",
       {{kb::kVoiceModeSwitch, 1}, {kb::kVoiceMode, 50}},
       [](auto& l) { return l.selectItem; },
       5},
      {"speed stored as 4 - speed", {{kb::kSpeed, 4}}, [](auto& l) { return l.speed; }, 0},
      {"speed out of range", {{kb::kSpeed, 9}}, [](auto& l) { return l.speed; }, 2},
      {"brightness out of range", {{kb::kBrightness, 7}}, [](auto& l) { return l.light; }, 2},
      {"custom group in the list", {{kb::kCustomGroup, 7}}, [](auto& l) { return l.customGroup; }, 7},
      {"custom group beyond the list", {{kb::kCustomGroup, 8}}, [](auto& l) { return l.customGroup; }, 3},
      {"custom group that would wrap", {{kb::kCustomGroup, 130}}, [](auto& l) { return l.customGroup; }, 3},
  };
  for (const Case& c : cases) {
    // The neutral record holds the keep-effect code and the same brightness, stored speed (4 - 2 =
    // 2) and custom group as Current(), so only a case's own bytes can change the result.
    KeyboardRecord record{};
    record[kb::kEffect] = kb::kKeepEffect;
    record[kb::kBrightness] = 2;
    record[kb::kSpeed] = 2;
    record[kb::kCustomGroup] = 3;
    // Case bytes go in after the neutral ones and override them.
    for (auto [at, value] : c.bytes) record[at] = value;
    KeyboardPageValues values = Current();
    koru::ReadKeyboardRecord(record, kLimits, values);
    // The case's lambda picks which light field is compared.
    EXPECT_EQ(c.field(values.light), c.expected) << c.name;
  }
}

// Values the keyboard cannot take fall back to bytes the record can hold: effect 40 has no code
// among 35, group 200 is not below 8, and polling rate 9 is turned down.
TEST(KeyboardSettingsRecordTest, WritingNeverSendsAValueTheKeyboardCannotMean) {
  // The previous record supplies every byte the page's values cannot fill, including byte 11,
  // which no value sets.
  KeyboardRecord previous{};
  previous[kb::kCustomGroup] = 6;
  previous[kb::kPollingRate] = 3;
  previous[11] = 0x77;
  KeyboardPageValues values = Current();
  values.light.selectItem = 40;  // no device code
  values.light.speed = 0;
  values.light.customGroup = 200;
  values.stages.pollingRate = 9;
  // The third argument becomes the active-profile byte.
  const KeyboardRecord r = koru::WriteKeyboardRecord(previous, values, 2, kLimits);
  EXPECT_EQ(r[kb::kActiveProfile], 2);
  EXPECT_EQ(r[kb::kEffect], kb::kKeepEffect);
  EXPECT_EQ(r[kb::kSpeed], 4) << "speed 0 is written as 4";
  EXPECT_EQ(r[kb::kCustomGroup], 6);
  EXPECT_EQ(r[kb::kPollingRate], 3);
  EXPECT_EQ(r[11], 0x77);

  // And a record read back gives what was written.
  KeyboardPageValues back = Current();
  // Reading the written record inverts the speed mapping: stored 4 reads back as 4 - 4 = 0.
  koru::ReadKeyboardRecord(r, kLimits, back);
  EXPECT_EQ(back.light.speed, 0);
}

}  // namespace
