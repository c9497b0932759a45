/*
 * Checks how the desktop session kind is read from environment variables and which global capture
 * source the factory builds for each kind. The environment is passed in as a lookup function, so
 * each case feeds a map and never touches the process environment.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/input/GlobalCaptureSource.h"

namespace koru::input {
namespace {

TEST(DesktopSession, ComesFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    DesktopSession session;
  };
  const Case cases[] = {
      {{}, DesktopSession::None},
      {{{"DISPLAY", ":0"}}, DesktopSession::X11},
      {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, DesktopSession::X11},
      // XWayland's DISPLAY does not make it X11: its raw events miss what Wayland clients get.
      {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, DesktopSession::Wayland},
      {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}}, DesktopSession::Wayland},
      {{{"DISPLAY", ""}}, DesktopSession::None},
      {{{"XDG_SESSION_TYPE", "tty"}}, DesktopSession::None},
  };
  for (const Case& c : cases) {
    // The lookup returns null for an absent name. That keeps an empty DISPLAY (present but "")
    // separate from a missing one, though both give None.
    const DesktopSession session = DesktopSessionOf([&](const char* name) -> const char* {
      auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(session, c.session) << c.env.size();
  }
}

TEST(GlobalCaptureSource, WaylandReadsEventNodesOnlyWhenTheUserOptedIn) {
  const UiPoster poster = [](std::function<void()>) {};
  std::string why;
  // Without the opt-in flag, Wayland gets no source and a reason. With the flag it gets an evdev
  // source that does not hear the app's own window.
  EXPECT_EQ(MakeGlobalCaptureSource(DesktopSession::Wayland, poster, {}, false, why), nullptr);
  EXPECT_FALSE(why.empty());

  auto evdev = MakeGlobalCaptureSource(DesktopSession::Wayland, poster, {}, true, why);
  ASSERT_NE(evdev, nullptr);
  // why held text from the failed call above, so its being empty here shows the factory clears it
  // on success.
  EXPECT_TRUE(why.empty());
  EXPECT_FALSE(evdev->HearsOwnWindow());

  auto x11 = MakeGlobalCaptureSource(DesktopSession::X11, poster, {}, true, why);
  ASSERT_NE(x11, nullptr);
  EXPECT_TRUE(x11->HearsOwnWindow());

  // The opt-in flag does not help without a desktop session: None still fails with a reason.
  EXPECT_EQ(MakeGlobalCaptureSource(DesktopSession::None, poster, {}, true, why), nullptr);
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace koru::input
