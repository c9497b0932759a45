/*
 * Links each device kind's own mode numbers to the five shared sync effects, keeps the shared
 * settings behind a mutex, and computes one packed colour per step. CSyncLightingEngine keeps its
 * animation state between Step calls (breathing position, colour-wheel position, blink state and
 * last toggle), and NextStepDue says when Step should run next. JoinSynchronisedLighting takes the
 * selected page's effect as the shared one and makes every open device of a known kind follow it.
 */
#include "app/SyncLighting.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/DevicePageLists.h"
#include "app/IDevicePage.h"
#include "catalogue/InterfaceSlot.h"
#include "devices/core/LightingTables.h"

namespace {

using ModeTable = std::array<int, kSyncEffectCount>;  // mode by effect type

// Breathing, static, blinking, spectrum, off.
constexpr ModeTable kKeyboardModes{5, 6, 34, 4, 20};
// Positions follow the effect order above, so the mouse's blinking is mode 4. The tables differ
// only in the off mode: 10 here, 8 below.
constexpr ModeTable kMouseModes{2, 3, 4, 1, 10};
constexpr ModeTable kPadAndHeadsetModes{2, 3, 4, 1, 8};

// Any other kind gets null, so both lookups below give nothing for it.
const ModeTable* ModesOfKind(int pageKind) {
  switch (pageKind) {
    case kKindKeyboard:
      return &kKeyboardModes;
    case kKindMouse:
      return &kMouseModes;
    case kKindMousePad:
    case kKindHeadset:
      return &kPadAndHeadsetModes;
    default:
      return nullptr;
  }
}

constexpr int kBlinkWheelStep = 14;
constexpr int kBreathingWheelStep = 16;

}  // namespace

// The first type whose mode matches wins. For example, keyboard mode 34 gives 2 (blinking), and a
// mode in no slot gives nothing.
std::optional<int> SyncTypeOfMode(int pageKind, int mode) {
  const ModeTable* modes = ModesOfKind(pageKind);
  if (modes == nullptr) return std::nullopt;
  for (int type = 0; type < kSyncEffectCount; ++type) {
    if ((*modes)[type] == mode) return type;
  }
  return std::nullopt;
}

std::optional<int> ModeOfSyncType(int pageKind, int type) {
  const ModeTable* modes = ModesOfKind(pageKind);
  if (modes == nullptr || type < 0 || type >= kSyncEffectCount) return std::nullopt;
  return (*modes)[type];
}

// Get and Set lock the same mutex, so a reader on another thread gets a whole copy of the
// settings.
SyncLightingSettings CSyncLightingSettingsStore::Get() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void CSyncLightingSettingsStore::Set(const SyncLightingSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
}

// Red is the low byte and the level the top byte. For example, (255, 128, 0, 100) gives
// 0x640080FF.
std::uint32_t PackSyncColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t level) {
  return std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16 | std::uint32_t(level) << 24;
}

std::uint32_t CSyncLightingEngine::Step(const SyncLightingSettings& s, std::uint64_t nowMs) {
  using namespace koru::lighting;
  const std::uint8_t level = BrightnessOf(s.brightness);
  const WheelColour fixed{s.red, s.green, s.blue};
  switch (static_cast<SyncEffect>(s.type)) {
    case SyncEffect::Breathing: {
      breathing_ = s.direction != 0 ? (breathing_ + 1) % kBreathingLength
                                    : (breathing_ + kBreathingLength - 1) % kBreathingLength;
      // The breathing position steps forward or back by direction, wrapping at kBreathingLength.
      // Each step that lands on position 0 or 1 moves the wheel by 16; it shows only when
      // colourful.
      if (breathing_ <= 1) wheel_ = (wheel_ + kBreathingWheelStep) % kWheelLength;
      const WheelColour colour = s.colourful ? WheelAt(wheel_) : fixed;
      return PackSyncColour(colour.red, colour.green, colour.blue, Scale(BreathingAt(breathing_), level));
    }
    case SyncEffect::Static:
      return PackSyncColour(fixed.red, fixed.green, fixed.blue, level);
    case SyncEffect::Blinking: {
      // The toggle interval is the speed's tick count times kBlinkMsPerTick. The first call
      // toggles at once, since lastToggleMs_ is still empty.
      const std::uint64_t toggleMs = std::uint64_t(SpeedTicksOf(s.speed)) * kBlinkMsPerTick;
      if (!lastToggleMs_ || nowMs - *lastToggleMs_ >= toggleMs) {
        blinkOn_ = !blinkOn_;
        lastToggleMs_ = nowMs;
        wheel_ = (wheel_ + kBlinkWheelStep) % kWheelLength;
      }
      if (!blinkOn_) return 0;
      const WheelColour colour = s.colourful ? WheelAt(wheel_) : fixed;
      return PackSyncColour(colour.red, colour.green, colour.blue, level);
    }
    // Spectrum ignores the fixed colour and moves the wheel one place per step.
    case SyncEffect::Spectrum: {
      wheel_ = (wheel_ + 1) % kWheelLength;
      const WheelColour colour = WheelAt(wheel_);
      return PackSyncColour(colour.red, colour.green, colour.blue, level);
    }
    case SyncEffect::Off:
    default:
      return 0;
  }
}

// Blinking is due at the last toggle plus its interval but never before now, and it is due at once
// before the first toggle. Off and unknown types repeat every kSteadyRepeatMs.
std::uint64_t CSyncLightingEngine::NextStepDue(const SyncLightingSettings& s, std::uint64_t nowMs) const {
  const std::uint64_t ticks = koru::lighting::SpeedTicksOf(s.speed);
  switch (static_cast<SyncEffect>(s.type)) {
    case SyncEffect::Breathing:
    case SyncEffect::Spectrum:
      return nowMs + ticks * kTickMs;
    case SyncEffect::Blinking:
      return lastToggleMs_ ? std::max(nowMs, *lastToggleMs_ + ticks * koru::lighting::kBlinkMsPerTick) : nowMs;
    default:
      return nowMs + kSteadyRepeatMs;
  }
}

// Returns false and changes nothing when the selected page's effect has no sync counterpart.
// Otherwise the shared settings take all of its fields.
bool JoinSynchronisedLighting(IDevicePage& selected, const CDevicePageLists& pages,
                              CSyncLightingSettingsStore& settings, ScreenSize screen) {
  const LightInfoData source = selected.GetLightInfo();
  const std::optional<int> type = SyncTypeOfMode(selected.PageKind(), source.selectItem);
  if (!type) return false;

  SyncLightingSettings shared = settings.Get();
  shared.type = *type;
  shared.brightness = source.light;
  shared.speed = source.speed;
  shared.direction = source.fx;
  shared.colourful = source.multiColor != 0;
  shared.red = source.red;
  shared.green = source.green;
  shared.blue = source.blue;
  settings.Set(shared);

  for (IDevicePage* page : pages.KeyboardsFirst()) {
    if (!page->IsChannelOpen()) continue;
    const std::optional<int> mode = ModeOfSyncType(page->PageKind(), *type);
    if (!mode) continue;
    page->SetSyncLighting(true);
    // Every page gets the selected page's settings under its own mode number. For example, a
    // keyboard's blinking (34) becomes mode 4 on a mouse. Each page saves and reloads its profile
    // before its device is written.
    LightInfoData info = source;
    info.selectItem = std::uint8_t(*mode);
    page->ShowLightInfo(info);
    page->SetLightInfo(info);
    page->SaveProfile();
    page->LoadProfileToPage();
    page->WriteDeviceSettings(0, 0, 1, screen.width, screen.height);
  }
  return true;
}
