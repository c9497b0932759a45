/*
 * Builds and holds the constant key tables that the keyboard effects walk, and looks keys up in
 * them. The sweep order is generated at compile time from runs of neighbouring key indexes and
 * checked against kKeyOrderLength. The rings, script groups and pairs are literal tables padded
 * with kFreePlace. Strip cuts that order into fixed pieces, GridPlaceOf searches the layout grid,
 * and FirstKeyOfLed searches a caller's key-to-LED map.
 */
#include "devices/core/KeyboardEffectTables.h"

#include "devices/core/KeyboardLayout.h"

namespace koru::keyboard {
namespace {

constexpr uint8_t F = kFreePlace;

// Appends the runs and single keys in order, then pads the rest with free places; the pieces give
// 16+10+10+20+3+15+1+18+10+4 = 107 keys, which the static_assert below checks.
constexpr std::array<uint8_t, kKeyOrderPlaces> MakeKeyOrder() {
  std::array<uint8_t, kKeyOrderPlaces> order{};
  int n = 0;
  const auto add = [&](int key) { order[static_cast<size_t>(n++)] = static_cast<uint8_t>(key); };
  // Walks from `from` to `to` inclusive in either direction, so run(15, 0) adds 16 keys counting
  // down; equal ends add a single key.
  const auto run = [&](int from, int to) {
    for (int key = from;; key += from <= to ? 1 : -1) {
      add(key);
      if (key == to) break;
    }
  };
  run(15, 0);
  for (int key : {21, 42, 63, 84, 105, 106, 107, 108, 109, 125}) add(key);
  run(110, 119);
  run(41, 22);
  for (int key : {43, 64, 102}) add(key);
  run(85, 99);
  add(78);
  run(61, 44);
  run(65, 74);
  for (int key : {62, 75, 76, 77}) add(key);
  while (n < kKeyOrderPlaces) add(F);
  return order;
}

// Counts up to the first free place, so a free place inside the order would shorten the count.
constexpr int CountedKeys(const std::array<uint8_t, kKeyOrderPlaces>& order) {
  int n = 0;
  while (n < kKeyOrderPlaces && order[static_cast<size_t>(n)] != F) ++n;
  return n;
}

}  // namespace

const std::array<std::array<uint8_t, kRingSize>, kRingCount> kRings{{
    {51, F, F, F, F, F, F, F, F, F, F, F},
    {30, 50, 71, 72, 52, 31, F, F, F, F, F, F},
    {8, 29, 49, 70, 91, 92, 93, 73, 53, 32, F, F},
    {7, 28, 48, 69, 90, 109, 94, 74, 54, 33, 9, 62},
    {6, 27, 47, 68, 89, 110, 95, 75, 55, 34, 10, 11},
    {5, 26, 46, 67, 88, 108, 111, 112, 56, 35, 12, 125},
    {4, 25, 45, 66, 87, 113, 96, 57, 36, 13, F, F},
    {3, 24, 44, 65, 86, 114, 115, 58, 37, 15, 14, F},
    {2, 23, 43, 64, 85, 107, 97, 76, 59, 38, F, F},
    {1, 22, 42, 63, 84, 106, 116, 98, 77, 60, 39, 102},
    {0, 21, 105, 117, 99, 78, 61, 40, F, F, F, F},
    {118, 119, 41, F, F, F, F, F, F, F, F, F},
}};

const std::array<uint8_t, kKeyOrderPlaces> kKeyOrder = MakeKeyOrder();
// Evaluated at compile time, so a change to the runs that alters the key count stops the build.
static_assert(CountedKeys(MakeKeyOrder()) == kKeyOrderLength);

const std::array<std::array<uint8_t, 6>, kScriptGroupCount> kScriptGroups{{
    {120, 121, 122, 123, 124, F},
    {21, 42, 63, 84, 105, F},
    {0, 22, 43, 64, 102, 106},
    {1, 23, 44, 65, 85, 20},
    {2, 24, 45, 66, 86, 107},
    {3, 25, 46, 67, 87, F},
    {4, 26, 47, 68, 88, F},
    {18, 27, 48, 69, 89, 108},
    {5, 28, 49, 70, 90, F},
    {6, 29, 50, 71, 91, F},
}};

const std::array<std::array<uint8_t, 2>, kScriptPairCount> kScriptPairs{{
    {21, 34},
    {22, 33},
    {23, 32},
    {24, 31},
    {25, 30},
    {26, 29},
    {27, 28},
    {64, 74},
    {66, 72},
    {68, 70},
}};

// Strip n covers order places 12n..12n+11, cut short at the end: kStripCount is 9, and strip 8
// starts at place 96 and holds 11 keys. An index outside 0..8 gives an empty span.
std::span<const uint8_t> Strip(int strip) {
  if (strip < 0 || strip >= kStripCount) return {};
  const int first = strip * kStripLength;
  const int length = first + kStripLength <= kKeyOrderLength ? kStripLength : kKeyOrderLength - first;
  return std::span<const uint8_t>(kKeyOrder).subspan(static_cast<size_t>(first), static_cast<size_t>(length));
}

// Scans column by column, so a key that sits in the grid more than once reports its leftmost
// column. Keys outside 0..kFirstNoKey-1, and keys that are not in the grid, give none.
std::optional<GridPlace> GridPlaceOf(int key) {
  if (key < 0 || key >= kFirstNoKey) return std::nullopt;
  for (int column = 0; column < kGridColumns; ++column)
    for (int row = 0; row < kGridRows; ++row)
      if (KeyAt(column, row) == key) return GridPlace{column, row};
  return std::nullopt;
}

std::optional<int> FirstKeyOfLed(std::span<const uint8_t> keyToLed, int led) {
  // 255 marks a key without an LED; no real LED has that number.
  if (led < 0 || led >= 255) return std::nullopt;
  // Stops after 170 keys even when the map is longer, so keys from 170 up are never reported.
  for (size_t key = 0; key < keyToLed.size() && key < 170; ++key)
    if (keyToLed[key] == led) return static_cast<int>(key);
  return std::nullopt;
}

}  // namespace koru::keyboard
