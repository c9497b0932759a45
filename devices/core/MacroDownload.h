#pragma once
// Sending a device its macro image: the keyboard's and the mouse's macros
// go the same way, the mouse's behind its wireless link check.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "devices/core/DeviceConnection.h"
#include "devices/core/MacroImage.h"
#include "protocol/DeviceLayouts.h"

namespace koru {

// What a download did.
struct MacroDownload {
  enum class Outcome {
    NothingNeeded,  // no macro is used
    Sent,
    NotSent,   // the channel is closed, the link is down, or a command failed
    TooLarge,  // excessEvents says how many events to remove
    NoMemory,  // the device reports no macro memory
  };
  Outcome outcome = Outcome::NothingNeeded;
  int excessEvents = 0;
  bool operator==(const MacroDownload&) const = default;
};

// Asked before each command; false ends the sequence (the session begun is still ended).
using LinkCheck = std::function<bool()>;

// Reads the device information (kept in `deviceInfo`) for the macro memory,
// then sends the image of `macros` in slot order.
MacroDownload SendMacroImage(CDeviceConnection& connection, std::span<const std::vector<MacroEvent>> macros,
                             std::array<uint8_t, info::kSize>& deviceInfo, const LinkCheck& linkUp = {});

}  // namespace koru
