#pragma once
// The mouse's 71-byte settings record, to and from the page's values. Unlike
// the keyboard's, the record is built afresh for every write: the mouse keeps
// nothing in it that the program does not set.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "profiles/ProfileRecords.h"
#include "protocol/DeviceLayouts.h"

namespace koru {

using MouseRecord = std::array<uint8_t, settings::kMouse.readLength>;

struct MouseScreen {
  uint8_t flag = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

struct MouseRecordValues {
  LightInfoData light;
  std::vector<DpiStage> stages;  // at most five are written; missing ones are zero
  int activeStage = 0;
  MouseSystemStages system;
  std::vector<CorrectItem> correct;
};

// effectCodes: the device's code of each effect, by effect index.
MouseRecord WriteMouseRecord(const MouseRecordValues& values, uint8_t activeProfile, const MouseScreen& screen,
                             std::span<const int> effectCodes);

// What the record gives back: the lighting (a value the program does not know
// keeps the current one) and the active stage (kept when beyond `stageCount`).
struct MouseRecordReading {
  LightInfoData light;
  int activeStage = 0;
};
void ReadMouseRecord(const MouseRecord& record, std::span<const int> effectCodes, int stageCount,
                     MouseRecordReading& values);

}  // namespace koru
