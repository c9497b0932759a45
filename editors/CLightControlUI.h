#pragma once
// The lighting panel of a device page: the effect and its parameters
// (brightness, speed, direction, one colour or the colour cycle, a preset
// colour), on keyboards also a variant, a custom effect and the colours of the
// audio-reactive effect. It shows values and hands them back: the main window
// routes the controls' notifications to the On… handlers, which write each
// change at once into the page's lighting record, the profile and the device.
// Which groups are usable follows the effect and the device kind
// (LightLayoutRules).
//
// Filling from the program (ShowLightInfo, SetAudioLightInfo, …) is silent.
// Controls are looked up by name inside the panel on use, so a skin that
// lacks one loses that control's part only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/ILightPanel.h"
#include "editors/CEditorPanel.h"
#include "editors/LightLayoutRules.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"

class CComboUI;
class COptionUI;
class CSliderUI;

class CLightControlUI : public CHorizontalLayoutUI, public koru::CEditorPanel, public koru::ILightPanel {
 public:
  static constexpr std::string_view kInterface = "LightSetControl";
  // Red, green, blue: the component of the colour edits.
  enum Component : int { kRed = 0, kGreen = 1, kBlue = 2 };
  // What the handlers need to write the device's settings.
  struct Screen {
    int width = 0;
    int height = 0;
  };

  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;

  // ---- ILightPanel (silent fills)
  void BindLightPage(const koru::IPanelPage& page) override;
  void SetLightDeviceKind(int kind) override { kind_ = kind; }
  int GetLightDeviceKind() const { return kind_; }
  void SetEffectList(const std::vector<std::string>& names, const std::vector<uint8_t>& visible, int maxBrightness,
                     int maxSpeed) override;
  void SetCustomEffectList(const std::vector<std::string>& names) override;
  void ShowLightInfo(const LightInfoData& info) override;
  void SetAudioLightInfo(const AudioLightInfoData& info) override;
  void SetSameModeAllowed(bool allowed) override;
  bool IsSameModeAllowed() const { return sameModeAllowed_; }
  void SelectEffect(int index) override;
  int GetEffect() const override;

  // ---- The panel's values
  void SelectCustomEffect(int index);
  int GetCustomEffect() const;
  void SelectVariant(int index);
  int GetVariant() const;
  void SetBrightness(int value);
  int GetBrightness() const;
  void SetSpeed(int value);
  int GetSpeed() const;
  void SetColourText(Component component, std::string_view text);
  std::string GetColourText(Component component) const;
  // Palette and swatch; 0xFF000000 when the palette is missing.
  void SetPaletteColour(uint32_t argb);
  uint32_t GetPaletteColour() const;
  // The background colour of "color_option_<n>"; 0 when there is none.
  uint32_t GetPresetColour(int n) const;
  void SetMultiColour(bool on);
  bool GetMultiColour() const;
  // true: "deng_FXL_check" (Fx 1), false: "deng_FXR_check" (Fx 0).
  void SetDirection(bool left);
  // The audio record as the controls show it; with `takeSwatch` the swatch's
  // colour goes into the slot being edited. Nothing when a control is missing.
  std::optional<AudioLightInfoData> GetAudioLightInfo(bool takeSwatch) const;
  uint32_t GetAudioPresetColour(int n) const;
  uint32_t GetAudioPaletteColour() const;
  std::string GetAudioColourText(int component) const;
  // Applies the layout rules of the device kind for effect `index`.
  void ApplyLayoutRules(int index);

  // ---- The user's actions, routed by the main window. The lighting ones end
  // with SetLightInfo, SaveProfile, LoadProfileToPage and WriteDeviceSettings;
  // the audio ones with SetAudioLightInfo, SaveProfile and LoadProfileToPage.
  void OnEffectPicked(Screen screen);
  void OnCustomEffectPicked(Screen screen);
  void OnVariantPicked(Screen screen);
  void OnBrightnessMoved(Screen screen);
  void OnSpeedMoved(Screen screen);
  void OnColourTyped(Component component, Screen screen);
  void OnPaletteColour(Screen screen);
  void OnPresetColour(int n, Screen screen);
  void OnMultiColourChanged(Screen screen);
  void OnDirectionChosen(bool left, Screen screen);
  // Effect 19: a clicked key takes the lit colour, or goes dark.
  void OnCustomPaintChosen(bool off);
  void OnAudioChoiceChanged();
  void OnAudioColourTargetChanged();
  void OnAudioPaletteColour();
  void OnAudioColourTyped(Component component);
  void OnAudioPresetColour(int n);
  void OnAudioBackgroundCleared();

  // The decimal value of a typed colour component: empty is 0, digits are
  // clamped to 255, anything else is not a colour.
  static std::optional<uint8_t> ParseColourText(std::string_view text);

 private:
  template <class T = CControlUI>
  T* Find(std::string_view name) const;
  // Option groups are the window's: every page has a panel, so each panel's
  // groups get a name of their own.
  void OwnOptionGroups();
  CComboUI* Combo(std::string_view name) const;
  COptionUI* Option(std::string_view name) const;
  CSliderUI* Slider(std::string_view name) const;
  // Silent; a missing control reads -1 (combo) or 0 (slider).
  void SelectRow(std::string_view combo, int index);
  int SelectedRow(std::string_view combo) const;
  void SetSliderValue(std::string_view slider, int value);
  int SliderValue(std::string_view slider) const;
  void ApplyStep(const koru::lightpanel::Step& step);
  void Switch(std::string_view name, koru::lightpanel::Switch state);
  void ShowColour(uint8_t red, uint8_t green, uint8_t blue);
  void ShowAudioColour(uint8_t red, uint8_t green, uint8_t blue);
  void ShowAudioRecord();
  // Takes the page's record, changes it and makes it stick (see above).
  template <class Change>
  void WriteBack(Change change, bool leaveSync, Screen screen);
  void WriteAudioBack(const AudioLightInfoData& record);
  // One colour for the effect, shown everywhere; the colour cycle ends.
  void ApplyColour(uint32_t argb, Screen screen);
  // A colour into the slot ColorTypeFlags names; a new foreground ends the colour cycle.
  static void PutAudioColour(AudioLightInfoData& record, uint32_t argb);

  int kind_ = 0;
  bool sameModeAllowed_ = false;
  bool groupsOwned_ = false;
  AudioLightInfoData audio_;
};
