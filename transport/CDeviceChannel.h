#pragma once
// The framed 64-byte command exchange with one device, by cable or through its
// 2.4 GHz receiver. One channel per device page; the command functions
// (protocol/) build the frames and read the answers through it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "transport/CHidDevice.h"

// Result codes shared by the exchange routines and the command functions.
namespace koru::result {
constexpr int kSuccess = 1;
constexpr int kNoAnswer = 0;         // channel not open, the answer could not be read (read failed,
                                     // cancelled or timed out), or no answer matched the request
constexpr int kWriteFailed = -1;     // the command report could not be written
constexpr int kLinkDown = -101;      // receiver answered 0xAA: the wireless device is out of reach
constexpr int kStatusFailed = -102;  // answer status 0xFF
constexpr int kStatusBusy = -103;    // answer status 0xFE
constexpr int kBadBank = -201;       // block command for a bank other than 0
}  // namespace koru::result

// A short English name for a result code ("success", "link down", ...), for tools and traces.
const char* ExchangeResultName(int code);

class CDeviceChannel {
 public:
  static constexpr int kFrameSize = 64;
  static constexpr uint16_t kMaxBlockSize = 512;
  static constexpr uint8_t kCableChunkSize = 56;
  static constexpr uint8_t kReceiverChunkSize = 24;
  static constexpr int kCableMode = 1;
  static constexpr int kReceiverMode = 2;

  // Time-outs per endpoint operation, in milliseconds.
  static constexpr uint32_t kCableTimeoutMs = 1000;
  static constexpr uint32_t kReceiverTimeoutMs = 5000;
  static constexpr uint32_t kReceiverFastTimeoutMs = 500;
  struct Timeouts {
    uint32_t cableMs = kCableTimeoutMs;
    uint32_t receiverMs = kReceiverTimeoutMs;
    uint32_t receiverFastMs = kReceiverFastTimeoutMs;
  };

  // After an exchange that ended without its answer, one may still be on its
  // way. The next exchange first sends this probe (a one-byte read of the
  // information block, which changes nothing and which no command function
  // sends) and reads until the probe's answer: the device answers in order,
  // so whatever came before it is stale.
  static constexpr uint8_t kProbeCommand = 0x03;
  static constexpr uint8_t kProbeLength = 1;

  CDeviceChannel();
  ~CDeviceChannel();
  CDeviceChannel(const CDeviceChannel&) = delete;
  CDeviceChannel& operator=(const CDeviceChannel&) = delete;

  // Refuses (false, unchanged) a size above 512.
  bool SetBlockSize(uint16_t size);
  // kReceiverMode: receiver endpoint, 24-byte chunks; anything else: cable, 56-byte chunks.
  void SetConnectionMode(int mode);

  // Writes one command report and reads answers until one answers it: a valid
  // checksum and the echo of the request's command, length and address (at
  // most two reads; after the probe when the channel is unsettled). The channel is held from the write to the last
  // read, so an answer is only ever read by the exchange it belongs to. Traced. Returns a koru::result code.
  int Exchange(const uint8_t* request, uint32_t requestLength, uint8_t* answer, uint32_t answerLength,
               uint32_t* transferred);
  // The same, untraced and with a short receiver time-out: for the light stream.
  int ExchangeFast(const uint8_t* request, uint32_t requestLength, uint8_t* answer, uint32_t answerLength,
                   uint32_t* transferred);

  // Time-outs of later exchanges; the defaults are the constants above. For
  // tests, fuzzers and tools that must not wait seconds for an answer that never comes.
  void SetTimeouts(const Timeouts& timeouts);

  // Endpoint changes, for whoever attaches, detaches and switches the device's
  // interfaces. Neither waits out an exchange: closing an endpoint cancels a
  // read or write in progress on it, and that exchange ends with 0 (or -1).
  // Closing the endpoint of the current mode clears open.
  void CloseEndpoint(bool receiver);
  // Closes the endpoint as above, then opens `path` on it (read and write,
  // shared), sets the mode (0 keeps it) and open. A mode change closes the old
  // mode's endpoint too: the switch leaves it, and an exchange waiting on it
  // ends at once. False when the path does not open; the endpoint stays closed.
  bool OpenEndpoint(bool receiver, std::string_view path, int mode);

