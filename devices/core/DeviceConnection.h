#pragma once
// The device side of a page, without any control: the command channel with
// its cable and receiver endpoints, the consumer-control endpoints the
// synchronisation threads read, switching between cable and receiver, the
// session bracket, and the power and link queries. The kinds add their reads
// and writes on top of it; tests drive it against the simulated firmware.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "protocol/DeviceLayouts.h"
#include "protocol/SessionBracket.h"
#include "transport/CDeviceChannel.h"
#include "transport/CHidDevice.h"

namespace koru {

class CDeviceConnection {
 public:
  // The power block (koru::memory::kPowerBlockSize bytes at address 0; its
  // layout in protocol/DeviceLayouts.h). kPowerConnection is set here to mark
  // the receiver.
  using PowerBlock = std::array<uint8_t, memory::kPowerBlockSize>;

  CDeviceConnection() = default;
  // Closes every endpoint, cancelling reads blocked on them.
  ~CDeviceConnection();
  CDeviceConnection(const CDeviceConnection&) = delete;
  CDeviceConnection& operator=(const CDeviceConnection&) = delete;

  CDeviceChannel& Channel() { return channel_; }
  const CDeviceChannel& Channel() const { return channel_; }
  bool IsOpen() const { return channel_.IsOpen(); }
  bool IsReceiverMode() const { return channel_.IsReceiverMode(); }

  // Opens the command endpoint of a path and marks the channel open; mode is
  // CDeviceChannel::kCableMode or kReceiverMode, or 0 to leave the connection
  // mode (and chunk size) as it is. An exchange blocked on the endpoint is
  // cancelled first rather than waited for.
  bool OpenCommandEndpoint(bool receiver, const std::string& path, int mode);
  // Closes one command endpoint, cancelling an exchange blocked on it; the
  // channel is marked closed when it was the current mode's.
  void CloseCommandEndpoint(bool receiver);
  // Moves the device to the cable or the receiver at `path`, in that path's
  // mode; leaving one closes its endpoint. False when the path does not open.
  bool SwitchTo(bool receiver, const std::string& path);
  // Both command endpoints: the device is gone.
  void CloseCommandEndpoints();

  // The consumer-control endpoints (cable and receiver).
  bool OpenNotifyEndpoint(bool receiver, const std::string& path);
  // Cancels a read blocked on it.
  void CloseNotifyEndpoint(bool receiver);
  bool IsNotifyEndpointOpen(bool receiver) const;
  CHidDevice& NotifyEndpoint(bool receiver) { return receiver ? notifyReceiver_ : notifyCable_; }
  // A device whose notifications come in on its command interface (the
  // headset): the cable notification endpoint becomes a second handle on the
  // cable command endpoint's interface, and closes with that endpoint. False
  // when the channel is not open by cable or the handle does not open.
  bool OpenNotifyOnCommandInterface();

  // BeginSession, the body's commands, EndSession (always sent once begun).
  SessionResult RunInSession(const std::function<int()>& body);
  // BeginSession alone: the device is told a session starts as the receiver takes over.
  int BeginSession();

  // Whether the receiver reaches the device; false by cable or when closed.
  bool ReceiverLinkAnswers();
  // Reads the power block. A wireless device is asked only while `polling`
  // and its link answers. False when nothing was read.
  bool ReadPowerBlock(bool wireless, bool polling, PowerBlock& block);
  // The keyboard hands its lights to the program; only while open.
  int TakeLightControl();

 private:
  CDeviceChannel channel_;
  CHidDevice notifyCable_;
  CHidDevice notifyReceiver_;
  // The cable notification endpoint is a handle on the command interface.
  bool notifyOnCommand_ = false;
};

}  // namespace koru
