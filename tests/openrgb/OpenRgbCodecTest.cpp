/*
 * Tests the OpenRGB wire codec without sockets. Packet headers are checked for magic, size and
 * completeness. LED, zone, single-LED and mode bodies are parsed and refused when malformed. Mode
 * bodies and controller data are built per protocol version and parsed back. Small helpers write
 * little-endian integers by hand so each test can shape the bytes exactly. TwoZoneController is
 * the shared sample: two modes, a 2-LED matrix zone and a 1-LED single zone, with one colour per
 * LED.
 */
#include "openrgb/OpenRgbCodec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace koru::openrgb {
namespace {

// Narrows each int to a byte, so cases can mix characters and small numbers.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(std::uint8_t(v));
  return out;
}

// Appends v little-endian, lowest byte first: 14 becomes 0E 00 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// Reads a little-endian u32 at `at`; bytes at through at+3 must exist.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
         std::uint32_t(bytes[at + 3]) << 24;
}

// The two zones hold 2 + 1 = 3 LEDs, matching the three LED names and three colours. The 1x2
// matrix lists LED indices 0 and 1. The Static mode carries brightness up to 4 and exactly one
// mode-specific colour.
Controller TwoZoneController() {
  Controller c;
  c.name = "Keyboard";
  Mode direct;
  direct.name = "Direct";
  direct.flags = kHasPerLedColour;
  direct.colourMode = kColourPerLed;
  Mode fixed;
  fixed.name = "Static";
  fixed.value = 6;
  fixed.flags = kHasBrightness | kHasModeSpecificColour;
  fixed.brightnessMax = 4;
  fixed.coloursMin = fixed.coloursMax = 1;
  fixed.colourMode = kColourModeSpecific;
  fixed.colours = {{1, 2, 3}};
  c.modes = {direct, fixed};
  Zone keys;
  keys.name = "Keys";
  keys.type = kZoneMatrix;
  keys.ledCount = 2;
  keys.matrixHeight = 1;
  keys.matrixWidth = 2;
  keys.matrix = {0, 1};
  Zone logo;
  logo.name = "Logo";
  logo.type = kZoneSingle;
  logo.ledCount = 1;
  c.zones = {keys, logo};
  c.leds = {"Esc", "F1", "Logo"};
  c.colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  return c;
}

// A header is 16 bytes: "ORGB", then device, packet id and body size, each a little-endian u32.
// The sample header has device 2 and id 0x041a, which the last check ties to kUpdateLeds. A wrong
// magic is reported as soon as one byte differs ("OX"), while a correct but short prefix asks for
// more. kMaxBodySize itself is still accepted.
TEST(OpenRgbHeader, ChecksMagicSizeAndCompleteness) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    HeaderCheck expected;
  };
  auto header = [](std::uint32_t size) {
    auto bytes = Bytes({'O', 'R', 'G', 'B', 2, 0, 0, 0, 0x1a, 0x04, 0, 0});
    PutU32(bytes, size);
    return bytes;
  };
  const Case cases[] = {
      {"empty", {}, HeaderCheck::NeedMore},
      {"part of the magic", Bytes({'O', 'R'}), HeaderCheck::NeedMore},
      {"wrong magic seen early", Bytes({'O', 'X'}), HeaderCheck::BadMagic},
      {"wrong magic", Bytes({'H', 'T', 'T', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), HeaderCheck::BadMagic},
      {"short header", Bytes({'O', 'R', 'G', 'B', 1, 0, 0}), HeaderCheck::NeedMore},
      {"largest body", header(kMaxBodySize), HeaderCheck::Ok},
      {"oversized body", header(kMaxBodySize + 1), HeaderCheck::TooLarge},
      {"size near 4 GiB", header(0xffffffff), HeaderCheck::TooLarge},
  };
  for (const Case& c : cases) {
    Header parsed;
    EXPECT_EQ(ParseHeader(c.bytes, parsed), c.expected) << c.what;
  }
  Header parsed;
  ASSERT_EQ(ParseHeader(header(12), parsed), HeaderCheck::Ok);
  EXPECT_EQ(parsed.device, 2u);
  EXPECT_EQ(parsed.id, std::uint32_t(kUpdateLeds));
  EXPECT_EQ(parsed.size, 12u);
}

