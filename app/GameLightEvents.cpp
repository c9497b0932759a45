/*
 * Turns game events into rate-limited lighting changes on the selected page and restores the
 * page's own effect five seconds after the last event. OnGameEvent either makes a change at once
 * or holds it back merged. OnRestoreTimer makes the held change when its turn comes and runs the
 * restore. Both re-arm the single window timer through ArmNext for whichever of the two is due
 * first.
 */
#include "app/GameLightEvents.h"

#include <algorithm>
#include <string>

#include "app/IDevicePage.h"
#include "platform/DebugOutput.h"
#include "toolkit/window/IWindowBackend.h"

namespace {

// The clock the window's timers run on.
std::uint64_t WindowMilliseconds() { return koru::WindowBackend().NowMs(); }

// Effect 0 and any effect above 20 are remembered as 1; 7 stays 7 and 20 stays 20.
std::uint8_t RestorableEffect(int current) {
  return std::uint8_t(current == 0 || current > CGameLightEvents::kHighestRestorableEffect ? 1 : current);
}

}  // namespace

// The order is record, then saved profile, then profile reloaded into the page, then written to
// the device with bank 0, profile 0 and flag 1.
void ApplyPageLighting(IDevicePage& page, const LightInfoData& info, ScreenSize screen) {
  page.SetLightInfo(info);
  page.SaveProfile();
  page.LoadProfileToPage();
  page.WriteDeviceSettings(0, 0, 1, screen.width, screen.height);
}

CGameLightEvents::CGameLightEvents(ArmTimer armTimer, Clock clock)
    : armTimer_(std::move(armTimer)), clock_(clock ? std::move(clock) : Clock(WindowMilliseconds)) {}

void CGameLightEvents::OnGameEvent(IDevicePage* selected, std::uint64_t wParam, std::int64_t lParam,
                                   ScreenSize screen) {
  const std::uint64_t now = clock_();
  // wParam is unsigned, so this holds for steps 0, 1 and 2 only.
  const bool changesLighting = wParam <= 2;
  // The effect number comes from another program: only an effect the device
  // has may reach it.
  const bool knownEffect =
      selected != nullptr && lParam >= 0 && lParam <= 0xFF && selected->AcceptsLightEffect(int(lParam));
  if (changesLighting && selected != nullptr && !knownEffect && koru::DebugOutputEnabled()) {
    koru::DebugOutput("game light event: effect " + std::to_string(lParam) + " refused for this device");
  }
  if (changesLighting && knownEffect) {
    // Merged with what is held back, the change ends where the events one by one would have.
    Change change{int(lParam), wParam == 0, std::nullopt};
    if (held_) {
      change.marksRestore = change.marksRestore || held_->marksRestore;
      // A new step 0 takes the held change's effect as the one it found current; otherwise the
      // held value is kept. A held step 0 of effect 5 with before 3, followed by a step 1 of
      // effect 7, becomes effect 7, marksRestore and before 3.
      change.before = wParam == 0 ? std::optional<int>(held_->effect) : held_->before;
    }
    held_.reset();
    if (MayChange(now)) {
      Make(*selected, change, screen, now);
    } else {
      held_ = change;
    }
  }
  // Every event pushes the restore five seconds on, even a refused event or one that changes
  // nothing.
  restoreAt_ = now + kRestoreDelayMs;
  ArmNext(now);
}

void CGameLightEvents::OnRestoreTimer(IDevicePage* selected, ScreenSize screen) {
  const std::uint64_t now = clock_();
  if (held_ && MayChange(now)) {
    const Change change = *held_;
    held_.reset();
    // The selection may have moved to a page without that effect meanwhile.
    if (selected != nullptr && selected->AcceptsLightEffect(change.effect)) Make(*selected, change, screen, now);
  }
  // The restore waits while a change is still held back, so it never runs ahead of a change from
  // an earlier event.
  if (!held_ && restoreAt_ && now >= *restoreAt_) {
    restoreAt_.reset();
    if (selected != nullptr) {
      selected->SetSyncLighting(false);
      LightInfoData info = selected->GetLightInfo();
      selected->SelectLightEffect(info.oldLedMode);
      info.selectItem = info.oldLedMode;
      ApplyPageLighting(*selected, info, screen);
      // The restore counts as a change for the rate limit.
      lastChangeAt_ = now;
    }
  }
  ArmNext(now);
}

bool CGameLightEvents::MayChange(std::uint64_t now) const {
  return !lastChangeAt_ || now >= *lastChangeAt_ + kMinChangeIntervalMs;
}

void CGameLightEvents::Make(IDevicePage& page, const Change& change, ScreenSize screen, std::uint64_t now) {
  page.SetSyncLighting(false);
  page.SelectLightEffect(change.effect);
  LightInfoData info = page.GetLightInfo();
  // When no merged step 0 recorded one, the effect current on the page is the one to come back
  // later.
  if (change.marksRestore) info.oldLedMode = RestorableEffect(change.before.value_or(info.selectItem));
  info.selectItem = std::uint8_t(change.effect);
  ApplyPageLighting(page, info, screen);
  lastChangeAt_ = now;
}

void CGameLightEvents::ArmNext(std::uint64_t now) {
  std::optional<std::uint64_t> due = restoreAt_;
  // lastChangeAt_ is set whenever held_ is, because a change is held only when MayChange failed,
  // and that needs a previous change.
  if (held_) due = std::min(due.value_or(UINT64_MAX), *lastChangeAt_ + kMinChangeIntervalMs);
  if (!due || !armTimer_) return;
  // A timer that fires a little early finds nothing due and is armed again.
  armTimer_(kRestoreTimerId, unsigned(*due > now ? *due - now : 1));
}
