/*
 * Implements the key assignment panel. BindKeyPage fixes the kind and hides the controls that kind
 * lacks. ShowAssignment copies the key's item and displays the action of the layer being edited,
 * by reading the controls into a KeyActionForm, letting ks::ShowKeyAction rewrite it and writing
 * it back silently. User changes go the other way: ReadForm, ks::BuildKeyAction, StoreCurrent into
 * item_, then the page's ApplyKeyItem. item_, fnLayer_, keyTextId_ and macroNames_ are the state
 * these paths share, so ShowAssignment must run before any apply.
 */
#include "editors/CKeySetControlUI.h"

#include <array>

#include "devices/IPanelPage.h"
#include "editors/PanelControls.h"
#include "keys/KeyTables.h"
#include "toolkit/controls/CComboUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/layout/CTabLayoutUI.h"

namespace {

namespace ks = koru::keyset;
using koru::KeyCode;
using koru::panel::SelectedIn;
using koru::panel::SelectIn;

constexpr std::string_view kLayout = "keyset_layout";
constexpr std::string_view kCategoryCombo = "keyset_function_combo";
constexpr std::string_view kCategoryTabs = "function_switch_tablayout";
constexpr std::string_view kDefaultButton = "key_butt_keydefalut";
constexpr std::string_view kSaveButton = "key_butt_keysave";
constexpr std::string_view kCancelButton = "key_butt_keycancel";
constexpr std::string_view kProfileSaveButton = "key_butt_prosave";
constexpr std::string_view kMouseKeyCombo = "keyset_mousekey_combo";
constexpr std::string_view kSwingCombo = "keyset_mouseswing_combo";
constexpr std::string_view kSwingDelay = "keyset_mouseswing_delay_edit";
constexpr std::string_view kSwingSpeed = "keyset_mouseswing_speed_edit";
constexpr std::string_view kSwingCount = "keyset_mouseswing_num_edit";
constexpr std::string_view kWheelCombo = "keyset_mousewheel_combo";
constexpr std::string_view kWheelDelay = "keyset_mousewheel_delay_edit";
constexpr std::string_view kWheelSpeed = "keyset_mousewheel_speed_edit";
constexpr std::string_view kWheelCount = "keyset_mousewheel_num_edit";
constexpr std::string_view kDpiCombo = "keyset_mousedpi_combo";
constexpr std::string_view kFireInterval = "keyset_mousefire_interval_edit";
constexpr std::string_view kFireShots = "keyset_mousefire_num_edit";
constexpr std::string_view kKeyTextEdit = "keyset_keyboard_text_edit";
constexpr std::string_view kModifierPrefix = "key_ComBox_check_";
constexpr std::string_view kLayoutKeyPrefix = "keyboard_key_";
constexpr std::string_view kMediaCombo = "keyset_media_combo";
constexpr std::string_view kSystemCombo = "keyset_system_combo";
constexpr std::string_view kMacroCombo = "keyset_macro_combo";
constexpr std::string_view kPlayModeCombo = "keyset_macro_over_combo";
constexpr std::string_view kRepeatLayout = "keyset_macro_cycle_layout";
constexpr std::string_view kRepeatEdit = "keyset_macro_cycle_edit";
constexpr std::string_view kGunCombo = "keyset_gunkey_combo";
constexpr std::string_view kShortcutCombo = "keyset_combokey_combo";
constexpr std::string_view kTextTest = "text_test";
// The two ways of picking a keyboard key: the mouse captures one, the keyboard shows its own keys.
constexpr std::string_view kCaptureGroup = "keyset_keycapture_layout";
constexpr std::string_view kLayoutKeysGroup = "keyset_layoutkeys_layout";

// Builds a control name from a prefix and an index: ("keyboard_key_", 12) gives "keyboard_key_12".
std::string Numbered(std::string_view prefix, int n) {
  std::string name(prefix);
  name.append(std::to_string(n));
  return name;
}

// The assignment's three bytes map to type, p1 and p2; AssignmentOf puts them back under the given
// key index.
KeyCode CodeOf(const KeyAssignment& a) { return {a.b0, a.b1, a.b2}; }
KeyAssignment AssignmentOf(uint16_t index, KeyCode code) { return {index, code.type, code.p1, code.p2}; }

}  // namespace

