#pragma once
// The events of the macro being edited and how a recording changes them,
// without the list control that shows them. The panel mirrors every change
// this reports (a row inserted, one changed, the selection) into its list.
//
// Recording: an event is inserted at the end, in front of the selected row
// or after it, or replaces the selected row's key. Each row's delay is the
// wait after it: when an event arrives, the row in front of it takes the
// time since the previous one (real intervals), the fixed delay, or 0.
// Times are the events' own (milliseconds of the monotonic clock).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/input/CaptureEvent.h"
#include "profiles/MacroFile.h"

namespace koru::macro {

enum class TimeMode : int { RealIntervals = 1, Fixed = 2, Ignore = 3 };
enum class Insertion : int { Append, Before, After, Replace };
inline constexpr int kInsertionCount = 4;
inline constexpr uint16_t kDefaultFixedDelay = 50;

// What one recorded event did to the rows.
struct RecordResult {
  enum class Change { None, Inserted, Replaced } change = Change::None;
  int row = -1;           // the row inserted or replaced
  int delayChanged = -1;  // the row in front whose delay took the interval; -1 none
};

class CMacroEditModel {
 public:
  // The macro's events, replacing those shown; nothing selected.
  void Load(std::vector<MacroEvent> events);
  const std::vector<MacroEvent>& Events() const { return events_; }
  int Count() const { return static_cast<int>(events_.size()); }
  int Selected() const { return selected_; }
  void Select(int row);  // -1 or out of range: none

  // ---- Recording
  // Filters start afresh; `nowMs` is the start of the first interval.
  void StartRecording(TimeMode mode, uint16_t fixedDelay, uint64_t nowMs);
  void StopRecording() { recording_ = false; }
  bool IsRecording() const { return recording_; }
  TimeMode Mode() const { return mode_; }
  uint16_t FixedDelay() const { return fixedDelay_; }
  void SetFixedDelay(uint16_t delay) { fixedDelay_ = delay; }
  RecordResult Record(Insertion insertion, const input::CaptureEvent& event);

  // ---- Editing (the menu, the move buttons, the row buttons)
  // A button or move inserted after the selected row (after the first when
  // none is selected, first in an empty list), selected, with the fixed delay.
  int InsertMouseEvent(uint8_t type, uint8_t button, bool down);
  bool MoveSelected(int to);  // to: a row index; false when nothing moved
  bool MoveUp();
  bool MoveDown();
  bool MoveTop();
  bool MoveBottom();
  bool DeleteSelected();
  void DeleteAll();
  // A delay typed into a row, clamped to 0..65535.
  void SetDelay(int row, int64_t delayMs);

  // The event a capture becomes; none for a key or button a macro cannot hold.
  static std::optional<MacroEvent> EventOf(const input::CaptureEvent& event);

 private:
  bool PassesFilters(Insertion insertion, const input::CaptureEvent& event);

  std::vector<MacroEvent> events_;
  int selected_ = -1;
  bool recording_ = false;
  TimeMode mode_ = TimeMode::RealIntervals;
  uint16_t fixedDelay_ = kDefaultFixedDelay;
  uint64_t lastMs_ = 0;
  bool recordedBefore_ = false;
  // Per insertion: the key held (to drop its repeats) and the last mouse event.
  std::optional<uint16_t> heldKey_[kInsertionCount];
  std::optional<std::pair<uint16_t, bool>> lastMouse_[kInsertionCount];
};

}  // namespace koru::macro
