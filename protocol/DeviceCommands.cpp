/*
 * Turns each command row into a run of 64-byte frames over a device channel. RunCommand derives
 * the transfer's total length, start address and chunk size from the row's enums, then sends one
 * frame per chunk through RunFrame. RunFrame takes the row's lock for that one exchange only and
 * folds the exchange result and the answer's status into a single code. Reads copy each answer's
 * payload to the destination at the chunk's offset; writes take each chunk's payload from the
 * source at the same offset. The named functions below only pick a row and fill CommandArgs.
 */
#include "protocol/DeviceCommands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/DebugOutput.h"
#include "protocol/CommandFrame.h"
#include "protocol/DeviceLayouts.h"
#include "transport/CDeviceChannel.h"

namespace {

using koru::frame::kSize;
namespace cmd = koru::cmd;

// Maps the row's lock kind to one of the channel's mutexes. Lock::None, or any value outside the
// switch, yields null, and RunFrame then exchanges without locking.
std::recursive_mutex* LockOf(CDeviceChannel& channel, cmd::Lock lock) {
  switch (lock) {
    case cmd::Lock::Command:
      return &channel.CommandLock();
    case cmd::Lock::Lighting:
      return &channel.LightingLock();
    case cmd::Lock::None:
      break;
  }
  return nullptr;
}

// One frame under its lock; the exchange result, then the answer's status.
int RunFrame(CDeviceChannel& channel, const cmd::Descriptor& command, const uint8_t* frame, uint8_t* answer) {
  int result;
  {
    std::recursive_mutex* mutex = LockOf(channel, command.lock);
    // An empty unique_lock owns nothing, so the no-lock case shares the same scoped code. The lock
    // is released at the closing brace, before the answer's status is checked.
    std::unique_lock guard = mutex ? std::unique_lock(*mutex) : std::unique_lock<std::recursive_mutex>();
    // Stream rows go through the channel's fast exchange; every other row uses the ordinary one.
    result = command.pace == cmd::Pace::Stream ? channel.ExchangeFast(frame, kSize, answer, kSize, nullptr)
                                               : channel.Exchange(frame, kSize, answer, kSize, nullptr);
  }
  // A failed exchange is returned as it is, without looking at the answer buffer.
  if (result != koru::result::kSuccess) return result;
  return koru::frame::StatusResult(answer);
}

// Total bytes the command moves. Block-size rows ask the channel on each call; a block size of 384
// gives 384 for BlockSize and 128 for BlockSizeThird, with integer division dropping any
// remainder.
size_t TotalOf(CDeviceChannel& channel, const cmd::Descriptor& command, const CommandArgs& args) {
  switch (command.total) {
    case cmd::Total::None:
      return 0;
    case cmd::Total::InfoBlock:
      return koru::info::kSize;
    case cmd::Total::BlockSize:
      return channel.GetBlockSize();
    case cmd::Total::BlockSizeThird:
      return channel.GetBlockSize() / 3u;
    case cmd::Total::Caller:
      return args.length;
  }
  return 0;
}

// Start address before the per-chunk offset. Page multiplies page by page size, so page 2 of 512
// bytes starts at 1024. Bank multiplies by the bank size, but RunCommand refuses any nonzero bank
// first, so Bank always starts at 0.
uint32_t BaseOf(const cmd::Descriptor& command, const CommandArgs& args) {
  switch (command.base) {
    case cmd::Base::None:
      return 0;
    case cmd::Base::Caller:
      return args.base;
    case cmd::Base::Page:
      return args.base * args.pageSize;
    case cmd::Base::Bank:
      return args.base * cmd::kBankSize;
  }
  return 0;
}

// Bytes per frame. Single makes the whole total one chunk, but at least 1, so a zero-length single
// command still advances past the loop's end after its one frame.
size_t ChunkOf(CDeviceChannel& channel, const cmd::Descriptor& command, size_t total) {
  switch (command.chunking) {
    // A chunk of 0 would never advance; a chunk above 56 would not fit a frame.
    case cmd::Chunking::Channel:
      return std::clamp<size_t>(channel.GetChunkSize(), 1, koru::frame::kMaxPayload);
    case cmd::Chunking::Full:
      return koru::frame::kMaxPayload;
    case cmd::Chunking::Single:
      return std::max<size_t>(total, 1);
  }
  return koru::frame::kMaxPayload;
}

}  // namespace