std::string CKeySetControlUI::GetClass() const { return std::string(kInterface) + "UI"; }

void* CKeySetControlUI::GetInterface(std::string_view name) {
  if (name == kInterface) return this;
  if (name == koru::kKeyPanelInterface) return static_cast<koru::IKeyPanel*>(this);
  return CHorizontalLayoutUI::GetInterface(name);
}

// Defaults to CControlUI, so Find(name) with no type returns a plain control.
template <class T>
T* CKeySetControlUI::Find(std::string_view name) const {
  return koru::panel::Find<T>(this, name);
}
CComboUI* CKeySetControlUI::Combo(std::string_view name) const { return Find<CComboUI>(name); }

// ---- Filling

void CKeySetControlUI::BindKeyPage(const koru::IPanelPage& page, int kind) {
  BindPage(page);
  // Only kind 2 edits as a mouse; every other kind uses the keyboard layout.
  kind_ = kind == 2 ? ks::PanelKind::Mouse : ks::PanelKind::Keyboard;
  CPaintManagerUI::SilentFill silent(m_pManager);
  // A keyboard has no sensitivity stages and no recoil patterns.
  if (CComboUI* combo = Combo(kCategoryCombo)) {
    // Categories are matched by the number in each item's user data, not by their row; only the
    // DPI and gun items change visibility.
    for (int i = 0; i < combo->GetCount(); ++i) {
      CControlUI* item = combo->GetItemAt(i);
      const int id = ks::ReadNumber(item->GetUserData());
      if (id == ks::kDpi || id == ks::kGunKey) item->SetVisible(kind_ == ks::PanelKind::Mouse);
    }
  }
  // Exactly one of the two key-picking groups is shown, chosen by kind.
  koru::panel::SetVisible(Find(kCaptureGroup), kind_ == ks::PanelKind::Mouse);
  koru::panel::SetVisible(Find(kLayoutKeysGroup), kind_ == ks::PanelKind::Keyboard);
  // The editing area stays hidden until an assignment selects a category.
  SetPanelVisible(false);
}

// The list is refilled with no row selected.
void CKeySetControlUI::SetMacroNames(const std::vector<std::string>& names) {
  macroNames_ = names;
  CComboUI* combo = Combo(kMacroCombo);
  koru::panel::FillCombo(combo, names, nullptr, false);
  SelectIn(combo, -1);
}

// The selected row index is kept across the refill, so appending leaves the selection where it
// was.
void CKeySetControlUI::AddMacroName(const std::string& name) {
  macroNames_.push_back(name);
  const int selected = SelectedIn(Combo(kMacroCombo));
  koru::panel::FillCombo(Combo(kMacroCombo), macroNames_, nullptr, false);
  SelectIn(Combo(kMacroCombo), selected);
}

void CKeySetControlUI::RemoveMacroName(int index) {
  if (index < 0 || index >= static_cast<int>(macroNames_.size())) return;
  macroNames_.erase(macroNames_.begin() + index);
  // Removing refills through SetMacroNames, which leaves no macro selected.
  SetMacroNames(macroNames_);
}

void CKeySetControlUI::RenameMacroName(int index, const std::string& name) {
  // Out-of-range indexes and empty names are ignored; otherwise the selected row stays the same.
  if (index < 0 || index >= static_cast<int>(macroNames_.size()) || name.empty()) return;
  macroNames_[static_cast<size_t>(index)] = name;
  const int selected = SelectedIn(Combo(kMacroCombo));
  koru::panel::FillCombo(Combo(kMacroCombo), macroNames_, nullptr, false);
  SelectIn(Combo(kMacroCombo), selected);
}

