#pragma once
// The mouse pad and the headset on the wire: both keep a 21-byte light state
// in a settings record they read at profile x 40 and write at bank x 64 (the
// layouts in protocol/DeviceLayouts.h). The state holds the page's effect
// index, not the device's code, and the speed as the page counts it; the
// translations happen on reading and writing only, so the state itself is
// never changed by a write. The bytes after the colour go back as they were read.
//
// Used on the user-interface thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/core/DeviceConnection.h"
#include "profiles/ProfileRecords.h"
#include "protocol/DeviceLayouts.h"

namespace koru {

using LightState = std::array<uint8_t, settings::strip::kStateSize>;

// Device to page: the first 21 bytes of `record` with the effect code turned
// into the effect index (a code without an effect stays as read) and the
// speed counted up again. A brightness or speed out of range keeps
// `previous`'s, and a record too short changes nothing.
LightState LightStateFromRecord(std::span<const uint8_t> record, std::span<const int> effectCodes,
                                const LightState& previous);
// Page to device: the state with the effect's code (an effect without a code
// goes as it is) and the speed stored as 4 - speed.
LightState RecordFromLightState(const LightState& state, std::span<const int> effectCodes);

// The lighting record's effect, brightness, speed, direction, multicolour and
// colour into the state, and back into a record (its other fields kept).
void TakeLightInfo(LightState& state, const LightInfoData& info);
LightInfoData LightInfoOf(const LightState& state, LightInfoData info);

class CLightStripDriver {
 public:
  CLightStripDriver(CDeviceConnection& connection, const settings::RecordLayout& layout)
      : connection_(connection), layout_(layout) {}

  // The information block inside a session. False when closed or it failed.
  bool ReadDeviceInfo();
  bool HasDeviceInfo() const { return hasDeviceInfo_; }
  const std::array<uint8_t, info::kSize>& DeviceInfo() const { return deviceInfo_; }

  // The active profile and its record (readLength bytes at profile x
  // readStride). Empty when the channel is closed or a read failed; the
  // active profile is then the one last read.
  std::optional<std::array<uint8_t, settings::kHeadset.readLength>> ReadRecord();
  uint8_t ActiveProfile() const { return activeProfile_; }

  // `record` (writeLength bytes) at bank x writeStride inside a session. 0
  // without sending anything while closed or for a bank the address cannot
  // reach; otherwise BeginSession's result when it failed, else the write's.
  int WriteRecord(int bank, const LightState& record);

 private:
  CDeviceConnection& connection_;
  settings::RecordLayout layout_;
  std::array<uint8_t, info::kSize> deviceInfo_{};
  bool hasDeviceInfo_ = false;
  uint8_t activeProfile_ = 0;
};

}  // namespace koru
