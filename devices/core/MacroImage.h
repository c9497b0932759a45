#pragma once
// The macro image the keyboard and the mouse are sent: a header (0x55AA, total
// length, count, reserved), the offset of each macro, then the macros in slot
// order, each an event count, two reserved bytes and 4 bytes per event (delay,
// type with bit 7 for a press, button). 16-bit values little-endian.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "profiles/MacroFile.h"

namespace koru {

inline constexpr size_t kMacroRecordHeader = 4;
inline constexpr size_t kMacroEventBytes = 4;

// The image's length for macros of these event counts (may exceed 16 bits;
// such an image never fits a device's memory).
size_t MacroImageLength(std::span<const size_t> eventCounts);

// The image; empty when its length does not fit its 16-bit length field.
std::vector<uint8_t> BuildMacroImage(std::span<const std::vector<MacroEvent>> macros);

// The events beyond `capacity` bytes, in whole events plus one: what the user
// must remove. 0 when the image fits.
int ExcessMacroEvents(size_t imageLength, size_t capacity);

}  // namespace koru
