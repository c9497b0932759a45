/*
 * Sets up one simulated device behind a virtual HID bus and opens a CDeviceChannel on it. The
 * constructor installs the firmware, makes the bus the only HID backend and plugs the device in by
 * cable or receiver. It then opens the matching endpoint on the path that contains the interface
 * fragment. The destructor closes both endpoints and clears the backends again.
 */
#pragma once
// A channel opened on a simulated device with our firmware, for benchmarks.
#include <memory>
#include <string>

#include "platform/hid/VirtualHidBus.h"
#include "sim/SimulatedDevice.h"
#include "sim/firmware/DeviceFirmware.h"
#include "transport/CDeviceChannel.h"

namespace koru::bench {

struct SimulatedBenchDevice {
  explicit SimulatedBenchDevice(bool receiver, sim::SimModel model = sim::SimModel::Keyboard)
      : device(sim::SimulatedDevice::Create(model, bus)), firmware(sim::DeviceFirmware::Install(device)) {
    hid::SetBackends({bus});
    if (receiver) device->PlugReceiver();
    else device->PlugCable();
    const auto id = receiver ? *device->ReceiverId() : *device->CableId();
    for (const auto& path : bus->PathsOf(id)) {
      if (path.find("&mi_01&col04") == std::string::npos) continue;
      CHidDevice& endpoint = receiver ? channel.ReceiverEndpoint() : channel.CableEndpoint();
      // When several paths match, `opened` keeps the result of the last open.
      opened = endpoint.Open(path, true, true, true, false);
    }
    channel.SetOpen(opened);
    channel.SetConnectionMode(receiver ? CDeviceChannel::kReceiverMode : CDeviceChannel::kCableMode);
  }
  ~SimulatedBenchDevice() {
    channel.SetOpen(false);
    channel.CableEndpoint().Close();
    channel.ReceiverEndpoint().Close();
    hid::SetBackends({});
  }

  // The bus must stay the first member: the member initializers of `device` and `firmware` use it,
  // and members are built in declaration order.
  std::shared_ptr<hid::VirtualHidBus> bus = std::make_shared<hid::VirtualHidBus>();
  std::shared_ptr<sim::SimulatedDevice> device;
  std::shared_ptr<sim::DeviceFirmware> firmware;
  CDeviceChannel channel;
  bool opened = false;
};

}  // namespace koru::bench
