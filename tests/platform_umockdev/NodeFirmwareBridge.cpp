/*
 * Bridges an emulated hidraw node to a simulated device on a virtual bus of its own. The
 * constructor builds and plugs the device, and Start opens the device's command connection and the
 * node's device side, then starts two threads. The request thread cuts the bytes the program
 * writes to the node into fixed-size reports and writes each one to the device. The answer thread
 * reads the device's replies and writes them up the node one at a time. The destructor stops both
 * threads through the shared stopping_ flag, the eventfd and a cancelled connection, then unplugs
 * the device.
 */
#include "tests/platform_umockdev/NodeFirmwareBridge.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <vector>

#include "sim/firmware/DeviceFirmware.h"

namespace koru::test {

NodeFirmwareBridge::NodeFirmwareBridge(UmockdevTestbed& testbed, std::string devnode, sim::SimModel model,
                                       sim::Appearance appearance)
    : testbed_(testbed),
      devnode_(std::move(devnode)),
      bus_(std::make_shared<hid::VirtualHidBus>()),
      device_(sim::SimulatedDevice::Create(model, bus_)),
      appearance_(appearance) {
  // The firmware goes in before the device is plugged. Start later looks up the id of the same
  // appearance chosen here.
  device_->SetFirmware(sim::MakeDeviceFirmware(device_));
  if (appearance_ == sim::Appearance::Receiver) {
    device_->PlugReceiver();
  } else {
    device_->PlugCable();
  }
}

NodeFirmwareBridge::~NodeFirmwareBridge() {
  // This is set first so that a SendUp waiting for the program to read gives up instead of holding
  // the answer thread.
  stopping_ = true;
  if (stop_ >= 0) {
    const uint64_t one = 1;
    // This wakes the request thread out of its poll, which has no timeout. The write's result is
    // ignored because shutdown goes on either way.
    [[maybe_unused]] ssize_t ignored = write(stop_, &one, sizeof one);
  }
  // Cancelling unblocks the answer thread's Read, which has no timeout; the non-Done status it
  // then returns ends that thread.
  if (command_) command_->Cancel();
  if (requestThread_.joinable()) requestThread_.join();
  if (answerThread_.joinable()) answerThread_.join();
  // The eventfd is closed only after the joins, so the request thread never polls a closed
  // descriptor. The device side belongs to the test bed and stays open.
  if (stop_ >= 0) close(stop_);
  device_->UnplugCable();
  device_->UnplugReceiver();
}

bool NodeFirmwareBridge::Start() {
  deviceSide_ = testbed_.DeviceSide(devnode_);
  // The node must be emulated and switched to raw bytes before any report crosses it.
  if (deviceSide_ < 0 || !testbed_.PassBytesUnaltered(devnode_)) return false;
  const auto id = appearance_ == sim::Appearance::Receiver ? device_->ReceiverId() : device_->CableId();
  if (!id) return false;
  for (const std::string& path : bus_->PathsOf(*id)) {
    // Only a path carrying this marker is opened, for both reading and writing.
    if (path.find("&mi_01&col04#") == std::string::npos) continue;
    hid::OpenError error = hid::OpenError::None;
    command_ = bus_->Open(path, hid::OpenMode{.read = true, .write = true}, &error);
  }
  stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The threads start only when both the connection and the eventfd exist. An early false leaves
  // the threads unjoinable, which the destructor allows for.
  if (!command_ || stop_ < 0) return false;
  requestThread_ = std::thread([this] { ServeRequests(); });
  answerThread_ = std::thread([this] { ReturnAnswers(); });
  return true;
}

void NodeFirmwareBridge::ServeRequests() {
  // The node is a byte stream: reports written back to back may arrive together
  // or split, so they are cut out of it by their fixed size.
  std::vector<uint8_t> pending;
  std::array<uint8_t, 4 * sim::kCommandReportSize> chunk{};
  while (!stopping_) {
    pollfd fds[2] = {{stop_, POLLIN, 0}, {deviceSide_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents & POLLIN) return;
    if (fds[1].revents & (POLLERR | POLLNVAL)) return;
    // A read takes up to four reports at once. A short read leaves a partial report in pending, to
    // be completed by the next read.
    const ssize_t got = read(deviceSide_, chunk.data(), chunk.size());
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // A pseudo-terminal whose other side is closed reports a hang-up until reopened.
    if (got <= 0) {
      // The sleep keeps a lasting hang-up from turning this loop into a busy spin while nobody has
      // the node open.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    pending.insert(pending.end(), chunk.begin(), chunk.begin() + got);
    // With 64-byte reports, a read of 100 bytes sends one report and keeps 36 bytes for the next
    // read.
    while (pending.size() >= sim::kCommandReportSize) {
      const std::span<const uint8_t> report(pending.data(), sim::kCommandReportSize);
      // The report is counted as it is handed on, whatever Write returns.
      ++requests_;
      command_->Write(report, 1000);
      pending.erase(pending.begin(), pending.begin() + sim::kCommandReportSize);
    }
  }
}

void NodeFirmwareBridge::ReturnAnswers() {
  std::array<uint8_t, sim::kCommandReportSize> answer{};
  for (;;) {
    const hid::IoResult result = command_->Read(answer, hid::kInfiniteTimeout);
    // Any status but Done, as after the destructor's Cancel, ends the thread. Only the bytes
    // actually transferred go up.
    if (result.status != hid::IoStatus::Done) return;
    if (!SendUp(answer.data(), result.transferred)) return;
  }
}

bool NodeFirmwareBridge::SendUp(const uint8_t* report, size_t size) {
  // hidraw hands reports over one by one; the pseudo-terminal would join two
  // that wait together, so the next goes up only once the last has been read.
  while (testbed_.UnreadBytes(devnode_) > 0) {
    if (stopping_) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  while (size > 0) {
    // This loops over partial writes and retries on EINTR. An error or a zero-byte write drops the
    // rest of the report and ends the answer thread.
    const ssize_t put = write(deviceSide_, report, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    report += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace koru::test
