/*
 * Translates the light-strip state to and from the settings record that the headset and mouse pad
 * store, and reads and writes that record over the device channel. The static asserts give both
 * devices one record layout, so one LightState serves both. Reading maps the device's effect code
 * to an effect index and reverses speed, and writing does the inverse. The driver reads the active
 * profile before addressing that profile's record.
 */
#include "devices/core/LightStripDriver.h"

#include <algorithm>

#include "protocol/DeviceCommands.h"

namespace koru {
namespace {

namespace st = settings::strip;
constexpr int kSuccess = result::kSuccess;

static_assert(settings::kHeadset.readLength == settings::kMousePad.readLength);
static_assert(settings::kHeadset.writeLength == st::kStateSize && settings::kMousePad.writeLength == st::kStateSize);

// Gives the first matching index, or nullopt when no code matches.
std::optional<int> EffectOfCode(std::span<const int> codes, uint8_t code) {
  const auto it = std::find(codes.begin(), codes.end(), int{code});
  if (it == codes.end()) return std::nullopt;
  return static_cast<int>(it - codes.begin());
}

}  // namespace

LightState LightStateFromRecord(std::span<const uint8_t> record, std::span<const int> effectCodes,
                                const LightState& previous) {
  // A record shorter than the state is ignored and the previous state returned whole.
  if (record.size() < st::kStateSize) return previous;
  LightState state;
  // All bytes are copied first, so fields not interpreted below keep the device's values.
  std::copy_n(record.begin(), st::kStateSize, state.begin());
  // When no code matches, the effect byte stays as the device sent it.
  if (const auto effect = EffectOfCode(effectCodes, record[st::kEffect]); effect && *effect <= 0xFF)
    state[st::kEffect] = static_cast<uint8_t>(*effect);
  // An out-of-range brightness keeps the previous state's value.
  if (record[st::kBrightness] > st::kMaxLevel) state[st::kBrightness] = previous[st::kBrightness];
  // Speed is reversed as for the keyboard; an out-of-range speed keeps the previous value.
  state[st::kSpeed] = record[st::kSpeed] <= st::kMaxLevel ? static_cast<uint8_t>(st::kMaxLevel - record[st::kSpeed])
                                                          : previous[st::kSpeed];
  return state;
}

LightState RecordFromLightState(const LightState& state, std::span<const int> effectCodes) {
  LightState record = state;
  const size_t effect = state[st::kEffect];
  // An index past the code table, or a code outside 0..255, leaves the effect byte as it is.
  if (effect < effectCodes.size() && effectCodes[effect] >= 0 && effectCodes[effect] <= 0xFF)
    record[st::kEffect] = static_cast<uint8_t>(effectCodes[effect]);
  // The speed is clamped to kMaxLevel before reversing, so the byte never underflows.
  record[st::kSpeed] = static_cast<uint8_t>(st::kMaxLevel - std::min(state[st::kSpeed], st::kMaxLevel));
  return record;
}

void TakeLightInfo(LightState& state, const LightInfoData& info) {
  // Page values are copied without checks; conversion to device codes happens in
  // RecordFromLightState.
  state[st::kEffect] = info.selectItem;
  state[st::kBrightness] = info.light;
  state[st::kSpeed] = info.speed;
  // The direction too: without it a direction the user picks would never reach the device.
  state[st::kDirection] = info.fx;
  state[st::kMultiColour] = info.multiColor;
  state[st::kRed] = info.red;
  state[st::kGreen] = info.green;
  state[st::kBlue] = info.blue;
}

// info arrives by value, so its fields that the state does not hold keep the caller's values.
LightInfoData LightInfoOf(const LightState& state, LightInfoData info) {
  info.selectItem = state[st::kEffect];
  info.light = state[st::kBrightness];
  info.speed = state[st::kSpeed];
  info.fx = state[st::kDirection];
  info.multiColor = state[st::kMultiColour];
  info.red = state[st::kRed];
  info.green = state[st::kGreen];
  info.blue = state[st::kBlue];
  return info;
}

bool CLightStripDriver::ReadDeviceInfo() {
  CDeviceChannel& channel = connection_.Channel();
  if (!channel.IsOpen()) return false;
  std::array<uint8_t, info::kSize> block{};
  // The block is stored only after the session succeeds, so a failed read keeps the earlier device
  // info.
  const SessionResult session = connection_.RunInSession([&] { return ::ReadDeviceInfo(channel, block.data()); });
  if (!session.Succeeded(kSuccess)) return false;
  deviceInfo_ = block;
  hasDeviceInfo_ = true;
  return true;
}

std::optional<std::array<uint8_t, settings::kHeadset.readLength>> CLightStripDriver::ReadRecord() {
  CDeviceChannel& channel = connection_.Channel();
  if (!channel.IsOpen()) return std::nullopt;
  uint8_t active = 0;
  // The active profile is read first because the record's address depends on it.
  if (ReadProfileData(channel, &active, 1, settings::kActiveProfileAddress) != kSuccess) return std::nullopt;
  const uint32_t address = uint32_t{active} * layout_.readStride;
  // The address is the active profile times readStride and must fit in 16 bits; a larger address
  // gives nullopt without a read.
  if (address > 0xFFFF) return std::nullopt;
  std::array<uint8_t, settings::kHeadset.readLength> record{};
  if (ReadProfileData(channel, record.data(), layout_.readLength, static_cast<uint16_t>(address)) != kSuccess)
    return std::nullopt;
  // activeProfile_ changes only after both reads succeed.
  activeProfile_ = active;
  return record;
}

int CLightStripDriver::WriteRecord(int bank, const LightState& record) {
  CDeviceChannel& channel = connection_.Channel();
  // A closed channel, a negative bank or an address past 16 bits answers kNoAnswer without opening
  // a session.
  if (!channel.IsOpen() || bank < 0 || uint32_t(bank) * layout_.writeStride > 0xFFFF) return result::kNoAnswer;
  const auto address = static_cast<uint16_t>(uint32_t(bank) * layout_.writeStride);
  // The static asserts make the headset's and mouse pad's write length equal to the state size.
  const SessionResult session = connection_.RunInSession(
      [&] { return ::WriteProfileData(channel, record.data(), layout_.writeLength, address); });
  // The record is on the device once the write succeeded, whatever EndSession answers.
  return session.begin != kSuccess ? session.begin : session.body;
}

}  // namespace koru
