#pragma once
// The key assignment panel's values without its controls: which category is
// picked and what each category's combo, edits and checks show. Building an
// action from the values and showing an action in them are plain functions of
// these, so the rules can be checked without a window.
//
// Rules the panel keeps: nothing is read outside a table (a combo with no row
// or a row past its table keeps the stored action), numbers typed read as
// decimal and keep their low 8 bits (text that is no number reads 0), delay
// and speed keep 4 bits, counts 7.
#include <cstdint>
#include <string>
#include <string_view>

#include "keys/KeyCode.h"

namespace koru::keyset {

// The ids of the function categories, as the category combo's items carry them.
enum Category : int {
  kNoCategory = -1,
  kDefault = 0,
  kMouseButton = 1,
  kSwing = 2,
  kWheel = 3,
  kDpi = 4,
  kFire = 5,
  kKeyboardKey = 6,
  kMedia = 7,
  kSystem = 8,
  kMacro = 9,
  kGunKey = 10,
  kShortcut = 11,
};
inline constexpr int kCategoryCount = 12;

// The device the panel edits for: the keyboard picks keys on its own
// on-screen keyboard, the mouse captures a typed key and its modifier.
enum class PanelKind : int { Keyboard = 1, Mouse = 2 };

// The play-mode combo's item that repeats a macro a number of times.
inline constexpr int kRepeatPlayMode = 4;
inline constexpr int kGunSlots = 4;
// The modifier boxes: 0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win.
inline constexpr int kModifierBoxes = 5;

struct KeyActionForm {
  int category = kNoCategory;
  int mouseButton = -1;     // "keyset_mousekey_combo"
  int swingDirection = -1;  // 0 left, 1 right
  std::string swingDelay, swingSpeed, swingCount;
  int wheelDirection = -1;  // 0 up, 1 down
  std::string wheelDelay, wheelSpeed, wheelCount;
  int dpi = -1;
  std::string fireInterval, fireShots;
  int modifierBox = -1;   // mouse page; -1 none checked
  std::string keyTextId;  // mouse page: the captured key's name (a language text id), "" none
  int layoutKey = -1;     // keyboard page: the on-screen key checked; -1 none
  int media = -1;
  int system = -1;
  int macro = -1;
  int playMode = -1;
  std::string repeatCount;
  bool repeatVisible = false;
  int gun = -1;
  int shortcut = -1;

  bool operator==(const KeyActionForm&) const = default;
};

// Decimal digits with an optional sign, as the edits are read; anything else is 0.
int ReadNumber(std::string_view text);

// The action the form describes. `stored` is the key's current action (for
// the categories that keep it), `defaults` the key's factory action.
KeyCode BuildKeyAction(const KeyActionForm& form, KeyCode stored, KeyCode defaults, PanelKind kind, int macroCount);

// Shows `action` in the form: the category and that category's fields; other
// fields keep what they show. An action equal to `defaults` is category 0; a
// type the panel does not know leaves no category.
void ShowKeyAction(KeyCode action, KeyCode defaults, int macroCount, KeyActionForm& form);

// The modifier box a captured modifier key checks: the Ctrls 1, Shifts 2,
// Alts 3, Wins 4 (its KeyTable row 0..7); -1 for any other row.
int ModifierBoxOfRow(int keyTableRow);
// The p1 of a modifier box: 0 for none (or -1), else Ctrl 0x01, Shift 0x02, Alt 0x04, Win 0x08.
uint8_t ModifierBitsOfBox(int box);

}  // namespace koru::keyset
