#pragma once
// Which global source recording uses on this desktop. On X11 the XInput 2
// source needs nothing from the user. On Wayland no client may hear the
// desktop's input, so only the opt-in evdev reader (the maker's devices,
// with the optional udev rule) can record outside our window.
#include <functional>
#include <memory>
#include <string>

#include "platform/input/CaptureEvent.h"
#include "platform/input/EvdevCaptureSource.h"

namespace koru::input {

enum class DesktopSession { None, X11, Wayland };

// From the environment (`lookup` stands in for getenv): WAYLAND_DISPLAY, or
// XDG_SESSION_TYPE "wayland", is Wayland even where DISPLAY names XWayland
// (raw events there carry only what X clients receive); else DISPLAY is X11.
DesktopSession DesktopSessionOf(const std::function<const char*(const char*)>& lookup);
DesktopSession CurrentDesktopSession();

// The global source for `session`, or nullptr with the reason in `whyNone`
// (no desktop; Wayland without the user's opt-in).
std::unique_ptr<ICaptureSource> MakeGlobalCaptureSource(DesktopSession session, UiPoster poster,
                                                        UsbProductList products, bool evdevOptIn, std::string& whyNone);

}  // namespace koru::input
