#pragma once
// The lighting panel as its page sees it. The panel (editors/) sits above the
// pages, so a page reaches its panel through this interface, found with
// GetInterface(kLightPanelInterface) on the control "LightControlItem".
// Everything here fills controls silently: no notification reaches the
// panel's handlers, so filling never writes the profile or the device back.
// User-interface thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/ProfileRecords.h"

namespace koru {

class IPanelPage;

inline constexpr std::string_view kLightPanelInterface = "LightPanel";

class ILightPanel {
 public:
  // The page the panel's handlers act on.
  virtual void BindLightPage(const IPanelPage& page) = 0;
  // 1 keyboard, 2 mouse, 3 mouse pad, 4, 5 and 7 the other lit kinds.
  virtual void SetLightDeviceKind(int kind) = 0;
  // The effect combo: one item per name (a language text id), hidden where
  // its flag is 0; and the top values of the brightness and speed sliders.
  virtual void SetEffectList(const std::vector<std::string>& names, const std::vector<uint8_t>& visible,
                             int maxBrightness, int maxSpeed) = 0;
  // The keyboard's custom effects, by name.
  virtual void SetCustomEffectList(const std::vector<std::string>& names) = 0;
  virtual void ShowLightInfo(const LightInfoData& info) = 0;
  virtual void SetAudioLightInfo(const AudioLightInfoData& info) = 0;
  // The same-mode button shows only while more than one device tab does.
  virtual void SetSameModeAllowed(bool allowed) = 0;
  // Selects an effect (and its layout) without writing anything back.
  virtual void SelectEffect(int index) = 0;
  virtual int GetEffect() const = 0;

 protected:
  ~ILightPanel() = default;
};

}  // namespace koru
