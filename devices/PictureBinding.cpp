/*
 * Binds the key buttons laid out in a device picture to tables that index them by key number and
 * by light number. BindPictureButtons walks the panel's direct children, keeps only key buttons,
 * splits their name and user data into a prefix ending in an underscore plus a trailing number,
 * and places each button in the keys table by a "key_" name and in the lights table by "light_"
 * user data, or by a "light_" name when the tables allow it.
 */
#include "devices/PictureBinding.h"

#include <algorithm>
#include <cctype>

#include "controls/CDeviceKeyButtonUI.h"
#include "toolkit/core/CContainerUI.h"

namespace koru {
namespace {

// Each byte is lowered as unsigned char before comparing, so "KEY_" matches "key_".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Puts the control at `number` when it is inside the table.
bool Place(std::vector<CControlUI*>* table, int number, CControlUI* control) {
  // A null table or an out-of-range number places nothing and returns false, so that button is not
  // counted for it.
  if (table == nullptr || number < 0 || number >= static_cast<int>(table->size())) return false;
  (*table)[static_cast<size_t>(number)] = control;
  return true;
}

}  // namespace

// Example: "key_12" gives prefix "key_" and number 12; "key_", "key12", "key_1a" or more than nine
// digits give nothing, and nine digits at most keep the number within int.
std::optional<NumberedName> SplitNumberedName(std::string_view text) {
  const size_t underscore = text.rfind('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  const std::string_view digits = text.substr(underscore + 1);
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return NumberedName{text.substr(0, underscore + 1), number};
}

// Recognised by class name; null or any other class gives null.
CDeviceKeyButtonUI* AsKeyButton(CControlUI* control) {
  return control != nullptr && control->GetClass() == kDeviceKeyButtonClass ? static_cast<CDeviceKeyButtonUI*>(control)
                                                                            : nullptr;
}

int BindPictureButtons(CContainerUI& panel, const PictureTables& tables) {
  int bound = 0;
  for (int i = 0; i < panel.GetCount(); ++i) {
    CDeviceKeyButtonUI* button = AsKeyButton(panel.GetItemAt(i));
    if (button == nullptr) continue;
    const auto name = SplitNumberedName(button->GetName());
    const auto data = SplitNumberedName(button->GetUserData());
    bool placed = false;
    if (name && EqualsIgnoringCase(name->prefix, "key_")) placed |= Place(tables.keys, name->number, button);
    std::optional<int> light;
    if (data && EqualsIgnoringCase(data->prefix, "light_")) light = data->number;
    else if (tables.lightByName && name && EqualsIgnoringCase(name->prefix, "light_")) light = name->number;
    if (light && Place(tables.lights, *light, button)) {
      placed = true;
      // A button placed as a light starts white at level 255.
      button->SetLightState(KeyLightColour::Of(255, 255, 255), 255, true);
    }
    // A button counts once even when it lands in both tables.
    bound += placed ? 1 : 0;
  }
  return bound;
}

}  // namespace koru
