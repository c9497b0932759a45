/*
 * Implements the macro panel. A library of macro files in the page's folder feeds the name list,
 * and the selected macro's events are loaded into an edit model that the event list mirrors row
 * for row. Each edit changes the model first, the list is rebuilt or patched from it, and
 * SaveMacro writes the delays typed into the rows and the events back to the file. When keys use
 * the macro, it is also sent to the device again. Recording locks the name tab and event list;
 * each captured event patches single rows and schedules scrolling on a timer.
 */
#include "editors/CMacroControlUI.h"

#include <algorithm>
#include <filesystem>

#include "devices/IPanelPage.h"
#include "editors/KeyActionForm.h"
#include "editors/PanelControls.h"
#include "platform/qt/FileDialogs.h"
#include "toolkit/controls/CEditUI.h"
#include "toolkit/controls/CLabelUI.h"
#include "toolkit/controls/CListContainerElementUI.h"
#include "toolkit/controls/CListLabelElementUI.h"
#include "toolkit/controls/CListUI.h"
#include "toolkit/core/CPaintManagerUI.h"
#include "toolkit/core/CResourceManager.h"
#include "toolkit/core/UIEvents.h"
#include "windows/NumberText.h"

namespace {

namespace mc = koru::macro;
using koru::MacroEvent;
using koru::MacroResult;

// Names of controls in the skin, found through Find on each use; a missing one drops its part
// quietly.
constexpr std::string_view kNameList = "macro_name_list";
constexpr std::string_view kNameEdit = "macro_edit_macroname";
constexpr std::string_view kEventList = "macro_action_list";
constexpr std::string_view kNameTab = "macro_name_tab";
constexpr std::string_view kRowButtons = "macro_tab_macroaction_edit";
constexpr std::string_view kSaveButtons = "macro_tab_macrodelay_edit";
constexpr std::string_view kActionLayout = "macro_action_layout";
constexpr std::string_view kMoveLayout = "mouse_move_layout";
constexpr std::string_view kStartButton = "macro_btn_starredio";
constexpr std::string_view kStopButton = "macro_btn_stopredio";
constexpr std::string_view kExportButton = "macro_btn_export";
constexpr std::string_view kDeleteButton = "macro_btn_name_sub";
constexpr std::string_view kRenameButton = "macro_btn_name_edit";
constexpr std::string_view kFixedCheck = "macro_check_time";
constexpr std::string_view kFixedEdit = "macro_fixed_time_edit";
constexpr std::string_view kScopeLabel = "macro_record_scope";
// Indexed by MoveDirection cast to int, so the order must match that enum.
constexpr std::string_view kMoveEdits[] = {"mouse_x_left_edit", "mouse_x_right_edit", "mouse_y_up_edit",
                                           "mouse_y_down_edit"};
constexpr std::string_view kRowName = "macro_action";
constexpr std::string_view kDelayEdit = "macro_delay";
// Height of both name rows and event rows.
constexpr int kRowHeight = 30;

// Maps the capture position to the model's insertion; any other mode appends.
mc::Insertion InsertionOf(koru::input::CaptureMode mode) {
  using koru::input::CaptureMode;
  switch (mode) {
    case CaptureMode::Before:
      return mc::Insertion::Before;
    case CaptureMode::After:
      return mc::Insertion::After;
    case CaptureMode::Replace:
      return mc::Insertion::Replace;
    default:
      return mc::Insertion::Append;
  }
}

// Move events carry a distance in button rather than a button.
bool IsMove(uint8_t type) { return type == koru::kMacroMoveX || type == koru::kMacroMoveY; }
bool IsKey(uint8_t type) { return type == koru::kMacroKey || type == koru::kMacroModifierKey; }

}  // namespace

std::string CMacroControlUI::GetClass() const { return std::string(kInterface) + "UI"; }

void* CMacroControlUI::GetInterface(std::string_view name) {
  if (name == kInterface) return this;
  if (name == koru::kMacroPanelInterface) return static_cast<koru::IMacroPanel*>(this);
  return CHorizontalLayoutUI::GetInterface(name);
}

