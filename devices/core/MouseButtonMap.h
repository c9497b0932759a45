#pragma once
// Where each button of the mouse picture sits in the mouse's button table,
// learnt from the codes the mouse reports, and the table it is sent.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "profiles/ProfileRecords.h"

namespace koru {

inline constexpr int kMouseButtons = 11;
// A picture button the mouse does not have.
inline constexpr uint8_t kNoButtonPosition = 170;

// Each picture button's factory code (type, p1, p2).
std::span<const std::array<uint8_t, 3>, kMouseButtons> DefaultMouseButtonCodes();

using MouseButtonPositions = std::array<uint8_t, kMouseButtons>;

// positions[j]: the first position whose code is button j's factory code, or
// kNoButtonPosition. buttonCodes holds 3 bytes per position.
MouseButtonPositions MapMouseButtons(std::span<const uint8_t> buttonCodes);

// The macros the buttons with a position use (Assignment only), in slot order.
std::vector<int> CollectMouseMacros(const MouseButtonPositions& positions, std::span<const KeyListItem> keyList,
                                    int macroCount);

// The table, starting from the mouse's own codes: each button with a position
// takes its Assignment, a macro by slot, a macro beyond the library its
// default. Buttons without a position change nothing.
std::vector<uint8_t> BuildMouseButtonTable(std::span<const uint8_t> buttonCodes, const MouseButtonPositions& positions,
                                           std::span<const KeyListItem> keyList, int macroCount);

}  // namespace koru
