#pragma once
// The colour of one picture light as a key button keeps it. Three word orders
// meet between the light frame and the screen; each has its name so none is
// taken for another:
//  - the light frame's word, red | green << 8 | blue << 16 | level << 24
//    (LightFrameEntry::Packed in devices/core/LightFrame.h);
//  - the button's word below, red | blue << 8 | green << 16, as the pages
//    have always handed colours to their buttons;
//  - the toolkit's light-layer order, red | green << 8 | blue << 16 (DrawingColour).
#include <cstdint>
#include <ostream>

struct KeyLightColour {
  std::uint32_t word = 0;

  static constexpr KeyLightColour Of(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return {std::uint32_t(red) | std::uint32_t(blue) << 8 | std::uint32_t(green) << 16};
  }
  constexpr std::uint8_t Red() const { return static_cast<std::uint8_t>(word); }
  constexpr std::uint8_t Blue() const { return static_cast<std::uint8_t>(word >> 8); }
  constexpr std::uint8_t Green() const { return static_cast<std::uint8_t>(word >> 16); }
  // The same colour in the toolkit's light-layer order.
  constexpr std::uint32_t DrawingColour() const {
    return std::uint32_t(Red()) | std::uint32_t(Green()) << 8 | std::uint32_t(Blue()) << 16;
  }
  bool operator==(const KeyLightColour&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const KeyLightColour& c) {
  return out << "rgb(" << int(c.Red()) << ", " << int(c.Green()) << ", " << int(c.Blue()) << ")";
}
