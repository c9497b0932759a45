// The key assignment panel's rules without its controls: what each category
// builds from the values shown, and how an action is shown again.
#include "editors/KeyActionForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koru::keyset {
namespace {

// The key's factory action, passed as the default; building the default category returns it.
constexpr KeyCode kDefaultA{0x20, 0x00, 0x04};
// The stored action: every case that keeps the action expects these bytes back.
constexpr KeyCode kStored{0x30, 0xCD, 0x00};

// One build case; macros is how many macros the list holds, which decides whether a picked macro
// can be built.
struct BuildCase {
  const char* name;
  KeyActionForm form;
  PanelKind kind;
  int macros;
  KeyCode expected;
};

// Lets gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

// A form with only the category set and every other field at its default.
KeyActionForm In(int category) {
  KeyActionForm form;
  form.category = category;
  return form;
}
// The same form, after which the case's lambda sets the fields its category reads.
template <class Change>
KeyActionForm In(int category, Change change) {
  KeyActionForm form = In(category);
  change(form);
  return form;
}

class BuildTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildTest, BuildsTheBytesTheDeviceGets) {
  const BuildCase& c = GetParam();
  // Each case builds over both kStored and kDefaultA, so a case that falls back shows which of the
  // two it chose.
  EXPECT_EQ(BuildKeyAction(c.form, kStored, kDefaultA, c.kind, c.macros), c.expected);
}

const std::vector<BuildCase> kBuildCases = {
    {"default is the key's factory action", In(kDefault), PanelKind::Mouse, 0, kDefaultA},
    {"an unknown category is the default too", In(42), PanelKind::Mouse, 0, kDefaultA},
    {"mouse button row 2 is right",
     In(kMouseButton, [](auto& f) { f.mouseButton = 2; }),
     PanelKind::Mouse,
     0,
     {0x10, 0x02, 0}},
    {"a mouse button row outside its table keeps the action", In(kMouseButton, [](auto& f) { f.mouseButton = 5; }),
     PanelKind::Mouse, 0, kStored},
    {"no media row keeps the action", In(kMedia, [](auto& f) { f.media = -1; }), PanelKind::Keyboard, 0, kStored},
    {"media row 1 is play", In(kMedia, [](auto& f) { f.media = 1; }), PanelKind::Keyboard, 0, {0x30, 0xCD, 0x00}},
    {"system sleep", In(kSystem, [](auto& f) { f.system = 1; }), PanelKind::Keyboard, 0, {0x40, 0x02, 0}},
    {"dpi cycle", In(kDpi, [](auto& f) { f.dpi = 2; }), PanelKind::Mouse, 0, {0x13, 0x03, 0}},
    {"Ctrl+C", In(kShortcut, [](auto& f) { f.shortcut = 4; }), PanelKind::Keyboard, 0, {0x20, 0x10, 0x06}},
    {"swing 5 to the right",
     In(kSwing,
        [](auto& f) {
          // Delay 3 and speed 9 share p1 as 0x39, with the delay in the high nibble; count 5 with
          // direction 1 sets the top bit, giving 0x85.
          f.swingDirection = 1;
          f.swingDelay = "3";
          f.swingSpeed = "9";
          f.swingCount = "5";
        }),
     PanelKind::Mouse,
     0,
     {0x11, 0x39, 0x85}},
    {"swing edits keep their low bits",
     In(kSwing,
        [](auto& f) {
          f.swingDirection = 0;
          // Delay 17 keeps its low four bits, 1, so p1 is 0x10 and the unreadable speed "x" adds
          // 0; count 300 keeps its low 7 bits, 44, and direction 0 adds nothing.
          f.swingDelay = "17";
          f.swingSpeed = "x";
          f.swingCount = "300";
        }),
     PanelKind::Mouse,
     0,
     {0x11, 0x10, 300 & 0x7F}},
    {"wheel 3 down is 0xFD",
     In(kWheel,
        [](auto& f) {
          // Direction 1 negates the count, and -3 as a byte is 0xFD; p1 is speed 2 with delay 0.
          f.wheelDirection = 1;
          f.wheelDelay = "0";
          f.wheelSpeed = "2";
          f.wheelCount = "3";
        }),
     PanelKind::Mouse,
     0,
     {0x12, 0x02, 0xFD}},
    {"wheel 4 up",
     In(kWheel,
        [](auto& f) {
          f.wheelDirection = 0;
          // The unset delay and speed read as 0, so p1 is 0; direction 0 keeps the count positive.
          f.wheelCount = "4";
        }),
     PanelKind::Mouse,
     0,
     {0x12, 0x00, 0x04}},
    {"fire keeps the low 8 bits",
     In(kFire,
        [](auto& f) {
          f.fireInterval = "50";
          // 258 is 0x102, so keeping the low 8 bits leaves 2.
          f.fireShots = "258";
        }),
     PanelKind::Mouse,
     0,
     {0x14, 50, 2}},
    {"keyboard: an on-screen key",
     In(kKeyboardKey, [](auto& f) { f.layoutKey = 0; }),
     PanelKind::Keyboard,
     0,
     {0x20, 0x00, 0x29}},
    {"keyboard: no key checked keeps the action, never Esc", In(kKeyboardKey), PanelKind::Keyboard, 0, kStored},
    {"keyboard: the right Alt position",
     In(kKeyboardKey, [](auto& f) { f.layoutKey = 95; }),
     PanelKind::Keyboard,
     0,
     {0x20, 0x40, 0x00}},
    {"mouse: a captured key with Shift",
     In(kKeyboardKey,
        [](auto& f) {
          // For a mouse the usage comes from the stored action, whose p2 is 0, not from the text
          // id; box 2 gives modifier 0x02.
          f.modifierBox = 2;
          f.keyTextId = "keyboard_key_A";
        }),
     PanelKind::Mouse,
     0,
     {0x20, 0x02, 0x00}},
    {"macro 1 with play mode 2",
     In(kMacro,
        [](auto& f) {
          // Macro 1 is in range with 2 macros, and play mode 2 goes into p2 under type 0x70.
          f.macro = 1;
          f.playMode = 2;
        }),
     PanelKind::Keyboard,
     2,
     {0x70, 1, 2}},
    {"macro 0 repeated 7 times",
     In(kMacro,
        [](auto& f) {
          f.macro = 0;
          // The repeat play mode switches the type to 0x71 and puts the repeat count, 7, in p2.
          f.playMode = kRepeatPlayMode;
          f.repeatCount = "7";
        }),
     PanelKind::Keyboard,
     1,
     {0x71, 0, 7}},
    {"no macros keeps the action", In(kMacro, [](auto& f) { f.macro = 0; }), PanelKind::Keyboard, 0, kStored},
    {"no macro picked keeps the action", In(kMacro), PanelKind::Keyboard, 3, kStored},
    {"gun slot 3", In(kGunKey, [](auto& f) { f.gun = 3; }), PanelKind::Mouse, 0, {0x72, 3, 0}},
    {"a gun slot outside the four keeps the action", In(kGunKey, [](auto& f) { f.gun = 4; }), PanelKind::Mouse, 0,
     kStored},
};
// Runs BuildsTheBytesTheDeviceGets once for each entry of kBuildCases.
INSTANTIATE_TEST_SUITE_P(Categories, BuildTest, ::testing::ValuesIn(kBuildCases));

