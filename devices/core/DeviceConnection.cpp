/*
 * Wraps the device's command channel and its two notify endpoints, cable and receiver, and keeps
 * them in step. Command endpoints open and close through the channel; a cable notify endpoint
 * opened on the command interface itself is marked by notifyOnCommand_, so closing the cable
 * command endpoint closes it too. Session, link, power and light calls are passed to the protocol
 * functions on the channel, and the link, power and light calls need it open.
 */
#include "devices/core/DeviceConnection.h"

#include "protocol/DeviceCommands.h"

namespace koru {

// The notify endpoints close before the command endpoints.
CDeviceConnection::~CDeviceConnection() {
  notifyCable_.Close();
  notifyReceiver_.Close();
  CloseCommandEndpoints();
}

bool CDeviceConnection::OpenCommandEndpoint(bool receiver, const std::string& path, int mode) {
  return channel_.OpenEndpoint(receiver, path, mode);
}

void CDeviceConnection::CloseCommandEndpoint(bool receiver) {
  channel_.CloseEndpoint(receiver);
  // A cable notify endpoint sharing the command interface is closed along with it.
  if (!receiver && notifyOnCommand_) CloseNotifyEndpoint(false);
}

bool CDeviceConnection::SwitchTo(bool receiver, const std::string& path) {
  // The open cancels an exchange blocked on either endpoint instead of waiting
  // out its time-out; leaving one path also closes its dead endpoint.
  return channel_.OpenEndpoint(receiver, path, receiver ? CDeviceChannel::kReceiverMode : CDeviceChannel::kCableMode);
}

void CDeviceConnection::CloseCommandEndpoints() {
  CloseCommandEndpoint(false);
  CloseCommandEndpoint(true);
}

bool CDeviceConnection::OpenNotifyEndpoint(bool receiver, const std::string& path) {
  // A cable notify endpoint opened directly no longer counts as sharing the command interface.
  if (!receiver) notifyOnCommand_ = false;
  return NotifyEndpoint(receiver).Open(path, true, false, true, false);
}

// Works only in cable mode: reopens the cable notify endpoint on the open cable command endpoint's
// path, and only a successful open marks it as shared.
bool CDeviceConnection::OpenNotifyOnCommandInterface() {
  if (!channel_.IsOpen() || channel_.IsReceiverMode()) return false;
  const std::string path = channel_.CableEndpoint().GetDevicePath();
  if (path.empty() || !OpenNotifyEndpoint(false, path)) return false;
  notifyOnCommand_ = true;
  return true;
}

void CDeviceConnection::CloseNotifyEndpoint(bool receiver) {
  if (!receiver) notifyOnCommand_ = false;
  NotifyEndpoint(receiver).Close();
}

bool CDeviceConnection::IsNotifyEndpointOpen(bool receiver) const {
  return (receiver ? notifyReceiver_ : notifyCable_).IsOpen();
}

SessionResult CDeviceConnection::RunInSession(const std::function<int()>& body) {
  return koru::RunInSession(channel_, body);
}

int CDeviceConnection::BeginSession() { return ::BeginSession(channel_); }

bool CDeviceConnection::ReceiverLinkAnswers() {
  return channel_.IsOpen() && channel_.IsReceiverMode() && QueryWirelessLink(channel_);
}

bool CDeviceConnection::ReadPowerBlock(bool wireless, bool polling, PowerBlock& block) {
  if (!channel_.IsOpen()) return false;
  // A wireless read needs polling on and the receiver's link to answer first.
  if (wireless && (!polling || !QueryWirelessLink(channel_))) return false;
  PowerBlock read{};
  if (ReadPowerStatus(channel_, read.data(), read.size(), 0) != result::kSuccess) return false;
  // The connection byte is overwritten with 1 over the receiver and 0 over the cable; `block`
  // changes only when the whole read succeeds.
  read[memory::kPowerConnection] = channel_.IsReceiverMode() ? 1 : 0;
  block = read;
  return true;
}

int CDeviceConnection::TakeLightControl() {
  // A closed channel returns kNoAnswer without sending anything.
  return channel_.IsOpen() ? ::TakeLightControl(channel_) : result::kNoAnswer;
}

}  // namespace koru
