// The text a key button shows for its assignment, per type of code, and the
// name of a key's factory code that it is compared with.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "keys/KeyText.h"

namespace koru::keys {

// Defined in koru::keys, beside KeyText, so that argument-dependent lookup finds it when gtest
// prints a KeyText. It writes each id quoted, then the literal.
void PrintTo(const KeyText& text, std::ostream* out) {
  *out << "{";
  for (const std::string& id : text.ids) *out << '"' << id << "\" ";
  *out << "literal \"" << text.literal << "\"}";
}

namespace {

using Target = KeyTextFor;
// Short names for the three places a text is shown for; each case picks one.
constexpr Target kNormal = Target::KeyboardNormalLayer;
constexpr Target kFn = Target::KeyboardFnLayer;
constexpr Target kMouse = Target::Mouse;

// Ids builds a KeyText from its id list with an empty literal, while Id and Literal go through
// KeyText's own factories. kNone is the empty optional, meaning KeyTextOf finds no text.
std::optional<KeyText> Ids(std::vector<std::string> ids) { return KeyText{std::move(ids), {}}; }
std::optional<KeyText> Id(std::string id) { return KeyText::Id(std::move(id)); }
std::optional<KeyText> Literal(std::string text) { return KeyText::Literal(std::move(text)); }
const std::optional<KeyText> kNone;

// One parameter: a description used as the printed name, the code, where it is shown, and the
// expected text or kNone.
struct Case {
  const char* what;
  KeyCode code;
  Target target;
  std::optional<KeyText> expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// Every call gets these two macro names, and macro codes pick one by p1. {0x70, 0x01, 0x02} gives
// index 1, "Combo"; {0x71, 0x00, 0x05} gives index 0, "Reload"; p1 2 lies past the list and gives
// kNone.
const std::vector<std::string> kMacros = {"Reload", "Combo"};

class KeyTextTest : public testing::TestWithParam<Case> {};

// Keyboard cases: p1 modifier bits expand in bit order ahead of the key. 0xE2 is bits 1, 5, 6 and
// 7, giving LShift, RShift, RAlt, RWin; 0x1B is bits 0, 1, 3 and 4. Type 0 reads as a keyboard key
// only alone or as nothing. The empty code shows close_text on the Fn layer. RCtrl plus a usage in
// the shortcut table names the shortcut only on the normal layer; elsewhere it splits into ids.
// Any unknown usage gives kNone.
TEST_P(KeyTextTest, NamesTheCode) {
  const Case& c = GetParam();
  EXPECT_EQ(KeyTextOf(c.code, c.target, kMacros), c.expected) << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(KeyboardKeys, KeyTextTest, testing::Values(
    Case{"plain key", {0x20, 0x00, 0x04}, kNormal, Id("keyboard_key_A")},
    Case{"type 0 reads as a keyboard key", {0x00, 0x00, 0x04}, kFn, Id("keyboard_key_A")},
    Case{"modifier alone", {0x20, 0x40, 0x00}, kNormal, Id("keyboard_key_RAlt")},
    Case{"id holding a plus", {0x20, 0x00, 0x57}, kNormal, Id("keyboard_key_Num +")},
    Case{"nothing, normal layer", {0x20, 0x00, 0x00}, kNormal, Id("com_key_nothing")},
    Case{"nothing, Fn layer", {0x20, 0x00, 0x00}, kFn, Id("close_text")},
    Case{"nothing of type 0, Fn layer", {0x00, 0x00, 0x00}, kFn, Id("close_text")},
    Case{"nothing, mouse", {0x20, 0x00, 0x00}, kMouse, Id("com_key_nothing")},
    Case{"one modifier and a key", {0x20, 0x01, 0x04}, kNormal, Ids({"keyboard_key_LCtrl", "keyboard_key_A"})},
    Case{"two modifiers and a key", {0x20, 0x03, 0x04}, kFn,
         Ids({"keyboard_key_LCtrl", "keyboard_key_LShift", "keyboard_key_A"})},
    Case{"two modifiers alone", {0x20, 0x03, 0x00}, kNormal, Ids({"keyboard_key_LCtrl", "keyboard_key_LShift"})},
    Case{"modifiers that look like a media key", {0x20, 0xE2, 0x00}, kNormal,
         Ids({"keyboard_key_LShift", "keyboard_key_RShift", "keyboard_key_RAlt", "keyboard_key_RWin"})},
    Case{"modifiers that look like the GM key", {0x20, 0x1B, 0x00}, kFn,
         Ids({"keyboard_key_LCtrl", "keyboard_key_LShift", "keyboard_key_LWin", "keyboard_key_RCtrl"})},
    Case{"unknown usage", {0x20, 0x00, 0x68}, kNormal, kNone},
    Case{"modifier with an unknown usage", {0x20, 0x01, 0x68}, kFn, kNone},
    Case{"combination of type 0", {0x00, 0x01, 0x04}, kNormal, kNone},
    Case{"Ctrl shortcut, normal layer", {0x20, 0x10, 0x06}, kNormal, Id("custem_copy")},
    Case{"Ctrl shortcut, Fn layer", {0x20, 0x10, 0x06}, kFn, Ids({"keyboard_key_RCtrl", "keyboard_key_C"})},
    Case{"Ctrl shortcut, mouse", {0x20, 0x10, 0x2E}, kMouse, Ids({"keyboard_key_RCtrl", "keyboard_key_="})},
    Case{"right Ctrl with a key that is no shortcut", {0x20, 0x10, 0x05}, kNormal,
         Ids({"keyboard_key_RCtrl", "keyboard_key_B"})}));

// Mouse buttons match by p1 alone, so p2 0x77 is ignored. The two swings differ only in p2's top
// bit (0x85, 0x05). Document commands accept p2 0 to 8 with p1 zero. Gun keys name a slot (p1 2
// gives gun_3_txt) only on the mouse, and macro keys only on the keyboard. Elsewhere both get the
// literal fallback text, as do unknown types. Several listed types, such as 0x15, 0x21 and 0xB0,
// give kNone instead.
INSTANTIATE_TEST_SUITE_P(OtherTypes, KeyTextTest, testing::Values(
    Case{"mouse button by p1", {0x10, 0x04, 0x77}, kMouse, Id("mouse_key_middle")},
    Case{"mouse button unknown", {0x10, 0x20, 0x00}, kMouse, kNone},
    Case{"swing right", {0x11, 0x23, 0x85}, kNormal, Id("mouse_key_right_Swing")},
    Case{"swing left", {0x11, 0x23, 0x05}, kNormal, Id("mouse_key_left_Swing")},
    Case{"wheel down", {0x12, 0x00, 0xFD}, kMouse, Id("mouse_key_down_Swing")},
    Case{"wheel up", {0x12, 0x00, 0x03}, kMouse, Id("mouse_key_up_Swing")},
    Case{"DPI down", {0x13, 0x02, 0x00}, kMouse, Id("mouse_key_DPI_sub")},
    Case{"DPI unknown", {0x13, 0x09, 0x00}, kMouse, kNone},
    Case{"fire key", {0x14, 0x32, 0x02}, kMouse, Id("mouse_key_fire_key")},
    Case{"DPI shift", {0x16, 0x90, 0x01}, kMouse, Id("mouse_key_DPI_shift")},
    Case{"first document command", {0x22, 0x00, 0x00}, kNormal, Id("custem_open")},
    Case{"last document command", {0x22, 0x00, 0x08}, kNormal, Id("custem_select_all")},
    Case{"document command past the last", {0x22, 0x00, 0x09}, kNormal, kNone},
    Case{"document command with p1", {0x22, 0x01, 0x00}, kNormal, kNone},
    Case{"show window", {0x23, 0x00, 0x00}, kNormal, Id("show_window")},
    Case{"show window with p2", {0x23, 0x00, 0x01}, kNormal, kNone},
    Case{"media key", {0x30, 0xCD, 0x00}, kNormal, Id("media_play")},
    Case{"media key, high byte", {0x30, 0x92, 0x01}, kFn, Id("media_calc")},
    Case{"media key unknown", {0x30, 0x99, 0x09}, kNormal, kNone},
    Case{"system key", {0x40, 0x02, 0x00}, kNormal, Id("system_sleep")},
    Case{"system key unknown", {0x40, 0x08, 0x00}, kNormal, kNone},
    Case{"macro by play mode", {0x70, 0x01, 0x02}, kNormal, Literal("Combo")},
    Case{"macro by repeat count", {0x71, 0x00, 0x05}, kMouse, Literal("Reload")},
    Case{"macro past the list", {0x71, 0x02, 0x05}, kNormal, kNone},
    Case{"gun key on the mouse", {0x72, 0x02, 0x00}, kMouse, Id("gun_3_txt")},
    Case{"gun key past the slots", {0x72, 0x04, 0x00}, kMouse, kNone},
    Case{"gun key on the keyboard", {0x72, 0x02, 0x00}, kNormal, Literal("关闭")},
    Case{"smart key", {0xA0, 0x02, 0x07}, kMouse, Id("mouse_key_smart_key")},
    Case{"special key none", {0xA0, 0x00, 0x00}, kFn, Id("com_key_nothing")},
    Case{"Fn key", {0xA0, 0x01, 0x00}, kNormal, Id("keyboard_key_FN")},
    Case{"GM key on the mouse", {0xA0, 0x1B, 0x00}, kMouse, Id("keyboard_key_GM")},
    Case{"special key unknown", {0xA0, 0x05, 0x00}, kNormal, kNone},
    Case{"macro key", {0xD0, 0xA2, 0x03}, kFn, Id("keyboard_key_M3")},
    Case{"macro key unknown", {0xD0, 0xA2, 0x09}, kNormal, kNone},
    Case{"macro key on the mouse", {0xD0, 0xA2, 0x03}, kMouse, Literal("关闭")},
    Case{"mouse only type 0x15", {0x15, 0x00, 0x00}, kMouse, kNone},
    Case{"type 0x21", {0x21, 0x00, 0x00}, kNormal, kNone},
    Case{"type 0x50", {0x50, 0x01, 0x00}, kNormal, kNone},
    Case{"type 0x60", {0x60, 0x01, 0x00}, kNormal, kNone},
    Case{"Ctrl shortcut of the other type", {0xB0, 0x10, 0x06}, kNormal, kNone},
    Case{"type 0xC0", {0xC0, 0x00, 0x00}, kFn, kNone},
    Case{"unknown type", {0xE0, 0x00, 0x00}, kNormal, Literal("关闭")},
    Case{"unknown low type", {0x01, 0x00, 0x00}, kMouse, Literal("关闭")}));
// clang-format on

TEST(KeyText, MacroNamesAreNeededForMacroCodes) { EXPECT_EQ(KeyTextOf({0x70, 0x00, 0x00}, kNormal, {}), kNone); }

// textOf resolves an id to display text and falls back to the id itself. std::less<> lets find
// take a string_view without building a string.
TEST(KeyText, DisplayJoinsResolvedIdsWithPlus) {
  const std::map<std::string, std::string, std::less<>> english = {{"keyboard_key_LAlt", "Left Alt"},
                                                                   {"keyboard_key_Num +", "Num +"}};
  auto textOf = [&](std::string_view id) {
    auto it = english.find(id);
    return it == english.end() ? std::string(id) : it->second;
  };
  // p1 0x04 is LAlt and p2 0x57 is Num +. The ids are joined with '+', and the plus inside "Num +"
  // is kept as is: "Left Alt+Num +".
  EXPECT_EQ(KeyTextOf({0x20, 0x04, 0x57}, kFn, {})->Display(textOf), "Left Alt+Num +");
  // A literal shows as written; textOf is not applied to it.
  EXPECT_EQ(KeyText::Literal("Combo").Display(textOf), "Combo");
  EXPECT_EQ(KeyText::Id("keyboard_key_LAlt").Display(textOf), "Left Alt");
}

// DefaultKeyName takes a physical key index and names that key's factory code, or answers nullptr.
// Indices -1 and 170 are outside; 104, 126 and 169 also answer nullptr.
TEST(KeyText, NameOfAKeysFactoryCode) {
  const std::pair<int, const char*> cases[] = {
      {0, "keyboard_key_Esc"},
      {16, "keyboard_key_GM"},
      {17, "keyboard_key_Launch App2"},
      {84, "keyboard_key_LShift"},
      {110, "keyboard_key_FN"},
      {120, "keyboard_key_M1"},
      {125, "keyboard_key_RWin"},
      {104, nullptr},
      {126, nullptr},
      {169, nullptr},
      {-1, nullptr},
      {170, nullptr},
  };
  for (const auto& [key, name] : cases) {
    const char* found = DefaultKeyName(key);
    // Both sides turn nullptr into "(none)", so a missing name compares and prints as text and no
    // null char pointer is streamed.
    EXPECT_EQ(found ? std::string(found) : "(none)", name ? std::string(name) : "(none)") << key;
  }
}

// Unlike KeyTextOf, this lookup compares the type too. Esc's p1 and p2 under type 0 find nothing,
// and the empty keyboard code has no name.
TEST(KeyText, KeyNamesCompareTheType) {
  EXPECT_STREQ(KeyNameOfCode({0x30, 0x26, 0x02}), "wed_stop");
  EXPECT_STREQ(KeyNameOfCode({0x40, 0x01, 0x00}), "keyboard_key_Power");
  EXPECT_EQ(KeyNameOfCode({0x00, 0x00, 0x29}), nullptr);
  EXPECT_EQ(KeyNameOfCode({0x20, 0x00, 0x00}), nullptr);
}

}  // namespace
}  // namespace koru::keys
