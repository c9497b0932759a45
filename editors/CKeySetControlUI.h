#pragma once
// The key assignment panel of the keyboard and mouse pages: shows the action
// of the key picked on the device picture in its category's controls and
// hands a changed action back. The main window routes the controls'
// notifications to the On… handlers; each change is applied at once: the
// page stores the key's assignments and sends its key tables (Apply).
//
// The rules between the controls and the three action bytes are
// KeyActionForm's; this class only moves values between the form and the
// controls, silently when the program fills them.
#include <string>
#include <string_view>
#include <vector>

#include "devices/IKeyPanel.h"
#include "editors/CEditorPanel.h"
#include "editors/KeyActionForm.h"
#include "platform/input/CaptureEvent.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"

class CComboUI;

class CKeySetControlUI : public CHorizontalLayoutUI, public koru::CEditorPanel, public koru::IKeyPanel {
 public:
  static constexpr std::string_view kInterface = "KeySetControl";

  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;

  // ---- IKeyPanel (silent fills)
  void BindKeyPage(const koru::IPanelPage& page, int kind) override;
  void SetMacroNames(const std::vector<std::string>& names) override;
  void ShowAssignment(const KeyListItem& item, bool fnLayer) override;
  void SetPanelVisible(bool visible) override;

  // ---- The panel's operations
  koru::keyset::PanelKind Kind() const { return kind_; }
  void AddMacroName(const std::string& name);
  void RemoveMacroName(int index);
  void RenameMacroName(int index, const std::string& name);
  // The values the controls show, and showing values in them (silent).
  koru::keyset::KeyActionForm ReadForm() const;
  void ShowForm(const koru::keyset::KeyActionForm& form);
  // Builds the action of the layer edited from the controls, stores it, and
  // answers the key's three assignments.
  KeyListItem BuildAssignment();
  const KeyListItem& Item() const { return item_; }
  void ShowDefault();
  void ShowCurrent();
  // The combos back to their first rows, the fire and repeat edits to 50, 2 and 1.
  void ResetControls();
  void SetButtonsEnabled(bool enabled);
  bool AreButtonsEnabled() const;
  void SelectCategory(int id);  // the combo's item of the id, the tab of its controls
  int FindCategoryItem(int id) const;

  // ---- The user's actions, routed by the main window
  // Builds, stores and sends the action (the editor then counts as changed).
  void OnApply();
  void OnDefault(koru::DialogOwner owner);
  void OnCancel();
  // The macros the keys use, then the key tables, go to the device, and the
  // profile is saved.
  void OnProfileSave(koru::DialogOwner owner);
  void OnCategoryPicked();
  void OnPlayModePicked();
  void OnModifierChecked(int box);
  void OnLayoutKeyChecked(int key);
  // A key typed while the capture field has the focus (mouse page).
  void OnKeyCaptured(const koru::input::CaptureEvent& event);

 private:
  template <class T = CControlUI>
  T* Find(std::string_view name) const;
  CComboUI* Combo(std::string_view name) const;
  koru::KeyCode Current() const;  // the action of the layer edited
  void StoreCurrent(koru::KeyCode code);
  void ShowKeyAction(koru::KeyCode code);
  void SetText(std::string_view name, const std::string& text);
  std::string Text(std::string_view name) const;
  void SetModifierCheck(int box);
  int GetModifierCheck() const;
  void SetLayoutKey(int key);
  int GetLayoutKey() const;
  // The capture field shows a key's name, resolved by the language.
  void SetKeyText(std::string_view textId);
  // The profile save; `retry` tells whether a macro image too large may be
  // answered by restoring the key's default and saving once more.
  void SaveProfile(koru::DialogOwner owner, bool retry);
  void RestoreDefault(koru::DialogOwner owner, bool retry);

  koru::keyset::PanelKind kind_ = koru::keyset::PanelKind::Keyboard;
  KeyListItem item_;
  bool fnLayer_ = false;
  // What the capture field holds: the name id of the key captured last.
  std::string keyTextId_;
  std::vector<std::string> macroNames_;
};
