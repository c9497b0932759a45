#pragma once
// The block the program sends the "WorkTool" window in answer to its query:
// copy data of kind 5, 1024 bytes of little-endian 32-bit words. Words 0..3 are
// the program's version numbers 2, 3, 0, 2, word 4 the number of device models,
// then vendor ID, product ID and kind of each model in table order; the rest is
// zero. Both ends use these functions: the program to build it, koructl to read
// what another process sent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalogue/DeviceCatalogue.h"

namespace koru {

// The window is found by its title alone.
inline constexpr std::string_view kWorkToolWindowTitle = "WorkTool";
inline constexpr std::int64_t kWorkToolReplyKind = 5;
inline constexpr std::size_t kWorkToolReplyBytes = 1024;
inline constexpr std::array<std::uint32_t, 4> kWorkToolReplyVersion = {2, 3, 0, 2};
// Word 4 counts the models; three words each follow it.
inline constexpr std::size_t kWorkToolReplyMaxModels = (kWorkToolReplyBytes / 4 - 5) / 3;

struct WorkToolModel {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint32_t kind = 0;
  bool operator==(const WorkToolModel&) const = default;
};

struct WorkToolReply {
  std::array<std::uint32_t, 4> version{};
  std::vector<WorkToolModel> models;
};

std::vector<std::uint8_t> EncodeWorkToolReply(std::span<const DeviceModel> models);

// The reply, or why the block is not one: its size, version words, model count,
// or an ID that does not fit 16 bits. Never reads past the block.
std::variant<WorkToolReply, std::string> ParseWorkToolReply(std::span<const std::uint8_t> block);

}  // namespace koru
