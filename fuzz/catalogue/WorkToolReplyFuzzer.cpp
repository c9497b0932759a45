// The "WorkTool" reply block as another process may send it to koructl: a block
// is either refused with a reason or read as models that fit it, and models
// read from a block are built into a block that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "catalogue/WorkToolReply.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = koru::ParseWorkToolReply(std::span<const std::uint8_t>(data, size));
  if (const auto* why = std::get_if<std::string>(&parsed)) {
    Require(!why->empty());
    return 0;
  }
  const koru::WorkToolReply& reply = std::get<koru::WorkToolReply>(parsed);
  Require(size == koru::kWorkToolReplyBytes && reply.version == koru::kWorkToolReplyVersion);
  Require(reply.models.size() <= koru::kWorkToolReplyMaxModels);
  std::vector<DeviceModel> models;
  for (const koru::WorkToolModel& model : reply.models) {
    if (model.kind > 0xFFFF) return 0;  // the program's table has 16-bit kinds
    models.push_back({.vendorId = model.vendorId, .productId = model.productId, .kind = std::uint16_t(model.kind)});
  }
  const auto again = koru::ParseWorkToolReply(koru::EncodeWorkToolReply(models));
  Require(std::holds_alternative<koru::WorkToolReply>(again) &&
          std::get<koru::WorkToolReply>(again).models == reply.models);
  return 0;
}
