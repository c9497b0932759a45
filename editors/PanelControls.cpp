/*
 * Helpers the editor panels share for their controls. Each one does nothing when given a null
 * control. The combo and option setters hold a SilentFill on the control's manager while they
 * change it.
 */
#include "editors/PanelControls.h"

#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CListLabelElementUI.h"
#include "toolkit/controls/COptionUI.h"

namespace koru::panel {
namespace {

constexpr int kComboItemHeight = 30;

COptionUI* AsOption(const CControlUI* control) {
  return control != nullptr ? static_cast<COptionUI*>(const_cast<CControlUI*>(control)->GetInterface(DUI_CTR_OPTION))
                            : nullptr;
}

}  // namespace

void FillCombo(CComboUI* combo, const std::vector<std::string>& names, const std::vector<uint8_t>* visible,
               bool resourceText) {
  if (combo == nullptr) return;
  CPaintManagerUI::SilentFill silent(combo->GetManager());
  combo->RemoveAll();
  for (size_t i = 0; i < names.size(); ++i) {
    auto* item = new CListLabelElementUI;
    item->SetResourceText(resourceText);
    item->SetText(names[i]);
    item->SetUserData(names[i]);
    item->SetFixedHeight(kComboItemHeight);
    // A row is hidden when `visible` is given and has 0 at its index or is too short to reach it;
    // visible {1,0} with three names shows only the first.
    if (visible != nullptr && (i >= visible->size() || (*visible)[i] == 0)) item->SetVisible(false);
    combo->Add(item);
  }
}

void SelectIn(CComboUI* combo, int index) {
  if (combo == nullptr) return;
  CPaintManagerUI::SilentFill silent(combo->GetManager());
  // An index outside 0..GetCount()-1 becomes -1, so a stale index clears the selection instead of
  // picking a row.
  combo->SelectItem(index >= 0 && index < combo->GetCount() ? index : -1, false, false);
}

int SelectedIn(const CComboUI* combo) { return combo != nullptr ? combo->GetCurSel() : -1; }

void SetChecked(CControlUI* control, bool checked) {
  COptionUI* option = AsOption(control);
  if (option == nullptr) return;
  CPaintManagerUI::SilentFill silent(option->GetManager());
  option->Selected(checked, false);
}

bool IsChecked(const CControlUI* control) {
  const COptionUI* option = AsOption(control);
  return option != nullptr && option->IsSelected();
}

void SetVisible(CControlUI* control, bool visible) {
  if (control != nullptr) control->SetVisible(visible);
}

void SetEnabled(CControlUI* control, bool enabled) {
  if (control != nullptr) control->SetEnabled(enabled);
}

void OwnOptionGroups(CControlUI* root) {
  // The counter is shared by every call for the life of the process, so the first call appends
  // "#1" and the next "#2". Calling it twice on one root stacks two suffixes.
  static int panels = 0;
  std::string suffix = "#";
  suffix.append(std::to_string(++panels));
  for (CControlUI* control : CPaintManagerUI::FindSubControlsByClass(root, std::string(DUI_CTR_OPTION) + "UI")) {
    COptionUI* option = AsOption(control);
    // Options with no group stay ungrouped.
    if (option != nullptr && !option->GetGroup().empty()) option->SetGroup(option->GetGroup() + suffix);
  }
}

}  // namespace koru::panel