TEST(KeyActionFormTest, MouseCaptureKeepsTheCapturedUsage) {
  KeyActionForm form = In(kKeyboardKey, [](auto& f) {
    f.modifierBox = 1;
    f.keyTextId = "keyboard_key_C";
  });
  // The capture field is not empty, so the stored usage 0x06 stays and box 1 sets modifier 0x01.
  EXPECT_EQ(BuildKeyAction(form, {0x20, 0x00, 0x06}, kDefaultA, PanelKind::Mouse, 0), (KeyCode{0x20, 0x01, 0x06}));
  // An emptied capture field clears the usage, a modifier alone stays.
  form.keyTextId.clear();
  EXPECT_EQ(BuildKeyAction(form, {0x20, 0x00, 0x06}, kDefaultA, PanelKind::Mouse, 0), (KeyCode{0x20, 0x01, 0x00}));
}

// Every action the panel can build shows again as the same action.
TEST(KeyActionFormTest, ShownActionsBuildBackToThemselves) {
  // One action per category the panel builds; each is shown with two macros and must build back
  // unchanged over kStored.
  const std::vector<KeyCode> actions = {
      {0x10, 0x04, 0},    {0x11, 0x39, 0x85}, {0x11, 0xF0, 0x05}, {0x12, 0x02, 0xFD}, {0x12, 0x11, 0x07},
      {0x13, 0x01, 0},    {0x14, 50, 2},      {0x20, 0x00, 0x29}, {0x20, 0x40, 0},    {0x20, 0x10, 0x06},
      {0x30, 0x83, 0x01}, {0x40, 0x04, 0},    {0x70, 1, 3},       {0x71, 0, 9},       {0x72, 2, 0},
  };
  for (const KeyCode action : actions) {
    KeyActionForm form;
    ShowKeyAction(action, kDefaultA, 2, form);
    EXPECT_EQ(BuildKeyAction(form, kStored, kDefaultA, PanelKind::Keyboard, 2), action)
        << "type " << int{action.type} << " p1 " << int{action.p1} << " p2 " << int{action.p2};
  }
}

