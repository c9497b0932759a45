#pragma once
// The reading core of the evdev source: turns the `struct input_event`
// records of one event node (or of any descriptor, a pipe in the tests) into
// CaptureEvents. Keys and the five mouse buttons only; everything else
// (synchronisation, movement, LEDs, other buttons) is skipped.
#include <linux/input.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/input/CaptureEvent.h"

namespace koru::input {

// The event for one record, or nothing when it is not a key or mouse button
// press, release or repeat. With `eventTime` the record's own time stamp
// (the node's clock set to CLOCK_MONOTONIC) is used, else `receiptMs`.
std::optional<CaptureEvent> CaptureEventOf(const input_event& record, bool eventTime, uint64_t receiptMs);

class EvdevRecordReader {
 public:
  enum class Result { Open, Closed };

  explicit EvdevRecordReader(bool eventTime = true) : eventTime_(eventTime) {}

  // One read of what `fd` has now (call when poll says it is readable, or on
  // a non-blocking descriptor); appends the events. Closed at end of file or
  // when the node has gone (ENODEV) or failed. A record split across reads is
  // put together again.
  Result Read(int fd, std::vector<CaptureEvent>& out);

 private:
  void Take(const input_event& record, uint64_t receiptMs, std::vector<CaptureEvent>& out);

  bool eventTime_;
  // The kernel dropped events (its buffer overran): what follows up to the
  // next SYN_REPORT is incomplete and is skipped.
  bool dropping_ = false;
  std::array<unsigned char, sizeof(input_event)> partial_{};
  size_t partialSize_ = 0;
};

}  // namespace koru::input