void CKeySetControlUI::ShowAssignment(const KeyListItem& item, bool fnLayer) {
  item_ = item;
  // The Fn layer applies only to keyboards, so a mouse always edits the plain assignment.
  fnLayer_ = kind_ == ks::PanelKind::Keyboard && fnLayer;
  ShowKeyAction(Current());
}

void CKeySetControlUI::SetPanelVisible(bool visible) { koru::panel::SetVisible(Find(kLayout), visible); }

koru::KeyCode CKeySetControlUI::Current() const { return CodeOf(fnLayer_ ? item_.fnAssignment : item_.assignment); }

void CKeySetControlUI::StoreCurrent(KeyCode code) {
  KeyAssignment& target = fnLayer_ ? item_.fnAssignment : item_.assignment;
  // The key index already in the target is kept; only the three action bytes change.
  target = AssignmentOf(target.keyIndex, code);
}

// ---- Between the controls and the form

void CKeySetControlUI::SetText(std::string_view name, const std::string& text) {
  // Silent, so filling an edit does not fire its change handler.
  CPaintManagerUI::SilentFill silent(m_pManager);
  if (CControlUI* control = Find(name)) control->SetText(text);
}

std::string CKeySetControlUI::Text(std::string_view name) const {
  const CControlUI* control = Find(name);
  return control != nullptr ? control->GetText() : std::string();
}

ks::KeyActionForm CKeySetControlUI::ReadForm() const {
  ks::KeyActionForm form;
  const CComboUI* categories = Combo(kCategoryCombo);
  const int item = SelectedIn(categories);
  // kNoCategory when nothing is selected.
  form.category = item >= 0 ? ks::ReadNumber(categories->GetItemAt(item)->GetUserData()) : ks::kNoCategory;
  form.mouseButton = SelectedIn(Combo(kMouseKeyCombo));
  form.swingDirection = SelectedIn(Combo(kSwingCombo));
  form.swingDelay = Text(kSwingDelay);
  form.swingSpeed = Text(kSwingSpeed);
  form.swingCount = Text(kSwingCount);
  form.wheelDirection = SelectedIn(Combo(kWheelCombo));
  form.wheelDelay = Text(kWheelDelay);
  form.wheelSpeed = Text(kWheelSpeed);
  form.wheelCount = Text(kWheelCount);
  form.dpi = SelectedIn(Combo(kDpiCombo));
  form.fireInterval = Text(kFireInterval);
  form.fireShots = Text(kFireShots);
  form.modifierBox = GetModifierCheck();
  // The key's name id counts only while the capture field shows text; an emptied field gives an
  // empty id.
  form.keyTextId = Text(kKeyTextEdit).empty() ? std::string() : keyTextId_;
  form.layoutKey = GetLayoutKey();
  form.media = SelectedIn(Combo(kMediaCombo));
  form.system = SelectedIn(Combo(kSystemCombo));
  form.macro = SelectedIn(Combo(kMacroCombo));
  form.playMode = SelectedIn(Combo(kPlayModeCombo));
  form.repeatCount = Text(kRepeatEdit);
  const CControlUI* repeat = Find(kRepeatLayout);
  // Records whether the repeat row is visible, which depends on the play mode (see
  // OnPlayModePicked).
  form.repeatVisible = repeat != nullptr && repeat->IsVisible();
  form.gun = SelectedIn(Combo(kGunCombo));
  form.shortcut = SelectedIn(Combo(kShortcutCombo));
  return form;
}