  bool IsOpen() const { return open_.load(std::memory_order_acquire); }
  // Set by whoever opens or closes the endpoint of the current mode.
  void SetOpen(bool open) { open_.store(open, std::memory_order_release); }
  // True while any exchange runs on this channel.
  bool IsBusy() const { return busyCount_.load(std::memory_order_acquire) != 0; }
  bool IsSyncLightingMember() const { return syncLighting_.load(std::memory_order_acquire); }
  void SetSyncLightingMember(bool member) { syncLighting_.store(member, std::memory_order_release); }

  bool IsReceiverMode() const { return receiverMode_.load(std::memory_order_acquire); }
  uint8_t GetChunkSize() const { return chunkSize_.load(std::memory_order_acquire); }
  uint16_t GetBlockSize() const { return blockSize_.load(std::memory_order_acquire); }

  CHidDevice& CableEndpoint() { return cable_; }
  CHidDevice& ReceiverEndpoint() { return receiver_; }
  // Recursive, like the critical sections the callers were written against.
  // Order: command or lighting lock first, then the exchange lock. Every
  // exchange holds the exchange lock from its write to its last read; whoever
  // takes it to change an endpoint waits for that, so endpoint changes go
  // through OpenEndpoint and CloseEndpoint, which cancel first.
  std::recursive_mutex& ExchangeLock() { return exchangeLock_; }
  std::recursive_mutex& CommandLock() { return commandLock_; }
  std::recursive_mutex& LightingLock() { return lightingLock_; }

  // The frame's checksum: the sum of bytes 3..63, modulo 65536 (bytes 1-2, little-endian).
  static uint16_t FrameChecksum(const uint8_t* frame);
  static bool FrameChecksumValid(const uint8_t* frame);
  // True when `reply` answers `request`: a valid checksum and the echo of
  // command, length and address (bytes 3..6).
  static bool IsAnswerTo(const uint8_t* request, const uint8_t* reply);

 private:
  int Run(const uint8_t* request, uint32_t requestLength, uint8_t* answer, uint32_t answerLength, uint32_t* transferred,
          bool traced);
  // Under the exchange lock: settles, writes, reads. The answer lands in `reply`.
  int Transact(const uint8_t* frame, bool traced, uint8_t* reply, uint32_t* count);
  int Settle(CHidDevice& endpoint, bool receiver, bool traced, uint32_t writeTimeout, uint32_t readTimeout);
  int ReadAnswer(CHidDevice& endpoint, const uint8_t* request, bool receiver, uint32_t timeout, int reads,
                 uint8_t* reply, uint32_t* count);

  std::atomic<uint16_t> blockSize_{kMaxBlockSize};
  // A count rather than a flag: with two exchanges in flight the first to end
  // must not make the channel look idle.
  std::atomic<int> busyCount_{0};
  std::atomic<bool> open_{false};
  std::atomic<bool> syncLighting_{false};
  CHidDevice cable_;
  CHidDevice receiver_;
  std::recursive_mutex exchangeLock_;
  std::mutex changeLock_;   // one endpoint change at a time; taken before the exchange lock
  bool unsettled_ = false;  // under the exchange lock: an answer may still be on its way
  std::atomic<uint32_t> cableTimeoutMs_{kCableTimeoutMs};
  std::atomic<uint32_t> receiverTimeoutMs_{kReceiverTimeoutMs};
  std::atomic<uint32_t> receiverFastTimeoutMs_{kReceiverFastTimeoutMs};
  std::recursive_mutex commandLock_;
  std::recursive_mutex lightingLock_;
  std::atomic<bool> receiverMode_{false};
  std::atomic<uint8_t> chunkSize_{kReceiverChunkSize};
};

// The exchange trace: the label, then bytes 0-31 and 32-63 as hex lines.
// Formats nothing when the debug output is off.
void TraceFrame(const char* label, const uint8_t* frame);
