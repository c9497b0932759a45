#pragma once
// The mouse on the wire: its buttons, its settings record, the macro and
// recoil images. Through the receiver every step first asks whether the link
// reaches the mouse and the sequence stops when it does not; a session begun
// is always ended. Used on the user-interface thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "devices/core/DeviceConnection.h"
#include "devices/core/DpiScale.h"
#include "devices/core/MacroDownload.h"
#include "devices/core/MouseButtonMap.h"
#include "devices/core/MouseSettingsRecord.h"

namespace koru {

// The recoil image: four patterns, each at most this many events.
inline constexpr int kShootPatterns = 4;
inline constexpr size_t kMaxShootEvents = 180;

enum class ShootDownload {
  Sent,
  NotSent,   // the channel is closed, the link is down, or a command failed
  TooLong,   // a pattern has more than kMaxShootEvents events
  TooLarge,  // the image does not fit the mouse's recoil memory
};

class CMouseDriver {
 public:
  explicit CMouseDriver(CDeviceConnection& connection) : connection_(connection) {}

  // Device information, block size and button codes, then the button map.
  // False (the previous map kept) when closed, the link is down, the mouse
  // reports more buttons than a block holds, or a read fails.
  bool ReadLayout();
  bool HasLayout() const { return hasLayout_; }
  int ButtonCount() const { return buttonCount_; }
  const MouseButtonPositions& Positions() const { return positions_; }
  std::span<const uint8_t> ButtonCodes() const { return buttonCodes_; }
  const DpiScale& Dpi() const { return dpi_; }

  // The active onboard profile and its record. Empty when closed, the link is
  // down or a read failed.
  std::optional<MouseRecord> ReadSettings();
  const MouseRecord& SettingsCopy() const { return settings_; }
  uint8_t ActiveProfile() const { return activeProfile_; }
  // A notification: the onboard profile and, with the combined code, the stage.
  void NoteProfileSwitch(uint8_t profile, std::optional<uint8_t> stage);

  // 1 when all three commands went; 0 when closed or the link went down.
  int WriteSettings(int bank, const MouseRecordValues& values, uint8_t activeProfile, const MouseScreen& screen,
                    std::span<const int> effectCodes);
  // The button table of bank `bank` (any but 0 is refused with -201 by the command).
  int WriteButtons(int bank, std::span<const KeyListItem> keyList, int macroCount);
  MacroDownload DownloadMacros(std::span<const std::vector<MacroEvent>> macros);
  ShootDownload DownloadShootPatterns(std::span<const std::vector<MacroEvent>, kShootPatterns> patterns);

  // True by cable; through the receiver, whether the link reaches the mouse.
  bool LinkUp();

 private:
  CDeviceConnection& connection_;
  std::array<uint8_t, info::kSize> deviceInfo_{};
  int buttonCount_ = 0;
  std::vector<uint8_t> buttonCodes_;
  MouseButtonPositions positions_ = MapMouseButtons({});
  DpiScale dpi_;
  bool hasLayout_ = false;
  MouseRecord settings_{};
  uint8_t activeProfile_ = 0;
};

}  // namespace koru
