#pragma once
// The keyboard picture's tables that its effects walk (besides the layout grid
// of KeyboardLayout.h): the rings from the centre outwards, the key order of
// the sweeps, the key groups of the rain, scripted and strip effects, and the
// speed tables. Key indexes are the picture's ("key_N"); 170 marks a free place.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace koru::keyboard {

inline constexpr uint8_t kFreePlace = 170;

inline constexpr int kRingCount = 12;
inline constexpr int kRingSize = 12;
// Ring 0 is the centre key; free places are kFreePlace.
extern const std::array<std::array<uint8_t, kRingSize>, kRingCount> kRings;

// The sweep order over the main block: kKeyOrderLength keys, then free places.
inline constexpr int kKeyOrderPlaces = 126;
inline constexpr int kKeyOrderLength = 107;
extern const std::array<uint8_t, kKeyOrderPlaces> kKeyOrder;

// Effect 14's script: ten groups of six keys (the grid's columns from the
// left, a sweep), then ten pairs that close in from both ends of the number
// and home rows.
inline constexpr int kScriptGroupCount = 10;
inline constexpr int kScriptPairCount = 10;
extern const std::array<std::array<uint8_t, 6>, kScriptGroupCount> kScriptGroups;
extern const std::array<std::array<uint8_t, 2>, kScriptPairCount> kScriptPairs;
// The key the script's reaction starts at, and the far key whose fading ends it.
inline constexpr uint8_t kScriptReactionKey = 52;
inline constexpr uint8_t kScriptLastKey = 124;

// Effect 24's strips: the key order cut into pieces of 12 keys, so each strip
// is a run of neighbours along a row.
inline constexpr int kStripLength = 12;
inline constexpr int kStripCount = (kKeyOrderLength + kStripLength - 1) / kStripLength;
std::span<const uint8_t> Strip(int strip);

// Ticks per step by speed level 0..4.
using SpeedTable = std::array<uint8_t, 5>;
inline constexpr SpeedTable kSpeedA{8, 5, 3, 1, 0};
inline constexpr SpeedTable kSpeedB{12, 8, 5, 0, 0};
inline constexpr SpeedTable kSpeedC{3, 3, 3, 3, 0};
inline constexpr SpeedTable kSpeedZ{0, 0, 0, 0, 0};
// The audio effect steps every second tick at any speed.
inline constexpr SpeedTable kSpeedAudio{2, 2, 2, 2, 2};

// Where a key stands in the layout grid (first column, then first row that
// holds it); none for a key outside the grid.
struct GridPlace {
  int column = 0;
  int row = 0;
};
std::optional<GridPlace> GridPlaceOf(int key);

// The first key 0..169 whose LED is `led`; none when no key maps to it.
std::optional<int> FirstKeyOfLed(std::span<const uint8_t> keyToLed, int led);

}  // namespace koru::keyboard