int RunCommand(CDeviceChannel& channel, const koru::cmd::Descriptor& command, const CommandArgs& args,
               uint8_t* answer) {
  if (command.base == cmd::Base::Bank && args.base != 0) return koru::result::kBadBank;
  const size_t total = TotalOf(channel, command, args);
  // A single-frame command whose total exceeds one frame's payload cannot be sent, so it fails
  // here, before the pause.
  if (command.chunking == cmd::Chunking::Single && total > koru::frame::kMaxPayload) return koru::result::kNoAnswer;
  // A multi-frame transfer of nothing sends nothing; a single frame always goes.
  if (total == 0 && command.chunking != cmd::Chunking::Single) return koru::result::kSuccess;
  // The pause runs once, before the first frame, and outside any lock.
  if (command.pauseBeforeMs) std::this_thread::sleep_for(std::chrono::milliseconds(command.pauseBeforeMs));

  // The information block is handed over whole or not at all.
  uint8_t block[koru::info::kSize] = {};
  const bool whole = command.total == cmd::Total::InfoBlock;
  uint8_t* destination = whole ? block : args.destination;
  const uint32_t base = BaseOf(command, args);
  const size_t chunk = ChunkOf(channel, command, total);
  uint8_t frame[kSize];
  uint8_t localAnswer[kSize];
  // Without a caller buffer the answers still need somewhere to land, since reads copy from it and
  // RunFrame reads its status.
  if (!answer) answer = localAnswer;
  size_t offset = 0;
  // A do-while, so one frame goes out even when total is 0; chunk is then 1 and that frame carries
  // length 0. With chunk 56 and total 130, frames of 56, 56 and 18 bytes go at offsets 0, 56 and
  // 112.
  do {
    const size_t length = std::min(chunk, total - offset);
    if (command.pace == cmd::Pace::Stream && channel.IsBusy()) {
      // A light frame is stale a moment later; waiting would only delay the next one.
      koru::DebugOutput("放弃灯光数据");
      // Skipping still advances by a whole chunk, so later chunks keep their offsets and
      // addresses; the dropped chunk is never sent and the call can still return success.
      offset += chunk;
      continue;
    }
    // For example, page 2 of 512 bytes at offset 56 gives address 1080.
    const uint16_t address = static_cast<uint16_t>(base + offset);  // the wire holds 16 bits
    // Reads send no payload; the length field still carries the chunk's size.
    const uint8_t* payload = command.direction == cmd::Direction::Write ? args.source + offset : nullptr;
    koru::frame::Build(frame, command.code, static_cast<uint8_t>(length), address, payload, payload ? length : 0);
    const int result = RunFrame(channel, command, frame, answer);
    // The first failing frame ends the command; the chunks before it have already been sent or
    // copied.
    if (result != koru::result::kSuccess) return result;
    // A zero-length read copies nothing; the payload starts at kPayload within the answer.
    if (command.direction == cmd::Direction::Read && length)
      std::memcpy(destination + offset, answer + koru::frame::kPayload, length);
    offset += chunk;
  } while (offset < total);
  if (whole) std::memcpy(args.destination, block, sizeof block);
  return koru::result::kSuccess;
}

int BeginSession(CDeviceChannel& channel) { return RunCommand(channel, cmd::Row(cmd::kBeginSession), {}); }

int EndSession(CDeviceChannel& channel) { return RunCommand(channel, cmd::Row(cmd::kEndSession), {}); }

int TakeLightControl(CDeviceChannel& channel) { return RunCommand(channel, cmd::Row(cmd::kTakeLightControl), {}); }

