/*
 * Answers the host's 64-byte command frames for one simulated device from its DeviceMemory, and
 * injects faults drawn from its FaultPlan. OnOutputReport waits out the latency, then lets
 * HandleCommand decide under the mutex what comes back: a held late answer, a stale one, the real
 * one, or an unplug. Deliver sends each answer at once when there is no latency, or through the
 * AnswerScheduler otherwise. Execute checks the frame and dispatches by the host's command table
 * to Control or to memory reads and writes. Headset light reports skip this path and only update
 * the recorded colours. The other methods read or change state under the same mutex or send
 * notification reports.
 */
#include "sim/firmware/DeviceFirmware.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "protocol/CommandFrame.h"
#include "protocol/CommandTable.h"
#include "protocol/DeviceLayouts.h"

namespace koru::sim {
namespace {

// Cap on the received-frame log; HandleCommand drops the oldest frame once the log passes 4096.
constexpr size_t kLogLimit = 4096;

// An answer echoing the request's command, length and address.
CommandFrame AnswerTo(const CommandFrame& request, uint8_t status) {
  CommandFrame answer{};
  frame::Build(answer.data(), request[frame::kCommand], request[frame::kLength], frame::Address(request.data()));
  answer[frame::kStatus] = status;
  return answer;
}

// Writes the 16-bit checksum, low byte first, into the two bytes at kChecksum; it must run after
// the frame's last change, or the sum no longer matches.
void Seal(CommandFrame& answer) {
  const uint16_t sum = frame::Checksum(answer.data());
  answer[frame::kChecksum] = static_cast<uint8_t>(sum);
  answer[frame::kChecksum + 1] = static_cast<uint8_t>(sum >> 8);
}

// Headset frames and notifications travel on kHeadsetInterface; every other model's travel on
// kVendorInterface.
int EventInterface(SimModel model) { return model == SimModel::Headset ? kHeadsetInterface : kVendorInterface; }

uint8_t EventReportId(SimModel model) { return model == SimModel::Headset ? kHeadsetEventReportId : kEventReportId; }

}  // namespace

// The firmware refers back to the device only through a weak_ptr, so each later use locks it and
// gives up when the device is gone.
std::shared_ptr<DeviceFirmware> DeviceFirmware::Install(const std::shared_ptr<SimulatedDevice>& device) {
  auto firmware = std::make_shared<DeviceFirmware>(device, device->Model());
  device->SetFirmware(firmware);
  return firmware;
}

DeviceFirmware::DeviceFirmware(std::weak_ptr<SimulatedDevice> device, SimModel model)
    : device_(std::move(device)), model_(model), memory_(model) {}

void DeviceFirmware::OnOutputReport(hid::VirtualHidBus& bus, hid::VirtualDeviceId id, int interfaceNumber,
                                    std::span<const uint8_t> report) {
  if (report.empty()) return;
  // A headset light report is recognised by its report id alone, on any interface, before the
  // command-frame checks.
  if (report[0] == kHeadsetLightReportId && model_ == SimModel::Headset) {
    HandleHeadsetLight(report);
    return;
  }
  // Other report ids, or command frames on the wrong interface, are ignored and get no answer.
  if (report[0] != frame::kReportId || interfaceNumber != EventInterface(model_)) return;
  auto device = device_.lock();
  if (!device) return;
  const ReportRoute route = device->RouteOf(id);
  // An id with no appearance of this device gets no answer.
  if (route.appearance == Appearance::None) return;

  // Both delays count from the report's arrival, so that the sleep's own
  // overshoot on the way in does not add to the answer's.
  const auto arrival = std::chrono::steady_clock::now();
  const std::chrono::microseconds latency(latencyUs_.load(std::memory_order_relaxed));
  if (latency.count() > 0) std::this_thread::sleep_until(arrival + latency);  // the output report's transfer

  CommandFrame request{};
  // Short reports are zero-padded and longer ones cut, so HandleCommand always sees a full 64-byte
  // frame.
  std::copy_n(report.begin(), std::min(report.size(), request.size()), request.begin());
  const Outcome outcome = HandleCommand(request, route);
  // The unplug runs after HandleCommand has released the mutex, and nothing is sent, not even an
  // answer held back earlier.
  if (outcome.unplug) {
    Unplug(route.appearance);
    return;
  }
  // Example: with 5 ms latency a report arriving at t is answered at t+10 ms; the sleep above has
  // already used the first 5 ms.
  const auto due = arrival + 2 * latency;
  // All three answers share one due time, and the scheduler keeps their order: the held answer
  // first, then the stale one, then this request's own.
  if (outcome.late) Deliver(bus, id, interfaceNumber, *outcome.late, due);
  if (outcome.stale) Deliver(bus, id, interfaceNumber, *outcome.stale, due);
  if (outcome.answer) Deliver(bus, id, interfaceNumber, *outcome.answer, due);
}

// A set-report write is handled like an interrupt output report and is always reported as
// accepted, even when it is ignored.
bool DeviceFirmware::OnSetOutputReport(hid::VirtualHidBus& bus, hid::VirtualDeviceId id, int interfaceNumber,
                                       std::span<const uint8_t> report) {
  OnOutputReport(bus, id, interfaceNumber, report);
  return true;
}

void DeviceFirmware::Deliver(hid::VirtualHidBus& bus, hid::VirtualDeviceId id, int interfaceNumber,
                             const CommandFrame& answer, std::chrono::steady_clock::time_point due) {
  // Latency is read again here; at zero or below, the answer goes out straight away on the
  // caller's thread.
  if (latencyUs_.load(std::memory_order_relaxed) <= 0) {
    bus.SendInput(id, interfaceNumber, answer);
    return;
  }
  // The queued entry holds its own shared_ptr to the bus, keeping the bus alive until the delayed
  // send.
  scheduler_.Schedule(due, bus.shared_from_this(), id, interfaceNumber,
                      std::vector<uint8_t>(answer.begin(), answer.end()));
}

// Removes whichever appearance the faulted request came through; a device that is gone, or the
// None appearance, does nothing.
void DeviceFirmware::Unplug(Appearance appearance) {
  auto device = device_.lock();
  if (!device) return;
  if (appearance == Appearance::Cable) device->UnplugCable();
  else if (appearance == Appearance::Receiver) device->UnplugReceiver();
}

DeviceFirmware::Outcome DeviceFirmware::HandleCommand(const CommandFrame& sent, const ReportRoute& route) {
  Outcome outcome;
  std::lock_guard lock(mutex_);
  // At most one fault, taken for this command code, shapes this request.
  const std::optional<FaultHit> fault = faults_.Take(sent[frame::kCommand]);
  const auto is = [&](FaultAction action) { return fault && fault->action == action; };
  // Lost on the way in: the device never knows, and an answer it holds back stays held.
  if (is(FaultAction::DropRequest)) return outcome;
  // The corruption is applied to a copy; both the log and Execute see the corrupted frame.
  CommandFrame request = sent;
  if (is(FaultAction::CorruptRequest)) FlipFrameBit(request.data(), fault->bit);
  const uint8_t command = request[frame::kCommand];
  log_.push_back(request);
  if (log_.size() > kLogLimit) log_.pop_front();
  ++frameCount_;
  // An answer held back from an earlier request leaves now, ahead of this one's.
  outcome.late = std::exchange(heldAnswer_, std::nullopt);

  // Through the receiver with the link down, or under a LinkDown fault, the answer is a bare
  // kLinkDownEcho frame that is not sealed; any held answer still goes out first.
  const bool unreachable = route.appearance == Appearance::Receiver && !route.linkUp;
  if (unreachable || is(FaultAction::LinkDown)) {
    // The receiver answers for a device it cannot reach.
    CommandFrame answer{};
    frame::Build(answer.data(), frame::kLinkDownEcho, 0, 0);
    outcome.answer = answer;
    return outcome;
  }
  if (is(FaultAction::Unplug)) {
    outcome.unplug = true;
    return outcome;
  }
  // Status faults answer with the failed or busy status without executing anything, so memory
  // stays unchanged.
  if (is(FaultAction::StatusFailed) || is(FaultAction::StatusBusy)) {
    outcome.answer = AnswerTo(request, is(FaultAction::StatusFailed) ? frame::kStatusFailed : frame::kStatusBusy);
    Seal(*outcome.answer);
    return outcome;
  }
  if (is(FaultAction::StaleAnswer)) {
    // An answer left over from an earlier command; it must not echo this one.
    CommandFrame stale{};
    // The last answer is reused only if it echoes another command; otherwise an empty session
    // frame is built whose code differs from this request's.
    if (lastAnswer_ && (*lastAnswer_)[frame::kCommand] != command) {
      stale = *lastAnswer_;
    } else {
      frame::Build(stale.data(), command == cmd::kBeginSession ? cmd::kEndSession : cmd::kBeginSession, 0, 0);
    }
    outcome.stale = stale;
  }
  CommandFrame answer = Execute(request, route);
  // lastAnswer_ is stored before any corruption, so a later stale answer is intact.
  lastAnswer_ = answer;
  if (is(FaultAction::CorruptAnswer)) FlipFrameBit(answer.data(), fault->bit);
  // A late answer waits for the next request. A lost answer was still executed, so the device
  // state changes without the host hearing of it.
  if (is(FaultAction::LateAnswer)) {
    heldAnswer_ = answer;
  } else if (!is(FaultAction::LoseAnswer)) {
    outcome.answer = answer;
  }
  return outcome;
}

CommandFrame DeviceFirmware::Execute(const CommandFrame& request, const ReportRoute& route) {
  const uint8_t command = request[frame::kCommand];
  const uint8_t length = request[frame::kLength];
  const uint16_t address = frame::Address(request.data());
  // A bad checksum or a length over kMaxPayload fails before any command runs.
  if (!frame::ChecksumValid(request.data()) || length > frame::kMaxPayload) {
    CommandFrame answer = AnswerTo(request, frame::kStatusFailed);
    Seal(answer);
    return answer;
  }
  CommandFrame answer = AnswerTo(request, frame::kStatusOk);
  // The host's own command table says what each code reaches; a code without a row fails.
  const cmd::Descriptor* descriptor = cmd::Find(command);
  bool ok = descriptor != nullptr;
  if (ok) {
    switch (descriptor->direction) {
      case cmd::Direction::None:
        Control(command, answer);
        break;
      case cmd::Direction::Read:
        // A power read first recomputes the state byte from the route, so the same device reads
        // differently by cable and by receiver.
        if (descriptor->region == MemoryRegion::Power) RefreshPowerState(route);
        ok = memory_.Read(descriptor->region, address, answer.data() + frame::kPayload, length);
        break;
      case cmd::Direction::Write:
        ok = memory_.Write(descriptor->region, address, request.data() + frame::kPayload, length);
        // Only successful light-frame writes are counted; a chunk written at address 0 counts as
        // the start of a new frame.
        if (ok && descriptor->region == MemoryRegion::LightFrame) {
          ++chunkCount_;
          if (address == 0) ++framesStarted_;
        }
        break;
    }
  }
  // On failure the answer is rebuilt as a bare failed echo, discarding any payload already read.
  if (!ok) answer = AnswerTo(request, frame::kStatusFailed);
  Seal(answer);
  return answer;
}

// Codes with no case here succeed with no effect.
void DeviceFirmware::Control(uint8_t command, CommandFrame& answer) {
  switch (command) {
    case cmd::kBeginSession:
      sessionOpen_ = true;
      break;
    case cmd::kEndSession:
      sessionOpen_ = false;
      break;
    case cmd::kTakeLightControl:
      hostLightControl_ = true;
      break;
    // Only a device that answers is reached, so the link is up.
    case cmd::kQueryWirelessLink:
      answer[frame::kPayload] = frame::kLinkUp;
      break;
    default:
      break;
  }
}

// Example: level 80 by cable gives kCharging, level 100 by cable gives kExternalPower, and any
// level by receiver gives kOnBattery; a state forced by SetBattery overrides all three.
void DeviceFirmware::RefreshPowerState(const ReportRoute& route) {
  auto& power = memory_.Region(MemoryRegion::Power);
  const uint8_t level = power[memory::kPowerBatteryLevel];
  uint8_t state = level < 100 ? memory::kCharging : memory::kExternalPower;
  if (route.appearance == Appearance::Receiver) state = memory::kOnBattery;
  power[memory::kPowerState] = forcedPowerState_.value_or(state);
}

void DeviceFirmware::HandleHeadsetLight(std::span<const uint8_t> report) {
  if (report.size() < kHeadsetLightReportSize) return;
  int controller;
  // Byte 1 picks the controller (0x22 gives 0, 0x44 gives 1); any other value drops the report.
  if (report[1] == 0x22) controller = 0;
  else if (report[1] == 0x44) controller = 1;
  else return;
  // Blocks 0xAA..0xAC carry lights 0..6 of red, green, blue; 0xAD..0xAF lights 7..12.
  const uint8_t block = report[2];
  if (block < 0xAA || block > 0xAF) return;
  const bool upper = block >= 0xAD;
  // Example: block 0xAE is upper with plane (0xAE-0xAA)%3 = 1, green, so bytes 4..9 become the
  // green of lights 7..12.
  const int plane = (block - 0xAA) % 3;
  const int first = upper ? 7 : 0;
  const int count = upper ? 6 : 7;
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count; ++i) headset_.colour[controller][first + i][plane] = report[4 + i];
  ++headset_.reportCount;
  auto& recent = headset_.recent;
  // recent never grows past kRecentLimit; the oldest report is dropped first.
  if (recent.size() == HeadsetLights::kRecentLimit) recent.erase(recent.begin());
  recent.emplace_back();
  std::copy_n(report.begin(), kHeadsetLightReportSize, recent.back().begin());
}

