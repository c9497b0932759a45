#pragma once
// The profile panel of every device page: the profile combo and name field
// (the view its page's profile list store drives), the fold-out row of profile
// actions and the function tabs. The main window routes the buttons to the
// On… handlers; switching profiles (the combo's selection) and the reset are
// the window's flows, which need the device and other windows.
#include <string>
#include <string_view>

#include "devices/IProfilePanel.h"
#include "editors/CEditorPanel.h"
#include "profiles/ProfileListView.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"

class CComboUI;

class CDeviceProfileUI : public CHorizontalLayoutUI,
                         public koru::CEditorPanel,
                         public koru::IProfilePanel,
                         public koru::ProfileListView {
 public:
  static constexpr std::string_view kInterface = "DeviceProfile";
  // The strip's height, and with the fold-out row showing.
  static constexpr int kFoldedHeight = 44;
  static constexpr int kUnfoldedHeight = 80;

  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;

  // ---- IProfilePanel
  void BindProfilePage(const koru::IPanelPage& page, int kind) override;
  koru::ProfileListView& ListView() override { return *this; }
  void SelectTab(int tab) override;

  // ---- ProfileListView: the combo and the name field, filled silently
  int Count() const override;
  std::string ItemText(int index) const override;
  void AppendItem(const std::string& text) override;
  // The neighbour the store selected takes the selection, and reports it:
  // the window switches the page to it as to any choice of the user.
  void RemoveItem(int index) override;
  void SetItemText(int index, const std::string& text) override;
  void Clear() override;
  int SelectedIndex() const override;
  void SelectItem(int index, bool notify) override;
  void ShowName(const std::string& name) override;

  int DeviceKind() const { return kind_; }
  std::string GetNameText() const;
  void SetMenuVisible(bool visible);
  bool IsMenuVisible() const;
  // Which tabs a device kind shows.
  void ShowTabsFor(int kind);

  // ---- The user's actions, routed by the main window (confirmed there)
  // At the list's limit the user is told.
  void OnAdd(koru::DialogOwner owner);
  void OnCopy(koru::DialogOwner owner);
  void OnDelete();
  void OnRename(koru::DialogOwner owner);
  void OnToggleMenu() { SetMenuVisible(!IsMenuVisible()); }
  // The file dialogs are modal: the page is looked up again after each.
  void OnImport(koru::DialogOwner owner);
  void OnExport(koru::DialogOwner owner);

 private:
  CComboUI* Combo() const;
  CControlUI* Tab(int tab) const;

  int kind_ = 0;
};
