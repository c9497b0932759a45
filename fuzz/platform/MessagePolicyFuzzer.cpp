// Messages of other processes as they reach the policy after the bus has
// checked their types: any name, parameters and data. The verdict must agree
// with the rules: accepted only by a rule of that name (and kind, for copy
// data) within its size, too large only when such a rule exists.
//
// Input: name length (1 byte), name, wParam (8 bytes), lParam (8 bytes), data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/RegisteredMessages.h"
#include "platform/qt/MessagePolicy.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

template <class T>
T TakeInteger(const uint8_t*& data, size_t& size) {
  T value = 0;
  const size_t length = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, length);
  data += length;
  size -= length;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const koru::MessagePolicy policy = koru::ProgramMessagePolicy();
  if (size == 0) return 0;
  koru::BusMessage message;
  const size_t nameLength = data[0] < size - 1 ? data[0] : size - 1;
  message.name.assign(reinterpret_cast<const char*>(data) + 1, nameLength);
  data += 1 + nameLength;
  size -= 1 + nameLength;
  message.wParam = TakeInteger<uint64_t>(data, size);
  message.lParam = TakeInteger<int64_t>(data, size);
  message.data.assign(data, data + size);

  const koru::MessageVerdict verdict = policy.Check(message);
  const bool copyData = message.name == koru::kCopyDataMessage;
  bool named = false;
  bool fits = false;
  for (const koru::MessageRule& rule : policy.Rules()) {
    if (rule.name != message.name || (copyData && rule.copyDataKind != message.lParam)) continue;
    // Plain messages carry no data.
    Require(copyData || rule.maxDataBytes == 0);
    named = true;
    fits = fits || message.data.size() <= rule.maxDataBytes;
  }
  switch (verdict) {
    case koru::MessageVerdict::Accepted:
      Require(named && fits);
      break;
    case koru::MessageVerdict::DataTooLarge:
      Require(named && !fits);
      break;
    case koru::MessageVerdict::UnknownMessage:
      Require(!named);
      break;
  }
  return 0;
}
