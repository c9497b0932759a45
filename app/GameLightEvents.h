#pragma once
// Game light events ("Game_Start", "Game_End", "Game_Kill", "Game_Death"): a
// game shows a light effect on the selected device for five seconds after its
// last event; step 0 marks the effect that comes back afterwards.
//
// Each lighting change saves the profile and writes the device, and the events
// come from other processes: a flood must not wear the disk or the device. So
// at most one change is made every kMinChangeIntervalMs; the events of a burst
// are merged into one held-back change that takes effect when its turn comes,
// and ends on the state the last event asked for.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "app/SyncLighting.h"

class IDevicePage;

class CGameLightEvents {
 public:
  // One window timer serves both the restore and the held-back change: it is
  // armed for whichever is due first.
  static constexpr unsigned kRestoreTimerId = 1066;
  static constexpr unsigned kRestoreDelayMs = 5000;
  // The first effect number that is not remembered as the one to restore.
  static constexpr int kHighestRestorableEffect = 20;
  // Four changes a second follow a game closely enough.
  static constexpr std::uint64_t kMinChangeIntervalMs = 250;

  using ArmTimer = std::function<void(unsigned id, unsigned elapseMs)>;
  using Clock = std::function<std::uint64_t()>;  // milliseconds

  // Without a clock, the one the window's timers run on.
  explicit CGameLightEvents(ArmTimer armTimer, Clock clock = {});

  // wParam the step (0, 1 or 2 change the lighting; others only restart the
  // five seconds), lParam the effect. The timer is armed in every case.
  void OnGameEvent(IDevicePage* selected, std::uint64_t wParam, std::int64_t lParam, ScreenSize screen);
  // The timer fired (already killed by the caller): makes the held-back change
  // once its turn has come, restores the page's own lighting five seconds after
  // the last event, and arms the timer again for what is still to come.
  void OnRestoreTimer(IDevicePage* selected, ScreenSize screen);

 private:
  // The events merged since the last change made.
  struct Change {
    int effect = 0;
    bool marksRestore = false;  // a step 0 was among them
    // The effect a merged step 0 found current, when that was itself held back;
    // unset: the page's effect when the change is made.
    std::optional<int> before;
  };

  bool MayChange(std::uint64_t now) const;
  void Make(IDevicePage& page, const Change& change, ScreenSize screen, std::uint64_t now);
  void ArmNext(std::uint64_t now);

  ArmTimer armTimer_;
  Clock clock_;
  std::optional<Change> held_;
  std::optional<std::uint64_t> lastChangeAt_;
  std::optional<std::uint64_t> restoreAt_;
};

// Hands the page's changed lighting on: record, profile, page, device.
void ApplyPageLighting(IDevicePage& page, const LightInfoData& info, ScreenSize screen);
