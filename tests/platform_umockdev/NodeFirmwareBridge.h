#pragma once
// Serves an emulated hidraw node from a simulated device's firmware: the
// 64-byte command reports the program writes to the node go to the device's
// command collection (interface 1, collection 4) on a private virtual bus, and
// the device's answers come back up the node, one report per read. For the
// keyboard, the mouse and the mouse pad; the headset's light reports are of
// another size.
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/hid/VirtualHidBus.h"
#include "sim/SimulatedDevice.h"
#include "tests/platform_umockdev/UmockdevTestbed.h"

namespace koru::test {

class NodeFirmwareBridge {
 public:
  // `devnode` is the node of the device's interface 1 ("/dev/hidraw1"); the
  // device is plugged by cable or through its receiver (`appearance`) with its
  // factory firmware. Nothing runs until Start.
  NodeFirmwareBridge(UmockdevTestbed& testbed, std::string devnode, sim::SimModel model,
                     sim::Appearance appearance = sim::Appearance::Cable);
  // Stops both threads and waits for them.
  ~NodeFirmwareBridge();
  NodeFirmwareBridge(const NodeFirmwareBridge&) = delete;
  NodeFirmwareBridge& operator=(const NodeFirmwareBridge&) = delete;

  // False when the node is not emulated or the device's command collection cannot be opened.
  bool Start();
  // The command reports that reached the firmware so far.
  int RequestsServed() const { return requests_.load(); }

 private:
  void ServeRequests();
  void ReturnAnswers();
  // Writes the whole report to the node, once the program has read the last one.
  bool SendUp(const uint8_t* report, size_t size);

  UmockdevTestbed& testbed_;
  const std::string devnode_;
  std::shared_ptr<hid::VirtualHidBus> bus_;
  std::shared_ptr<sim::SimulatedDevice> device_;
  const sim::Appearance appearance_;
  std::unique_ptr<hid::Connection> command_;
  int deviceSide_ = -1;
  int stop_ = -1;  // eventfd: wakes the request thread
  std::atomic<bool> stopping_ = false;
  std::atomic<int> requests_ = 0;
  std::thread requestThread_;
  std::thread answerThread_;
};

}  // namespace koru::test
