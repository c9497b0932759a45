/*
 * Fills the keyboard picture's key buttons from the profile: EnableKeyButtons decides which
 * buttons may be picked, and ShowKeyTexts writes each real key's tooltip title, tooltip and
 * assignment mark for the layer shown. Both walk the buttons by key index and skip null entries,
 * and ShowKeyTexts takes every text from the caller's TextOf, so the language in use decides what
 * the name comparison sees.
 */
#include "devices/KeyboardKeyPicture.h"

#include <algorithm>

#include "controls/CDeviceKeyButtonUI.h"
#include "devices/PictureBinding.h"
#include "keys/DefaultKeyTable.h"
#include "keys/KeyText.h"
#include "toolkit/core/UIDefs.h"

namespace koru {
namespace {

// True when `key` is one of the keys the Fn layer keeps for the keyboard.
bool IsFnReserved(int key) {
  const std::span<const int> reserved = keys::FnReservedKeys();
  return std::find(reserved.begin(), reserved.end(), key) != reserved.end();
}

// The first three bytes of an assignment form its code, which both the text lookup and the default
// table comparison use.
KeyCode CodeOf(const KeyAssignment& a) { return {a.b0, a.b1, a.b2}; }

}  // namespace

void EnableKeyButtons(std::span<CControlUI* const> buttons, int functionPage, bool fnLayer) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i] == nullptr) continue;
    const int key = static_cast<int>(i);
    bool enabled = true;
    // Outside the key assignment page every button stays enabled; on it the Fn layer greys out its
    // reserved keys and the normal layer greys out only the Fn key.
    if (functionPage == kKeyAssignmentPage) enabled = fnLayer ? !IsFnReserved(key) : key != keys::kFnKey;
    buttons[i]->SetEnabled(enabled);
  }
}

void ShowKeyTexts(std::span<CControlUI* const> buttons, std::span<const KeyListItem> keys, bool fnLayer,
                  std::span<const std::string> macroNames, const TextOf& textOf) {
  const keys::KeyTextFor layer = fnLayer ? keys::KeyTextFor::KeyboardFnLayer : keys::KeyTextFor::KeyboardNormalLayer;
  const std::string joiner = textOf("Key_Set");
  // Keys past the real ones are the light zones round the picture: nothing to assign.
  const size_t count = std::min({buttons.size(), keys.size(), size_t(keys::kKeyboardKeys)});
  const std::span<const KeyCode> defaults = keys::DefaultKeyboardTable();
  for (size_t i = 0; i < count; ++i) {
    CDeviceKeyButtonUI* button = AsKeyButton(buttons[i]);
    if (button == nullptr) continue;
    const KeyListItem& item = keys[i];
    const KeyCode code = CodeOf(fnLayer ? item.fnAssignment : item.assignment);
    const std::optional<keys::KeyText> text = keys::KeyTextOf(code, layer, macroNames);
    // A code with no text leaves the button's earlier tooltip, title and mark untouched.
    if (!text) continue;
    const std::string shown = text->Display(textOf);
    const char* nameId = keys::DefaultKeyName(static_cast<int>(i));
    // Without a name, the mark hides (1) when the code equals the key's entry in the default
    // table; a key past the end of that table always shows it.
    if (nameId == nullptr) {
      // A key without a name of its own is marked by its code alone.
      button->SetToolTipTitle({});
      button->SetHideKeySetImage(i < defaults.size() && code == defaults[i] ? 1 : 0);
      button->SetToolTip(shown);
      continue;
    }
    const std::string name = textOf(nameId);
    button->SetToolTipTitle(name);
    // With a name, the mark hides when the shown text equals that name ignoring case, e.g. a key
    // showing "a" whose name is "A".
    button->SetHideKeySetImage(ui::EqualsNoCase(shown, name) ? 1 : 0);
    button->SetToolTip(name + joiner + shown);
  }
}

}  // namespace koru
