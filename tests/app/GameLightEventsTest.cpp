#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/GameLightEvents.h"
#include "tests/app/StubDevicePage.h"

namespace {

// One window timer on a virtual clock: arming again restarts it.
class GameEventFixture : public ::testing::Test {
 protected:
  GameEventFixture()
      : events(
            [this](unsigned id, unsigned ms) {
              EXPECT_EQ(id, CGameLightEvents::kRestoreTimerId);
              EXPECT_GT(ms, 0u);
              restoreDue = now + ms;
            },
            [this] { return now; }) {
    mouse.light.selectItem = 2;
    mouse.SetSyncLighting(true);
  }

  void Event(std::uint64_t step, std::int64_t effect) { events.OnGameEvent(selected, step, effect, screen); }
  // Fires the timer at each time it comes due up to t.
  void AdvanceTo(std::uint64_t t) {
    while (restoreDue && *restoreDue <= t) {
      now = *restoreDue;
      restoreDue.reset();
      events.OnRestoreTimer(selected, screen);
    }
    now = t;
  }
  int Count(const std::string& call) const { return int(std::count(mouse.calls.begin(), mouse.calls.end(), call)); }

  std::uint64_t now = 0;
  std::optional<std::uint64_t> restoreDue;
  StubDevicePage mouse{2};
  IDevicePage* selected = &mouse;
  ScreenSize screen{2560, 1440};
  CGameLightEvents events;
};

TEST_F(GameEventFixture, StepZeroShowsTheEffectUntilFiveSecondsAfterTheLastEvent) {
  Event(0, 3);
  EXPECT_EQ(mouse.light.selectItem, 3);
  EXPECT_EQ(mouse.light.oldLedMode, 2);
  EXPECT_EQ(mouse.panelEffect, 3);
  EXPECT_FALSE(mouse.IsSyncLighting());
  EXPECT_EQ(mouse.calls.back(), "WriteDeviceSettings 0 0 1 2560x1440");

  AdvanceTo(3000);
  Event(1, 4);  // a later step changes the effect but keeps the one to restore
  EXPECT_EQ(mouse.light.selectItem, 4);
  EXPECT_EQ(mouse.light.oldLedMode, 2);
  AdvanceTo(7999);
  EXPECT_EQ(mouse.light.selectItem, 4);
  AdvanceTo(8000);
  EXPECT_EQ(mouse.light.selectItem, 2);
  EXPECT_EQ(mouse.panelEffect, 2);
  EXPECT_FALSE(restoreDue);
}

TEST_F(GameEventFixture, StepThreeOnlyRestartsTheFiveSeconds) {
  Event(0, 3);
  AdvanceTo(4000);
  mouse.calls.clear();
  Event(3, 7);
  EXPECT_TRUE(mouse.calls.empty());
  EXPECT_EQ(mouse.light.selectItem, 3);
  AdvanceTo(5000);  // the first event's five seconds have passed
  EXPECT_EQ(mouse.light.selectItem, 3);
  AdvanceTo(9000);
  EXPECT_EQ(mouse.light.selectItem, 2);
}

TEST_F(GameEventFixture, RememberedEffectIsOneForZeroAndForNumbersAboveTwenty) {
  // Events a change interval apart, so each is made at once.
  for (int current : {0, 21, 34}) {
    mouse.light.selectItem = std::uint8_t(current);
    Event(0, 3);
    EXPECT_EQ(mouse.light.oldLedMode, 1) << current;
    AdvanceTo(now + CGameLightEvents::kMinChangeIntervalMs);
  }
  mouse.light.selectItem = 20;
  Event(0, 3);
  EXPECT_EQ(mouse.light.oldLedMode, 20);
}

TEST_F(GameEventFixture, EffectTheDeviceLacksNeverReachesIt) {
  mouse.maxEffect = 10;
  for (std::int64_t effect : {std::int64_t(11), std::int64_t(-1), std::int64_t(0x103)}) {
    Event(0, effect);
    EXPECT_TRUE(mouse.calls.empty()) << effect;
    EXPECT_EQ(mouse.light.selectItem, 2);
    EXPECT_TRUE(restoreDue);
  }
}

TEST_F(GameEventFixture, WithoutSelectedPageOnlyTheTimerRuns) {
  selected = nullptr;
  Event(0, 3);
  EXPECT_TRUE(restoreDue);
  AdvanceTo(5000);
  EXPECT_TRUE(mouse.calls.empty());
}

TEST_F(GameEventFixture, AFloodSavesAndWritesABoundedNumberOfTimesAndEndsOnItsLastEvent) {
  // Steps 0, 1, 2 in turn with effects 3..9, one event a millisecond; the
  // last one (step 0, effect 8) marks effect 7, which the one before showed.
  const std::uint64_t interval = CGameLightEvents::kMinChangeIntervalMs;
  for (std::uint64_t spacing : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(7)}) {
    mouse.calls.clear();
    mouse.light.selectItem = 2;
    const std::uint64_t start = now + 10 * CGameLightEvents::kRestoreDelayMs;
    AdvanceTo(start);
    for (std::uint64_t i = 0; i < 1000; ++i) {
      AdvanceTo(start + i * spacing);
      Event(i % 3, std::int64_t(3 + i % 7));
    }
    const std::uint64_t last = now;
    AdvanceTo(last + interval);
    const int bound = int((last - start) / interval) + 2;  // one per interval, plus the first and the last
    EXPECT_LE(Count("SaveProfile"), bound) << spacing;
    EXPECT_LE(Count("WriteDeviceSettings 0 0 1 2560x1440"), bound) << spacing;
    EXPECT_GE(Count("SaveProfile"), 2) << spacing;
    EXPECT_EQ(mouse.light.selectItem, 8) << spacing;
    EXPECT_EQ(mouse.light.oldLedMode, 7) << spacing;
    EXPECT_EQ(mouse.panelEffect, 8) << spacing;

    // The five seconds run from the last event, and then the marked effect returns.
    AdvanceTo(last + CGameLightEvents::kRestoreDelayMs - 1);
    EXPECT_EQ(mouse.light.selectItem, 8) << spacing;
    AdvanceTo(last + CGameLightEvents::kRestoreDelayMs);
    EXPECT_EQ(mouse.light.selectItem, 7) << spacing;
    EXPECT_FALSE(restoreDue) << spacing;
  }
}

