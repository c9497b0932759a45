/*
 * Decides which light-panel controls an effect uses, from fixed tables for each device kind. Each
 * kind has first steps that are always applied and an ordered list of rows. A row holds a set of
 * effects, six group switches and extra steps. LightLayoutFor takes the first row whose set has
 * the effect, otherwise the kind's last row, and returns the first steps, that row's switches and
 * its extra steps.
 */
#include "editors/LightLayoutRules.h"

#include <optional>
#include <span>

namespace koru::lightpanel {
namespace {

// These are shorthand for the group switches; Keep leaves a group as it is rather than forcing it
// on or off.
constexpr Switch On = Switch::On;
constexpr Switch Off = Switch::Off;
constexpr Switch Keep = Switch::Keep;

// Columns: multi-colour, colour, palette, direction, brightness, speed.
constexpr Groups G(Switch multiColour, Switch colour, Switch palette, Switch direction, Switch brightness,
                   Switch speed) {
  return {multiColour, colour, palette, direction, brightness, speed};
}
constexpr Groups kAllOff = G(Off, Off, Off, Off, Off, Off);

// Each step is an op, a control name, a second name and a page number. Only Texts uses the second
// name, and only ColourPage uses the page, always on kColourTabs.
constexpr Step Show(std::string_view name) { return {Op::Show, name, {}, 0}; }
constexpr Step Hide(std::string_view name) { return {Op::Hide, name, {}, 0}; }
constexpr Step Enable(std::string_view name) { return {Op::Enable, name, {}, 0}; }
constexpr Step Disable(std::string_view name) { return {Op::Disable, name, {}, 0}; }
constexpr Step Texts(std::string_view left, std::string_view right) { return {Op::DirectionTexts, left, right, 0}; }
constexpr Step ColourPage(int page) { return {Op::ColourPage, kColourTabs, {}, page}; }
constexpr Step SameMode() { return {Op::SameModeButton, kSameModeButton, {}, 0}; }

constexpr Step kColourOff = Disable(kColourGroup);
// These are the audio effect's steps: hide speed, show the audio mode layout, then colour tab 1.
// Rows that use them list its three elements one by one.
constexpr Step kAudioPage[] = {Hide(kSpeedLayout), Show(kAudioModeLayout), ColourPage(1)};

// ---- Keyboard
constexpr Step kKeyboardFirst[] = {
    Hide(kCustomLayout),
    Hide(kSameModeButton),
    Enable(kDirectionLayout),
    Show(kSpeedLayout),
    Hide(kVariantLayout),
    Enable(kColourGroup),
    Texts("light_set_right_to_left_text", "light_set_left_to_right_text"),
    Hide(kAudioModeLayout),
    ColourPage(0),
};
// Rows are tried in order and the first match wins. Effect 28 is in no list, so it falls to the
// last row: all groups off and no extra steps.
constexpr Row kKeyboardRows[] = {
    {.effects = {1, 2}, .groups = G(On, On, On, Keep, On, On)},
    {.effects = {3, 24},
     .groups = G(On, On, On, Keep, On, On),
     .also = {Texts("light_set_clockwise_text", "light_set_anticlockwise_text")}},
    {.effects = {32},
     .groups = G(On, On, On, Keep, On, On),
     .also = {Texts("light_set_up_to_down_text", "light_set_down_to_up_text")}},
    {.effects = {4}, .groups = G(Off, Off, Off, Off, On, On), .also = {kColourOff, SameMode()}},
    {.effects = {5, 34}, .groups = G(On, On, On, Off, On, On), .also = {SameMode()}},
    {.effects = {6, 21, 23}, .groups = G(On, On, On, Off, On, Off), .also = {SameMode()}},
    {.effects = EffectSet::Range(7, 10) | EffectSet::Range(13, 15) | EffectSet{25, 33},
     .groups = G(On, On, On, Off, On, On)},
    {.effects = {16}, .groups = G(On, On, On, Off, On, Off)},
    {.effects = {11, 26}, .groups = G(Off, Off, Off, Off, On, On), .also = {kColourOff}},
    {.effects = {12},
     .groups = G(Off, Off, Off, Keep, On, On),
     .also = {Texts("light_set_down_to_up_text", "light_set_up_to_down_text")}},
    {.effects = {17},
     .groups = G(Off, Off, Off, Off, On, On),
     .also = {Hide(kSpeedLayout), Show(kVariantLayout), kColourOff}},
    {.effects = {18, 22},
     .groups = G(Off, Off, Off, On, On, Off),
     .also = {kColourOff, Texts("light_set_outside_to_inside_text", "light_set_inside_to_outside_text")}},
    {.effects = {19}, .groups = G(Off, On, On, Off, On, Off), .also = {Show(kCustomLayout), Hide(kSpeedLayout)}},
    {.effects = {20}, .groups = kAllOff, .also = {SameMode()}},
    {.effects = {27}, .groups = G(Off, Off, Off, Off, On, On)},
    {.effects = {29}, .groups = G(On, On, On, Keep, On, Off), .also = {kAudioPage[0], kAudioPage[1], kAudioPage[2]}},
    {.effects = {30}, .groups = G(Off, Off, Off, Off, On, Off), .also = {kColourOff}},
    {.effects = {}, .groups = kAllOff},
};

// ---- Mouse: never the same-mode button.
constexpr Step kMouseFirst[] = {
    Hide(kAudioModeLayout),   ColourPage(0),
    Show(kSpeedLayout),       Hide(kSameModeButton),
    Enable(kDirectionLayout), Texts("light_set_down_to_up_text", "light_set_up_to_down_text"),
};
// Effects missing from these rows, e.g. 9 or 10, fall to the last row with every group off.
constexpr Row kMouseRows[] = {
    {.effects = {0, 5}, .groups = G(On, On, On, Keep, On, On)},
    {.effects = {1, 7, 8}, .groups = G(Off, Off, Off, Off, On, On)},
    {.effects = {2, 4, 6}, .groups = G(On, On, On, Off, On, On)},
    {.effects = {3}, .groups = G(Off, On, On, Off, On, Off)},
    {.effects = {11}, .groups = G(On, On, On, Keep, On, Off), .also = {kAudioPage[0], kAudioPage[1], kAudioPage[2]}},
    {.effects = {}, .groups = kAllOff},
};

// ---- Mouse pad and the headset-type kinds.
constexpr Step kStripFirst[] = {Hide(kSameModeButton), Enable(kDirectionLayout)};
// Kinds 3, 4 and 7 share these rows, and only these rows add the same-mode button here.
constexpr Row kStripRows[] = {
    {.effects = {0}, .groups = G(On, On, On, Keep, On, On)},
    {.effects = {1}, .groups = G(Off, Off, Off, Off, On, On), .also = {SameMode()}},
    {.effects = {2, 4}, .groups = G(On, On, On, Off, On, On), .also = {SameMode()}},
    {.effects = {3}, .groups = G(Off, On, On, Off, On, Off), .also = {SameMode()}},
    {.effects = {8}, .groups = kAllOff, .also = {SameMode()}},
    {.effects = {}, .groups = kAllOff},
};

// ---- Kind 5: no first step, the direction left as it is.
constexpr Row kKind5Rows[] = {
    {.effects = {0, 2, 3}, .groups = G(On, On, On, Keep, On, On)},
    {.effects = {1}, .groups = G(Off, On, On, Keep, On, Off)},
    {.effects = {4}, .groups = G(Off, Off, Off, Keep, On, On)},
    {.effects = {}, .groups = G(Off, Off, Off, Keep, Off, Off)},
};

struct KindRules {
  std::span<const Step> first;
  // rows must not be empty, because back() is taken as the fallback.
  std::span<const Row> rows;  // the last row: every other effect
};

std::optional<KindRules> RulesOf(int kind) {
  switch (kind) {
    case 1:
      return KindRules{kKeyboardFirst, kKeyboardRows};
    case 2:
      return KindRules{kMouseFirst, kMouseRows};
    case 3:
    case 4:
    case 7:
      return KindRules{kStripFirst, kStripRows};
    case 5:
      // Kind 5 has no first steps, and even its fallback row keeps the direction group unchanged.
      return KindRules{{}, kKind5Rows};
    default:
      return std::nullopt;
  }
}

}  // namespace

Layout LightLayoutFor(int kind, int effect) {
  const std::optional<KindRules> rules = RulesOf(kind);
  // An unknown kind gives a default-constructed Layout.
  if (!rules) return {};
  const Row* row = &rules->rows.back();
  // The last row is left out of the search because it is the fallback, whatever its set holds.
  for (const Row& candidate : rules->rows.first(rules->rows.size() - 1)) {
    if (candidate.effects.Has(effect)) {
      row = &candidate;
      break;
    }
  }
  Layout layout;
  layout.first.assign(rules->first.begin(), rules->first.end());
  layout.groups = row->groups;
  for (const Step& step : row->also) {
    // Steps whose op is None are not copied into the layout.
    if (step.op != Op::None) layout.also.push_back(step);
  }
  return layout;
}

}  // namespace koru::lightpanel
