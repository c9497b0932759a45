#pragma once
// The keyboard on the wire: what the page reads from it and writes to it, over
// the device connection, without any control. It learns the LED layout, keeps
// the settings record as last read (the bytes the program does not interpret
// go back unchanged, and nothing is written before a record was read), writes
// the key tables with their macro slots and the macro image, reads and writes
// the custom light pages and streams host-computed frames.
//
// Used on the user-interface thread only; the synchronisation threads post
// what they decode there.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "devices/core/DeviceConnection.h"
#include "devices/core/KeyboardKeyMaps.h"
#include "devices/core/KeyboardSettingsRecord.h"
#include "devices/core/MacroDownload.h"

class CLightFrame;

namespace koru {

class CKeyboardDriver {
 public:
  explicit CKeyboardDriver(CDeviceConnection& connection) : connection_(connection) {}

  // Device information, block size, the key map and LED positions, then the
  // maps. False (the previous layout kept) when the channel is closed, the
  // keyboard reports more LEDs than a block holds, or a read fails.
  bool ReadLayout();
  bool HasLayout() const { return hasLayout_; }
  int LedCount() const { return ledCount_; }
  const KeyLedMaps& Maps() const { return maps_; }
  std::span<const uint8_t> LedKeyCodes() const { return ledKeyCodes_; }
  size_t MacroCapacity() const;

  // The active onboard profile and its record; the record becomes the copy
  // later writes start from. Empty when the channel is closed or a read failed.
  std::optional<KeyboardRecord> ReadSettings();
  bool HasSettings() const { return hasSettings_; }
  const KeyboardRecord& SettingsCopy() const { return settings_; }
  uint8_t ActiveProfile() const { return activeProfile_; }
  // A profile notification from the keyboard: the active profile and, for
  // the combined code, the state byte of the record.
  void NoteProfileSwitch(uint8_t profile, std::optional<uint8_t> state);

  // Writes the record of onboard profile `bank` built from `values`. 0 without
  // sending anything when no record was read yet (the uninterpreted bytes
  // would be lost) or the channel is closed; otherwise the command result.
  int WriteSettings(int bank, uint8_t activeProfile, const KeyboardPageValues& values,
                    const KeyboardRecordLimits& limits);

  // Both key tables of onboard profile `bank`. 0 while closed, or when the
  // channel's block size no longer matches the layout read (the keyboard
  // changed): the tables would land on the wrong LEDs.
  int WriteKeyTables(int bank, std::span<const KeyListItem> keyList, int macroCount);

  // The macros in slot order.
  MacroDownload DownloadMacros(std::span<const std::vector<MacroEvent>> macros);

  // Custom colours of light page `group`, per key (red, green, blue; keys
  // without an LED read black). Empty when the page could not be read.
  std::optional<std::vector<std::array<uint8_t, 3>>> ReadCustomColours(int group);
  int WriteCustomColours(int group, std::span<const std::array<uint8_t, 3>> keyColours);

  // The lights of `frame` (indexed by key) in frame order, each colour scaled
  // by its level; three bytes per LED.
  std::vector<uint8_t> FrameBytes(const CLightFrame& frame) const;
  int StreamFrame(const CLightFrame& frame);

 private:
  bool IsUsablePage(int group) const;

  CDeviceConnection& connection_;
  std::array<uint8_t, info::kSize> deviceInfo_{};
  int ledCount_ = 0;
  std::vector<uint8_t> ledKeyCodes_;
  std::vector<uint8_t> ledFramePos_;
  KeyLedMaps maps_;
  bool hasLayout_ = false;
  KeyboardRecord settings_{};
  bool hasSettings_ = false;
  uint8_t activeProfile_ = 0;
};

}  // namespace koru