void CKeySetControlUI::ShowForm(const ks::KeyActionForm& form) {
  CPaintManagerUI::SilentFill silent(m_pManager);
  SelectIn(Combo(kMouseKeyCombo), form.mouseButton);
  SelectIn(Combo(kSwingCombo), form.swingDirection);
  SetText(kSwingDelay, form.swingDelay);
  SetText(kSwingSpeed, form.swingSpeed);
  SetText(kSwingCount, form.swingCount);
  SelectIn(Combo(kWheelCombo), form.wheelDirection);
  SetText(kWheelDelay, form.wheelDelay);
  SetText(kWheelSpeed, form.wheelSpeed);
  SetText(kWheelCount, form.wheelCount);
  SelectIn(Combo(kDpiCombo), form.dpi);
  SetText(kFireInterval, form.fireInterval);
  SetText(kFireShots, form.fireShots);
  SetModifierCheck(form.modifierBox);
  SetKeyText(form.keyTextId);
  SetLayoutKey(form.layoutKey);
  SelectIn(Combo(kMediaCombo), form.media);
  SelectIn(Combo(kSystemCombo), form.system);
  SelectIn(Combo(kMacroCombo), form.macro);
  SelectIn(Combo(kPlayModeCombo), form.playMode);
  SetText(kRepeatEdit, form.repeatCount);
  koru::panel::SetVisible(Find(kRepeatLayout), form.repeatVisible);
  SelectIn(Combo(kGunCombo), form.gun);
  SelectIn(Combo(kShortcutCombo), form.shortcut);
  // The category comes last; SelectCategory also decides whether the editing area shows at all.
  SelectCategory(form.category);
}

void CKeySetControlUI::ShowKeyAction(KeyCode code) {
  // The form starts from what the controls show. ks::ShowKeyAction fills it from the code, the
  // default code and the macro count, and ShowForm writes the result back.
  ks::KeyActionForm form = ReadForm();
  ks::ShowKeyAction(code, CodeOf(item_.defaultAssignment), static_cast<int>(macroNames_.size()), form);
  ShowForm(form);
}

int CKeySetControlUI::FindCategoryItem(int id) const {
  const CComboUI* combo = Combo(kCategoryCombo);
  // A negative id or a missing combo gives -1, and items with empty user data are skipped; the
  // first match wins.
  if (combo == nullptr || id < 0) return -1;
  for (int i = 0; i < combo->GetCount(); ++i) {
    const std::string& data = combo->GetItemAt(i)->GetUserData();
    if (!data.empty() && ks::ReadNumber(data) == id) return i;
  }
  return -1;
}

void CKeySetControlUI::SelectCategory(int id) {
  const int item = FindCategoryItem(id);
  // An action of no category the skin offers (or the panel knows) hides the editing area.
  const CControlUI* itemControl = item >= 0 ? Combo(kCategoryCombo)->GetItemAt(item) : nullptr;
  // A category hidden for this kind fails IsOwnVisible. An action of the DPI category on a
  // keyboard therefore hides the editing area instead of showing a category the combo does not
  // offer.
  if (itemControl == nullptr || !itemControl->IsOwnVisible()) {
    SetPanelVisible(false);
    return;
  }
  SetPanelVisible(true);
  CPaintManagerUI::SilentFill silent(m_pManager);
  SelectIn(Combo(kCategoryCombo), item);
  // The tab layout's pages are indexed by category id, not by the combo's row.
  if (auto* tabs = Find<CTabLayoutUI>(kCategoryTabs)) tabs->SelectItem(id, false);
}

void CKeySetControlUI::SetModifierCheck(int box) {
  // Checks at most one box, so the boxes behave as a radio group; -1 unchecks them all.
  for (int n = 0; n < ks::kModifierBoxes; ++n) koru::panel::SetChecked(Find(Numbered(kModifierPrefix, n)), n == box);
}

int CKeySetControlUI::GetModifierCheck() const {
  for (int n = 0; n < ks::kModifierBoxes; ++n) {
    // The first checked box wins; -1 means none is checked.
    if (koru::panel::IsChecked(Find(Numbered(kModifierPrefix, n)))) return n;
  }
  return -1;
}

