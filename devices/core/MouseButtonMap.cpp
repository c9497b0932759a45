/*
 * Finds where each picture button sits by matching the mouse's reported 3-byte codes against each
 * button's factory code. That position map then drives both macro collection and the table that is
 * sent. WalkButtons gives CollectMouseMacros and BuildMouseButtonTable the same visit order, so
 * given the same positions, key list and macro count they hand out the same slots to the same
 * macros.
 */
#include "devices/core/MouseButtonMap.h"

#include <algorithm>

#include "devices/core/MacroSlots.h"

namespace koru {
namespace {

constexpr size_t kCodeBytes = 3;

constexpr std::array<std::array<uint8_t, 3>, kMouseButtons> kDefaultCodes{{
    {0x10, 0x01, 0x00},  // left
    {0x10, 0x02, 0x00},  // right
    {0x10, 0x04, 0x00},  // middle
    {0x10, 0x10, 0x00},  // forward
    {0x10, 0x08, 0x00},  // back
    {0x13, 0x01, 0x00},  // DPI up
    {0x13, 0x02, 0x00},  // DPI down
    {0x13, 0x03, 0x00},  // DPI loop
    {0xA0, 0x1B, 0x00},  // game mode
    {0x16, 0x90, 0x01},  // M8
    {0x14, 0x78, 0x02},  // fire
}};

// The buttons that have a position, in picture order: the one walk slots and table share.
template <typename Visit>
void WalkButtons(const MouseButtonPositions& positions, std::span<const KeyListItem> keyList, Visit visit) {
  for (size_t button = 0; button < positions.size() && button < keyList.size(); ++button) {
    if (positions[button] == kNoButtonPosition) continue;
    // Copied so that slot renumbering and the fallback to the default never change the caller's
    // key list.
    KeyListItem item = keyList[button];
    visit(positions[button], item);
  }
}

}  // namespace

std::span<const std::array<uint8_t, 3>, kMouseButtons> DefaultMouseButtonCodes() { return kDefaultCodes; }

MouseButtonPositions MapMouseButtons(std::span<const uint8_t> buttonCodes) {
  MouseButtonPositions positions;
  positions.fill(kNoButtonPosition);
  // A position must fit in a byte below kNoButtonPosition, so at most the first 170 codes are
  // searched; a trailing partial code is ignored.
  const size_t count = std::min<size_t>(buttonCodes.size() / kCodeBytes, kNoButtonPosition);
  for (size_t button = 0; button < kDefaultCodes.size(); ++button) {
    for (size_t at = 0; at < count; ++at) {
      if (!std::equal(kDefaultCodes[button].begin(), kDefaultCodes[button].end(), &buttonCodes[at * kCodeBytes]))
        continue;
      positions[button] = static_cast<uint8_t>(at);
      // The first matching position wins; a later repeat of the same factory code is not recorded.
      break;
    }
  }
  return positions;
}

std::vector<int> CollectMouseMacros(const MouseButtonPositions& positions, std::span<const KeyListItem> keyList,
                                    int macroCount) {
  std::vector<int> used;
  WalkButtons(positions, keyList,
              [&](uint8_t, KeyListItem& item) { AssignMacroSlot(item.assignment, macroCount, used); });
  return used;
}

std::vector<uint8_t> BuildMouseButtonTable(std::span<const uint8_t> buttonCodes, const MouseButtonPositions& positions,
                                           std::span<const KeyListItem> keyList, int macroCount) {
  std::vector<uint8_t> table(buttonCodes.begin(), buttonCodes.end());
  std::vector<int> used;
  WalkButtons(positions, keyList, [&](uint8_t position, KeyListItem& item) {
    // A macro number beyond the library falls back to the button's default assignment before the
    // bytes are copied.
    if (!AssignMacroSlot(item.assignment, macroCount, used)) item.assignment = item.defaultAssignment;
    const size_t at = size_t{position} * kCodeBytes;
    // A position past the reported codes writes nothing, so the table keeps the length of the
    // mouse's own codes.
    if (at + kCodeBytes > table.size()) return;
    table[at] = item.assignment.b0;
    table[at + 1] = item.assignment.b1;
    table[at + 2] = item.assignment.b2;
  });
  return table;
}

}  // namespace koru