template <class T>
T* CMacroControlUI::Find(std::string_view name) const {
  return koru::panel::Find<T>(this, name);
}
CListUI* CMacroControlUI::NameList() const { return Find<CListUI>(kNameList); }
CListUI* CMacroControlUI::EventList() const { return Find<CListUI>(kEventList); }

// The scroll timer fires once: it is killed on the first tick, then the model's selected row is
// brought into view. RecordEvent sets it after each captured event.
void CMacroControlUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kScrollTimer) {
    if (m_pManager != nullptr) m_pManager->KillTimer(this, kScrollTimer);
    if (CListUI* list = EventList(); list != nullptr && model_.Selected() >= 0) list->EnsureVisible(model_.Selected());
    return;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

// ---- The macro list

void CMacroControlUI::BindMacroPage(const koru::IPanelPage& page) {
  // The folder must be set before the list is loaded.
  BindPage(page);
  SetMacroFolder(page.MacroFolder());
  LoadMacroList();
}

void CMacroControlUI::SetMacroFolder(const std::string& folder) { library_.SetFolder(folder); }

// Reads the library, rebuilds the name list keeping the selection by index, then loads that
// macro's events.
void CMacroControlUI::LoadMacroList() {
  library_.Load();
  FillNameList();
  SelectMacro();
}

void CMacroControlUI::FillNameList() {
  CListUI* list = NameList();
  if (list == nullptr) return;
  CPaintManagerUI::SilentFill silent(m_pManager);
  // The selection is kept by position, not by macro. After a rebuild, index 2 selects whatever is
  // now third, and an index past the end selects nothing.
  const int selected = list->GetCurSel();
  list->RemoveAll();
  for (int i = 0; i < library_.Count(); ++i) {
    auto* row = new CListLabelElementUI;
    row->SetText(library_.Entry(i)->name);
    // Each name row carries the macro's guid as user data.
    row->SetUserData(library_.Guid(i));
    row->SetFixedHeight(kRowHeight);
    list->Add(row);
  }
  list->SelectItem(selected < list->GetCount() ? selected : -1, false, false);
}

// A list row past the library's count reads as no macro.
int CMacroControlUI::SelectedMacro() const {
  const CListUI* list = NameList();
  const int selected = list != nullptr ? list->GetCurSel() : -1;
  return selected < library_.Count() ? selected : -1;
}

void CMacroControlUI::SelectMacro() {
  CPaintManagerUI::SilentFill silent(m_pManager);
  const int index = SelectedMacro();
  koru::MacroContent content;
  if (index >= 0) library_.ReadEvents(index, content);
  // With no macro the model is emptied, the macro controls are disabled and the name edit shows a
  // single space.
  model_.Load(index >= 0 ? std::move(content.events) : std::vector<MacroEvent>{});
  EnableMacroControls(index >= 0);
  if (CControlUI* edit = Find(kNameEdit)) edit->SetText(index >= 0 ? library_.Entry(index)->name : " ");
  FillEventList();
}

void CMacroControlUI::EnableMacroControls(bool enabled) {
  // The row buttons too: without a macro they have nothing to act on.
  for (std::string_view name :
       {kActionLayout, kMoveLayout, kExportButton, kDeleteButton, kRenameButton, kRowButtons, kSaveButtons}) {
    koru::panel::SetEnabled(Find(name), enabled);
  }
}

// Returns empty when the library refuses. Otherwise the last row is selected and loaded, and the
// last name in the library is returned.
std::string CMacroControlUI::NewMacro() {
  if (library_.NewMacro() != MacroResult::Done) return {};
  FillNameList();
  if (CListUI* list = NameList()) {
    CPaintManagerUI::SilentFill silent(m_pManager);
    list->SelectItem(library_.Count() - 1, false, false);
  }
  SelectMacro();
  return library_.Names().back();
}

MacroResult CMacroControlUI::RenameMacro() {
  const int index = SelectedMacro();
  if (index < 0) return MacroResult::NoSuchMacro;
  const CControlUI* edit = Find(kNameEdit);
  // A missing name edit renames to an empty string, leaving the library to accept or refuse it.
  // The list is rebuilt only on Done.
  const MacroResult result = library_.RenameMacro(index, edit != nullptr ? edit->GetText() : std::string());
  if (result == MacroResult::Done) FillNameList();
  return result;
}

// The index only decides the result; afterwards the first macro is selected, or none when the
// library is empty.
MacroResult CMacroControlUI::DeleteMacro(int index) {
  // The library was changed by the page (every profile's references with it): read it again.
  library_.Load();
  FillNameList();
  if (CListUI* list = NameList()) {
    CPaintManagerUI::SilentFill silent(m_pManager);
    list->SelectItem(library_.Count() > 0 ? 0 : -1, false, false);
  }
  SelectMacro();
  return index >= 0 ? MacroResult::Done : MacroResult::NoSuchMacro;
}

MacroResult CMacroControlUI::ImportMacro(const std::string& path) {
  // An imported macro is selected as the last row, like a new one.
  const MacroResult result = library_.ImportMacro(path);
  if (result != MacroResult::Done) return result;
  FillNameList();
  if (CListUI* list = NameList()) {
    CPaintManagerUI::SilentFill silent(m_pManager);
    list->SelectItem(library_.Count() - 1, false, false);
  }
  SelectMacro();
  return result;
}

// Without a selected macro nothing is exported.
MacroResult CMacroControlUI::ExportMacro(const std::string& path) const {
  const int index = SelectedMacro();
  return index < 0 ? MacroResult::NoSuchMacro : library_.ExportMacro(index, path);
}

// ---- Rows

CControlUI* CMacroControlUI::MakeRow(const MacroEvent& event) const {
  // The row is not in the window yet: its styles are looked up through the panel's.
  const auto style = [this](CControlUI* control, const char* name) {
    if (m_pManager != nullptr) control->ApplyAttributeList(m_pManager->GetStyle(name));
  };
  auto* row = new CListContainerElementUI;
  row->SetName(kRowName);
  row->SetFixedHeight(kRowHeight);
  row->SetAttribute("childvalign", "vcenter");
  auto* state = new CLabelUI;
  auto* name = new CLabelUI;
  // Move rows show the distance in the state label. Other rows style it as down or up and give it
  // no text.
  if (IsMove(event.type)) {
    style(state, "macro_label_text_style");
    state->SetText(std::to_string(event.button));
  } else {
    style(state, event.down ? "macro_label_down_style" : "macro_label_up_style");
  }
  style(name, IsKey(event.type) ? "macro_label_keyboard_style" : "macro_label_mouse_style");
  name->SetAttribute("textpadding", "3,0,0,0");
  // The label holds a resource id resolved through SetResourceText; an event with no id shows an
  // empty label.
  const char* id = IsKey(event.type) ? koru::keys::MacroKeyEventName(event.type, event.button)
                                     : koru::keys::MacroMouseEventName(event.type, event.button, event.down);
  name->SetResourceText(true);
  name->SetText(id != nullptr ? id : "");
  // The edit is named so SaveMacro can find it in each row. It takes at most six characters,
  // digits only.
  auto* delay = new CEditUI;
  delay->SetName(kDelayEdit);
  style(delay, "macro_label_text_style");
  delay->SetBkColor(0xFF444444);
  delay->SetFixedHeight(25);
  delay->SetMaxChar(6);
  delay->SetNumberOnly(true);
  delay->SetText(std::to_string(event.delayMs));
  row->Add(state);
  row->Add(name);
  row->Add(delay);
  return row;
}

// Rebuilds every row from the model, then restores the model's selection silently.
void CMacroControlUI::FillEventList() {
  CListUI* list = EventList();
  if (list == nullptr) return;
  CPaintManagerUI::SilentFill silent(m_pManager);
  list->RemoveAll();
  for (const MacroEvent& event : model_.Events()) list->Add(MakeRow(event));
  SelectRowSilently(model_.Selected());
}

void CMacroControlUI::InsertRow(int at) {
  CListUI* list = EventList();
  if (list == nullptr) return;
  CPaintManagerUI::SilentFill silent(m_pManager);
  // at must index the model's events; the row is built from the event the model already inserted
  // there.
  list->AddAt(MakeRow(model_.Events()[static_cast<size_t>(at)]), at);
}

void CMacroControlUI::UpdateRow(int row) {
  CListUI* list = EventList();
  if (list == nullptr || row < 0 || row >= list->GetCount()) return;
  CPaintManagerUI::SilentFill silent(m_pManager);
  // Replacing a row means removing it and inserting a new one at the same index.
  list->RemoveAt(row);
  list->AddAt(MakeRow(model_.Events()[static_cast<size_t>(row)]), row);
}

void CMacroControlUI::SelectRowSilently(int row) {
  CListUI* list = EventList();
  if (list == nullptr) return;
  CPaintManagerUI::SilentFill silent(m_pManager);
  list->SelectItem(row, false, false);
}

// Clicks change only the list, so its selection is copied into the model before each model
// operation.
void CMacroControlUI::TakeSelection() {
  const CListUI* list = EventList();
  if (list != nullptr) model_.Select(list->GetCurSel());
}

bool CMacroControlUI::SaveMacro() {
  const int index = SelectedMacro();
  if (index < 0) return false;
  // The delays as typed into the rows, capped; an empty one is 0 and shows so.
  if (CListUI* list = EventList()) {
    CPaintManagerUI::SilentFill silent(m_pManager);
    // Only rows present in both the list and the model are read.
    for (int row = 0; row < std::min(list->GetCount(), model_.Count()); ++row) {
      auto* edit = koru::panel::Find<CEditUI>(list->GetItemAt(row), kDelayEdit);
      if (edit == nullptr) continue;
      model_.SetDelay(row, koru::keyset::ReadNumber(edit->GetText()));
      const std::string shown = std::to_string(model_.Events()[static_cast<size_t>(row)].delayMs);
      // The edit is rewritten only when the stored delay's text differs, so a delay over the cap
      // shows the cap.
      if (edit->GetText() != shown) edit->SetText(shown);
    }
  }
  // ResendIfUsed runs only after the file is saved.
  if (library_.SaveEvents(index, model_.Events()) != MacroResult::Done) return false;
  ResendIfUsed(index);
  return true;
}

void CMacroControlUI::ResendIfUsed(int index) {
  koru::IPanelPage* page = Page();
  if (page == nullptr || !page->KeysUseMacro(index)) return;
  // The keys play the device's copy: it changes with the file. Said in the
  // panel, not in a box: saving follows every edit.
  const int macros = page->DownloadUsedMacros();
  // Zero macros sent counts as success, and the key assignments follow.
  if (macros == 0) {
    page->DownloadKeyAssignments(0);
    return;
  }
  const CResourceManager& texts = CResourceManager::GetInstance();
  // A positive count shows a message with the number; a negative one shows the memory-full text or
  // a general not-sent text.
  ShowRecordProblemText(macros > 0 ? koru::FormatTextWithNumber(texts.GetText("message_text_16"), macros)
                                   : texts.GetText(macros == koru::IPanelPage::kNoMacroMemory
                                                       ? "message_text_7"
                                                       : "message_text_macro_not_sent"));
}

// Every structural edit rebuilds the whole list and saves at once.
void CMacroControlUI::RowsChanged() {
  FillEventList();
  SaveMacro();
}

void CMacroControlUI::InsertMouseEvent(uint8_t type, uint8_t button, bool down) {
  // Without a selected macro nothing is inserted; a negative row from the model means nothing
  // changed.
  if (SelectedMacro() < 0) return;
  TakeSelection();
  if (model_.InsertMouseEvent(type, button, down) < 0) return;
  RowsChanged();
}

void CMacroControlUI::InsertMove(koru::keys::MoveDirection direction) {
  const auto& row = koru::keys::MoveRow(direction);
  const CControlUI* edit = Find(kMoveEdits[static_cast<int>(direction)]);
  // The distance is the low byte of the typed number, so 300 gives 44.
  const auto distance = static_cast<uint8_t>(koru::keyset::ReadNumber(edit != nullptr ? edit->GetText() : "") & 0xFF);
  // The move row's state packs the event type in its low seven bits and down in its top bit; 0x83
  // gives type 3, down.
  InsertMouseEvent(static_cast<uint8_t>(row.state & 0x7F), distance, (row.state & 0x80) != 0);
}

// Every row operation shares one path: take the list's selection, run the model member, then
// rebuild and save only when it returns true.
template <bool (koru::macro::CMacroEditModel::*operation)()>
void CMacroControlUI::RowOperation() {
  TakeSelection();
  if ((model_.*operation)()) RowsChanged();
}

void CMacroControlUI::MoveEventUp() { RowOperation<&mc::CMacroEditModel::MoveUp>(); }
void CMacroControlUI::MoveEventDown() { RowOperation<&mc::CMacroEditModel::MoveDown>(); }
void CMacroControlUI::MoveEventTop() { RowOperation<&mc::CMacroEditModel::MoveTop>(); }
void CMacroControlUI::MoveEventBottom() { RowOperation<&mc::CMacroEditModel::MoveBottom>(); }
void CMacroControlUI::DeleteEvent() { RowOperation<&mc::CMacroEditModel::DeleteSelected>(); }
void CMacroControlUI::DeleteAllEvents() {
  // DeleteAll always counts as a change, so the empty list is saved.
  model_.DeleteAll();
  RowsChanged();
}

// ---- Recording

bool CMacroControlUI::IsFixedDelayChecked() const { return koru::panel::IsChecked(Find(kFixedCheck)); }

void CMacroControlUI::StartRecording(mc::TimeMode mode, uint64_t nowMs) {
  TakeSelection();
  // Modes other than Fixed keep the model's current fixed delay.
  uint16_t fixed = model_.FixedDelay();
  if (mode == mc::TimeMode::Fixed) {
    if (CControlUI* edit = Find(kFixedEdit)) {
      const int typed = koru::keyset::ReadNumber(edit->GetText());
      // The typed delay is clamped to 0..kMaxDelayMs, and the edit is rewritten when it differs;
      // typing -5 shows 0.
      fixed = static_cast<uint16_t>(std::clamp(typed, 0, static_cast<int>(koru::MacroFile::kMaxDelayMs)));
      CPaintManagerUI::SilentFill silent(m_pManager);
      if (edit->GetText() != std::to_string(fixed)) edit->SetText(std::to_string(fixed));
    }
  }
  model_.StartRecording(mode, fixed, nowMs);
  SetRecordingLock(true);
}

void CMacroControlUI::StopRecording() {
  // Stopping when not recording does nothing, so SaveMacro never runs twice for one recording.
  if (!model_.IsRecording()) return;
  model_.StopRecording();
  SetRecordingLock(false);
  SaveMacro();
}

void CMacroControlUI::SetRecordingLock(bool recording) {
  // While recording, mouse input is off for the name tab and the event list, so the selected macro
  // and row cannot change underneath the capture.
  for (std::string_view name : {kNameTab, kEventList}) {
    if (auto* control = Find<CContainerUI>(name)) {
      control->SetMouseEnabled(!recording);
      control->SetMouseChildEnabled(!recording);
    }
  }
  // The row and save buttons come back only when recording has ended and a macro is selected.
  const bool editable = !recording && SelectedMacro() >= 0;
  koru::panel::SetEnabled(Find(kRowButtons), editable);
  koru::panel::SetEnabled(Find(kSaveButtons), editable);
  koru::panel::SetVisible(Find(kStartButton), !recording);
  koru::panel::SetVisible(Find(kStopButton), recording);
  if (!recording) koru::panel::SetVisible(Find(kScopeLabel), false);
}

void CMacroControlUI::RecordEvent(koru::input::CaptureMode mode, const koru::input::CaptureEvent& event) {
  // None leaves the list and selection as they were.
  const mc::RecordResult result = model_.Record(InsertionOf(mode), event);
  switch (result.change) {
    case mc::RecordResult::Change::None:
      return;
    case mc::RecordResult::Change::Replaced:
      UpdateRow(result.row);
      break;
    case mc::RecordResult::Change::Inserted:
      InsertRow(result.row);
      // An insertion can also change another row's delay; that row is redrawn too.
      if (result.delayChanged >= 0) UpdateRow(result.delayChanged);
      break;
  }
  SelectRowSilently(model_.Selected());
  // Scrolling waits for the timer that DoEvent handles.
  if (m_pManager != nullptr) m_pManager->SetTimer(this, kScrollTimer, kScrollDelayMs);
}

void CMacroControlUI::ShowRecordScope(koru::input::CaptureScope scope) {
  if (CControlUI* label = Find(kScopeLabel)) {
    label->SetResourceText(true);
    // The text is a resource id; ShowRecordProblemText turns that off for plain text.
    label->SetText(scope == koru::input::CaptureScope::Everywhere ? "macro_scope_everywhere_text"
                                                                  : "macro_scope_window_text");
    label->SetVisible(true);
  }
}

void CMacroControlUI::ShowRecordProblem(const std::string& reason) {
  // The reason comes from the capture source, in English: after the translated sentence.
  std::string text = CResourceManager::GetInstance().GetText("macro_capture_failed_text");
  if (!reason.empty()) text.append(" (").append(reason).append(")");
  ShowRecordProblemText(text);
}

void CMacroControlUI::ShowRecordProblemText(const std::string& text) {
  if (CControlUI* label = Find(kScopeLabel)) {
    // The text is already final, so it is not looked up as a resource.
    label->SetResourceText(false);
    label->SetText(text);
    label->SetVisible(true);
  }
}

// ---- The user's actions

void CMacroControlUI::OnNewMacro(koru::DialogOwner owner) {
  // The limit is checked before anything is created.
  if (library_.Count() >= koru::MacroLibrary::kMaxMacros) {
    TellOnPage(owner, "message_text_macro_limit");
    return;
  }
  // An empty name means the library refused, and the page is not told.
  if (NewMacro().empty()) return;
  if (koru::IPanelPage* page = Page()) page->MacrosChanged();
}

void CMacroControlUI::OnRenameMacro(koru::DialogOwner owner) {
  const MacroResult result = RenameMacro();
  // A taken name gets a message; other failures are silent.
  if (result == MacroResult::NameTaken) {
    TellOnPage(owner, "message_text_5");
    return;
  }
  if (result == MacroResult::Done) {
    if (koru::IPanelPage* page = Page()) page->MacrosChanged();
  }
}

void CMacroControlUI::OnDeleteMacro(koru::DialogOwner owner) {
  const int m = SelectedMacro();
  koru::IPanelPage* page = Page();
  if (m < 0 || page == nullptr) return;
  // Confirmation is asked only when keys use the macro; a null page from the confirmation ends the
  // delete.
  if (page->KeysUseMacro(m)) {
    page = ConfirmOnPage(owner.window, "message_text_2", owner.dpi);
    if (page == nullptr) return;
  }
  const koru::IPanelPage::MacroDeletion deletion = page->DeleteMacroEverywhere(m);
  if (!deletion.deleted) return;
  // The panel only reloads after the page's delete; keys are saved again only when the delete
  // changed them.
  DeleteMacro(m);
  page->MacrosChanged();
  if (deletion.keysChanged) SaveKeysOnPage(owner);
}

void CMacroControlUI::OnImportMacro(koru::DialogOwner owner) {
  if (library_.Count() >= koru::MacroLibrary::kMaxMacros) {
    TellOnPage(owner, "message_text_macro_limit");
    return;
  }
  const std::optional<std::string> path = koru::OpenFileDialog({.filters = {{kFilterText, kFilterPatterns}},
                                                                .initialName = {},
                                                                .defaultExtension = {},
                                                                .title = {},
                                                                .owner = nullptr});
  // The dialog is modal: the page may have gone meanwhile.
  if (!path || path->empty() || Page() == nullptr) return;
  const MacroResult result = ImportMacro(*path);
  // Done tells the page. The three unreadable-file results show one message; any other result is
  // silent.
  if (result == MacroResult::Done) {
    Page()->MacrosChanged();
  } else if (result == MacroResult::NotAMacro || result == MacroResult::SourceUnreadable ||
             result == MacroResult::TooManyEvents) {
    TellOnPage(owner, "message_text_macro_import_bad");
  }
}

void CMacroControlUI::OnExportMacro(koru::DialogOwner) {
  const int index = SelectedMacro();
  if (index < 0) return;
  const std::string name = library_.Entry(index)->name;
  // The file name suggested is the macro's name with the macro extension.
  const std::optional<std::string> path = koru::SaveFileDialog({.filters = {{kFilterText, kFilterPatterns}},
                                                                .initialName = name + koru::MacroFile::kExtension,
                                                                .defaultExtension = "mac",
                                                                .title = {},
                                                                .owner = nullptr});
  if (!path || path->empty() || Page() == nullptr) return;
  // The export result is not reported.
  ExportMacro(*path);
}