TEST(OpenRgbBodies, MalformedLedAndModeBodiesAreRefused) {
  // 2 colours announced, the size field counting the whole body.
  auto leds = [](std::uint32_t sizeField, int count, int colourBytes) {
    std::vector<std::uint8_t> b;
    PutU32(b, sizeField);
    b.push_back(std::uint8_t(count));
    b.push_back(std::uint8_t(count >> 8));
    b.insert(b.end(), std::size_t(colourBytes), 7);
    return b;
  };
  EXPECT_TRUE(ParseUpdateLeds(leds(14, 2, 8)));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> body;
  };
  const Case cases[] = {
      {"empty", {}},
      {"size field only", Bytes({4, 0, 0, 0})},
      {"size field disagrees", leds(99, 2, 8)},
      {"count larger than the colours", leds(14, 3, 8)},
      {"count far beyond the body", leds(14, 0xffff, 8)},
      {"trailing bytes", leds(15, 2, 9)},
      {"colour cut short", leds(13, 2, 7)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseUpdateLeds(c.body)) << c.what;

  // The same bytes read as a zone update lack the zone index that form needs.
  EXPECT_FALSE(ParseUpdateZoneLeds(leds(14, 2, 8))) << "no zone index";
  // A single-LED body is a 4-byte index and a 4-byte colour, 8 bytes in all; 7 and 9 are both
  // refused.
  EXPECT_FALSE(ParseUpdateSingleLed(Bytes({1, 0, 0, 0, 1, 2, 3}))) << "short single LED";
  EXPECT_FALSE(ParseUpdateSingleLed(Bytes({1, 0, 0, 0, 1, 2, 3, 0, 9}))) << "long single LED";

  const Mode mode = TwoZoneController().modes[1];
  for (std::uint32_t version : {0u, 3u}) {
    const auto body = BuildModeBody(1, mode, version);
    ASSERT_TRUE(ParseUpdateMode(body, version)) << version;
    // Every prefix of a valid body is tried. The rewritten size field matches the cut, so refusal
    // must come from the missing content, not from a size mismatch.
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
      auto shorter = std::vector<std::uint8_t>(body.begin(), body.begin() + std::ptrdiff_t(cut));
      if (shorter.size() >= 4) std::memcpy(shorter.data(), &cut, 4);  // a consistent size field
      EXPECT_FALSE(ParseUpdateMode(shorter, version)) << "cut at " << cut;
    }
  }
  // The name's length runs past the body.
  auto body = BuildModeBody(1, mode, 3);
  // Bytes 8 and 9 follow the size and index fields. Setting them makes the name length 0x7fff, far
  // longer than the body.
  body[8] = 0xff;
  body[9] = 0x7f;
  EXPECT_FALSE(ParseUpdateMode(body, 3));
}

// Versions below 3 carry no brightness fields, so their round trip yields zeros there. Every other
// field must come back unchanged.
TEST(OpenRgbBodies, ModeRoundTripsInEachLayout) {
  const Mode mode = TwoZoneController().modes[1];
  for (std::uint32_t version : {0u, 1u, 2u, 3u, 4u}) {
    auto parsed = ParseUpdateMode(BuildModeBody(1, mode, version), version);
    ASSERT_TRUE(parsed) << version;
    Mode expected = mode;
    if (version < 3) expected.brightnessMin = expected.brightnessMax = expected.brightness = 0;
    EXPECT_EQ(parsed->mode, expected) << version;
    EXPECT_EQ(parsed->index, 1u);
    // A body of the other layout is refused rather than misread.
    EXPECT_FALSE(ParseUpdateMode(BuildModeBody(1, mode, version >= 3 ? 0 : 3), version)) << version;
  }
}

TEST(OpenRgbControllerData, SizeFieldAndVersionedLayout) {
  const Controller c = TwoZoneController();
  std::size_t previous = 0;
  for (std::uint32_t version : {0u, 1u, 2u, 3u, 4u}) {
    const auto data = BuildControllerData(c, version);
    // The block opens with its own total length, counted including those 4 bytes.
    EXPECT_EQ(U32At(data, 0), data.size()) << version;
    // Each version only adds: the vendor (1), brightness fields (3), segment counts (4).
    EXPECT_GE(data.size(), previous) << version;
    previous = data.size();
  }
  // Newer clients get the newest layout this server has.
  EXPECT_EQ(BuildControllerData(c, 5), BuildControllerData(c, kServerProtocolVersion));
  // The colours close the block: three colours, red first.
  const auto data = BuildControllerData(c, 4);
  // The block ends with a u16 colour count and 4 bytes per colour: 2 + 3 × 4 = 14 bytes from the
  // end. data[colours] is the count's low byte, 3, and data[colours + 2] is the first colour's
  // red, 255.
  const std::size_t colours = data.size() - 2 - 12;
  EXPECT_EQ(data[colours], 3);
  EXPECT_EQ(data[colours + 2], 255);
}

TEST(OpenRgbBodies, ClientNameAndZones) {
  // A name stops at the first NUL, a control character becomes '?', and a long name is cut to
  // kMaxNameLength.
  EXPECT_EQ(*ParseClientName(Bytes({'a', 'b', 0, 'c'})), "ab");
  EXPECT_EQ(*ParseClientName(Bytes({'a', '\n', 'b'})), "a?b");
  EXPECT_EQ(ParseClientName(std::vector<std::uint8_t>(5000, 'x'))->size(), kMaxNameLength);

  const Controller c = TwoZoneController();
  // Zone 1 starts after zone 0's 2 LEDs, so its first LED is 2. A zone index past the list, or a
  // zone claiming more LEDs than the controller has, gives nothing.
  EXPECT_EQ(ZoneLeds(c, 1)->first, 2u);
  EXPECT_FALSE(ZoneLeds(c, 2));
  Controller lying = c;
  lying.zones[1].ledCount = 40;  // more LEDs than the controller has
  EXPECT_FALSE(ZoneLeds(lying, 1));
}

}  // namespace
}  // namespace koru::openrgb
