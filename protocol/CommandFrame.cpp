/*
 * Builds and inspects the 64-byte command frames. The checksum is delegated to the device channel,
 * so frames sent and answers checked follow one rule. The static asserts tie this file's offsets
 * and probe command to what the channel reads.
 */
#include "protocol/CommandFrame.h"

#include <algorithm>
#include <cstring>

#include "transport/CDeviceChannel.h"

namespace koru::frame {

static_assert(CDeviceChannel::kProbeCommand == cmd::kReadDeviceInfo,
              "the channel's probe is a short read of the information block");
static_assert(kCommand == 3 && kLength == 4 && kAddress == 5 && kStatus == 7,
              "the channel reads the echo and the status at these offsets");

// The channel checks answers by the same rule, so it owns it.
uint16_t Checksum(const uint8_t* frame) { return CDeviceChannel::FrameChecksum(frame); }

bool ChecksumValid(const uint8_t* frame) { return CDeviceChannel::FrameChecksumValid(frame); }

void Build(uint8_t* frame, uint8_t command, uint8_t length, uint16_t address, const uint8_t* payload,
           size_t payloadLength) {
  std::memset(frame, 0, kSize);
  frame[0] = kReportId;
  frame[kCommand] = command;
  frame[kLength] = length;
  frame[kAddress] = static_cast<uint8_t>(address);
  frame[kAddress + 1] = static_cast<uint8_t>(address >> 8);
  // A payload longer than 56 bytes is cut to 56. A null payload leaves the data zero.
  if (payload) std::memcpy(frame + kPayload, payload, std::min(payloadLength, kMaxPayload));
  // This comes last because the sum covers bytes 3..63, all now final.
  const uint16_t sum = Checksum(frame);
  frame[kChecksum] = static_cast<uint8_t>(sum);
  frame[kChecksum + 1] = static_cast<uint8_t>(sum >> 8);
}

uint16_t Address(const uint8_t* frame) { return static_cast<uint16_t>(frame[kAddress] | frame[kAddress + 1] << 8); }

int StatusResult(const uint8_t* answer) {
  if (answer[kStatus] == kStatusFailed) return koru::result::kStatusFailed;
  if (answer[kStatus] == kStatusBusy) return koru::result::kStatusBusy;
  // Any status other than failed or busy counts as success.
  return koru::result::kSuccess;
}

}  // namespace koru::frame
