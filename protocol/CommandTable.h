#pragma once
// The command set as data: one row per command code, read by the command
// functions (how to frame, chunk, address and lock a transfer) and by the
// simulated firmware (which memory a command reaches, and in which direction).
// A new command is one row here, its function in DeviceCommands, and its test.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "protocol/CommandFrame.h"

namespace koru::cmd {

enum class Direction : uint8_t { None, Read, Write };

// A device's memory as the command set reaches it. None (last) for the
// commands without data, so the others can index arrays.
enum class Region : uint8_t {
  DeviceInfo,
  KeyMap,        // normal layer: 3 bytes per key, in LED order
  KeyMapExtra,   // per LED its position in the light frame and the light pages
  KeyMapLayer2,  // Fn layer
  KeyMapLayer3,
  Settings,  // the active profile byte, then one record per profile
  LightPages,
  Macro,
  Shoot,
  Power,
  LightFrame,  // the frame shown now, streamed by the host
  None,
};
constexpr size_t kRegionCount = static_cast<size_t>(Region::None);

// The channel lock held around each frame.
enum class Lock : uint8_t { Command, Lighting, None };

enum class Chunking : uint8_t {
  Channel,  // the channel's chunk size (56 by cable, 24 through the receiver)
  Full,     // always 56, whatever the channel
  Single,   // one frame: the whole length (at most 56), or no data at all
};

// How many bytes a transfer moves.
enum class Total : uint8_t {
  None,            // no data
  InfoBlock,       // the 34-byte information block
  BlockSize,       // the channel's block size
  BlockSizeThird,  // the channel's block size / 3
  Caller,          // the length the caller gives
};

// What is added to each chunk's offset to make its address.
enum class Base : uint8_t {
  None,    // the offset alone
  Caller,  // an address the caller gives
  Page,    // page x page size, both from the caller
  Bank,    // bank x 512; only bank 0 exists, any other is refused before sending
};

enum class Pace : uint8_t {
  Normal,  // Exchange, waiting for an exchange in progress
  Stream,  // ExchangeFast; a chunk due while another exchange runs is dropped
};

struct Descriptor {
  uint8_t code = 0;
  std::string_view name;
  Direction direction = Direction::None;
  Region region = Region::None;
  Lock lock = Lock::Command;
  Chunking chunking = Chunking::Channel;
  Total total = Total::None;
  Base base = Base::None;
  Pace pace = Pace::Normal;
  unsigned pauseBeforeMs = 0;  // waited before the first frame
};

constexpr uint16_t kBankSize = 512;

inline constexpr Descriptor kCommands[] = {
    {.code = kBeginSession, .name = "BeginSession", .chunking = Chunking::Single},
    {.code = kEndSession, .name = "EndSession", .chunking = Chunking::Single, .pauseBeforeMs = 10},
    {.code = kTakeLightControl, .name = "TakeLightControl", .chunking = Chunking::Single},
    {.code = kReadDeviceInfo,
     .name = "ReadDeviceInfo",
     .direction = Direction::Read,
     .region = Region::DeviceInfo,
     .total = Total::InfoBlock},
    {.code = kReadKeyMap,
     .name = "ReadKeyMap",
     .direction = Direction::Read,
     .region = Region::KeyMap,
     .total = Total::BlockSize},
    {.code = kReadKeyMapExtra,
     .name = "ReadKeyMapExtra",
     .direction = Direction::Read,
     .region = Region::KeyMapExtra,
     .total = Total::BlockSizeThird},
    {.code = kReadProfileData,
     .name = "ReadProfileData",
     .direction = Direction::Read,
     .region = Region::Settings,
     .total = Total::Caller,
     .base = Base::Caller},
    {.code = kReadLightPage,
     .name = "ReadLightPage",
     .direction = Direction::Read,
     .region = Region::LightPages,
     .total = Total::Caller,
     .base = Base::Page},
    {.code = kWriteKeyMap,
     .name = "WriteKeyMap",
     .direction = Direction::Write,
     .region = Region::KeyMap,
     .total = Total::BlockSize,
     .base = Base::Bank},
    {.code = kWriteKeyMapLayer2,
     .name = "WriteKeyMapLayer2",
     .direction = Direction::Write,
     .region = Region::KeyMapLayer2,
     .total = Total::BlockSize,
     .base = Base::Bank},
    {.code = kWriteKeyMapLayer3,
     .name = "WriteKeyMapLayer3",
     .direction = Direction::Write,
     .region = Region::KeyMapLayer3,
     .total = Total::BlockSize,
     .base = Base::Bank},
    {.code = kWriteMacroData,
     .name = "WriteMacroData",
     .direction = Direction::Write,
     .region = Region::Macro,
     .total = Total::Caller},
    // The exchange lock alone orders its frames.
    {.code = kWriteShootData,
     .name = "WriteShootData",
     .direction = Direction::Write,
     .region = Region::Shoot,
     .lock = Lock::None,
     .chunking = Chunking::Full,
     .total = Total::Caller},
    {.code = kWriteProfileData,
     .name = "WriteProfileData",
     .direction = Direction::Write,
     .region = Region::Settings,
     .total = Total::Caller,
     .base = Base::Caller},
    {.code = kWriteLightPage,
     .name = "WriteLightPage",
     .direction = Direction::Write,
     .region = Region::LightPages,
     .lock = Lock::Lighting,
     .total = Total::Caller,
     .base = Base::Page},
    {.code = kStreamLightFrame,
     .name = "StreamLightFrame",
     .direction = Direction::Write,
     .region = Region::LightFrame,
     .lock = Lock::Lighting,
     .total = Total::Caller,
     .pace = Pace::Stream},
    {.code = kReadPowerStatus,
     .name = "ReadPowerStatus",
     .direction = Direction::Read,
     .region = Region::Power,
     .chunking = Chunking::Single,
     .total = Total::Caller,
     .base = Base::Caller},
    {.code = kQueryWirelessLink, .name = "QueryWirelessLink", .chunking = Chunking::Single},
};

// Every code once; data rows name their memory, the others reach none.
constexpr bool RowsAreConsistent() {
  for (size_t i = 0; i < std::size(kCommands); ++i) {
    const Descriptor& d = kCommands[i];
    const bool data = d.direction != Direction::None;
    if (data != (d.region != Region::None) || data != (d.total != Total::None)) return false;
    for (size_t j = i + 1; j < std::size(kCommands); ++j)
      if (d.code == kCommands[j].code) return false;
  }
  return true;
}
static_assert(RowsAreConsistent(), "a command code has two rows, or a row's data columns disagree");

// The row of `code`; nullptr for a code no row has.
constexpr const Descriptor* Find(uint8_t code) {
  for (const Descriptor& d : kCommands)
    if (d.code == code) return &d;
  return nullptr;
}

// The row of a code the program sends; naming one without a row does not compile.
consteval const Descriptor& Row(uint8_t code) {
  for (const Descriptor& d : kCommands)
    if (d.code == code) return d;
  throw "no row for this command code";
}

}  // namespace koru::cmd
