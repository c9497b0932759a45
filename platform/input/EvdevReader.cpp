#include "platform/input/EvdevReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace koru::input {
namespace {

constexpr size_t kRecordsPerRead = 64;

bool IsKeyCode(uint16_t code) {
  // The keyboard range, and the newer keys above the button block (less the
  // gamepad's direction pad and its numbered trigger buttons).
  return (code > KEY_RESERVED && code < BTN_MISC) ||
         (code >= KEY_OK && code < BTN_TRIGGER_HAPPY && !(code >= BTN_DPAD_UP && code <= BTN_DPAD_RIGHT));
}

bool IsMouseButton(uint16_t code) { return code >= BTN_LEFT && code <= BTN_EXTRA; }

}  // namespace

std::optional<CaptureEvent> CaptureEventOf(const input_event& record, bool eventTime, uint64_t receiptMs) {
  if (record.type != EV_KEY || record.value < 0 || record.value > 2) return std::nullopt;
  CaptureEvent event;
  if (IsMouseButton(record.code)) {
    if (record.value == 2) return std::nullopt;  // buttons do not repeat
    event.kind = InputKind::MouseButton;
  } else if (IsKeyCode(record.code)) {
    event.kind = InputKind::Key;
  } else {
    return std::nullopt;
  }
  event.code = record.code;
  event.down = record.value != 0;
  event.repeat = record.value == 2;
  if (eventTime && record.input_event_sec >= 0 && record.input_event_usec >= 0) {
    event.timeMs =
        static_cast<uint64_t>(record.input_event_sec) * 1000 + static_cast<uint64_t>(record.input_event_usec) / 1000;
  } else {
    event.timeMs = receiptMs;
  }
  return event;
}

EvdevRecordReader::Result EvdevRecordReader::Read(int fd, std::vector<CaptureEvent>& out) {
  std::array<unsigned char, kRecordsPerRead * sizeof(input_event)> buffer;
  ssize_t got;
  do {
    got = read(fd, buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
  if (got == 0) return Result::Closed;
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Result::Open : Result::Closed;

  const uint64_t receiptMs = MonotonicMs();
  size_t at = 0;
  const auto size = static_cast<size_t>(got);
  if (partialSize_ > 0) {
    const size_t wanted = std::min(sizeof(input_event) - partialSize_, size);
    std::memcpy(partial_.data() + partialSize_, buffer.data(), wanted);
    partialSize_ += wanted;
    at = wanted;
    if (partialSize_ < sizeof(input_event)) return Result::Open;
    input_event record;
    std::memcpy(&record, partial_.data(), sizeof record);
    partialSize_ = 0;
    Take(record, receiptMs, out);
  }
  for (; at + sizeof(input_event) <= size; at += sizeof(input_event)) {
    input_event record;
    std::memcpy(&record, buffer.data() + at, sizeof record);
    Take(record, receiptMs, out);
  }
  partialSize_ = size - at;
  std::memcpy(partial_.data(), buffer.data() + at, partialSize_);
  return Result::Open;
}

void EvdevRecordReader::Take(const input_event& record, uint64_t receiptMs, std::vector<CaptureEvent>& out) {
  if (record.type == EV_SYN) {
    if (record.code == SYN_DROPPED) dropping_ = true;
    if (record.code == SYN_REPORT) dropping_ = false;
    return;
  }
  if (dropping_) return;
  if (auto event = CaptureEventOf(record, eventTime_, receiptMs)) out.push_back(*event);
}

}  // namespace koru::input
