/*
 * Maps the main window's IDevicePage calls onto one CKestroUSBDevice page control. Most members
 * hand the call straight to page_. The keyboard and mouse members first downcast the page with
 * dynamic_cast, and do nothing or give the interface's empty answer when the page is another kind.
 * A few members reshape data on the way: audio bytes become 32-bit level arrays, a DPI stage
 * colour becomes opaque ARGB, host frames are forced opaque, and light names come from key names,
 * area names or a numbered fallback.
 */
#include "app/DevicePageAdapter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "devices/CKestroKeyboardDevice.h"
#include "devices/CKestroMouseDevice.h"
#include "devices/CKestroUSBDevice.h"
#include "keys/KeyText.h"

int CDevicePageAdapter::PageKind() const { return page_.GetKind(); }
bool CDevicePageAdapter::IsChannelOpen() const { return page_.IsChannelOpen(); }
bool CDevicePageAdapter::IsSyncLighting() const { return page_.IsSyncLighting(); }
void CDevicePageAdapter::SetSyncLighting(bool on) { page_.SetSyncLighting(on); }
void CDevicePageAdapter::SetSyncColour(std::uint32_t packed) { page_.SetSyncColour(packed); }
LightInfoData CDevicePageAdapter::GetLightInfo() const { return page_.GetLightInfo(); }
void CDevicePageAdapter::SetLightInfo(const LightInfoData& info) { page_.SetLightInfo(info); }
void CDevicePageAdapter::SaveProfile() { page_.SaveProfile(); }
void CDevicePageAdapter::LoadProfileToPage() { page_.LoadProfileToPage(); }

int CDevicePageAdapter::WriteDeviceSettings(int bank, int activeProfile, int flag, int screenWidth, int screenHeight) {
  return page_.WriteDeviceSettings(bank, activeProfile, flag, screenWidth, screenHeight);
}

// True only when effect is an index into effectVisible whose entry is nonzero; with a list {1, 0,
// 1}, effects 0 and 2 pass while 1, 3 and -1 are refused.
bool CDevicePageAdapter::AcceptsLightEffect(int effect) const {
  // Effects are numbered by their place in the kind's effect list; hidden
  // places are reserved and have no effect behind them.
  const std::vector<std::uint8_t>& visible = page_.NameLists().effectVisible;
  return effect >= 0 && std::size_t(effect) < visible.size() && visible[std::size_t(effect)] != 0;
}

// What the lighting panel shows; the record itself changes through SetLightInfo.
void CDevicePageAdapter::SelectLightEffect(int effect) {
  // The page may have no lighting panel; then nothing is shown and nothing fails.
  if (koru::ILightPanel* panel = page_.LightPanel()) panel->SelectEffect(effect);
}

void CDevicePageAdapter::ShowLightInfo(const LightInfoData& info) {
  if (koru::ILightPanel* panel = page_.LightPanel()) panel->ShowLightInfo(info);
}
void CDevicePageAdapter::KeyClicked(int key) { page_.OnKeyClicked(key); }

void CDevicePageAdapter::ShowFunction(int mode) { page_.SetFunctionPage(mode); }
bool CDevicePageAdapter::IsAudioEffectShown() const { return page_.IsAudioEffectShown(); }
// The page takes its switches as ints, so true becomes 1 and false 0; SetWindowActive below does
// the same.
void CDevicePageAdapter::SetLightingControl(bool on) { page_.SetHostLighting(on ? 1 : 0); }
void CDevicePageAdapter::SetWindowActive(bool active) { page_.SetPreviewActive(active ? 1 : 0); }

void CDevicePageAdapter::SetPowerPolling(bool on) { page_.SetPowerPolling(on); }

void CDevicePageAdapter::SetSyncLightingOffered(bool offered) { page_.SetSyncLightingOffered(offered); }

// Kind 1 carries the levels as little-endian 32-bit words (a trailing partial
// word is dropped); kind 2 six bytes, the first three a colour. The page checks
// the values themselves.
void CDevicePageAdapter::OnAudioData(int kind, std::span<const std::uint8_t> data) {
  // At most 25 spectrum words reach the page; any words past the 25th are dropped.
  constexpr std::size_t kMaxLevels = 25;
  constexpr std::size_t kPeakBytes = 6;
  if (kind == 1) {
    std::array<std::int32_t, kMaxLevels> levels{};
    // Whole words only: 10 bytes give 2 levels and the last 2 bytes are dropped, while 120 bytes
    // give 30 words capped to 25.
    const std::size_t count = std::min(data.size() / 4, kMaxLevels);
    for (std::size_t i = 0; i < count; ++i) {
      // Little-endian assembly: the bytes 0x01 0x02 0x00 0x00 give 0x0201, which is 513.
      const std::uint32_t word = std::uint32_t{data[4 * i]} | std::uint32_t{data[4 * i + 1]} << 8 |
                                 std::uint32_t{data[4 * i + 2]} << 16 | std::uint32_t{data[4 * i + 3]} << 24;
      // The unsigned word is reinterpreted, so a word with its top bit set reaches the page as a
      // negative level.
      levels[i] = static_cast<std::int32_t>(word);
    }
    // Only the first count entries are filled; the rest of the array stays zero but is not
    // counted.
    page_.OnAudioSpectrum(levels.data(), int(count));
  } else if (kind == 2) {
    std::array<std::int32_t, kPeakBytes> peaks{};
    // Fewer than six bytes give a shorter count, and bytes past the sixth are ignored; kinds other
    // than 1 and 2 reach the page not at all.
    const std::size_t count = std::min(data.size(), kPeakBytes);
    for (std::size_t i = 0; i < count; ++i) peaks[i] = data[i];
    page_.OnAudioPeaks(peaks.data(), int(count));
  }
}

