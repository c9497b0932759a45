/*
 * Defines the constant action tables behind the key assignment combos, and two linear searches
 * that map a device code back to a row. Each table is a constexpr array in an anonymous namespace,
 * and the public accessors only wrap it in a span. Both searches return the first matching row and
 * never compare the type byte. When nothing matches they return std::nullopt.
 */
#include "keys/ActionTables.h"

#include <iterator>

namespace koru::keys {
namespace {

// Media rows are written from the 16-bit usage, split into bytes: Consumer(0x0183) gives {0x30,
// 0x83, 0x01}.
constexpr KeyCode Consumer(uint16_t usage) { return KeyCode::Consumer(usage); }
// Builds a keyboard code with p1 0x10 and the usage in p2: CtrlWith(0x12) gives {0x20, 0x10,
// 0x12}.
constexpr KeyCode CtrlWith(uint8_t usage) { return KeyCode::Keyboard(0x10, usage); }

// Each mouse button is type 0x10 with one bit in p1. Rows follow combo order, not bit order:
// middle (0x04) is row 1 and right (0x02) is row 2.
constexpr ActionRow kMouseButtons[] = {
    {.name = "mouse_key_left", .code = {0x10, 0x01, 0x00}},  {.name = "mouse_key_middle", .code = {0x10, 0x04, 0x00}},
    {.name = "mouse_key_right", .code = {0x10, 0x02, 0x00}}, {.name = "mouse_key_forward", .code = {0x10, 0x10, 0x00}},
    {.name = "mouse_key_back", .code = {0x10, 0x08, 0x00}},
};
// Each static_assert fixes a table's length at compile time. Adding or removing a row without
// changing the count stops the build, because row numbers double as combo item indices.
static_assert(std::size(kMouseButtons) == 5);

constexpr ActionRow kDpiActions[] = {
    {.name = "mouse_key_DPI_add", .code = {0x13, 0x01, 0x00}},
    {.name = "mouse_key_DPI_sub", .code = {0x13, 0x02, 0x00}},
    {.name = "mouse_key_DPI_loop", .code = {0x13, 0x03, 0x00}},
};
static_assert(std::size(kDpiActions) == 3);

// The names "wed_…" are spelt so in the language files.
constexpr ActionRow kMediaActions[] = {
    {.name = "media_text", .code = Consumer(0x0183)},     // 0
    {.name = "media_play", .code = Consumer(0x00CD)},     // 1
    {.name = "media_stop", .code = Consumer(0x00B7)},     // 2
    {.name = "media_prev", .code = Consumer(0x00B6)},     // 3
    {.name = "media_next", .code = Consumer(0x00B5)},     // 4
    {.name = "media_vol_sub", .code = Consumer(0x00EA)},  // 5
    {.name = "media_vol_add", .code = Consumer(0x00E9)},  // 6
    {.name = "media_mute", .code = Consumer(0x00E2)},     // 7
    {.name = "web_text", .code = Consumer(0x0223)},       // 8
    {.name = "web_refresh", .code = Consumer(0x0227)},    // 9
    {.name = "wed_stop", .code = Consumer(0x0226)},       // 10
    {.name = "wed_back", .code = Consumer(0x0224)},       // 11
    {.name = "wed_forward", .code = Consumer(0x0225)},    // 12
    {.name = "wed_favorite", .code = Consumer(0x022A)},   // 13
    {.name = "web_search", .code = Consumer(0x0221)},     // 14
    {.name = "media_mypc", .code = Consumer(0x0194)},     // 15
    {.name = "media_calc", .code = Consumer(0x0192)},     // 16
    {.name = "media_mail", .code = Consumer(0x018A)},     // 17
};
// FindActionRow(MediaActionTable(), Consumer(0x00E2)) compares p1 0xE2 and p2 0x00 and returns 7.
static_assert(std::size(kMediaActions) == 18);

constexpr ActionRow kSystemActions[] = {
    {.name = "system_power", .code = {0x40, 0x01, 0x00}},
    {.name = "system_sleep", .code = {0x40, 0x02, 0x00}},
    {.name = "system_wake_up", .code = {0x40, 0x04, 0x00}},
};
static_assert(std::size(kSystemActions) == 3);

// Every shortcut row has p1 0x10, so only p2 tells them apart. FindActionRow separates them;
// FindActionRowByP1 does not.
constexpr ActionRow kShortcutActions[] = {
    {.name = "custem_open", .code = CtrlWith(0x12)},        // O
    {.name = "custem_new", .code = CtrlWith(0x11)},         // N
    {.name = "custem_undo", .code = CtrlWith(0x1D)},        // Z
    {.name = "custem_save", .code = CtrlWith(0x16)},        // S
    {.name = "custem_copy", .code = CtrlWith(0x06)},        // C
    {.name = "custem_cut", .code = CtrlWith(0x1B)},         // X
    {.name = "custem_paste", .code = CtrlWith(0x19)},       // V
    {.name = "custem_find", .code = CtrlWith(0x09)},        // F
    {.name = "custem_select_all", .code = CtrlWith(0x04)},  // A
    {.name = "custem_narrow", .code = CtrlWith(0x2D)},      // -
    {.name = "custem_magnify", .code = CtrlWith(0x2E)},     // =
};
static_assert(std::size(kShortcutActions) == 11);

}  // namespace

// Each span views an array with static storage, so it stays valid for the whole run.
std::span<const ActionRow> MouseButtonTable() { return kMouseButtons; }
std::span<const ActionRow> DpiActionTable() { return kDpiActions; }
std::span<const ActionRow> MediaActionTable() { return kMediaActions; }
std::span<const ActionRow> SystemActionTable() { return kSystemActions; }
std::span<const ActionRow> ShortcutActionTable() { return kShortcutActions; }

// Example: FindActionRow(DpiActionTable(), {0x13, 0x03, 0x00}) returns 2. A code whose p1 and p2
// pair appears in no row gives std::nullopt.
std::optional<int> FindActionRow(std::span<const ActionRow> table, KeyCode code) {
  for (size_t row = 0; row < table.size(); ++row) {
    if (table[row].code.p1 == code.p1 && table[row].code.p2 == code.p2) return static_cast<int>(row);
  }
  return std::nullopt;
}

// This search ignores p2 as well as the type. FindActionRowByP1(MouseButtonTable(), {0x10, 0x04,
// 0x7F}) returns 1, while FindActionRow gives std::nullopt for the same code because p2 differs.
std::optional<int> FindActionRowByP1(std::span<const ActionRow> table, KeyCode code) {
  for (size_t row = 0; row < table.size(); ++row) {
    if (table[row].code.p1 == code.p1) return static_cast<int>(row);
  }
  return std::nullopt;
}

}  // namespace koru::keys
