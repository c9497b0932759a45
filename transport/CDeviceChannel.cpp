#include "transport/CDeviceChannel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/DebugOutput.h"

namespace {

constexpr uint8_t kReportId = 0x04;
constexpr int kChecksumByte = 1;
constexpr int kCommandByte = 3;
constexpr size_t kEchoLength = 4;  // command, length, address
constexpr int kStatusByte = 7;
constexpr uint8_t kReceiverLinkDown = 0xAA;
// Answers read per exchange: a stray one, then ours.
constexpr int kAnswerReads = 2;
// Answers the probe may read past: everything still queued from before.
constexpr int kProbeReads = 8;
// Other reports of the interface an exchange may read past on top of those:
// the headset sends its events on its command collection.
constexpr int kOtherReportReads = 64;

// Decrements the busy count on every way out of an exchange.
class BusyScope {
 public:
  explicit BusyScope(std::atomic<int>& count) : count_(count) { count_.fetch_add(1, std::memory_order_acq_rel); }
  ~BusyScope() { count_.fetch_sub(1, std::memory_order_acq_rel); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  std::atomic<int>& count_;
};

void TraceHalf(const uint8_t* b) {
  char line[160];
  std::snprintf(line, sizeof line,
                "%02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x   "
                "%02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  "
                "%02x %02x %02x %02x  %02x %02x %02x %02x",
                b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15],
                b[16], b[17], b[18], b[19], b[20], b[21], b[22], b[23], b[24], b[25], b[26], b[27], b[28], b[29], b[30],
                b[31]);
  koru::DebugOutput(line);
}

}  // namespace

const char* ExchangeResultName(int code) {
  switch (code) {
    case koru::result::kSuccess:
      return "success";
    case koru::result::kNoAnswer:
      return "no answer (channel closed, read failed, cancelled or timed out, or no answer matched)";
    case koru::result::kWriteFailed:
      return "write failed";
    case koru::result::kLinkDown:
      return "wireless link down (receiver answered 0xAA)";
    case koru::result::kStatusFailed:
      return "device status 0xFF (command failed)";
    case koru::result::kStatusBusy:
      return "device status 0xFE (command refused)";
    case koru::result::kBadBank:
      return "unsupported bank";
    default:
      return "unknown result";
  }
}

void TraceFrame(const char* label, const uint8_t* frame) {
  if (!koru::DebugOutputEnabled()) return;
  koru::DebugOutput(label);
  TraceHalf(frame);
  TraceHalf(frame + 32);
}

CDeviceChannel::CDeviceChannel() = default;

CDeviceChannel::~CDeviceChannel() {
  open_.store(false, std::memory_order_release);
  // The endpoints close themselves, receiver first (reverse order of declaration).
}

bool CDeviceChannel::SetBlockSize(uint16_t size) {
  if (size > kMaxBlockSize) return false;
  blockSize_.store(size, std::memory_order_release);
  return true;
}

void CDeviceChannel::SetConnectionMode(int mode) {
  const bool receiver = mode == kReceiverMode;
  receiverMode_.store(receiver, std::memory_order_release);
  chunkSize_.store(receiver ? kReceiverChunkSize : kCableChunkSize, std::memory_order_release);
}

void CDeviceChannel::SetTimeouts(const Timeouts& timeouts) {
  cableTimeoutMs_.store(timeouts.cableMs, std::memory_order_relaxed);
  receiverTimeoutMs_.store(timeouts.receiverMs, std::memory_order_relaxed);
  receiverFastTimeoutMs_.store(timeouts.receiverFastMs, std::memory_order_relaxed);
}

void CDeviceChannel::CloseEndpoint(bool receiver) {
  std::lock_guard change(changeLock_);
  if (receiver == IsReceiverMode()) SetOpen(false);
  // CHidDevice::Close cancels the exchange's blocked read and waits for it to
  // leave; it needs no exchange lock, so it never waits out a time-out.
  (receiver ? receiver_ : cable_).Close();
}

bool CDeviceChannel::OpenEndpoint(bool receiver, std::string_view path, int mode) {
  std::lock_guard change(changeLock_);
  CHidDevice& endpoint = receiver ? receiver_ : cable_;
  CHidDevice& current = IsReceiverMode() ? receiver_ : cable_;
  const bool switching = mode != 0 && (mode == kReceiverMode) != IsReceiverMode();
  if (&endpoint == &current || switching) {
    SetOpen(false);
    current.Close();
  }
  endpoint.Close();
  // The cancelled exchange has let go by now; exchanges that come later find
  // the channel closed or wait for the new endpoint.
  std::lock_guard lock(exchangeLock_);
  if (!endpoint.Open(path, true, true, true, false)) return false;
  if (mode != 0) SetConnectionMode(mode);
  SetOpen(true);
  return true;
}

uint16_t CDeviceChannel::FrameChecksum(const uint8_t* frame) {
  uint32_t sum = 0;
  for (int i = kCommandByte; i < kFrameSize; ++i) sum += frame[i];
  return static_cast<uint16_t>(sum);
}

bool CDeviceChannel::FrameChecksumValid(const uint8_t* frame) {
  const uint16_t stored = static_cast<uint16_t>(frame[kChecksumByte] | frame[kChecksumByte + 1] << 8);
  return stored == FrameChecksum(frame);
}

