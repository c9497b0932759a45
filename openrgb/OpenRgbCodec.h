#pragma once
// The OpenRGB SDK protocol's packets: a 16-byte header ("ORGB", controller
// index, packet id, body size, little-endian) and the bodies this server reads
// and writes. Every body comes from another process: the parsers check sizes,
// counts and lengths before use and answer nullopt for anything malformed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace koru::openrgb {

inline constexpr std::uint16_t kDefaultPort = 6742;
inline constexpr std::size_t kHeaderSize = 16;
// The newest version this server speaks; a client gets the lower of its own and this.
inline constexpr std::uint32_t kServerProtocolVersion = 4;
// No packet a client may send is larger: a full keyboard frame is a few
// hundred bytes; a larger size is a broken or hostile stream.
inline constexpr std::uint32_t kMaxBodySize = 64 * 1024;
inline constexpr std::size_t kMaxNameLength = 256;

enum PacketId : std::uint32_t {
  kRequestControllerCount = 0,
  kRequestControllerData = 1,
  kRequestProtocolVersion = 40,
  kSetClientName = 50,
  kDeviceListUpdated = 100,
  kRequestProfileList = 150,
  kSaveProfile = 151,
  kLoadProfile = 152,
  kDeleteProfile = 153,
  kResizeZone = 1000,
  kUpdateLeds = 1050,
  kUpdateZoneLeds = 1051,
  kUpdateSingleLed = 1052,
  kSetCustomMode = 1100,
  kUpdateMode = 1101,
  kSaveMode = 1102,
};

enum DeviceType : std::int32_t { kTypeKeyboard = 5, kTypeMouse = 6, kTypeMousemat = 7, kTypeHeadset = 8 };
enum ZoneType : std::int32_t { kZoneSingle = 0, kZoneLinear = 1, kZoneMatrix = 2 };
enum ModeFlag : std::uint32_t {
  kHasSpeed = 1u << 0,
  kHasDirectionLR = 1u << 1,
  kHasBrightness = 1u << 4,
  kHasPerLedColour = 1u << 5,
  kHasModeSpecificColour = 1u << 6,
  kHasRandomColour = 1u << 7,
  kManualSave = 1u << 8,
};
enum ColourMode : std::uint32_t { kColourNone = 0, kColourPerLed = 1, kColourModeSpecific = 2, kColourRandom = 3 };

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Colour&) const = default;
};

struct Mode {
  std::string name;
  std::int32_t value = 0;
  std::uint32_t flags = 0;
  std::uint32_t speedMin = 0;
  std::uint32_t speedMax = 0;
  std::uint32_t brightnessMin = 0;
  std::uint32_t brightnessMax = 0;
  std::uint32_t coloursMin = 0;
  std::uint32_t coloursMax = 0;
  std::uint32_t speed = 0;
  std::uint32_t brightness = 0;
  std::uint32_t direction = 0;
  std::uint32_t colourMode = kColourNone;
  std::vector<Colour> colours;
  bool operator==(const Mode&) const = default;
};

struct Zone {
  std::string name;
  std::int32_t type = kZoneLinear;
  std::uint32_t ledCount = 0;
  // Matrix zones: row-major LED indexes of the zone, 0xFFFFFFFF where no LED sits.
  std::uint32_t matrixHeight = 0;
  std::uint32_t matrixWidth = 0;
  std::vector<std::uint32_t> matrix;
};

struct Controller {
  std::int32_t type = kTypeKeyboard;
  std::string name;
  std::string vendor;
  std::string description;
  std::string version;
  std::string serial;
  std::string location;
  std::vector<Mode> modes;
  std::int32_t activeMode = 0;
  std::vector<Zone> zones;  // their LEDs follow one another in `leds`
  std::vector<std::string> leds;
  std::vector<Colour> colours;  // one per LED
};

struct Header {
  std::uint32_t device = 0;
  std::uint32_t id = 0;
  std::uint32_t size = 0;
};

enum class HeaderCheck { Ok, NeedMore, BadMagic, TooLarge };
HeaderCheck ParseHeader(std::span<const std::uint8_t> bytes, Header& header);
// Hands each complete packet at the front of `bytes` to `packet`; answers the
// bytes they used (the rest is an incomplete packet), or nullopt once the
// stream is broken (wrong magic, oversized body): it cannot be followed further.
std::optional<std::size_t> SplitPackets(
    std::span<const std::uint8_t> bytes,
    const std::function<void(const Header&, std::span<const std::uint8_t>)>& packet);
std::vector<std::uint8_t> BuildPacket(std::uint32_t device, std::uint32_t id, std::span<const std::uint8_t> body);

// Bodies the server sends.
std::vector<std::uint8_t> BuildU32(std::uint32_t value);
std::vector<std::uint8_t> BuildControllerData(const Controller& controller, std::uint32_t version);
std::vector<std::uint8_t> BuildEmptyProfileList();

// Bodies clients send. A version request or a controller data request
// without a body is from a version 0 client.
std::uint32_t ParseVersion(std::span<const std::uint8_t> body);
std::optional<std::string> ParseClientName(std::span<const std::uint8_t> body);

struct LedUpdate {
  std::optional<std::uint32_t> zone;  // the whole controller when absent
  std::vector<Colour> colours;
};
std::optional<LedUpdate> ParseUpdateLeds(std::span<const std::uint8_t> body);
std::optional<LedUpdate> ParseUpdateZoneLeds(std::span<const std::uint8_t> body);

struct SingleLed {
  std::uint32_t led = 0;
  Colour colour;
};
std::optional<SingleLed> ParseUpdateSingleLed(std::span<const std::uint8_t> body);

struct ModeRequest {
  std::uint32_t index = 0;
  Mode mode;
};
// The layout depends on the client's protocol version (brightness from 3).
std::optional<ModeRequest> ParseUpdateMode(std::span<const std::uint8_t> body, std::uint32_t version);
std::vector<std::uint8_t> BuildModeBody(std::uint32_t index, const Mode& mode, std::uint32_t version);

// The LED range of a zone within the controller's LEDs; nullopt for a zone it lacks.
struct LedRange {
  std::size_t first = 0;
  std::size_t count = 0;
};
std::optional<LedRange> ZoneLeds(const Controller& controller, std::uint32_t zone);

}  // namespace koru::openrgb