void CDevicePageAdapter::LanguageChanged() { page_.RefreshControls(); }

// Null when the page is not a keyboard's; each keyboard member below then does nothing.
CKestroKeyboardDevice* CDevicePageAdapter::Keyboard() const { return dynamic_cast<CKestroKeyboardDevice*>(&page_); }

void CDevicePageAdapter::ApplyKeyboardSetting(KeyboardSetting setting, int value) {
  if (CKestroKeyboardDevice* keyboard = Keyboard()) keyboard->ApplySystemSetting(setting, value);
}

void CDevicePageAdapter::ResetKeyRepeat() {
  if (CKestroKeyboardDevice* keyboard = Keyboard()) keyboard->ResetKeyRepeat();
}

void CDevicePageAdapter::SetFnKeysetFlag(bool on) {
  if (CKestroKeyboardDevice* keyboard = Keyboard()) keyboard->SetFnKeysetFlag(on);
}

CKestroMouseDevice* CDevicePageAdapter::Mouse() const { return dynamic_cast<CKestroMouseDevice*>(&page_); }

void CDevicePageAdapter::ApplyMouseSetting(koru::MouseSetting setting, int stage, int value, int screenWidth,
                                           int screenHeight) {
  if (CKestroMouseDevice* mouse = Mouse()) mouse->ApplySetting(setting, stage, value, screenWidth, screenHeight);
}

void CDevicePageAdapter::ApplyTypedDpi(int stage, const std::string& text, int screenWidth, int screenHeight) {
  if (CKestroMouseDevice* mouse = Mouse()) mouse->ApplyTypedDpi(stage, text, screenWidth, screenHeight);
}

void CDevicePageAdapter::ShowDpiWhileMoving(int stage, int position) {
  if (CKestroMouseDevice* mouse = Mouse()) mouse->ShowDpiWhileMoving(stage, position);
}

void CDevicePageAdapter::SelectMouseSettingsPage(int page) {
  if (CKestroMouseDevice* mouse = Mouse()) mouse->SelectSettingsPage(page);
}

int CDevicePageAdapter::DownloadShootPatterns() {
  CKestroMouseDevice* mouse = Mouse();
  // Without a mouse the answer is 2, the same "not sent" the interface gives by default.
  if (mouse == nullptr) return 2;
  switch (mouse->DownloadShootPatterns()) {
    case koru::ShootDownload::Sent:
      return 0;
    // Both size failures collapse into the interface's single answer 1.
    case koru::ShootDownload::TooLong:
    case koru::ShootDownload::TooLarge:
      return 1;
    case koru::ShootDownload::NotSent:
      break;
  }
  // Reached for NotSent and for any result the switch does not list.
  return 2;
}

int CDevicePageAdapter::SwitchToSelectedProfile(int screenWidth, int screenHeight) {
  return page_.SwitchToSelectedProfile(screenWidth, screenHeight);
}

int CDevicePageAdapter::ResetSelectedProfile(int screenWidth, int screenHeight) {
  return page_.ResetSelectedProfile(screenWidth, screenHeight);
}

void CDevicePageAdapter::RestoreDefaults(int screenWidth, int screenHeight) {
  page_.RestoreDefaults(screenWidth, screenHeight);
}

std::optional<std::uint32_t> CDevicePageAdapter::DpiStageColour(int stage) const {
  const CKestroMouseDevice* mouse = Mouse();
  // A missing mouse or a stage outside the mouse's DpiStages gives nothing instead of an index
  // past the list.
  if (mouse == nullptr || stage < 0 || stage >= static_cast<int>(mouse->DpiStages().size())) return std::nullopt;
  const DpiStage& s = mouse->DpiStages()[static_cast<size_t>(stage)];
  // The alpha is forced opaque: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
  return 0xFF000000u | std::uint32_t(s.red) << 16 | std::uint32_t(s.green) << 8 | s.blue;
}

std::optional<MouseSystemStages> CDevicePageAdapter::PointerValues() const {
  const CKestroMouseDevice* mouse = Mouse();
  if (mouse == nullptr) return std::nullopt;
  return mouse->SystemStages();
}
// One name per light, up to GetLightCount: a keyboard uses the key's default name, otherwise or
// when that is null the nonempty area name, else a one-based fallback, so light 4 without names
// becomes "Light 5".
std::vector<std::string> CDevicePageAdapter::LightNames() const {
  std::vector<std::string> names;
  const int count = page_.GetLightCount();
  const auto& areas = page_.NameLists().areaLightNames;
  for (int i = 0; i < count; ++i) {
    const char* key = Keyboard() != nullptr ? koru::keys::DefaultKeyName(i) : nullptr;
    if (key != nullptr) names.emplace_back(key);
    else if (std::size_t(i) < areas.size() && !areas[std::size_t(i)].empty()) names.push_back(areas[std::size_t(i)]);
    else names.push_back("Light " + std::to_string(i + 1));
  }
  return names;
}

std::vector<std::string> CDevicePageAdapter::LightEffectNames() const { return page_.NameLists().effectNames; }

// The page is switched to the host frame before any light is set; each value keeps its low 24 bits
// and gets an opaque alpha, so 0x12345678 becomes 0xFF345678.
void CDevicePageAdapter::ShowHostFrame(std::span<const std::uint32_t> packed) {
  page_.SetHostFrame(true);
  CLightFrame& frame = page_.Lighting().Frame();
  for (std::size_t i = 0; i < packed.size(); ++i) frame.SetPacked(int(i), (packed[i] & 0xFFFFFF) | 0xFF000000u);
}

void CDevicePageAdapter::ReleaseHostFrame() { page_.SetHostFrame(false); }
