/*
 * Implements the device page's profile strip. The page's profile list store fills and reads a
 * combo and a name edit through the ProfileListView methods, a fold-out menu row sets the strip's
 * height when shown, and a row of function tabs is shown per device kind. BindProfilePage must run
 * first: it binds the page, records the kind that Tab and ShowTabsFor rely on, and folds the menu.
 * Each On… handler looks the page up again and hands the work to its profile list, turning limit
 * or failure results into message boxes.
 */
#include "editors/CDeviceProfileUI.h"

#include <array>

#include "editors/PanelControls.h"
#include "platform/qt/FileDialogs.h"
#include "profiles/ProfileListStore.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/controls/CListLabelElementUI.h"
#include "toolkit/controls/COptionUI.h"
#include "toolkit/core/CPaintManagerUI.h"

namespace {

constexpr const char* kFilterText = "Profile Files(*.json)";
constexpr const char* kFilterPatterns = "*.json;";

// The tab options by tab number 1..8; the mouse shows its recoil patterns as tab 7.
constexpr std::array<const char*, 8> kTabs{"deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
                                           "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
// Option used in place of tab 7 on mouse pages; it sits outside kTabs, so each loop over the tabs
// handles it separately.
constexpr const char* kShootTab = "shoot_Op_tab";
constexpr int kMouse = 2;

// One row of kTabsByKind: shown[i] is the visibility of kTabs[i], and shoot is that of the shoot
// option.
struct TabVisibility {
  int kind;
  std::array<bool, 8> shown;  // by tab number - 1
  bool shoot;
};
// The tabs each device kind has; a kind not listed keeps the markup's.
constexpr TabVisibility kTabsByKind[] = {
    {1, {true, true, true, true, false, false, false, false}, false},
    {2, {true, true, true, true, true, false, false, false}, true},
    {3, {true, false, false, false, false, false, false, false}, false},
    {4, {true, false, false, true, false, false, false, false}, false},
    {5, {true, false, false, false, false, false, false, false}, false},
    {7, {true, false, false, false, false, true, true, true}, false},
};

}  // namespace

std::string CDeviceProfileUI::GetClass() const { return std::string(kInterface) + "UI"; }

// The static_cast moves this to the IProfilePanel subobject, whose address may differ under
// multiple inheritance; unknown names go to the layout base.
void* CDeviceProfileUI::GetInterface(std::string_view name) {
  if (name == kInterface) return this;
  if (name == koru::kProfilePanelInterface) return static_cast<koru::IProfilePanel*>(this);
  return CHorizontalLayoutUI::GetInterface(name);
}

CComboUI* CDeviceProfileUI::Combo() const { return koru::panel::Find<CComboUI>(this, "device_profile_combo"); }

// Tab numbers are 1-based, and tab 7 depends on the kind: Tab(7) with kind 2 finds "shoot_Op_tab",
// with kind 1 "magic_Op_tab". Only SelectTab checks the range.
CControlUI* CDeviceProfileUI::Tab(int tab) const {
  const char* name = tab == 7 && kind_ == kMouse ? kShootTab : kTabs[size_t(tab - 1)];
  return koru::panel::Find<CControlUI>(this, name);
}

// ---- Set-up

void CDeviceProfileUI::BindProfilePage(const koru::IPanelPage& page, int kind) {
  // The kind is stored before ShowTabsFor and any later Tab call, which both read it; the menu row
  // starts folded.
  BindPage(page);
  kind_ = kind;
  ShowTabsFor(kind);
  SetMenuVisible(false);
}

// Only the row whose kind matches acts, so kind 6, which has no row, keeps the markup's tabs. Kind
// 4 shows tabs 1 and 4 and hides the other tabs and the shoot tab.
void CDeviceProfileUI::ShowTabsFor(int kind) {
  for (const TabVisibility& row : kTabsByKind) {
    if (row.kind != kind) continue;
    for (size_t i = 0; i < kTabs.size(); ++i)
      if (CControlUI* tab = koru::panel::Find<CControlUI>(this, kTabs[i])) tab->SetVisible(row.shown[i]);
    if (CControlUI* tab = koru::panel::Find<CControlUI>(this, kShootTab)) tab->SetVisible(row.shoot);
  }
}

void CDeviceProfileUI::SelectTab(int tab) {
  // Selecting inside SilentFill keeps the options' own notifications from reaching the handlers.
  const CPaintManagerUI::SilentFill silent(GetManager());
  // An out-of-range number gives null, which deselects every option, the shoot one included.
  CControlUI* chosen = tab >= 1 && tab <= int(kTabs.size()) ? Tab(tab) : nullptr;
  for (const char* name : kTabs)
    if (auto* option = koru::panel::Find<COptionUI>(this, name)) option->Selected(option == chosen, false);
  if (auto* option = koru::panel::Find<COptionUI>(this, kShootTab)) option->Selected(option == chosen, false);
}

// ---- The list's view

int CDeviceProfileUI::Count() const {
  CComboUI* combo = Combo();
  // With no combo the list counts as empty, matching SelectedIndex's -1.
  return combo != nullptr ? combo->GetCount() : 0;
}

std::string CDeviceProfileUI::ItemText(int index) const {
  CComboUI* combo = Combo();
  CControlUI* item = combo != nullptr ? combo->GetItemAt(index) : nullptr;
  return item != nullptr ? item->GetText() : std::string();
}

void CDeviceProfileUI::AppendItem(const std::string& text) {
  CComboUI* combo = Combo();
  if (combo == nullptr) return;
  auto* item = new CListLabelElementUI;
  // A profile's name is the user's text, never a language id.
  item->SetResourceText(false);
  item->SetText(text);
  combo->Add(item);
}

void CDeviceProfileUI::RemoveItem(int index) {
  CComboUI* combo = Combo();
  if (combo == nullptr || index < 0 || index >= combo->GetCount()) return;
  combo->RemoveAt(index);
  // The previous neighbour takes the selection, or the new first item when index 0 went. Removing
  // index 2 of four selects 1, and removing index 0 selects the former second item; the last
  // argument makes the combo report it.
  if (combo->GetCount() > 0) combo->SelectItem(index > 0 ? index - 1 : 0, false, true);
}

void CDeviceProfileUI::SetItemText(int index, const std::string& text) {
  CComboUI* combo = Combo();
  CControlUI* item = combo != nullptr ? combo->GetItemAt(index) : nullptr;
  if (item == nullptr) return;
  item->SetText(text);
  // The combo's own field shows the selected item's text, so renaming the current item must update
  // it too.
  if (combo->GetCurSel() == index) combo->SetText(text);
}

void CDeviceProfileUI::Clear() {
  if (CComboUI* combo = Combo()) combo->RemoveAll();
}

int CDeviceProfileUI::SelectedIndex() const {
  CComboUI* combo = Combo();
  return combo != nullptr ? combo->GetCurSel() : -1;
}

void CDeviceProfileUI::SelectItem(int index, bool notify) {
  CComboUI* combo = Combo();
  if (combo == nullptr) return;
  combo->SelectItem(index, false, notify);
}

void CDeviceProfileUI::ShowName(const std::string& name) {
  if (CControlUI* edit = koru::panel::Find<CControlUI>(this, "device_profile_name_edit")) edit->SetText(name);
}

std::string CDeviceProfileUI::GetNameText() const {
  CControlUI* edit = koru::panel::Find<CControlUI>(this, "device_profile_name_edit");
  return edit != nullptr ? edit->GetText() : std::string();
}

void CDeviceProfileUI::SetMenuVisible(bool visible) {
  CControlUI* menu = koru::panel::Find<CControlUI>(this, "profile_menu_layout");
  if (menu == nullptr) return;
  menu->SetVisible(visible);
  // The height follows the row: 80 unfolded, 44 folded. Without the row, neither the visibility
  // nor the height changes.
  SetFixedHeight(visible ? kUnfoldedHeight : kFoldedHeight);
}

bool CDeviceProfileUI::IsMenuVisible() const {
  CControlUI* menu = koru::panel::Find<CControlUI>(this, "profile_menu_layout");
  return menu != nullptr && menu->IsVisible();
}

// ---- The user's actions

void CDeviceProfileUI::OnAdd(koru::DialogOwner owner) {
  koru::IPanelPage* page = Page();
  if (page == nullptr || page->Profiles() == nullptr) return;
  // Only the limit is told; the store's other results pass silently.
  if (page->Profiles()->AddProfile() == koru::ProfileListResult::LimitReached)
    TellOnPage(owner, "message_text_profile_limit");
}

void CDeviceProfileUI::OnCopy(koru::DialogOwner owner) {
  koru::IPanelPage* page = Page();
  if (page == nullptr || page->Profiles() == nullptr) return;
  if (page->Profiles()->CopyProfile() == koru::ProfileListResult::LimitReached)
    TellOnPage(owner, "message_text_profile_limit");
}

void CDeviceProfileUI::OnDelete() {
  if (koru::IPanelPage* page = Page(); page != nullptr && page->Profiles() != nullptr)
    page->Profiles()->DeleteProfile();
}

void CDeviceProfileUI::OnRename(koru::DialogOwner owner) {
  koru::IPanelPage* page = Page();
  if (page == nullptr || page->Profiles() == nullptr) return;
  const std::string name = GetNameText();
  // An empty edit returns before the store is asked, and no message is shown.
  if (name.empty()) return;
  const int result = page->Profiles()->RenameProfile(name);
  // The two rejections show different language texts; any other result shows nothing.
  if (result == koru::kRenameNameTaken) TellOnPage(owner, "message_text_5");
  if (result == koru::kRenameNameBlank) TellOnPage(owner, "message_text_25");
}

void CDeviceProfileUI::OnImport(koru::DialogOwner owner) {
  // Import and export act on the selected profile, so with no selection no dialog opens.
  if (Page() == nullptr || Page()->Profiles() == nullptr || SelectedIndex() < 0) return;
  const std::optional<std::string> path = koru::OpenFileDialog({.filters = {{kFilterText, kFilterPatterns}},
                                                                .initialName = {},
                                                                .defaultExtension = {},
                                                                .title = {},
                                                                .owner = nullptr});
  // The dialog is modal: the page may have gone meanwhile.
  if (!path || path->empty() || Page() == nullptr || Page()->Profiles() == nullptr) return;
  // Done is silent, LimitReached gets the limit text, and any other result gets the failure text.
  const koru::ProfileListResult result = Page()->Profiles()->ImportProfile(*path);
  if (result == koru::ProfileListResult::LimitReached) {
    TellOnPage(owner, "message_text_profile_limit");
  } else if (result != koru::ProfileListResult::Done) {
    // Silence here would leave the user guessing whether anything happened.
    TellOnPage(owner, "message_text_import_failed");
  }
}

void CDeviceProfileUI::OnExport(koru::DialogOwner owner) {
  if (Page() == nullptr || Page()->Profiles() == nullptr || SelectedIndex() < 0) return;
  // The suggested file name is the selected profile's text plus ".json", so "Work" gives
  // "Work.json".
  const std::optional<std::string> path = koru::SaveFileDialog({.filters = {{kFilterText, kFilterPatterns}},
                                                                .initialName = ItemText(SelectedIndex()) + ".json",
                                                                .defaultExtension = "json",
                                                                .title = {},
                                                                .owner = nullptr});
  // Cancelling the dialog gives no path and returns silently; the page is checked again, as for
  // import.
  if (!path || path->empty() || Page() == nullptr || Page()->Profiles() == nullptr) return;
  if (Page()->Profiles()->ExportProfile(*path) != koru::ProfileListResult::Done)
    TellOnPage(owner, "message_text_export_failed");
}