TEST(KeyActionFormTest, ShowingPicksTheCategoryAndFields) {
  KeyActionForm form;
  // p2 0xFD reads as the signed count -3: count 3, direction 1.
  ShowKeyAction({0x12, 0x00, 0xFD}, kDefaultA, 0, form);
  EXPECT_EQ(form.category, kWheel);
  EXPECT_EQ(form.wheelCount, "3");
  EXPECT_EQ(form.wheelDirection, 1);

  // In 0x85 the top bit is the direction and the low 7 bits are the count, 5.
  ShowKeyAction({0x11, 0x00, 0x85}, kDefaultA, 0, form);
  EXPECT_EQ(form.swingCount, "5");
  EXPECT_EQ(form.swingDirection, 1);

  // The key's own factory action is the default category, whatever its type.
  ShowKeyAction(kDefaultA, kDefaultA, 0, form);
  EXPECT_EQ(form.category, kDefault);

  ShowKeyAction({0x20, 0x10, 0x06}, kDefaultA, 0, form);
  EXPECT_EQ(form.category, kShortcut);
  EXPECT_EQ(form.shortcut, 4);  // "custem_copy"

  // Type 0xB0 shows as a shortcut, but with no row picked.
  ShowKeyAction({0xB0, 0x01, 0x02}, kDefaultA, 0, form);
  EXPECT_EQ(form.category, kShortcut);
  EXPECT_EQ(form.shortcut, -1);

  // Type 0x99 leaves no category picked.
  ShowKeyAction({0x99, 0, 0}, kDefaultA, 0, form);
  EXPECT_EQ(form.category, kNoCategory);
}

TEST(KeyActionFormTest, MacrosPastTheListShowNothingPicked) {
  KeyActionForm form;
  // Macro 4 lies past a list of 2, so neither a macro nor a play mode is picked and the repeat
  // field is hidden.
  ShowKeyAction({0x71, 4, 9}, kDefaultA, 2, form);
  EXPECT_EQ(form.category, kMacro);
  EXPECT_EQ(form.macro, -1);
  EXPECT_EQ(form.playMode, -1);
  EXPECT_FALSE(form.repeatVisible);
  // ... and so are not rebuilt: the stored action stays.
  EXPECT_EQ(BuildKeyAction(form, {0x71, 4, 9}, kDefaultA, PanelKind::Keyboard, 2), (KeyCode{0x71, 4, 9}));

  // Macro 1 is in the list, so type 0x71 shows as the repeat play mode with its count 9 in the
  // visible repeat field.
  ShowKeyAction({0x71, 1, 9}, kDefaultA, 2, form);
  EXPECT_EQ(form.macro, 1);
  EXPECT_EQ(form.playMode, kRepeatPlayMode);
  EXPECT_TRUE(form.repeatVisible);
  EXPECT_EQ(form.repeatCount, "9");
}

TEST(KeyActionFormTest, CapturedModifiersCheckTheirBox) {
  // KeyTable rows 0..7: LCtrl LShift LAlt LWin RCtrl RShift RAlt RWin.
  const int boxes[] = {1, 2, 3, 4, 1, 2, 3, 4};
  // The left and right modifier of each kind share a box from 1 to 4; row 8 maps to no box.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(ModifierBoxOfRow(row), boxes[row]) << row;
  EXPECT_EQ(ModifierBoxOfRow(8), -1);
  // Right Alt checks box 3, which builds the left Alt's bit.
  EXPECT_EQ(ModifierBitsOfBox(ModifierBoxOfRow(6)), 0x04);
  EXPECT_EQ(ModifierBitsOfBox(0), 0);
  EXPECT_EQ(ModifierBitsOfBox(-1), 0);
  EXPECT_EQ(ModifierBitsOfBox(5), 0);
}

// ReadNumber takes an optional sign followed by digits only; trailing text, an empty string or a
// value past int range reads as 0.
TEST(KeyActionFormTest, NumbersReadAsTheEditsShowThem) {
  EXPECT_EQ(ReadNumber("42"), 42);
  EXPECT_EQ(ReadNumber("-3"), -3);
  EXPECT_EQ(ReadNumber("+7"), 7);
  EXPECT_EQ(ReadNumber(""), 0);
  EXPECT_EQ(ReadNumber("12a"), 0);
  EXPECT_EQ(ReadNumber("99999999999"), 0);
}

}  // namespace
}  // namespace koru::keyset
