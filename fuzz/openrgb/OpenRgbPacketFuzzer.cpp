// A client's byte stream as the server reads it: split into packets, each body
// through every parser in every protocol version. Besides memory errors it
// checks that the split never claims more bytes than it was given, that a
// parsed LED update holds exactly the colours its body carries, and that a
// parsed mode body, built again, parses to the same mode.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "openrgb/OpenRgbCodec.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

using namespace koru::openrgb;

void ParseBody(const Header& header, std::span<const std::uint8_t> body) {
  ParseVersion(body);
  if (auto name = ParseClientName(body)) Require(name->size() <= kMaxNameLength);
  if (auto leds = ParseUpdateLeds(body)) Require(6 + 4 * leds->colours.size() == body.size());
  if (auto leds = ParseUpdateZoneLeds(body)) Require(10 + 4 * leds->colours.size() == body.size());
  if (ParseUpdateSingleLed(body)) Require(body.size() == 8);
  for (std::uint32_t version = 0; version <= kServerProtocolVersion; ++version) {
    auto request = ParseUpdateMode(body, version);
    if (!request) continue;
    auto again = ParseUpdateMode(BuildModeBody(request->index, request->mode, version), version);
    Require(again && again->index == request->index && again->mode == request->mode);
  }
  Require(header.size == body.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stream(data, size);
  const auto used = SplitPackets(stream, ParseBody);
  if (used) Require(*used <= size);
  return 0;
}
