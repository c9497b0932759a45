/*
 * Drives the mouse through a shared connection. ReadLayout caches device information, the button
 * codes and the map built from them, and WriteButtons refuses to run unless that cache exists and
 * still matches the mouse. Each operation first checks LinkUp. Writes go through RunInSession with
 * the check repeated inside the body, so a lost link ends the body with kLinkDown. ReadSettings
 * records the active profile, which NoteProfileSwitch later updates from notifications without
 * touching the wire.
 */
#include "devices/core/MouseDriver.h"

#include "protocol/DeviceCommands.h"

namespace koru {
namespace {

constexpr int kSuccess = result::kSuccess;
namespace ms = settings::mouse;

}  // namespace

bool CMouseDriver::LinkUp() {
  if (!connection_.Channel().IsOpen()) return false;
  // By cable an open channel is enough; in receiver mode the wireless link is queried on every
  // call.
  return !connection_.IsReceiverMode() || QueryWirelessLink(connection_.Channel());
}

bool CMouseDriver::ReadLayout() {
  CDeviceChannel& channel = connection_.Channel();
  if (!LinkUp()) return false;
  std::array<uint8_t, info::kSize> deviceInfo{};
  std::vector<uint8_t> codes;
  const SessionResult session = connection_.RunInSession([&] {
    if (!LinkUp()) return result::kLinkDown;
    if (const int r = ReadDeviceInfo(channel, deviceInfo.data()); r != kSuccess) return r;
    const int buttons = deviceInfo[info::kKeyCount];
    // The block must hold 3 bytes per button, e.g. 33 for 11 buttons; if the size is refused, no
    // codes are read.
    if (!channel.SetBlockSize(static_cast<uint16_t>(buttons * 3))) return result::kNoAnswer;
    codes.assign(size_t(buttons) * 3, 0);
    // A mouse reporting no buttons ends successfully with an empty code list and no key-map read.
    if (buttons == 0) return kSuccess;
    if (!LinkUp()) return result::kLinkDown;
    return ReadKeyMap(channel, codes.data());
  });
  // Both the session start and the body must succeed; otherwise every cached field keeps its
  // previous value, because the locals are only copied after this point.
  if (session.begin != kSuccess || session.body != kSuccess) return false;
  deviceInfo_ = deviceInfo;
  buttonCount_ = deviceInfo[info::kKeyCount];
  buttonCodes_ = std::move(codes);
  positions_ = MapMouseButtons(buttonCodes_);
  dpi_ = DpiScale::FromDeviceInfo(deviceInfo_);
  hasLayout_ = true;
  return true;
}

std::optional<MouseRecord> CMouseDriver::ReadSettings() {
  CDeviceChannel& channel = connection_.Channel();
  if (!LinkUp()) return std::nullopt;
  uint8_t active = 0;
  if (ReadProfileData(channel, &active, 1, settings::kActiveProfileAddress) != kSuccess) return std::nullopt;
  // The record of a profile beyond 16 bits of address does not exist.
  if (size_t{active} * settings::kMouse.readStride + settings::kMouse.readLength > 0xFFFF) return std::nullopt;
  MouseRecord record{};
  // The record is read at the active profile times the read stride, the address range checked just
  // above.
  if (!LinkUp() || ReadProfileData(channel, record.data(), record.size(),
                                   static_cast<uint16_t>(active * settings::kMouse.readStride)) != kSuccess)
    return std::nullopt;
  // The profile byte from the separate read replaces whatever the record holds there.
  record[ms::kActiveProfile] = active;
  activeProfile_ = active;
  settings_ = record;
  // Only the kept copy has this byte cleared; the returned record keeps the value that was read.
  settings_[ms::kCleared] = 0;
  return record;
}

void CMouseDriver::NoteProfileSwitch(uint8_t profile, std::optional<uint8_t> stage) {
  activeProfile_ = profile;
  if (stage) settings_[ms::kActiveStage] = *stage;
}

int CMouseDriver::WriteSettings(int bank, const MouseRecordValues& values, uint8_t activeProfile,
                                const MouseScreen& screen, std::span<const int> effectCodes) {
  CDeviceChannel& channel = connection_.Channel();
  // A negative bank, or one whose record would end beyond 16-bit addressing, is refused before the
  // link is touched.
  if (bank < 0 || size_t(bank) * settings::kMouse.writeStride + settings::kMouse.writeLength > 0xFFFF) return 0;
  if (!LinkUp()) return 0;
  const MouseRecord record = WriteMouseRecord(values, activeProfile, screen, effectCodes);
  const SessionResult session = connection_.RunInSession([&] {
    if (!LinkUp()) return result::kLinkDown;
    return ::WriteProfileData(channel, record.data(), settings::kMouse.writeLength,
                              static_cast<uint16_t>(bank * settings::kMouse.writeStride));
  });
  // A failure of either the session start or the write collapses to 0.
  return session.Succeeded(kSuccess) ? kSuccess : 0;
}

int CMouseDriver::WriteButtons(int bank, std::span<const KeyListItem> keyList, int macroCount) {
  CDeviceChannel& channel = connection_.Channel();
  if (!LinkUp()) return 0;
  // The table starts from the codes the mouse reports now.
  std::array<uint8_t, info::kSize> deviceInfo{};
  if (ReadDeviceInfo(channel, deviceInfo.data()) != kSuccess) return 0;
  // The cached layout must still match: it was read, the button count is unchanged and codes are
  // present.
  if (!hasLayout_ || deviceInfo[info::kKeyCount] != buttonCount_ || buttonCodes_.empty()) return 0;
  // The block size set by ReadLayout must still equal the cached table length.
  if (channel.GetBlockSize() != buttonCodes_.size()) return 0;
  const std::vector<uint8_t> table = BuildMouseButtonTable(buttonCodes_, positions_, keyList, macroCount);
  if (!LinkUp()) return 0;
  const SessionResult session = connection_.RunInSession([&] {
    if (!LinkUp()) return result::kLinkDown;
    return ::WriteKeyMap(channel, table.data(), static_cast<unsigned>(bank));
  });
  // A failed session start is returned as its own code; otherwise the key-map write's result is
  // returned.
  if (session.begin != kSuccess) return session.begin;
  return session.body;
}

MacroDownload CMouseDriver::DownloadMacros(std::span<const std::vector<MacroEvent>> macros) {
  // LinkUp is passed as the check, so the download stops when the receiver loses the mouse;
  // deviceInfo_ is refreshed by the read inside.
  return SendMacroImage(connection_, macros, deviceInfo_, [this] { return LinkUp(); });
}

ShootDownload CMouseDriver::DownloadShootPatterns(std::span<const std::vector<MacroEvent>, kShootPatterns> patterns) {
  // Both the per-pattern limit and the total size are checked before any device traffic.
  for (const auto& events : patterns)
    if (events.size() > kMaxShootEvents) return ShootDownload::TooLong;
  std::vector<size_t> counts;
  for (const auto& events : patterns) counts.push_back(events.size());
  if (MacroImageLength(counts) > memory::kShootImageCapacity) return ShootDownload::TooLarge;
  CDeviceChannel& channel = connection_.Channel();
  if (!LinkUp()) return ShootDownload::NotSent;
  std::array<uint8_t, info::kSize> deviceInfo{};
  if (ReadDeviceInfo(channel, deviceInfo.data()) != kSuccess) return ShootDownload::NotSent;
  deviceInfo_ = deviceInfo;
  const std::vector<uint8_t> image = BuildMacroImage(patterns);
  // An empty image means its length did not fit 16 bits.
  if (image.empty()) return ShootDownload::TooLarge;
  if (!LinkUp()) return ShootDownload::NotSent;
  const SessionResult session = connection_.RunInSession([&] {
    if (!LinkUp()) return result::kLinkDown;
    return ::WriteShootData(channel, image.data(), image.size());
  });
  return session.Succeeded(kSuccess) ? ShootDownload::Sent : ShootDownload::NotSent;
}

}  // namespace koru
