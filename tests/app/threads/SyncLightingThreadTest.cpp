/*
 * Runs the sync lighting loop on its own thread over stub pages and checks three things: which
 * pages get the colour, when the loop takes a step, and that a stop ends it. Wake rouses the loop
 * without ending it, and Signal makes Run return so the thread can be joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/DevicePageLists.h"
#include "app/SyncLightingThread.h"
#include "tests/app/StubDevicePage.h"
#include "tests/support/WaitUntil.h"

namespace {

TEST(SyncLightingThread, MembersGetTheStaticColourAndOthersNothing) {
  StubDevicePage keyboard{1};
  StubDevicePage mouse{2};
  StubDevicePage closedPad{3, false};
  CDevicePageLists pages;
  pages.Add(&keyboard);
  pages.Add(&mouse);
  pages.Add(&closedPad);
  CSyncLightingSettingsStore settings;
  SyncLightingSettings s;
  s.type = int(SyncEffect::Static);
  s.brightness = 4;
  s.green = 0x80;
  settings.Set(s);

  // Only the keyboard and the closed pad join here, and the closed pad must still get nothing.
  keyboard.SetSyncLighting(true);
  closedPad.SetSyncLighting(true);
  CSyncLightingThread body(pages, settings);
  koru::StopEvent stop;
  std::thread thread([&] { body.Run(stop); });

  EXPECT_TRUE(koru::test::WaitUntil([&] { return keyboard.SyncColourCount() > 0; }));
  // The static colour with green 0x80 is expected to reach the page as 0xFF008000.
  EXPECT_EQ(keyboard.SyncColour(), 0xFF008000u);
  // A page that joins later gets the colour without waiting for the next repeat.
  mouse.SetSyncLighting(true);
  // Wake only rouses the loop, so the mouse that joined just above is served at once rather than
  // at the next repeat.
  stop.Wake();
  EXPECT_TRUE(koru::test::WaitUntil([&] { return mouse.SyncColourCount() > 0; }));
  EXPECT_EQ(mouse.SyncColour(), 0xFF008000u);
  EXPECT_EQ(closedPad.SyncColourCount(), 0);

  stop.Signal();
  thread.join();
}

TEST(SyncLightingThread, WithoutMembersItSleepsAndStopsAtOnce) {
  StubDevicePage keyboard{1};
  CDevicePageLists pages;
  pages.Add(&keyboard);
  CSyncLightingSettingsStore settings;
  CSyncLightingThread body(pages, settings);
  koru::StopEvent stop;
  std::thread thread([&] { body.Run(stop); });
  stop.Signal();
  thread.join();
  // With no member page the loop takes no step before the stop arrives.
  EXPECT_EQ(body.StepsTaken(), 0u);
  EXPECT_EQ(keyboard.SyncColourCount(), 0);
}

TEST(SyncLightingThread, StepsFollowTheClockNotTheLoop) {
  // A clock that stands still: after the first step no further step is due,
  // however often the loop wakes.
  StubDevicePage mouse{2};
  mouse.SetSyncLighting(true);
  CDevicePageLists pages;
  pages.Add(&mouse);
  CSyncLightingSettingsStore settings;
  SyncLightingSettings s;
  s.type = int(SyncEffect::Spectrum);
  s.speed = 4;
  settings.Set(s);
  std::atomic<std::uint64_t> now{100};
  // The injected clock stands in for real time, so a step is due only when `now` moves, however
  // often Wake is called.
  CSyncLightingThread body(pages, settings, [&] { return now.load(); });
  koru::StopEvent stop;
  std::thread thread([&] { body.Run(stop); });
  EXPECT_TRUE(koru::test::WaitUntil([&] { return body.StepsTaken() == 1; }));
  for (int i = 0; i < 20; ++i) stop.Wake();
  EXPECT_EQ(body.StepsTaken(), 1u);
  now = 102;  // one 2 ms tick: the next step
  stop.Wake();
  EXPECT_TRUE(koru::test::WaitUntil([&] { return body.StepsTaken() == 2; }));
  stop.Signal();
  thread.join();
}

}  // namespace
