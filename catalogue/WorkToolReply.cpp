/*
 * Encodes and parses a fixed-size block of little-endian 32-bit words: four version words, a model
 * count at word 4, then three words per model, namely vendor, product and kind. Encoding
 * zero-fills the block and caps the model count; parsing checks size, version, count and id widths
 * in that order and returns either the reply or a sentence saying what was wrong.
 */
#include "catalogue/WorkToolReply.h"

#include <algorithm>

namespace koru {
namespace {

void PutWord(std::vector<std::uint8_t>& block, std::size_t word, std::uint32_t value) {
  // Byte i of the word holds bits 8i to 8i+7, so 0x1234 written at word 5 lands in bytes 20 to 23
  // as 34 12 00 00.
  for (std::size_t i = 0; i < 4; ++i) block[word * 4 + i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t WordAt(std::span<const std::uint8_t> block, std::size_t word) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t(block[word * 4 + i]) << (8 * i);
  return value;
}

}  // namespace

std::vector<std::uint8_t> EncodeWorkToolReply(std::span<const DeviceModel> models) {
  std::vector<std::uint8_t> block(kWorkToolReplyBytes, 0);
  for (std::size_t i = 0; i < kWorkToolReplyVersion.size(); ++i) PutWord(block, i, kWorkToolReplyVersion[i]);
  // Models past the maximum are dropped, and the count written is the capped one.
  const std::size_t count = std::min(models.size(), kWorkToolReplyMaxModels);
  PutWord(block, 4, std::uint32_t(count));
  for (std::size_t i = 0; i < count; ++i) {
    // Model i takes words 5+3i to 7+3i: model 1 uses words 8, 9 and 10.
    PutWord(block, 5 + 3 * i, models[i].vendorId);
    PutWord(block, 6 + 3 * i, models[i].productId);
    PutWord(block, 7 + 3 * i, models[i].kind);
  }
  return block;
}

// Joined by appending: GCC's -O3 warns (wrongly) about `"text" + std::string`.
template <typename... Parts>
std::string Joined(const Parts&... parts) {
  std::string text;
  (text.append(parts), ...);
  return text;
}

std::variant<WorkToolReply, std::string> ParseWorkToolReply(std::span<const std::uint8_t> block) {
  if (block.size() != kWorkToolReplyBytes)
    return Joined("the block has ", std::to_string(block.size()), " bytes, not ", std::to_string(kWorkToolReplyBytes));
  WorkToolReply reply;
  for (std::size_t i = 0; i < reply.version.size(); ++i) reply.version[i] = WordAt(block, i);
  if (reply.version != kWorkToolReplyVersion) {
    std::string words;
    for (std::uint32_t word : reply.version) {
      if (!words.empty()) words.append(" ");
      words.append(std::to_string(word));
    }
    return Joined("the first four words are ", words, ", not 2 3 0 2");
  }
  const std::uint32_t count = WordAt(block, 4);
  if (count > kWorkToolReplyMaxModels)
    return Joined("it counts ", std::to_string(count), " device models, more than the block holds (",
                  std::to_string(kWorkToolReplyMaxModels), ")");
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t vendor = WordAt(block, 5 + 3 * i);
    const std::uint32_t product = WordAt(block, 6 + 3 * i);
    // Only vendor and product must fit in 16 bits; the kind word is kept whole.
    if (vendor > 0xFFFF || product > 0xFFFF)
      return Joined("device model ", std::to_string(i), " has an ID wider than 16 bits");
    reply.models.push_back({std::uint16_t(vendor), std::uint16_t(product), WordAt(block, 7 + 3 * i)});
  }
  return reply;
}

}  // namespace koru
