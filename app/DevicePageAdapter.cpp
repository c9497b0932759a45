#include "app/DevicePageAdapter.h"

#include <vector>

#include "devices/CKestroKeyboardDevice.h"
#include "devices/CKestroUSBDevice.h"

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

bool CDevicePageAdapter::AcceptsLightEffect(int effect) const {
  // Effects are numbered by their place in the kind's effect list; hidden
  // places are reserved and have no effect behind them.
  const std::vector<std::uint8_t>& visible = page_.NameLists().effectVisible;
  return effect >= 0 && std::size_t(effect) < visible.size() && visible[std::size_t(effect)] != 0;
}

// What the lighting panel shows; the record itself changes through SetLightInfo.
void CDevicePageAdapter::SelectLightEffect(int effect) {
  if (koru::ILightPanel* panel = page_.LightPanel()) panel->SelectEffect(effect);
}

void CDevicePageAdapter::ShowLightInfo(const LightInfoData& info) {
  if (koru::ILightPanel* panel = page_.LightPanel()) panel->ShowLightInfo(info);
}
void CDevicePageAdapter::KeyClicked(int key) { page_.OnKeyClicked(key); }
void CDevicePageAdapter::SetLightingControl(bool on) { page_.SetHostLighting(on ? 1 : 0); }
void CDevicePageAdapter::SetWindowActive(bool active) { page_.SetPreviewActive(active ? 1 : 0); }

void CDevicePageAdapter::SetPowerPolling(bool on) { page_.SetPowerPolling(on); }

void CDevicePageAdapter::SetSyncLightingOffered(bool offered) { page_.SetSyncLightingOffered(offered); }

void CDevicePageAdapter::OnAudioData(int kind, std::span<const std::uint8_t> data) {
  const std::vector<std::int32_t> values(data.begin(), data.end());
  if (kind == 1) page_.OnAudioSpectrum(values.data(), int(values.size()));
  if (kind == 2) page_.OnAudioPeaks(values.data(), int(values.size()));
}

void CDevicePageAdapter::LanguageChanged() { page_.RefreshControls(); }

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