void CKeySetControlUI::SetLayoutKey(int key) {
  // Only keyboards have layout keys; on a mouse the setter does nothing and the getter answers -1.
  if (kind_ != ks::PanelKind::Keyboard) return;
  for (int n = 0; n < koru::keys::kLayoutKeys; ++n) {
    koru::panel::SetChecked(Find(Numbered(kLayoutKeyPrefix, n)), n == key);
  }
}

int CKeySetControlUI::GetLayoutKey() const {
  if (kind_ != ks::PanelKind::Keyboard) return -1;
  for (int n = 0; n < koru::keys::kLayoutKeys; ++n) {
    if (koru::panel::IsChecked(Find(Numbered(kLayoutKeyPrefix, n)))) return n;
  }
  return -1;
}

void CKeySetControlUI::SetKeyText(std::string_view textId) {
  keyTextId_ = textId;
  std::string shown;
  // An empty id clears the field. Otherwise the id is resolved by setting it on the "text_test"
  // label and reading back what the label shows, and through the resource manager when that label
  // is absent.
  if (!textId.empty()) {
    if (CControlUI* label = Find(kTextTest)) {
      label->SetText(textId);
      shown = label->GetText();
    } else {
      shown = CResourceManager::GetInstance().GetText(textId);
    }
  }
  SetText(kKeyTextEdit, shown);
}

// ---- Operations

KeyListItem CKeySetControlUI::BuildAssignment() {
  // The default assignment and the macro count go into the build along with the current code.
  const KeyCode built = ks::BuildKeyAction(ReadForm(), Current(), CodeOf(item_.defaultAssignment), kind_,
                                           static_cast<int>(macroNames_.size()));
  StoreCurrent(built);
  return item_;
}

void CKeySetControlUI::ShowDefault() { ShowKeyAction(CodeOf(item_.defaultAssignment)); }
void CKeySetControlUI::ShowCurrent() { ShowKeyAction(Current()); }

void CKeySetControlUI::ResetControls() {
  CPaintManagerUI::SilentFill silent(m_pManager);
  // Only these combos are reset; the swing and wheel combos and the other edits keep their values.
  for (std::string_view combo :
       {kMouseKeyCombo, kDpiCombo, kMediaCombo, kSystemCombo, kMacroCombo, kPlayModeCombo, kGunCombo, kShortcutCombo}) {
    SelectIn(Combo(combo), 0);
  }
  SetText(kFireInterval, "50");
  SetText(kFireShots, "2");
  SetText(kRepeatEdit, "1");
}

void CKeySetControlUI::SetButtonsEnabled(bool enabled) {
  for (std::string_view button : {kSaveButton, kCancelButton, kProfileSaveButton}) {
    koru::panel::SetEnabled(Find(button), enabled);
  }
}

bool CKeySetControlUI::AreButtonsEnabled() const {
  // The profile-save button stands for all three, since SetButtonsEnabled always sets them
  // together.
  const CControlUI* button = Find(kProfileSaveButton);
  return button != nullptr && button->IsEnabled();
}

// ---- The user's actions

void CKeySetControlUI::OnApply() {
  koru::IPanelPage* page = Page();
  if (page == nullptr) return;
  const int key = page->GetSelectedKey();
  KeyListItem stored;
  // Nothing is applied unless the page has an item for its selected key.
  if (!page->GetKeyItem(key, stored)) return;
  const KeyListItem item = BuildAssignment();
  page->ApplyKeyItem(key, item);
  SetButtonsEnabled(true);
}

void CKeySetControlUI::OnDefault(koru::DialogOwner owner) { RestoreDefault(owner, true); }

void CKeySetControlUI::RestoreDefault(koru::DialogOwner owner, bool retry) {
  ShowDefault();
  // Only a keyboard applies and saves the default here; a mouse just shows it and waits for the
  // user's next change.
  if (kind_ == ks::PanelKind::Keyboard) {
    OnApply();
    SaveProfile(owner, retry);
  }
  SetButtonsEnabled(true);
}

void CKeySetControlUI::OnCancel() {
  ShowCurrent();
  SetButtonsEnabled(false);
}

