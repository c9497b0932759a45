#pragma once
// What the editor panels do to their controls alike: find one by name inside
// the panel, fill and select a combo, check options. Every setter is silent
// (CPaintManagerUI::SilentFill): the panel's own filling never reaches its handlers.
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/CControlUI.h"
#include "toolkit/core/CPaintManagerUI.h"

class CComboUI;
class CControlUI;

namespace koru::panel {

template <class T = CControlUI>
T* Find(const CControlUI* root, std::string_view name) {
  return dynamic_cast<T*>(CPaintManagerUI::FindSubControlByName(const_cast<CControlUI*>(root), name));
}

// The panel of class T (answering `interfaceName`) that holds a control; null when none.
template <class T>
T* PanelOf(CControlUI* control, std::string_view interfaceName) {
  for (CControlUI* c = control; c != nullptr; c = c->GetParent()) {
    if (void* panel = c->GetInterface(interfaceName)) return static_cast<T*>(panel);
  }
  return nullptr;
}

// One row per name (a language text id), hidden where `visible` has no 1 for it.
void FillCombo(CComboUI* combo, const std::vector<std::string>& names, const std::vector<uint8_t>* visible,
               bool resourceText = true);
// An existing row, or -1 for none; anything else selects nothing.
void SelectIn(CComboUI* combo, int index);
int SelectedIn(const CComboUI* combo);
void SetChecked(CControlUI* option, bool checked);
bool IsChecked(const CControlUI* option);
void SetVisible(CControlUI* control, bool visible);
void SetEnabled(CControlUI* control, bool enabled);
// Option groups belong to the window: each panel instance gives its groups a
// suffix of its own, so that pages made in advance do not share them.
void OwnOptionGroups(CControlUI* root);

}  // namespace koru::panel
