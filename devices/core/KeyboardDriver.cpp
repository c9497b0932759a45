/*
 * Implements the keyboard driver's reads and writes over the shared device connection's channel.
 * ReadLayout must succeed before key tables, custom pages or frames can be written. It fills the
 * LED key codes, frame positions and key↔LED maps those operations index with. ReadSettings must
 * succeed before WriteSettings, which rebuilds a record from the stored copy. Multi-command
 * operations run inside the connection's session bracket.
 */
#include "devices/core/KeyboardDriver.h"

#include "devices/core/LightFrame.h"
#include "protocol/DeviceCommands.h"

namespace koru {
namespace {

constexpr int kSuccess = result::kSuccess;

// Each profile's record lies readStride bytes after the previous one, starting at address 0.
int RecordAddress(int profile) { return profile * settings::kKeyboard.readStride; }

}  // namespace

bool CKeyboardDriver::ReadLayout() {
  CDeviceChannel& channel = connection_.Channel();
  if (!channel.IsOpen()) return false;
  std::array<uint8_t, info::kSize> deviceInfo{};
  std::vector<uint8_t> codes;
  std::vector<uint8_t> positions;
  // Results are collected in locals and only moved into the members after every read succeeds, so
  // a failure leaves the previous layout intact.
  const SessionResult session = connection_.RunInSession([&] {
    if (const int r = ReadDeviceInfo(channel, deviceInfo.data()); r != kSuccess) return r;
    const int leds = deviceInfo[info::kKeyCount];
    // The block is sized to hold the whole key map, LED count × kKeyCodeBytes; the channel
    // refusing that size ends the read.
    if (!channel.SetBlockSize(static_cast<uint16_t>(leds * kKeyCodeBytes))) return result::kNoAnswer;
    codes.assign(size_t(leds) * kKeyCodeBytes, 0);
    positions.assign(size_t(leds), 0);
    // With no LEDs the layout is accepted with empty tables and nothing more is read.
    if (leds == 0) return kSuccess;
    if (const int r = ReadKeyMap(channel, codes.data()); r != kSuccess) return r;
    return ReadKeyMapExtra(channel, positions.data());
  });
  if (session.begin != kSuccess || session.body != kSuccess) return false;
  deviceInfo_ = deviceInfo;
  ledCount_ = deviceInfo[info::kKeyCount];
  ledKeyCodes_ = std::move(codes);
  ledFramePos_ = std::move(positions);
  maps_ = KeyLedMaps::Build(ledKeyCodes_, ledFramePos_);
  hasLayout_ = true;
  return true;
}

size_t CKeyboardDriver::MacroCapacity() const { return size_t{deviceInfo_[info::kMacroUnits]} * info::kMacroUnitBytes; }

std::optional<KeyboardRecord> CKeyboardDriver::ReadSettings() {
  CDeviceChannel& channel = connection_.Channel();
  if (!channel.IsOpen()) return std::nullopt;
  uint8_t active = 0;
  // The active profile is read first because the record's address is computed from it.
  if (ReadProfileData(channel, &active, 1, settings::kActiveProfileAddress) != kSuccess) return std::nullopt;
  KeyboardRecord record{};
  if (ReadProfileData(channel, record.data(), record.size(), static_cast<uint16_t>(RecordAddress(active))) != kSuccess)
    return std::nullopt;
  record[settings::keyboard::kActiveProfile] = active;
  activeProfile_ = active;
  settings_ = record;
  // Only the stored copy has kCleared zeroed; the caller gets the record as read, with the active
  // profile filled in.
  settings_[settings::keyboard::kCleared] = 0;
  hasSettings_ = true;
  return record;
}

void CKeyboardDriver::NoteProfileSwitch(uint8_t profile, std::optional<uint8_t> state) {
  activeProfile_ = profile;
  if (state) settings_[settings::keyboard::kState] = *state;
}

int CKeyboardDriver::WriteSettings(int bank, uint8_t activeProfile, const KeyboardPageValues& values,
                                   const KeyboardRecordLimits& limits) {
  CDeviceChannel& channel = connection_.Channel();
  if (!hasSettings_ || !channel.IsOpen() || bank < 0) return result::kNoAnswer;
  // The new record starts from the last record read, so the bytes the values do not cover go back
  // unchanged.
  const KeyboardRecord record = WriteKeyboardRecord(settings_, values, activeProfile, limits);
  const SessionResult session = connection_.RunInSession([&] {
    return ::WriteProfileData(channel, record.data(), settings::kKeyboard.writeLength,
                              static_cast<uint16_t>(bank * settings::kKeyboard.writeStride));
  });
  // A failed begin is reported ahead of the body's result; the stored copy changes only after a
  // successful write.
  if (!session.Succeeded(kSuccess)) return session.begin != kSuccess ? session.begin : session.body;
  settings_ = record;
  return kSuccess;
}

int CKeyboardDriver::WriteKeyTables(int bank, std::span<const KeyListItem> keyList, int macroCount) {
  CDeviceChannel& channel = connection_.Channel();
  if (!channel.IsOpen() || !hasLayout_) return result::kNoAnswer;
  // Block size equals the key-code table size only while the layout read still matches the
  // connected keyboard.
  if (channel.GetBlockSize() != ledKeyCodes_.size() || ledKeyCodes_.empty()) return result::kNoAnswer;
  const KeyTables tables = BuildKeyTables(ledKeyCodes_, maps_, keyList, macroCount);
  const SessionResult session = connection_.RunInSession([&] {
    if (const int r = ::WriteKeyMap(channel, tables.normal.data(), static_cast<unsigned>(bank)); r != kSuccess)
      return r;
    return ::WriteKeyMapLayer2(channel, tables.fn.data(), static_cast<unsigned>(bank));
  });
  if (session.begin != kSuccess) return session.begin;
  return session.body;
}

MacroDownload CKeyboardDriver::DownloadMacros(std::span<const std::vector<MacroEvent>> macros) {
  return SendMacroImage(connection_, macros, deviceInfo_);
}

bool CKeyboardDriver::IsUsablePage(int group) const {
  return hasLayout_ && ledCount_ > 0 && group >= 0 && group < kMaxCustomGroups;
}

std::optional<std::vector<std::array<uint8_t, 3>>> CKeyboardDriver::ReadCustomColours(int group) {
  CDeviceChannel& channel = connection_.Channel();
  if (!channel.IsOpen() || !IsUsablePage(group)) return std::nullopt;
  // Three bytes per LED position; position p's colour starts at byte 3p.
  std::vector<uint8_t> page(size_t(ledCount_) * kKeyCodeBytes);
  if (::ReadLightPage(channel, page.data(), page.size(), static_cast<unsigned>(group), memory::kLightPageSize) !=
      kSuccess)
    return std::nullopt;
  std::vector<std::array<uint8_t, 3>> colours(keys::kKeyboardRows, {0, 0, 0});
  for (size_t key = 0; key < colours.size(); ++key) {
    const uint8_t position = maps_.keyToFrame[key];
    if (position == kNoLed) continue;
    const uint8_t* c = &page[size_t{position} * 3];
    colours[key] = {c[0], c[1], c[2]};
  }
  return colours;
}

int CKeyboardDriver::WriteCustomColours(int group, std::span<const std::array<uint8_t, 3>> keyColours) {
  CDeviceChannel& channel = connection_.Channel();
  if (!channel.IsOpen() || !IsUsablePage(group)) return result::kNoAnswer;
  std::vector<uint8_t> page(size_t(ledCount_) * kKeyCodeBytes, 0);
  // Keys beyond either the given colours or the map are ignored, and LEDs without a key stay
  // black.
  for (size_t key = 0; key < keyColours.size() && key < maps_.keyToFrame.size(); ++key) {
    const uint8_t position = maps_.keyToFrame[key];
    if (position == kNoLed) continue;
    std::copy(keyColours[key].begin(), keyColours[key].end(), page.begin() + size_t{position} * 3);
  }
  return ::WriteLightPage(channel, page.data(), page.size(), static_cast<unsigned>(group), memory::kLightPageSize);
}

std::vector<uint8_t> CKeyboardDriver::FrameBytes(const CLightFrame& frame) const {
  std::vector<uint8_t> bytes(size_t(ledCount_) * 3, 0);
  // Walks the frame by key index through keyToFrame, so frame entries for keys without an LED are
  // dropped.
  for (int key = 0; key < keys::kKeyboardRows; ++key) {
    const uint8_t position = maps_.keyToFrame[static_cast<size_t>(key)];
    if (position == kNoLed) continue;
    const LightFrameEntry e = frame.Get(key);
    uint8_t* out = &bytes[size_t{position} * 3];
    // Example: red 255 at level 128 becomes 32640 / 256 = 127.
    out[0] = static_cast<uint8_t>(e.red * e.level / 256);
    out[1] = static_cast<uint8_t>(e.green * e.level / 256);
    out[2] = static_cast<uint8_t>(e.blue * e.level / 256);
  }
  return bytes;
}

int CKeyboardDriver::StreamFrame(const CLightFrame& frame) {
  CDeviceChannel& channel = connection_.Channel();
  // Without a layout the LED positions are unknown, so nothing is streamed.
  if (!channel.IsOpen() || !hasLayout_ || ledCount_ == 0) return result::kNoAnswer;
  const std::vector<uint8_t> bytes = FrameBytes(frame);
  return ::StreamLightFrame(channel, bytes.data(), bytes.size());
}

}  // namespace koru
