/*
 * Matches each keyboard key to the LED that reports the key's factory code, then builds the normal
 * and Fn key tables the keyboard is sent, in LED order. WalkKeys is the one traversal over keys
 * that have an LED, and both CollectUsedMacros and BuildKeyTables go through it. That shared walk
 * makes macros take their slots in the same order in the used list and in the tables. A key beyond
 * the supplied key list is treated as carrying its default-table code.
 */
#include "devices/core/KeyboardKeyMaps.h"

#include <algorithm>
#include <functional>

#include "devices/core/MacroSlots.h"

namespace koru {
namespace {

// A key inside the list takes its list entry; a key past the end takes its factory code from the
// default table as all three of its assignments.
KeyListItem ItemOf(std::span<const KeyListItem> keyList, int key) {
  if (key < static_cast<int>(keyList.size())) return keyList[static_cast<size_t>(key)];
  const KeyCode code = keys::DefaultKeyboardTable()[static_cast<size_t>(key)];
  const KeyAssignment assignment{static_cast<uint16_t>(key), code.type, code.p1, code.p2};
  return {assignment, assignment, assignment};
}

// The one walk both the slot numbering and the tables follow, so a macro's
// slot in a table is its position in the downloaded image.
void WalkKeys(const KeyLedMaps& maps, std::span<const KeyListItem> keyList,
              const std::function<void(int key, KeyListItem& item)>& visit) {
  for (int key = 0; key < keys::kKeyboardKeys; ++key) {
    // A key with no LED is skipped entirely, so it neither takes a macro slot nor gets a table
    // entry.
    if (maps.keyToLed[static_cast<size_t>(key)] == kNoLed) continue;
    // The item is a copy, so a visitor may rewrite its assignments without changing the caller's
    // key list.
    KeyListItem item = ItemOf(keyList, key);
    visit(key, item);
  }
}

void Put(std::vector<uint8_t>& table, uint8_t led, const KeyAssignment& code) {
  // Each LED owns three consecutive bytes; LED 10, for example, writes bytes 30, 31 and 32.
  const size_t at = size_t{led} * kKeyCodeBytes;
  table[at] = code.b0;
  table[at + 1] = code.b1;
  table[at + 2] = code.b2;
}

}  // namespace

void KeyLedMaps::Clear() {
  // Both maps start at kNoLed, so a key that matches no LED reads as having neither an LED nor a
  // frame position.
  keyToLed.fill(kNoLed);
  keyToFrame.fill(kNoLed);
}

KeyLedMaps KeyLedMaps::Build(std::span<const uint8_t> ledKeyCodes, std::span<const uint8_t> ledFramePos) {
  KeyLedMaps maps;
  // The LED count is set by the shorter input: 300 code bytes and 90 positions give 90 LEDs.
  const size_t leds = std::min(ledKeyCodes.size() / kKeyCodeBytes, ledFramePos.size());
  const auto table = keys::DefaultKeyboardTable();
  for (int key = 0; key < keys::kKeyboardKeys; ++key) {
    const KeyCode code = table[static_cast<size_t>(key)];
    // LED indexes are stored in a byte, so index 255 is never matched and stays free as the kNoLed
    // marker.
    for (size_t led = 0; led < leds && led < kNoLed; ++led) {
      const uint8_t* c = &ledKeyCodes[led * kKeyCodeBytes];
      if (c[0] != code.type || c[1] != code.p1 || c[2] != code.p2) continue;
      maps.keyToLed[static_cast<size_t>(key)] = static_cast<uint8_t>(led);
      // A frame position outside the LED count leaves keyToFrame at kNoLed even though keyToLed is
      // set.
      if (ledFramePos[led] < leds) maps.keyToFrame[static_cast<size_t>(key)] = ledFramePos[led];
      break;
    }
  }
  return maps;
}

std::vector<int> CollectUsedMacros(const KeyLedMaps& maps, std::span<const KeyListItem> keyList, int macroCount) {
  std::vector<int> used;
  WalkKeys(maps, keyList, [&](int, KeyListItem& item) {
    // Each key's normal layer is offered before its Fn layer, which fixes the first-use order of
    // the slots.
    AssignMacroSlot(item.assignment, macroCount, used);
    AssignMacroSlot(item.fnAssignment, macroCount, used);
  });
  return used;
}

KeyTables BuildKeyTables(std::span<const uint8_t> ledKeyCodes, const KeyLedMaps& maps,
                         std::span<const KeyListItem> keyList, int macroCount) {
  // Both tables start as copies of the keyboard's own codes, so an LED no key reaches keeps its
  // code.
  KeyTables tables{{ledKeyCodes.begin(), ledKeyCodes.end()}, {ledKeyCodes.begin(), ledKeyCodes.end()}};
  std::vector<int> used;
  WalkKeys(maps, keyList, [&](int key, KeyListItem& item) {
    if (!AssignMacroSlot(item.assignment, macroCount, used)) item.assignment = item.defaultAssignment;
    // AssignMacroSlot runs on the Fn assignment before the default test, so a default Fn key still
    // takes its slot as in CollectUsedMacros but is written as an empty entry.
    const bool fnIsDefault = item.fnAssignment.Packed() == item.defaultAssignment.Packed();
    if (!AssignMacroSlot(item.fnAssignment, macroCount, used) || fnIsDefault) item.fnAssignment = {};
    const uint8_t led = maps.keyToLed[static_cast<size_t>(key)];
    // With 30-byte tables, LED 10 would need bytes 30 to 32, so its write is skipped.
    if (size_t{led} * kKeyCodeBytes + kKeyCodeBytes > tables.normal.size()) return;
    Put(tables.normal, led, item.assignment);
    Put(tables.fn, led, item.fnAssignment);
  });
  return tables;
}

}  // namespace koru