bool CDeviceChannel::IsAnswerTo(const uint8_t* request, const uint8_t* reply) {
  return std::memcmp(request + kCommandByte, reply + kCommandByte, kEchoLength) == 0 && FrameChecksumValid(reply);
}

int CDeviceChannel::Exchange(const uint8_t* request, uint32_t requestLength, uint8_t* answer, uint32_t answerLength,
                             uint32_t* transferred) {
  return Run(request, requestLength, answer, answerLength, transferred, true);
}

int CDeviceChannel::ExchangeFast(const uint8_t* request, uint32_t requestLength, uint8_t* answer, uint32_t answerLength,
                                 uint32_t* transferred) {
  return Run(request, requestLength, answer, answerLength, transferred, false);
}

int CDeviceChannel::Run(const uint8_t* request, uint32_t requestLength, uint8_t* answer, uint32_t answerLength,
                        uint32_t* transferred, bool traced) {
  BusyScope busy(busyCount_);
  if (transferred) *transferred = 0;
  if (!IsOpen()) return koru::result::kNoAnswer;

  uint8_t frame[kFrameSize] = {};
  if (request) std::memcpy(frame, request, std::min<uint32_t>(requestLength, kFrameSize));

  // Answers land in our own 64 bytes first: the caller's buffer may be shorter,
  // and a failed read must not leave the previous answer's bytes to be judged.
  uint8_t reply[kFrameSize] = {};
  uint32_t count = 0;
  int result;
  {
    std::lock_guard lock(exchangeLock_);
    result = Transact(frame, traced, reply, &count);
  }
  if (transferred) *transferred = count;
  if (answer) {
    std::memset(answer, 0, answerLength);
    std::memcpy(answer, reply, std::min<uint32_t>(answerLength, kFrameSize));
  }
  if (traced) TraceFrame("返回", reply);
  return result;
}

int CDeviceChannel::Transact(const uint8_t* frame, bool traced, uint8_t* reply, uint32_t* count) {
  // An endpoint change may have closed the channel while we waited for it.
  if (!IsOpen()) return koru::result::kNoAnswer;
  const bool receiver = IsReceiverMode();
  CHidDevice& endpoint = receiver ? receiver_ : cable_;
  const uint32_t writeTimeout = (receiver ? receiverTimeoutMs_ : cableTimeoutMs_).load(std::memory_order_relaxed);
  const uint32_t readTimeout =
      receiver && !traced ? receiverFastTimeoutMs_.load(std::memory_order_relaxed) : writeTimeout;
  if (unsettled_) {
    // Our own request is not sent until the line is clear: a late answer to an
    // identical request would otherwise pass for ours.
    const int settled = Settle(endpoint, receiver, traced, writeTimeout, readTimeout);
    if (settled != koru::result::kSuccess) return settled;
  }
  if (traced) TraceFrame("命令", frame);
  if (!endpoint.Write(frame, kFrameSize, nullptr, writeTimeout)) {
    unsettled_ = true;
    return koru::result::kWriteFailed;
  }
  const int result = ReadAnswer(endpoint, frame, receiver, readTimeout, kAnswerReads, reply, count);
  unsettled_ = result != koru::result::kSuccess;
  return result;
}

int CDeviceChannel::Settle(CHidDevice& endpoint, bool receiver, bool traced, uint32_t writeTimeout,
                           uint32_t readTimeout) {
  uint8_t probe[kFrameSize] = {kReportId, 0, 0, kProbeCommand, kProbeLength};
  const uint16_t sum = FrameChecksum(probe);
  probe[kChecksumByte] = static_cast<uint8_t>(sum);
  probe[kChecksumByte + 1] = static_cast<uint8_t>(sum >> 8);
  if (traced) TraceFrame("命令", probe);
  if (!endpoint.Write(probe, kFrameSize, nullptr, writeTimeout)) return koru::result::kWriteFailed;
  uint8_t reply[kFrameSize];
  uint32_t count = 0;
  const int result = ReadAnswer(endpoint, probe, receiver, readTimeout, kProbeReads, reply, &count);
  if (traced) TraceFrame("返回", reply);
  if (result == koru::result::kSuccess) unsettled_ = false;
  return result;
}

int CDeviceChannel::ReadAnswer(CHidDevice& endpoint, const uint8_t* request, bool receiver, uint32_t timeout, int reads,
                               uint8_t* reply, uint32_t* count) {
  // However many answers we may read past, we wait no longer than two reads' time-outs.
  int emptyReads = 0;
  int otherReports = 0;
  for (int attempt = 0; attempt < reads && emptyReads < kAnswerReads;) {
    std::memset(reply, 0, kFrameSize);
    *count = 0;
    const bool read = endpoint.Read(reply, kFrameSize, count, timeout);
    // A report of another ID (an event of a device whose command collection
    // carries them) is neither an answer nor a time-out: read past it.
    if (read && *count > 0 && reply[0] != kReportId && ++otherReports <= kOtherReportReads) continue;
    ++attempt;
    // An answer too short to hold a status byte is no answer.
    if (!read || *count <= kStatusByte) {
      ++emptyReads;
      continue;
    }
    if (IsAnswerTo(request, reply)) return koru::result::kSuccess;
    // The receiver speaks for itself here, with neither echo nor data of ours.
    if (receiver && reply[kCommandByte] == kReceiverLinkDown) return koru::result::kLinkDown;
    // Corrupted, or the answer to another request (a late one, or one we gave
    // up on): its data must not be taken for ours.
  }
  return koru::result::kNoAnswer;
}
