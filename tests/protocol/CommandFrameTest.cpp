/*
 * Checks the 64-byte frame koru::frame::Build makes. Byte 0 is 0x04, and bytes 1–2 hold a
 * little-endian checksum over bytes 3 … 63 that ChecksumValid recomputes. Byte 3 is the command,
 * byte 4 the length, bytes 5–6 the little-endian address and byte 7 zero. The payload runs from
 * byte 8 and is zero-filled to byte 63.
 */
#include <gtest/gtest.h>

#include "protocol/CommandFrame.h"

namespace {

TEST(CommandFrameTest, ChecksumIsTheSumOfBytesThreeToSixtyThree) {
  struct Case {
    uint8_t command;
    uint8_t length;
    uint16_t expected;
  };
  // With address 0 and no payload only command and length add in: 0x03 + 0x22 = 0x25.
  for (const Case c : {Case{0x01, 0, 0x0001}, Case{0x02, 0, 0x0002}, Case{0x03, 0x22, 0x0025}, Case{0xAA, 0, 0x00AA}}) {
    uint8_t frame[64];
    koru::frame::Build(frame, c.command, c.length, 0);
    EXPECT_EQ(frame[0], 0x04);
    EXPECT_EQ(frame[1] | frame[2] << 8, c.expected) << int(c.command);
    EXPECT_TRUE(koru::frame::ChecksumValid(frame));
  }
}

TEST(CommandFrameTest, ChecksumCoversHeaderAndPayloadAndCatchesAFlippedBit) {
  uint8_t payload[56];
  std::fill(std::begin(payload), std::end(payload), 0xFF);
  uint8_t frame[64];
  koru::frame::Build(frame, 0xFF, 0xFF, 0xFFFF, payload, sizeof payload);
  // Command, length, both address bytes and 56 payload bytes; byte 7 is 0.
  EXPECT_EQ(frame[1] | frame[2] << 8, 0xFF * 60);
  // One flipped payload bit changes the sum, so the check fails.
  frame[20] ^= 1;
  EXPECT_FALSE(koru::frame::ChecksumValid(frame));
}

TEST(CommandFrameTest, AddressIsLittleEndianAndPayloadZeroFilled) {
  const uint8_t data[3] = {1, 2, 3};
  uint8_t frame[64];
  std::fill(std::begin(frame), std::end(frame), 0xCC);
  koru::frame::Build(frame, 0x06, 3, 0x1234, data, sizeof data);
  EXPECT_EQ(frame[5], 0x34);
  EXPECT_EQ(frame[6], 0x12);
  // Byte 7 is written as 0 over the 0xCC fill.
  EXPECT_EQ(frame[7], 0);
  EXPECT_EQ(koru::frame::Address(frame), 0x1234);
  EXPECT_EQ(frame[10], 3);
  EXPECT_EQ(frame[11], 0);
  EXPECT_EQ(frame[63], 0);
}

}  // namespace