void DeviceFirmware::SetLatency(std::chrono::microseconds perReport) {
  latencyUs_.store(perReport.count(), std::memory_order_relaxed);
}

void DeviceFirmware::AddFault(const FaultRule& rule) { faults_.Add(rule); }

void DeviceFirmware::SetRandomFaults(const RandomFaults& random) { faults_.SetRandom(random); }

void DeviceFirmware::ClearFaults() { faults_.Clear(); }

std::vector<uint8_t> DeviceFirmware::Snapshot(MemoryRegion region) const {
  std::lock_guard lock(mutex_);
  return memory_.Region(region);
}

bool DeviceFirmware::Poke(MemoryRegion region, uint32_t address, std::span<const uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  auto& target = memory_.Region(region);
  // Written as two comparisons so address plus size cannot overflow. Unlike Write, this copies raw
  // bytes into the region and ignores the settings strides.
  if (address > target.size() || bytes.size() > target.size() - address) return false;
  std::copy(bytes.begin(), bytes.end(), target.begin() + address);
  return true;
}

std::vector<uint8_t> DeviceFirmware::SettingsRecord(int profile) const {
  std::lock_guard lock(mutex_);
  return memory_.SettingsRecord(profile);
}

uint8_t DeviceFirmware::ActiveProfile() const {
  std::lock_guard lock(mutex_);
  return memory_.ActiveProfile();
}

