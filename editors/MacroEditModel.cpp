/*
 * Holds the macro's rows and the selection, and turns captures into rows while recording. Record
 * runs a capture through EventOf, then through the per-insertion filters, and then inserts or
 * replaces a row. It reports what changed so the caller can update its list. Record does nothing
 * until StartRecording has been called.
 */
#include "editors/MacroEditModel.h"

#include <algorithm>

#include "keys/KeyTables.h"

namespace koru::macro {
namespace {

// The bit a macro row stores for each button; any other button gives 0, which makes EventOf refuse
// the capture.
uint8_t ButtonBit(uint16_t code) {
  switch (code) {
    case input::kButtonLeft:
      return 0x01;
    case input::kButtonRight:
      return 0x02;
    case input::kButtonMiddle:
      return 0x04;
    case input::kButtonBack:
      return 0x08;
    case input::kButtonForward:
      return 0x10;
    default:
      return 0;
  }
}

// Caps the interval before narrowing, so a long pause keeps the largest delay rather than wrapping
// around 16 bits.
uint16_t Clamp(uint64_t ms) { return static_cast<uint16_t>(std::min<uint64_t>(ms, MacroFile::kMaxDelayMs)); }

}  // namespace

void CMacroEditModel::Load(std::vector<MacroEvent> events) {
  events_ = std::move(events);
  if (events_.size() > MacroFile::kMaxEvents) events_.resize(MacroFile::kMaxEvents);
  selected_ = -1;
}

void CMacroEditModel::Select(int row) { selected_ = row >= 0 && row < Count() ? row : -1; }

std::optional<MacroEvent> CMacroEditModel::EventOf(const input::CaptureEvent& event) {
  MacroEvent out;
  out.down = event.down;
  if (event.kind == input::InputKind::MouseButton) {
    out.type = kMacroMouseButton;
    out.button = ButtonBit(event.code);
    if (out.button == 0) return std::nullopt;
    return out;
  }
  const std::optional<int> row = keys::FindEvdevRow(event.code);
  if (!row) return std::nullopt;
  const KeyCode code = keys::KeyTable()[static_cast<size_t>(*row)].code;
  // Only entries of type 0x20 are recorded; a nonzero p2 makes a key row carrying p2, otherwise a
  // modifier row carrying p1.
  if (code.type != 0x20) return std::nullopt;
  if (code.p2 != 0) {
    out.type = kMacroKey;
    out.button = code.p2;
  } else {
    out.type = kMacroModifierKey;
    out.button = code.p1;
  }
  return out;
}

void CMacroEditModel::StartRecording(TimeMode mode, uint16_t fixedDelay, uint64_t nowMs) {
  mode_ = mode;
  fixedDelay_ = fixedDelay;
  lastMs_ = nowMs;
  recording_ = true;
  for (auto& key : heldKey_) key.reset();
  for (auto& mouse : lastMouse_) mouse.reset();
}

// Each insertion slot keeps its own state. A key-down is dropped when it is a repeat or comes
// while that key is already held, and the release clears the held key. A mouse event is dropped
// when its code and up/down state equal the slot's previous one.
bool CMacroEditModel::PassesFilters(Insertion insertion, const input::CaptureEvent& event) {
  const auto slot = static_cast<size_t>(insertion);
  if (event.kind == input::InputKind::Key) {
    std::optional<uint16_t>& held = heldKey_[slot];
    if (event.down) {
      if (event.repeat || held == event.code) return false;
      held = event.code;
    } else if (held == event.code) {
      held.reset();
    }
    return true;
  }
  // The click that stops the recording is not part of the macro.
  if (event.onStopButton && event.code == input::kButtonLeft) return false;
  std::optional<std::pair<uint16_t, bool>>& last = lastMouse_[slot];
  const std::pair<uint16_t, bool> now{event.code, event.down};
  if (last == now) return false;
  last = now;
  return true;
}

RecordResult CMacroEditModel::Record(Insertion insertion, const input::CaptureEvent& event) {
  RecordResult result;
  if (!recording_) return result;
  const std::optional<MacroEvent> made = EventOf(event);
  // Captures a macro cannot hold never reach the filters, but filtered ones update the filter
  // state even when the insertion below is then refused.
  if (!made || !PassesFilters(insertion, event)) return result;

  if (insertion == Insertion::Replace) {
    if (selected_ < 0) return result;
    MacroEvent& row = events_[static_cast<size_t>(selected_)];
    row.type = made->type;
    row.button = made->button;
    result.change = RecordResult::Change::Replaced;
    result.row = selected_;
    return result;
  }
  if (Count() >= static_cast<int>(MacroFile::kMaxEvents)) return result;
  if (insertion != Insertion::Append && selected_ < 0) return result;

  const int s = selected_;
  // With row 2 selected, Before inserts at 2 and After at 3.
  const int at = insertion == Insertion::Append ? Count() : insertion == Insertion::Before ? s : s + 1;
  uint16_t interval = 0;
  switch (mode_) {
    case TimeMode::Fixed:
      interval = fixedDelay_;
      break;
    case TimeMode::Ignore:
      break;
    case TimeMode::RealIntervals:
      interval = Clamp(event.timeMs >= lastMs_ ? event.timeMs - lastMs_ : 0);
      lastMs_ = event.timeMs;
      break;
  }
  MacroEvent row = *made;
  const bool first = at == 0;
  // This delay is provisional: the next recorded event lands right behind this row and overwrites
  // it with the measured interval, since a row's delay is the wait after it.
  row.delayMs = first ? 0 : mode_ == TimeMode::Fixed ? fixedDelay_ : 0;
  events_.insert(events_.begin() + at, row);
  result.change = RecordResult::Change::Inserted;
  result.row = at;
  // The very first recorded event has no earlier capture to measure from.
  if (!first && recordedBefore_) {
    events_[static_cast<size_t>(at - 1)].delayMs = interval;
    result.delayChanged = at - 1;
  }
  recordedBefore_ = true;
  // Before keeps the row that was selected (now one further down) selected.
  selected_ = insertion == Insertion::Append ? Count() - 1 : s + 1;
  return result;
}

int CMacroEditModel::InsertMouseEvent(uint8_t type, uint8_t button, bool down) {
  if (Count() >= static_cast<int>(MacroFile::kMaxEvents)) return -1;
  const int at = events_.empty() ? 0 : (selected_ < 0 ? 1 : selected_ + 1);
  MacroEvent row{.type = type, .button = button, .down = down, .delayMs = fixedDelay_};
  events_.insert(events_.begin() + at, row);
  selected_ = at;
  return at;
}

bool CMacroEditModel::MoveSelected(int to) {
  // The row is taken out and put back at `to`, so the rows in between shift by one. No selection,
  // a bad index or a row that stays put changes nothing.
  if (selected_ < 0 || to < 0 || to >= Count() || to == selected_) return false;
  const MacroEvent row = events_[static_cast<size_t>(selected_)];
  events_.erase(events_.begin() + selected_);
  events_.insert(events_.begin() + to, row);
  selected_ = to;
  return true;
}

// At the top row MoveUp asks for -1, which MoveSelected refuses.
bool CMacroEditModel::MoveUp() { return MoveSelected(selected_ - 1); }
bool CMacroEditModel::MoveDown() { return selected_ >= 0 && MoveSelected(selected_ + 1); }
bool CMacroEditModel::MoveTop() { return MoveSelected(0); }
bool CMacroEditModel::MoveBottom() { return MoveSelected(Count() - 1); }

bool CMacroEditModel::DeleteSelected() {
  if (selected_ < 0) return false;
  events_.erase(events_.begin() + selected_);
  selected_ = -1;
  return true;
}

void CMacroEditModel::DeleteAll() {
  events_.clear();
  selected_ = -1;
}

void CMacroEditModel::SetDelay(int row, int64_t delayMs) {
  if (row < 0 || row >= Count()) return;
  // Negative input becomes 0, and anything above kMaxDelayMs becomes kMaxDelayMs.
  events_[static_cast<size_t>(row)].delayMs =
      static_cast<uint16_t>(std::clamp<int64_t>(delayMs, 0, MacroFile::kMaxDelayMs));
}

}  // namespace koru::macro
