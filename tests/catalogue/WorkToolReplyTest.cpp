// The "WorkTool" reply block: what the program builds from its model table reads
// back as that table, and a block another process sends is refused, with its
// fault named, whenever it is not a whole, well-formed reply.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "catalogue/WorkToolReply.h"

namespace {

using Block = std::vector<std::uint8_t>;

void SetWord(Block& block, std::size_t word, std::uint32_t value) {
  // Writes `value` little-endian at byte word*4, so word 4 set to 84 gives bytes 16 to 19 = 84, 0,
  // 0, 0. at() throws if the word lies past the block.
  for (std::size_t i = 0; i < 4; ++i) block.at(word * 4 + i) = std::uint8_t(value >> (8 * i));
}

Block ModelTableBlock() { return koru::EncodeWorkToolReply(DeviceModelTable); }

// A good block whose model count is `count`, each model 320f:<i> of kind 1.
Block BlockOfModels(std::uint32_t count) {
  // An empty model table still encodes a full block with the version words. Word 4 is the count,
  // and model i takes words 5+3i to 7+3i (vendor, product, kind), e.g. model 2 takes words 11 to
  // 13.
  Block block = koru::EncodeWorkToolReply({});
  SetWord(block, 4, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    SetWord(block, 5 + 3 * i, 0x320F);
    SetWord(block, 6 + 3 * i, i);
    SetWord(block, 7 + 3 * i, 1);
  }
  return block;
}

TEST(WorkToolReplyTest, TheProgramsBlockReadsBackAsItsModelTable) {
  const Block block = ModelTableBlock();
  // The block size is fixed whatever the model count.
  ASSERT_EQ(block.size(), 1024u);
  const auto parsed = koru::ParseWorkToolReply(block);
  ASSERT_TRUE(std::holds_alternative<koru::WorkToolReply>(parsed)) << std::get<std::string>(parsed);
  const koru::WorkToolReply& reply = std::get<koru::WorkToolReply>(parsed);
  EXPECT_EQ(reply.version, (std::array<std::uint32_t, 4>{2, 3, 0, 2}));
  ASSERT_EQ(reply.models.size(), DeviceModelTable.size());
  for (std::size_t i = 0; i < DeviceModelTable.size(); ++i) {
    const koru::WorkToolModel expected{DeviceModelTable[i].vendorId, DeviceModelTable[i].productId,
                                       DeviceModelTable[i].kind};
    EXPECT_EQ(reply.models[i], expected) << i;
  }
  // Everything after the last model is zero.
  for (std::size_t byte = (5 + 3 * DeviceModelTable.size()) * 4; byte < block.size(); ++byte)
    ASSERT_EQ(block[byte], 0) << byte;
}

TEST(WorkToolReplyTest, ModelCountsUpToWhatTheBlockHoldsAreRead) {
  // 83 is the most that fits: (5 + 3*83) * 4 = 1016 bytes, while 84 models would need 1028 of the
  // 1024.
  for (std::uint32_t count : {0u, 1u, 83u}) {
    const auto parsed = koru::ParseWorkToolReply(BlockOfModels(count));
    ASSERT_TRUE(std::holds_alternative<koru::WorkToolReply>(parsed)) << count << ": " << std::get<std::string>(parsed);
    const auto& models = std::get<koru::WorkToolReply>(parsed).models;
    ASSERT_EQ(models.size(), count);
    if (count > 0) {
      // BlockOfModels gives model i product i, so the last is count - 1.
      EXPECT_EQ(models.back(), (koru::WorkToolModel{0x320F, std::uint16_t(count - 1), 1}));
    }
  }
}

struct BadBlock {
  const char* what;
  Block block;
  // Only a substring is checked, so the rest of the message may change.
  const char* reason;  // part of the error text
};

// Takes the block by value, so `good` stays intact for the other cases.
Block WithWord(Block block, std::size_t word, std::uint32_t value) {
  SetWord(block, word, value);
  return block;
}

Block Resized(Block block, std::size_t size) {
  block.resize(size);
  return block;
}

TEST(WorkToolReplyTest, MalformedBlocksAreRefusedWithTheirFault) {
  const Block good = ModelTableBlock();
  // Each case breaks one rule; the version words appear in the error in decimal, so 0x02030002
  // shows as 33751042. The all-zero block fails on its version before its count is looked at.
  const BadBlock cases[] = {
      {"empty", {}, "0 bytes"},
      {"header only", Resized(good, 20), "20 bytes"},
      {"one byte short", Resized(good, 1023), "1023 bytes"},
      {"one byte over", Resized(good, 1025), "1025 bytes"},
      {"twice the size", Resized(good, 2048), "2048 bytes"},
      {"other version", WithWord(good, 3, 3), "2 3 0 3"},
      {"version in one word", WithWord(WithWord(good, 0, 0x02030002), 1, 0), "33751042 0 0 2"},
      {"high byte in a version word", WithWord(good, 1, 0x01000003), "16777219"},
      {"count one past the block", WithWord(BlockOfModels(83), 4, 84), "84 device models"},
      {"count of all ones", WithWord(good, 4, 0xFFFFFFFF), "4294967295 device models"},
      {"vendor wider than 16 bits", WithWord(good, 5, 0x1320F), "model 0"},
      {"product of the last model wider than 16 bits", WithWord(good, 6 + 3 * 3, 0x11630), "model 3"},
      {"zero block", Block(1024, 0), "0 0 0 0"},
  };
  for (const BadBlock& bad : cases) {
    const auto parsed = koru::ParseWorkToolReply(bad.block);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << bad.what;
    EXPECT_NE(std::get<std::string>(parsed).find(bad.reason), std::string::npos)
        << bad.what << ": " << std::get<std::string>(parsed);
  }
}

}  // namespace
