/*
 * Lays out and measures the macro image as a flat byte vector. MacroImageLength sums the header,
 * one 2-byte offset per macro and each macro's record. BuildMacroImage fills exactly that many
 * zeroed bytes, so reserved fields stay zero. ExcessMacroEvents turns an overflow in bytes into a
 * count of events.
 */
#include "devices/core/MacroImage.h"

#include "protocol/DeviceLayouts.h"

namespace koru {
namespace {

constexpr size_t kOffsetBytes = 2;

// Writes the low 16 bits of value, low byte first; higher bits are dropped, which is why
// BuildMacroImage refuses lengths above UINT16_MAX.
void Put16(std::vector<uint8_t>& out, size_t at, size_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

size_t MacroImageLength(std::span<const size_t> eventCounts) {
  size_t length = memory::kImageHeaderSize;
  // Example: two macros of 3 and 0 events add (2+4+12) + (2+4+0) = 24 bytes to the header size.
  for (size_t events : eventCounts) length += kOffsetBytes + kMacroRecordHeader + kMacroEventBytes * events;
  return length;
}

std::vector<uint8_t> BuildMacroImage(std::span<const std::vector<MacroEvent>> macros) {
  std::vector<size_t> counts;
  for (const auto& events : macros) counts.push_back(events.size());
  const size_t length = MacroImageLength(counts);
  if (length > UINT16_MAX) return {};
  std::vector<uint8_t> image(length, 0);
  Put16(image, 0, memory::kImageMagic);
  Put16(image, 2, length);
  Put16(image, 4, macros.size());
  // Records start after the header and the offset table; at is both the next record's offset and
  // the write cursor.
  size_t at = memory::kImageHeaderSize + kOffsetBytes * macros.size();
  for (size_t m = 0; m < macros.size(); ++m) {
    Put16(image, memory::kImageHeaderSize + kOffsetBytes * m, at);
    Put16(image, at, macros[m].size());
    at += kMacroRecordHeader;
    for (const MacroEvent& e : macros[m]) {
      Put16(image, at, e.delayMs);
      image[at + 2] = e.State();
      image[at + 3] = e.button;
      at += kMacroEventBytes;
    }
  }
  return image;
}

int ExcessMacroEvents(size_t imageLength, size_t capacity) {
  if (imageLength <= capacity) return 0;
  // Rounds the overflow down to whole events and adds one: 6 bytes over gives 6/4+1 = 2 events, 8
  // bytes over gives 3.
  return static_cast<int>((imageLength - capacity) / kMacroEventBytes + 1);
}

}  // namespace koru
