#pragma once
// The action tables of the key assignment panel: one row per item of a
// category's combo, in item order, so that a row number is the item index.
#include <array>
#include <optional>
#include <span>

#include "keys/KeyCode.h"

namespace koru::keys {

struct ActionRow {
  const char* name;  // text id
  KeyCode code;
};

std::span<const ActionRow> MouseButtonTable();
std::span<const ActionRow> DpiActionTable();
std::span<const ActionRow> MediaActionTable();
std::span<const ActionRow> SystemActionTable();
// Ctrl shortcuts: right Ctrl (p1 0x10) with a letter or sign.
std::span<const ActionRow> ShortcutActionTable();
// The recoil-pattern slots of a gun key (type 0x72, p1 = slot) have names but no codes of their own.
inline constexpr std::array<const char*, 4> kGunSlotNames = {"gun_1_txt", "gun_2_txt", "gun_3_txt", "gun_4_txt"};

// First row of a table whose p1 and p2 equal the code's (the type is the table's).
std::optional<int> FindActionRow(std::span<const ActionRow> table, KeyCode code);
// First row of a table whose p1 equals the code's.
std::optional<int> FindActionRowByP1(std::span<const ActionRow> table, KeyCode code);

}  // namespace koru::keys
