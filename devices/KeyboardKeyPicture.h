#pragma once
// What the keyboard's picture tells about its keys: which key buttons the
// user may pick, and each key's assignment in its tooltip and mark.
#include <span>
#include <string>
#include <vector>

#include "devices/KeyboardSystemControls.h"
#include "profiles/ProfileRecords.h"

class CControlUI;

namespace koru {

// The function page of key assignment (see CKestroUSBDevice::SetFunctionPage).
inline constexpr int kKeyAssignmentPage = 2;

// Every key button is enabled except, on the key assignment page, the Fn key
// (normal layer) or the keys the Fn layer keeps for the keyboard (Fn layer).
// `buttons` is indexed by key; null entries are skipped.
void EnableKeyButtons(std::span<CControlUI* const> buttons, int functionPage, bool fnLayer);

// For every key of `keys` (indexed by key) that has a button: the tooltip
// title is the key's own name, the tooltip that name, the text of "Key_Set"
// and what the key does in the layer shown; the assignment mark shows when
// the key does something other than its name. A code without a text leaves
// the button as it is.
void ShowKeyTexts(std::span<CControlUI* const> buttons, std::span<const KeyListItem> keys, bool fnLayer,
                  std::span<const std::string> macroNames, const TextOf& textOf);

}  // namespace koru
