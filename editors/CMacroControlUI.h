#pragma once
// The macro editor of the keyboard and mouse pages: the device's macros
// (made, renamed, deleted, imported, exported), the events of the one
// selected as rows, recording into them, mouse events from the menu and the
// move buttons, and moving, deleting and timing rows. Every change is saved
// at once. The macro list and files are profiles/MacroLibrary's; how
// recording changes the rows is CMacroEditModel's; this class keeps the list
// control in step with both. The main window starts and stops the input
// capture (CDeviceHook) and hands recorded events to RecordEvent.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/IMacroPanel.h"
#include "editors/CEditorPanel.h"
#include "editors/MacroEditModel.h"
#include "keys/MacroMouseEvents.h"
#include "platform/input/InputCapture.h"
#include "profiles/MacroLibrary.h"
#include "toolkit/layout/CHorizontalLayoutUI.h"

class CListUI;

class CMacroControlUI : public CHorizontalLayoutUI, public koru::CEditorPanel, public koru::IMacroPanel {
 public:
  static constexpr std::string_view kInterface = "MacroSetControl";
  // Scrolls the list to the selected row shortly after a recorded event.
  static constexpr unsigned kScrollTimer = 4101;
  static constexpr unsigned kScrollDelayMs = 50;
  // The file dialogs' filter.
  static constexpr const char* kFilterText = "Macro Files(*.mac)";
  static constexpr const char* kFilterPatterns = "*.mac;";

  std::string GetClass() const override;
  void* GetInterface(std::string_view name) override;
  void DoEvent(TEventUI& event) override;

  // ---- IMacroPanel
  void BindMacroPage(const koru::IPanelPage& page) override;

  // ---- The macro list
  void SetMacroFolder(const std::string& folder);
  void LoadMacroList();
  std::vector<std::string> GetMacroNames() const { return library_.Names(); }
  int SelectedMacro() const;
  // Shows the selected macro's events (none selected: an empty list).
  void SelectMacro();
  // "" when none was made (50 macros, or the list cannot be written).
  std::string NewMacro();
  koru::MacroResult RenameMacro();
  koru::MacroResult DeleteMacro(int index);
  koru::MacroResult ImportMacro(const std::string& path);
  koru::MacroResult ExportMacro(const std::string& path) const;

  // ---- The selected macro's events
  const koru::macro::CMacroEditModel& Model() const { return model_; }
  // The rows (their typed delays included) into the macro's file.
  bool SaveMacro();
  void ReloadMacro() { SelectMacro(); }
  void InsertMouseEvent(uint8_t type, uint8_t button, bool down);
  void InsertMove(koru::keys::MoveDirection direction);
  void MoveEventUp();
  void MoveEventDown();
  void MoveEventTop();
  void MoveEventBottom();
  void DeleteEvent();
  void DeleteAllEvents();

  // ---- Recording
  bool IsFixedDelayChecked() const;
  // Locks the editing controls; in the fixed-delay mode reads (and caps) the delay typed.
  void StartRecording(koru::macro::TimeMode mode, uint64_t nowMs);
  // Unlocks, and saves what was recorded.
  void StopRecording();
  bool IsRecording() const { return model_.IsRecording(); }
  void RecordEvent(koru::input::CaptureMode mode, const koru::input::CaptureEvent& event);
  // What the recorder hears ("keys typed in this window" or "everywhere"), or why it cannot start.
  void ShowRecordScope(koru::input::CaptureScope scope);
  void ShowRecordProblem(const std::string& reason);

  // ---- The user's actions that ask or tell, routed by the main window
  void OnNewMacro(koru::DialogOwner owner);
  void OnRenameMacro(koru::DialogOwner owner);
  void OnDeleteMacro(koru::DialogOwner owner);
  void OnImportMacro(koru::DialogOwner owner);
  void OnExportMacro(koru::DialogOwner owner);
  // A row's delay edit lost the focus.
  void OnDelayTyped() { SaveMacro(); }
  void OnSelectMacro() { SelectMacro(); }

 private:
  template <class T = CControlUI>
  T* Find(std::string_view name) const;
  CListUI* NameList() const;
  CListUI* EventList() const;
  void FillNameList();
  // The list control's selection into the model (the user clicks rows).
  void TakeSelection();
  CControlUI* MakeRow(const koru::MacroEvent& event) const;
  void InsertRow(int at);
  void UpdateRow(int row);
  void FillEventList();
  void SelectRowSilently(int row);
  void EnableMacroControls(bool enabled);
  void SetRecordingLock(bool recording);
  // After a row operation: the list shows the model again, and the macro is saved.
  void RowsChanged();
  // An operation on the selected row; the rows change only when it did something.
  template <bool (koru::macro::CMacroEditModel::*operation)()>
  void RowOperation();
  // A macro the keys use goes to the device again, with the key tables.
  void ResendIfUsed(int index);
  void ShowRecordProblemText(const std::string& text);

  koru::MacroLibrary library_;
  koru::macro::CMacroEditModel model_;
  koru::input::CaptureMode recordingMode_ = koru::input::CaptureMode::None;
};