void DeviceFirmware::ResetToFactory() {
  std::lock_guard lock(mutex_);
  memory_.ResetToFactory();
  forcedPowerState_.reset();
  sessionOpen_ = false;
  hostLightControl_ = false;
}

void DeviceFirmware::SetBattery(uint8_t level, std::optional<uint8_t> forcedState) {
  std::lock_guard lock(mutex_);
  // Levels above 100 are clamped to 100; the state byte itself is only recomputed at the next
  // power read.
  memory_.Region(MemoryRegion::Power)[memory::kPowerBatteryLevel] = std::min<uint8_t>(level, 100);
  forcedPowerState_ = forcedState;
}

void DeviceFirmware::SetPhone(uint8_t kind) {
  {
    std::lock_guard lock(mutex_);
    memory_.Region(MemoryRegion::Power)[memory::kPowerPhone] = kind;
  }
  // Only the mouse pad tells the host, by a reload notification sent after the lock is released.
  if (model_ == SimModel::MousePad) SendNotification(notify::kReload);
}

std::vector<CommandFrame> DeviceFirmware::ReceivedFrames() const {
  std::lock_guard lock(mutex_);
  return {log_.begin(), log_.end()};
}

uint64_t DeviceFirmware::FrameCount() const {
  std::lock_guard lock(mutex_);
  return frameCount_;
}

