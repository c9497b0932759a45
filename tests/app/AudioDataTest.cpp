// The audio companion's copy data on its way to the keyboard page.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "app/DevicePageAdapter.h"
#include "devices/CKestroKeyboardDevice.h"

namespace {

namespace in = koru::effect_input;

// Each int32 becomes four bytes, lowest first. E.g. 2000 gives D0 07 00 00, and -3, through the
// uint32 cast, gives FD FF FF FF.
std::vector<std::uint8_t> LittleEndian(std::initializer_list<std::int32_t> words) {
  std::vector<std::uint8_t> bytes;
  for (std::int32_t word : words)
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(std::uint32_t(word) >> (8 * b)));
  return bytes;
}

class AudioDataTest : public testing::Test {
 protected:
  CKestroKeyboardDevice page;
  CDevicePageAdapter adapter{page};
};

// The expected levels trace a clamp to 0 to 2000: 5 stays 5, -3 becomes 0, and 70000 and
// 0x01020304 become 2000. Slot 5 stays 0 because only five whole words arrive; the trailing byte
// 0x7F is ignored.
TEST_F(AudioDataTest, Kind1CarriesLittleEndianLevelsCheckedOnArrival) {
  std::vector<std::uint8_t> bytes = LittleEndian({5, 2000, -3, 70000, 0x01020304});
  bytes.push_back(0x7F);  // a partial word is no level
  adapter.OnAudioData(1, bytes);
  // Each OnAudioData call must leave exactly one input behind.
  auto inputs = page.Lighting().TakeInputs();
  ASSERT_EQ(inputs.size(), 1u);
  const auto& levels = std::get<in::AudioLevels>(inputs[0]).levels;
  EXPECT_EQ(levels[0], 5);
  EXPECT_EQ(levels[1], 2000);
  EXPECT_EQ(levels[2], 0);
  EXPECT_EQ(levels[3], 2000);
  EXPECT_EQ(levels[4], 2000);
  EXPECT_EQ(levels[5], 0);

  // A block of 50 words keeps the first 25.
  std::vector<std::uint8_t> many;
  // 25 words of 100 and then 25 of 1999. Every kept level being 100 shows that nothing past the
  // 25th word arrives.
  for (int i = 0; i < 50; ++i) {
    const auto word = LittleEndian({i < 25 ? 100 : 1999});
    many.insert(many.end(), word.begin(), word.end());
  }
  adapter.OnAudioData(1, many);
  inputs = page.Lighting().TakeInputs();
  ASSERT_EQ(inputs.size(), 1u);
  for (std::int32_t level : std::get<in::AudioLevels>(inputs[0]).levels) EXPECT_EQ(level, 100);
}

// Kind 2 passes its six bytes on unchanged as AudioPeaks.
TEST_F(AudioDataTest, Kind2CarriesSixBytesTheFirstThreeAColour) {
  const std::vector<std::uint8_t> bytes = {200, 100, 50, 1, 2, 3};
  adapter.OnAudioData(2, bytes);
  const auto inputs = page.Lighting().TakeInputs();
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(std::get<in::AudioPeaks>(inputs[0]).values, (std::array<std::uint8_t, 6>{200, 100, 50, 1, 2, 3}));
  // The same bytes under kind 7 must produce no input at all.
  adapter.OnAudioData(7, bytes);
  EXPECT_TRUE(page.Lighting().TakeInputs().empty()) << "another kind is not audio";
}

}  // namespace
