/*
 * Encodes and decodes OpenRGB SDK packets in little-endian byte order. Writer appends fields to a
 * growing byte vector, and Reader walks a span with a cursor, refusing any read that would pass
 * its end. SplitPackets frames a byte stream with ParseHeader and hands each complete body to a
 * callback. The LED and mode parsers then require the body to be consumed exactly. Some Build
 * functions reserve a leading size slot that PatchU32 fills once the length is known. The
 * negotiated version decides which optional fields (vendor, brightness, segments) are present.
 */
#include "openrgb/OpenRgbCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace koru::openrgb {

namespace {

constexpr std::uint8_t kMagic[4] = {'O', 'R', 'G', 'B'};

// Appends values least significant byte first, so U16(0x1234) writes 0x34 then 0x12; Bytes() hands
// out the buffer for raw appends and for moving the result out.
class Writer {
 public:
  void U16(std::uint16_t v) {
    for (int i = 0; i < 2; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
  }
  // The cast keeps the two's-complement bits, so -1 is written as FF FF FF FF.
  void I32(std::int32_t v) { U32(std::uint32_t(v)); }
  // Length with the terminating zero, then the text and the zero; longer texts are cut.
  void String(const std::string& text) {
    // Texts are cut at kMaxNameLength, so "abc" becomes 04 00 'a' 'b' 'c' 00, and a 300-character
    // name writes length 257 with 256 characters.
    const std::size_t n = std::min(text.size(), kMaxNameLength);
    U16(std::uint16_t(n + 1));
    out_.insert(out_.end(), text.begin(), text.begin() + std::ptrdiff_t(n));
    out_.push_back(0);
  }
  void Colours(const std::vector<Colour>& colours) {
    // The count is clamped to 65535, so the count field always matches the number of colours that
    // follow.
    const std::size_t n = std::min<std::size_t>(colours.size(), std::numeric_limits<std::uint16_t>::max());
    U16(std::uint16_t(n));
    for (std::size_t i = 0; i < n; ++i) ColourValue(colours[i]);
  }
  // Each colour takes four bytes on the wire; the fourth is zero padding, which Reader skips.
  void ColourValue(const Colour& c) {
    out_.push_back(c.red);
    out_.push_back(c.green);
    out_.push_back(c.blue);
    out_.push_back(0);
  }
  std::vector<std::uint8_t>& Bytes() { return out_; }
  // Overwrites four bytes already in the buffer, normally a U32(0) placeholder written first.
  void PatchU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  }