void DeviceFirmware::ClearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

bool DeviceFirmware::SessionOpen() const {
  std::lock_guard lock(mutex_);
  return sessionOpen_;
}

bool DeviceFirmware::HostLightControl() const {
  std::lock_guard lock(mutex_);
  return hostLightControl_;
}

StreamedLightFrame DeviceFirmware::LightFrame() const {
  std::lock_guard lock(mutex_);
  return {memory_.Region(MemoryRegion::LightFrame), framesStarted_, chunkCount_};
}

HeadsetLights DeviceFirmware::HeadsetLightState() const {
  std::lock_guard lock(mutex_);
  return headset_;
}

bool DeviceFirmware::SendNotification(uint16_t code) {
  auto device = device_.lock();
  if (!device) return false;
  // A three-byte input report: the model's event report id, then the code, low byte first.
  const uint8_t report[3] = {EventReportId(model_), static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
  return device->SendInput(EventInterface(model_), report);
}

bool DeviceFirmware::SwitchProfile(uint8_t profile) {
  {
    std::lock_guard lock(mutex_);
    // Profiles at or past the count are refused; the notification carries only the profile's low
    // four bits.
    if (profile >= memory_.Settings().profileCount) return false;
    memory_.SetActiveProfile(profile);
  }
  return SendNotification(static_cast<uint16_t>(notify::kProfileSwitch | (profile & 0x0F)));
}

bool DeviceFirmware::ChangeEffect(uint8_t code) {
  if (model_ != SimModel::Keyboard) return false;
  {
    std::lock_guard lock(mutex_);
    // Example: profile 2 with records of r bytes puts the effect at 2*r + kEffect; an offset past
    // the region is refused.
    const size_t at = memory_.ActiveProfile() * memory_.Settings().recordSize + settings::keyboard::kEffect;
    std::vector<uint8_t>& settings = memory_.Region(MemoryRegion::Settings);
    if (at >= settings.size()) return false;
    settings[at] = code;
  }
  return SendNotification(notify::kReload);
}

bool DeviceFirmware::KeyEvent(int led, bool pressed) {
  // The code is the press or release base plus the led, which must lie in 0..255.
  if (model_ != SimModel::Keyboard || led < 0 || led >= 256) return false;
  return SendNotification(static_cast<uint16_t>((pressed ? notify::kKeyPressedBase : notify::kKeyReleasedBase) + led));
}

}  // namespace koru::sim

namespace koru::sim {

// Unlike Install, this only makes the firmware; it does not call SetFirmware on the device.
std::shared_ptr<hid::VirtualFirmware> MakeDeviceFirmware(const std::shared_ptr<SimulatedDevice>& device) {
  return std::make_shared<DeviceFirmware>(device, device->Model());
}

std::shared_ptr<DeviceFirmware> FirmwareOf(const std::shared_ptr<SimulatedDevice>& device) {
  return device ? std::dynamic_pointer_cast<DeviceFirmware>(device->Firmware()) : nullptr;
}

}  // namespace koru::sim
