/*
 * Sends a device its macro image after a fixed series of checks. An empty list needs nothing.
 * Otherwise the channel and link come first, then a fresh device-information read whose macro-unit
 * count sets the capacity, then a size check, and only then is the image built and written inside
 * a session. The link check runs again before the session and inside it, so a link lost part-way
 * gives NotSent.
 */
#include "devices/core/MacroDownload.h"

#include "protocol/DeviceCommands.h"

namespace koru {

MacroDownload SendMacroImage(CDeviceConnection& connection, std::span<const std::vector<MacroEvent>> macros,
                             std::array<uint8_t, info::kSize>& deviceInfo, const LinkCheck& linkUp) {
  using Outcome = MacroDownload::Outcome;
  if (macros.empty()) return {Outcome::NothingNeeded};
  CDeviceChannel& channel = connection.Channel();
  const auto up = [&linkUp] { return !linkUp || linkUp(); };
  if (!channel.IsOpen() || !up()) return {Outcome::NotSent};
  std::array<uint8_t, info::kSize> read{};
  if (ReadDeviceInfo(channel, read.data()) != result::kSuccess) return {Outcome::NotSent};
  // The caller's copy is updated once the read succeeds, even when a later step ends the download.
  deviceInfo = read;
  // Capacity in bytes is the reported unit count times the bytes per unit; size_t{} widens the
  // byte before the multiplication.
  const size_t capacity = size_t{read[info::kMacroUnits]} * info::kMacroUnitBytes;
  if (capacity == 0) return {Outcome::NoMemory};
  std::vector<size_t> counts;
  for (const auto& events : macros) counts.push_back(events.size());
  // Measured from event counts alone, so an image that would not fit is never built.
  if (const int excess = ExcessMacroEvents(MacroImageLength(counts), capacity); excess > 0)
    return {Outcome::TooLarge, excess};
  const std::vector<uint8_t> image = BuildMacroImage(macros);
  if (!up()) return {Outcome::NotSent};
  const SessionResult session = connection.RunInSession([&] {
    if (!up()) return result::kLinkDown;
    return ::WriteMacroData(channel, image.data(), image.size());
  });
  return {session.Succeeded(result::kSuccess) ? Outcome::Sent : Outcome::NotSent};
}

}  // namespace koru
