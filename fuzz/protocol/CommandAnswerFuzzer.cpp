// Arbitrary device answers to every command function. A simulated keyboard's
// interfaces carry the traffic, but its firmware is replaced by one that
// answers each request from the fuzz input, so the channel's answer check and
// the command functions see whatever a broken or hostile device could send.
// Besides memory errors it checks that every call ends with a known result
// code and leaves the channel idle.
//
// Input: one byte of set-up (bit 0: through the receiver), then records of
// one control byte and up to 63 bytes, one record per request the device
// receives. Control byte % 4: 0 the bytes as they are (after report ID 4),
// 1 the same with the request's command, length and address echoed and the
// checksum made valid (to get past the check into the status and the data),
// 2 no answer, 3 a raw answer followed by an echoed one. Once the input is
// used up the device answers nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/hid/VirtualHidBus.h"
#include "protocol/CommandFrame.h"
#include "protocol/DeviceCommands.h"
#include "protocol/DeviceLayouts.h"
#include "sim/SimulatedDevice.h"
#include "transport/CDeviceChannel.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

class FuzzAnswers : public koru::hid::VirtualFirmware {
 public:
  void Reset(std::span<const uint8_t> input) {
    std::lock_guard lock(mutex_);
    input_ = input;
  }

  void OnOutputReport(koru::hid::VirtualHidBus& bus, koru::hid::VirtualDeviceId device, int interfaceNumber,
                      std::span<const uint8_t> report) override {
    if (report.size() < koru::frame::kSize || report[0] != koru::frame::kReportId) return;
    uint8_t control = 2;
    uint8_t raw[koru::frame::kSize] = {koru::frame::kReportId};
    {
      std::lock_guard lock(mutex_);
      if (input_.empty()) return;
      control = input_[0];
      const size_t n = std::min<size_t>(input_.size() - 1, koru::frame::kSize - 1);
      std::memcpy(raw + 1, input_.data() + 1, n);
      input_ = input_.subspan(1 + n);
    }
    uint8_t echoed[koru::frame::kSize];
    std::memcpy(echoed, raw, sizeof echoed);
    std::memcpy(echoed + koru::frame::kCommand, report.data() + koru::frame::kCommand, 4);
    const uint16_t sum = koru::frame::Checksum(echoed);
    echoed[koru::frame::kChecksum] = static_cast<uint8_t>(sum);
    echoed[koru::frame::kChecksum + 1] = static_cast<uint8_t>(sum >> 8);
    switch (control % 4) {
      case 0:
        bus.SendInput(device, interfaceNumber, raw);
        break;
      case 1:
        bus.SendInput(device, interfaceNumber, echoed);
        break;
      case 2:
        break;
      default:
        bus.SendInput(device, interfaceNumber, raw);
        bus.SendInput(device, interfaceNumber, echoed);
    }
  }

 private:
  std::mutex mutex_;
  std::span<const uint8_t> input_;
};

struct Rig {
  Rig() : device(koru::sim::SimulatedDevice::Create(koru::sim::SimModel::Keyboard, bus)) {
    koru::hid::SetBackends({bus});
    device->SetFirmware(answers);
    device->PlugCable();
    device->PlugReceiver();
  }
  std::string PathOf(koru::hid::VirtualDeviceId id) const {
    for (const auto& path : bus->PathsOf(id))
      if (path.find("&mi_01&col04") != std::string::npos) return path;
    return {};
  }

  std::shared_ptr<koru::hid::VirtualHidBus> bus = std::make_shared<koru::hid::VirtualHidBus>();
  std::shared_ptr<FuzzAnswers> answers = std::make_shared<FuzzAnswers>();
  std::shared_ptr<koru::sim::SimulatedDevice> device;
};

bool KnownResult(int r) {
  namespace result = koru::result;
  for (int code : {result::kSuccess, result::kNoAnswer, result::kWriteFailed, result::kLinkDown, result::kStatusFailed,
                   result::kStatusBusy})
    if (r == code) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  if (size < 1) return 0;
  const bool receiver = data[0] & 1;
  rig.answers->Reset({data + 1, size - 1});

  // A fresh channel and connection per input: nothing queued from the last one.
  CDeviceChannel channel;
  // Answers are queued during the write, so there is nothing to wait for.
  channel.SetTimeouts({.cableMs = 0, .receiverMs = 0, .receiverFastMs = 0});
  const auto id = receiver ? rig.device->ReceiverId() : rig.device->CableId();
  Require(id && channel.OpenEndpoint(receiver, rig.PathOf(*id),
                                     receiver ? CDeviceChannel::kReceiverMode : CDeviceChannel::kCableMode));

  std::vector<uint8_t> buffer(512, 0x33);
  uint8_t info[koru::info::kSize] = {};
  // EndSession is left out: it is BeginSession's frame after a 10 ms pause.
  const int results[] = {
      BeginSession(channel),
      TakeLightControl(channel),
      ReadDeviceInfo(channel, info),
      ReadKeyMap(channel, buffer.data()),
      ReadKeyMapExtra(channel, buffer.data()),
      ReadProfileData(channel, buffer.data(), 71, 128),
      ReadLightPage(channel, buffer.data(), 60, 1, koru::memory::kLightPageSize),
      WriteKeyMap(channel, buffer.data(), 0),
      WriteKeyMapLayer2(channel, buffer.data(), 0),
      WriteKeyMapLayer3(channel, buffer.data(), 0),
      WriteMacroData(channel, buffer.data(), 100),
      WriteShootData(channel, buffer.data(), 100),
      WriteProfileData(channel, buffer.data(), 39, 40),
      WriteLightPage(channel, buffer.data(), 60, 1, koru::memory::kLightPageSize),
      StreamLightFrame(channel, buffer.data(), 100),
      ReadPowerStatus(channel, buffer.data(), koru::memory::kPowerBlockSize, 0),
  };
  const bool link = QueryWirelessLink(channel);
  for (int r : results) Require(KnownResult(r));
  Require(!channel.IsBusy());
  Require(receiver || link);  // by cable nothing is asked
  channel.CloseEndpoint(receiver);
  rig.answers->Reset({});  // the input is gone after this call
  return 0;
}