void CKeySetControlUI::OnProfileSave(koru::DialogOwner owner) { SaveProfile(owner, true); }

void CKeySetControlUI::SaveProfile(koru::DialogOwner owner, bool retry) {
  // Zero or negative means the key tables went out (or the page is gone), so the buttons are
  // disabled as nothing is pending.
  if (SaveKeysOnPage(owner) <= 0) {
    SetButtonsEnabled(false);
    return;
  }
  // The macro image is too large: the key goes back to its default, which is
  // saved once more at most.
  if (Page() == nullptr) return;
  // Only the first overflow restores the default and saves again, passing retry false. A second
  // overflow only shows the default and applies it. SaveProfile(true) therefore re-enters at most
  // once.
  if (retry) {
    RestoreDefault(owner, false);
  } else {
    ShowDefault();
  }
  OnApply();
}

void CKeySetControlUI::OnCategoryPicked() {
  const ks::KeyActionForm form = ReadForm();
  if (auto* tabs = Find<CTabLayoutUI>(kCategoryTabs)) {
    // The tab switch is silent; OnApply below does the one real change.
    CPaintManagerUI::SilentFill silent(m_pManager);
    tabs->SelectItem(form.category, false);
  }
  // A new keyboard-key category starts with no key name and no modifier box, so nothing from the
  // previous action carries over.
  if (form.category == ks::kKeyboardKey) {
    SetKeyText({});
    CPaintManagerUI::SilentFill silent(m_pManager);
    SetModifierCheck(-1);
  }
  OnApply();
}

void CKeySetControlUI::OnPlayModePicked() {
  // The repeat row shows only for kRepeatPlayMode; ReadForm reports that visibility back through
  // repeatVisible.
  koru::panel::SetVisible(Find(kRepeatLayout), SelectedIn(Combo(kPlayModeCombo)) == ks::kRepeatPlayMode);
  OnApply();
}

void CKeySetControlUI::OnModifierChecked(int box) {
  // The box the user unchecked reports too: only a checked one counts.
  if (!koru::panel::IsChecked(Find(Numbered(kModifierPrefix, box)))) return;
  // Unchecks every other box, keeping a single modifier choice.
  SetModifierCheck(box);
  OnApply();
}

void CKeySetControlUI::OnLayoutKeyChecked(int key) {
  // As with modifiers, only the key just checked counts, and the others are unchecked.
  if (!koru::panel::IsChecked(Find(Numbered(kLayoutKeyPrefix, key)))) return;
  SetLayoutKey(key);
  OnApply();
}

void CKeySetControlUI::OnKeyCaptured(const koru::input::CaptureEvent& event) {
  // Only key presses count; releases and other input kinds are dropped, as are keys missing from
  // the table or whose table code has another type.
  if (event.kind != koru::input::InputKind::Key || !event.down) return;
  const std::optional<int> row = koru::keys::FindEvdevRow(event.code);
  if (!row) return;
  const auto& key = koru::keys::KeyTable()[static_cast<size_t>(*row)];
  if (key.code.type != 0x20) return;
  KeyCode captured = key.code;
  // Rows below kModifierRows are modifiers: they check their box and leave the key name empty.
  if (*row < koru::keys::kModifierRows) {
    SetModifierCheck(ks::ModifierBoxOfRow(*row));
    SetKeyText({});
  } else {
    // A plain key with no modifier box checked gets box 0. Otherwise p1 comes from the action the
    // current form builds, and the type and p2 come from the key table.
    if (GetModifierCheck() < 0) {
      SetModifierCheck(0);
    } else {
      captured.p1 = ks::BuildKeyAction(ReadForm(), Current(), CodeOf(item_.defaultAssignment), kind_, 0).p1;
    }
    SetKeyText(key.name);
  }
  // The captured code is stored into the edited layer before OnApply builds and sends the key's
  // assignments.
  StoreCurrent(captured);
  OnApply();
}
