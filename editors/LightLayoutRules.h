#pragma once
// Which groups of the lighting panel are usable for an effect, per device
// kind: one table per kind, read by LightLayoutFor. A kind's table has a first
// step (run for every effect) and rows of effects with the six groups' states
// and up to three further steps; the last row stands for every other effect.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace koru::lightpanel {

// The controls the rules switch, by name.
inline constexpr std::string_view kEffectLayout = "lighteffect_layout";
inline constexpr std::string_view kMultiColourCheck = "deng_7color_check";
inline constexpr std::string_view kColourLayout = "deng_color_layout";
inline constexpr std::string_view kPaletteLayout = "colorpallet_layout";
inline constexpr std::string_view kDirectionLayout = "deng_fx_layout";
inline constexpr std::string_view kBrightnessLayout = "deng_light_layout";
inline constexpr std::string_view kSpeedLayout = "deng_speed_layout";
inline constexpr std::string_view kCustomLayout = "lightcustom_layout";
inline constexpr std::string_view kSameModeButton = "deng_same_mode";
inline constexpr std::string_view kVariantLayout = "light_combo_ZZCCmodeSelectLayout";
inline constexpr std::string_view kAudioModeLayout = "light_combo_AudiomodeSelectLayout";
inline constexpr std::string_view kColourGroup = "light_color_layout";
inline constexpr std::string_view kColourTabs = "light_color_tablayout";
inline constexpr std::string_view kLeftOption = "deng_FXL_check";
inline constexpr std::string_view kRightOption = "deng_FXR_check";

enum class Switch : uint8_t { Keep, On, Off };

// Enabled (On) or disabled (Off), in the order of the rules' columns.
struct Groups {
  Switch multiColour = Switch::Keep;
  Switch colour = Switch::Keep;
  Switch palette = Switch::Keep;
  Switch direction = Switch::Keep;
  Switch brightness = Switch::Keep;
  Switch speed = Switch::Keep;
  bool operator==(const Groups&) const = default;
};

enum class Op : uint8_t {
  None,
  Show,
  Hide,
  Enable,
  Disable,
  // The direction options' texts: `name` for "deng_FXL_check", `second` for "deng_FXR_check".
  DirectionTexts,
  // "light_color_tablayout" shows page `page`.
  ColourPage,
  // "deng_same_mode" shows when the same mode is allowed, else hides.
  SameModeButton,
};

struct Step {
  Op op = Op::None;
  std::string_view name;
  std::string_view second;
  int page = 0;
  bool operator==(const Step&) const = default;
};

// Effects 0..63 as a bit set.
class EffectSet {
 public:
  constexpr EffectSet() = default;
  constexpr EffectSet(std::initializer_list<int> effects) {
    for (int effect : effects) bits_ |= uint64_t{1} << effect;
  }
  static constexpr EffectSet Range(int first, int last) {
    EffectSet set;
    for (int effect = first; effect <= last; ++effect) set.bits_ |= uint64_t{1} << effect;
    return set;
  }
  constexpr EffectSet operator|(EffectSet other) const {
    EffectSet set;
    set.bits_ = bits_ | other.bits_;
    return set;
  }
  constexpr bool Has(int effect) const { return effect >= 0 && effect < 64 && ((bits_ >> effect) & 1) != 0; }

 private:
  uint64_t bits_ = 0;
};

struct Row {
  EffectSet effects;
  Groups groups;
  std::array<Step, 3> also{};
};

// What applying the rules for an effect does, in order: the first step, the
// groups, the row's further steps. A kind without rules gives nothing.
struct Layout {
  std::vector<Step> first;
  Groups groups;
  std::vector<Step> also;
};
Layout LightLayoutFor(int kind, int effect);

}  // namespace koru::lightpanel