 private:
  std::vector<std::uint8_t> out_;
};

// Each read either consumes its whole field and answers true, or answers false and leaves the
// cursor unchanged, so a failed parse never half-reads a field.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool U16(std::uint16_t& v) {
    if (!Has(2)) return false;
    v = std::uint16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (!Has(4)) return false;
    v = std::uint32_t(bytes_[pos_]) | std::uint32_t(bytes_[pos_ + 1]) << 8 | std::uint32_t(bytes_[pos_ + 2]) << 16 |
        std::uint32_t(bytes_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool I32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    v = std::int32_t(u);
    return true;
  }
  bool ColourValue(Colour& c) {
    if (!Has(4)) return false;
    // The fourth, padding byte is skipped, not checked.
    c = {bytes_[pos_], bytes_[pos_ + 1], bytes_[pos_ + 2]};
    pos_ += 4;
    return true;
  }
  bool Colours(std::vector<Colour>& colours) {
    std::uint16_t n = 0;
    // The whole array's size is checked before resizing, so a count larger than the body cannot
    // grow the vector, and the ColourValue calls below cannot fail.
    if (!U16(n) || !Has(std::size_t(n) * 4)) return false;
    colours.resize(n);
    for (Colour& c : colours) ColourValue(c);
    return true;
  }
  // A length counting the zero; the text stops at the first zero.
  bool String(std::string& text) {
    std::uint16_t n = 0;
    // A zero length is refused because it leaves no room for the terminator, and so is anything
    // above 257; an early zero inside the n bytes shortens the text, but the cursor still moves by
    // all n.
    if (!U16(n) || n == 0 || n > kMaxNameLength + 1 || !Has(n)) return false;
    const auto* begin = reinterpret_cast<const char*>(bytes_.data() + pos_);
    text.assign(begin, strnlen(begin, n));
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  // pos_ only advances after a Has check, so it never passes size and the subtraction cannot wrap.
  bool Has(std::size_t n) const { return bytes_.size() - pos_ >= n; }
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// The size field that leads LED and mode bodies counts the whole body.
bool LeadingSizeMatches(Reader& reader, std::size_t bodySize) {
  std::uint32_t size = 0;
  // The field counts its own four bytes, so a body of 4 + 2 + 4·n bytes must state that total.
  return reader.U32(size) && size == bodySize;
}

// Field order matches ParseUpdateMode; the three brightness fields exist only from version 3.
void WriteMode(Writer& w, const Mode& m, std::uint32_t version) {
  w.String(m.name);
  w.I32(m.value);
  w.U32(m.flags);
  w.U32(m.speedMin);
  w.U32(m.speedMax);
  if (version >= 3) {
    w.U32(m.brightnessMin);
    w.U32(m.brightnessMax);
  }
  w.U32(m.coloursMin);
  w.U32(m.coloursMax);
  w.U32(m.speed);
  if (version >= 3) w.U32(m.brightness);
  w.U32(m.direction);
  w.U32(m.colourMode);
  w.Colours(m.colours);
}

}  // namespace

// A partial magic that matches so far (for example only "OR" received) answers NeedMore; a
// mismatch in the bytes present answers BadMagic at once.
HeaderCheck ParseHeader(std::span<const std::uint8_t> bytes, Header& header) {
  // A wrong magic shows as soon as its bytes arrive, before the rest of the header.
  const std::size_t magic = std::min<std::size_t>(bytes.size(), 4);
  if (magic > 0 && std::memcmp(bytes.data(), kMagic, magic) != 0) return HeaderCheck::BadMagic;
  if (bytes.size() < kHeaderSize) return HeaderCheck::NeedMore;
  // The three fields sit after the 4-byte magic, and at least 16 bytes are present here, so none
  // of these reads can fail.
  Reader r(bytes.subspan(4, 12));
  r.U32(header.device);
  r.U32(header.id);
  r.U32(header.size);
  return header.size > kMaxBodySize ? HeaderCheck::TooLarge : HeaderCheck::Ok;
}

// Example: 40 bytes holding one 16+10-byte packet plus 14 bytes of the next call the callback once
// and answer 26, keeping the tail for the next round.
std::optional<std::size_t> SplitPackets(
    std::span<const std::uint8_t> bytes,
    const std::function<void(const Header&, std::span<const std::uint8_t>)>& packet) {
  std::size_t used = 0;
  while (true) {
    const auto rest = bytes.subspan(used);
    Header header;
    const HeaderCheck check = ParseHeader(rest, header);
    if (check == HeaderCheck::NeedMore) return used;
    if (check != HeaderCheck::Ok) return std::nullopt;
    // Ok guarantees at least kHeaderSize bytes, so this subtraction cannot wrap; a body still
    // arriving stops the loop without losing the parsed prefix.
    if (rest.size() - kHeaderSize < header.size) return used;
    packet(header, rest.subspan(kHeaderSize, header.size));
    used += kHeaderSize + header.size;
  }
}

std::vector<std::uint8_t> BuildPacket(std::uint32_t device, std::uint32_t id, std::span<const std::uint8_t> body) {
  Writer w;
  for (std::uint8_t b : kMagic) w.Bytes().push_back(b);
  w.U32(device);
  w.U32(id);
  w.U32(std::uint32_t(body.size()));
  w.Bytes().insert(w.Bytes().end(), body.begin(), body.end());
  return std::move(w.Bytes());
}

std::vector<std::uint8_t> BuildU32(std::uint32_t value) {
  Writer w;
  w.U32(value);
  return std::move(w.Bytes());
}

std::vector<std::uint8_t> BuildControllerData(const Controller& c, std::uint32_t version) {
  // Fields newer than the server's own version are never written, whatever the client asks for.
  version = std::min(version, kServerProtocolVersion);
  Writer w;
  w.U32(0);  // the size, patched below
  w.I32(c.type);
  w.String(c.name);
  if (version >= 1) w.String(c.vendor);
  w.String(c.description);
  w.String(c.version);
  w.String(c.serial);
  w.String(c.location);
  w.U16(std::uint16_t(c.modes.size()));
  w.I32(c.activeMode);
  for (const Mode& m : c.modes) WriteMode(w, m, version);
  w.U16(std::uint16_t(c.zones.size()));
  for (const Zone& z : c.zones) {
    w.String(z.name);
    w.I32(z.type);
    w.U32(z.ledCount);  // minimum, maximum and count: the zones do not resize
    w.U32(z.ledCount);
    w.U32(z.ledCount);
    // A matrix is only written when both dimensions are positive and the vector fills them
    // exactly; otherwise a zero size tells the client there is no map.
    const bool matrix =
        z.matrixHeight > 0 && z.matrixWidth > 0 && z.matrix.size() == std::size_t(z.matrixHeight) * z.matrixWidth;
    if (matrix) {
      // The size covers height, width and entries, so a 2×3 map writes 8 + 4·6 = 32.
      w.U16(std::uint16_t(8 + 4 * z.matrix.size()));
      w.U32(z.matrixHeight);
      w.U32(z.matrixWidth);
      for (std::uint32_t led : z.matrix) w.U32(led);
    } else {
      w.U16(0);
    }
    if (version >= 4) w.U16(0);  // no segments
  }
  w.U16(std::uint16_t(c.leds.size()));
  for (std::size_t i = 0; i < c.leds.size(); ++i) {
    w.String(c.leds[i]);
    // Each LED's value is its position in the controller's LED list.
    w.U32(std::uint32_t(i));
  }
  w.Colours(c.colours);
  // The size counts the whole body, including the four bytes being patched.
  w.PatchU32(0, std::uint32_t(w.Bytes().size()));
  return std::move(w.Bytes());
}

std::vector<std::uint8_t> BuildEmptyProfileList() {
  Writer w;
  // 6 is this body's own length: 4 bytes of size plus a 2-byte profile count of zero.
  w.U32(6);
  w.U16(0);
  return std::move(w.Bytes());
}

std::uint32_t ParseVersion(std::span<const std::uint8_t> body) {
  Reader r(body);
  std::uint32_t version = 0;
  // An empty or short body answers 0, the version of a client that sends none.
  return r.U32(version) ? version : 0;
}

// Never answers nullopt: the name runs to the first zero, is capped at kMaxNameLength and at the
// body size, and an empty body gives an empty name.
std::optional<std::string> ParseClientName(std::span<const std::uint8_t> body) {
  if (body.empty()) return std::string();
  const std::size_t n =
      std::min({body.size(), kMaxNameLength, std::size_t(std::find(body.begin(), body.end(), 0) - body.begin())});
  std::string name(reinterpret_cast<const char*>(body.data()), n);
  // Shown in the window: no control characters.
  for (char& ch : name)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
  return name;
}

std::optional<LedUpdate> ParseUpdateLeds(std::span<const std::uint8_t> body) {
  Reader r(body);
  LedUpdate update;
  if (!LeadingSizeMatches(r, body.size()) || !r.Colours(update.colours) || !r.AtEnd()) return std::nullopt;
  return update;
}

std::optional<LedUpdate> ParseUpdateZoneLeds(std::span<const std::uint8_t> body) {
  Reader r(body);
  LedUpdate update;
  std::uint32_t zone = 0;
  // The zone index sits between the size field and the colour array.
  if (!LeadingSizeMatches(r, body.size()) || !r.U32(zone) || !r.Colours(update.colours) || !r.AtEnd())
    return std::nullopt;
  update.zone = zone;
  return update;
}

std::optional<SingleLed> ParseUpdateSingleLed(std::span<const std::uint8_t> body) {
  Reader r(body);
  SingleLed single;
  // Unlike the other LED bodies this one has no leading size; it must be exactly 8 bytes: a 4-byte
  // LED index and one 4-byte colour.
  if (!r.U32(single.led) || !r.ColourValue(single.colour) || !r.AtEnd()) return std::nullopt;
  return single;
}

std::optional<ModeRequest> ParseUpdateMode(std::span<const std::uint8_t> body, std::uint32_t version) {
  Reader r(body);
  ModeRequest request;
  Mode& m = request.mode;
  // Fields are read in WriteMode's order, and any short read refuses the whole body.
  if (!LeadingSizeMatches(r, body.size()) || !r.U32(request.index) || !r.String(m.name) || !r.I32(m.value) ||
      !r.U32(m.flags) || !r.U32(m.speedMin) || !r.U32(m.speedMax))
    return std::nullopt;
  if (version >= 3 && (!r.U32(m.brightnessMin) || !r.U32(m.brightnessMax))) return std::nullopt;
  if (!r.U32(m.coloursMin) || !r.U32(m.coloursMax) || !r.U32(m.speed)) return std::nullopt;
  if (version >= 3 && !r.U32(m.brightness)) return std::nullopt;
  if (!r.U32(m.direction) || !r.U32(m.colourMode) || !r.Colours(m.colours) || !r.AtEnd()) return std::nullopt;
  return request;
}

std::vector<std::uint8_t> BuildModeBody(std::uint32_t index, const Mode& mode, std::uint32_t version) {
  Writer w;
  w.U32(0);
  w.U32(index);
  WriteMode(w, mode, version);
  w.PatchU32(0, std::uint32_t(w.Bytes().size()));
  return std::move(w.Bytes());
}

// Example: zones of 10, 20 and 5 LEDs give zone 2 the range first 30, count 5; zone 3 answers
// nullopt.
std::optional<LedRange> ZoneLeds(const Controller& controller, std::uint32_t zone) {
  if (zone >= controller.zones.size()) return std::nullopt;
  LedRange range;
  for (std::uint32_t i = 0; i < zone; ++i) range.first += controller.zones[i].ledCount;
  range.count = controller.zones[zone].ledCount;
  // A zone list claiming more LEDs than the controller names is refused rather than giving a range
  // beyond the list.
  if (range.first + range.count > controller.leds.size()) return std::nullopt;
  return range;
}

}  // namespace koru::openrgb