int ReadDeviceInfo(CDeviceChannel& channel, uint8_t* info) {
  return RunCommand(channel, cmd::Row(cmd::kReadDeviceInfo), {.destination = info});
}

int ReadKeyMap(CDeviceChannel& channel, uint8_t* destination) {
  return RunCommand(channel, cmd::Row(cmd::kReadKeyMap), {.destination = destination});
}

int ReadKeyMapExtra(CDeviceChannel& channel, uint8_t* destination) {
  return RunCommand(channel, cmd::Row(cmd::kReadKeyMapExtra), {.destination = destination});
}

int ReadProfileData(CDeviceChannel& channel, uint8_t* destination, size_t length, uint16_t base) {
  return RunCommand(channel, cmd::Row(cmd::kReadProfileData),
                    {.destination = destination, .length = length, .base = base});
}

// The page number travels in base and is multiplied by pageSize in BaseOf.
int ReadLightPage(CDeviceChannel& channel, uint8_t* destination, size_t length, unsigned page, uint16_t pageSize) {
  return RunCommand(channel, cmd::Row(cmd::kReadLightPage),
                    {.destination = destination, .length = length, .base = page, .pageSize = pageSize});
}

int WriteKeyMap(CDeviceChannel& channel, const uint8_t* source, unsigned bank) {
  return RunCommand(channel, cmd::Row(cmd::kWriteKeyMap), {.source = source, .base = bank});
}

int WriteKeyMapLayer2(CDeviceChannel& channel, const uint8_t* source, unsigned bank) {
  return RunCommand(channel, cmd::Row(cmd::kWriteKeyMapLayer2), {.source = source, .base = bank});
}

int WriteKeyMapLayer3(CDeviceChannel& channel, const uint8_t* source, unsigned bank) {
  return RunCommand(channel, cmd::Row(cmd::kWriteKeyMapLayer3), {.source = source, .base = bank});
}

int WriteMacroData(CDeviceChannel& channel, const uint8_t* source, size_t length) {
  return RunCommand(channel, cmd::Row(cmd::kWriteMacroData), {.source = source, .length = length});
}

int WriteShootData(CDeviceChannel& channel, const uint8_t* source, size_t length) {
  return RunCommand(channel, cmd::Row(cmd::kWriteShootData), {.source = source, .length = length});
}

int WriteProfileData(CDeviceChannel& channel, const uint8_t* source, size_t length, uint16_t base) {
  return RunCommand(channel, cmd::Row(cmd::kWriteProfileData), {.source = source, .length = length, .base = base});
}

int WriteLightPage(CDeviceChannel& channel, const uint8_t* source, size_t length, unsigned page, uint16_t pageSize) {
  return RunCommand(channel, cmd::Row(cmd::kWriteLightPage),
                    {.source = source, .length = length, .base = page, .pageSize = pageSize});
}

int StreamLightFrame(CDeviceChannel& channel, const uint8_t* source, size_t length) {
  return RunCommand(channel, cmd::Row(cmd::kStreamLightFrame), {.source = source, .length = length});
}

int ReadPowerStatus(CDeviceChannel& channel, uint8_t* destination, size_t length, uint16_t address) {
  return RunCommand(channel, cmd::Row(cmd::kReadPowerStatus),
                    {.destination = destination, .length = length, .base = address});
}

bool QueryWirelessLink(CDeviceChannel& channel) {
  if (!channel.IsReceiverMode()) return true;
  uint8_t answer[kSize];
  // The receiver's 0xAA is this command's own echo here, never "link down".
  const int result = RunCommand(channel, cmd::Row(cmd::kQueryWirelessLink), {}, answer);
  // The link counts as up only when the exchange and its status both succeeded and the first
  // payload byte equals kLinkUp; any failure counts as down.
  return result == koru::result::kSuccess && answer[koru::frame::kPayload] == koru::frame::kLinkUp;
}