TEST_F(GameEventFixture, AHeldBackChangeWaitsItsTurnAndMergesTheStepsOfTheBurst) {
  Event(0, 3);  // made at once: remembers 2
  AdvanceTo(100);
  mouse.calls.clear();
  Event(1, 4);
  Event(3, 9);  // only restarts the five seconds
  EXPECT_TRUE(mouse.calls.empty());
  EXPECT_EQ(mouse.light.selectItem, 3);
  AdvanceTo(249);
  EXPECT_TRUE(mouse.calls.empty());
  AdvanceTo(250);
  EXPECT_EQ(Count("SaveProfile"), 1);
  EXPECT_EQ(mouse.light.selectItem, 4);
  EXPECT_EQ(mouse.light.oldLedMode, 2);

  // A step 0 held back behind nothing remembers what the page shows when it is made.
  AdvanceTo(300);
  Event(0, 5);
  Event(2, 6);
  AdvanceTo(500);
  EXPECT_EQ(mouse.light.selectItem, 6);
  EXPECT_EQ(mouse.light.oldLedMode, 4);

  // Held back, then the selection moves to a page without the effect: nothing reaches it.
  AdvanceTo(600);
  Event(1, 30);
  StubDevicePage pad{3};
  pad.maxEffect = 10;
  selected = &pad;
  AdvanceTo(750);
  EXPECT_TRUE(pad.calls.empty());
  EXPECT_EQ(mouse.light.selectItem, 6);
}

}  // namespace
