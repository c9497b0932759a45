// Recording into a macro and editing its rows, without the list that shows them.
#include "editors/MacroEditModel.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <vector>

namespace koru::macro {
namespace {

using input::CaptureEvent;
using input::InputKind;

// Builds a keyboard capture event; repeat marks an auto-repeat of a held key.
CaptureEvent Key(uint16_t code, bool down, uint64_t ms, bool repeat = false) {
  return {.kind = InputKind::Key, .code = code, .down = down, .repeat = repeat, .timeMs = ms};
}
// Builds a mouse-button capture event; onStop marks a click that lands on the stop button.
CaptureEvent Button(uint16_t code, bool down, uint64_t ms, bool onStop = false) {
  return {.kind = InputKind::MouseButton, .code = code, .down = down, .timeMs = ms, .onStopButton = onStop};
}
// Builds an expected row in the model's own form: type, button code, press or release, and delay
// in ms.
MacroEvent Ev(uint8_t type, uint8_t button, bool down, uint16_t delay) {
  return {.type = type, .button = button, .down = down, .delayMs = delay};
}

// With real intervals each row holds the gap to the next event. For example, 1290-1200 gives 90
// and 1400-1290 gives 110, while 71400-1400 gives 70000, which clamps to 65535.
TEST(MacroEditModelTest, RealIntervalsGoToTheRowInFront) {
  CMacroEditModel model;
  // The 50 is the fixed delay, which this mode does not use; the row delays come only from the
  // event times.
  model.StartRecording(TimeMode::RealIntervals, 50, 1000);
  model.Record(Insertion::Append, Key(KEY_A, true, 1200));
  model.Record(Insertion::Append, Key(KEY_A, false, 1290));
  model.Record(Insertion::Append, Key(KEY_LEFTSHIFT, true, 1400));
  model.Record(Insertion::Append, Key(KEY_LEFTSHIFT, false, 71400));
  const std::vector<MacroEvent> expected = {
      Ev(kMacroKey, 0x04, true, 90), Ev(kMacroKey, 0x04, false, 110),
      Ev(kMacroModifierKey, 0x02, true, 65535),  // a minute is more than a row holds
      Ev(kMacroModifierKey, 0x02, false, 0),     // the last row waits for nothing
  };
  EXPECT_EQ(model.Events(), expected);
  // Recording leaves the last appended row selected.
  EXPECT_EQ(model.Selected(), 3);
}

TEST(MacroEditModelTest, HeldKeysRecordOneDownAndOneUp) {
  CMacroEditModel model;
  model.StartRecording(TimeMode::Ignore, 50, 0);
  model.Record(Insertion::Append, Key(KEY_B, true, 10));
  // Twenty auto-repeats of the held B are dropped, and so is the later plain down while B is still
  // held. That leaves one down and one up.
  for (int i = 0; i < 20; ++i) model.Record(Insertion::Append, Key(KEY_B, true, 40 + i * 33, true));
  model.Record(Insertion::Append, Key(KEY_B, true, 900));  // a source without the repeat flag
  model.Record(Insertion::Append, Key(KEY_B, false, 1000));
  ASSERT_EQ(model.Count(), 2);
  EXPECT_TRUE(model.Events()[0].down);
  EXPECT_FALSE(model.Events()[1].down);
}

TEST(MacroEditModelTest, FixedDelayAndIgnoredTime) {
  for (const TimeMode mode : {TimeMode::Fixed, TimeMode::Ignore}) {
    CMacroEditModel model;
    model.StartRecording(mode, 120, 0);
    model.Record(Insertion::Append, Key(KEY_C, true, 5));
    model.Record(Insertion::Append, Key(KEY_C, false, 9000));
    // Fixed puts the given delay on every new row, the first one included. Ignore puts 0 there,
    // whatever the event times are.
    const uint16_t delay = mode == TimeMode::Fixed ? 120 : 0;
    EXPECT_EQ(model.Events()[0].delayMs, delay);
    EXPECT_EQ(model.Events()[1].delayMs, delay) << "a new row carries the fixed delay";
  }
}

TEST(MacroEditModelTest, BeforeAndAfterInsertAroundTheSelection) {
  CMacroEditModel model;
  model.Load({Ev(kMacroKey, 0x04, true, 10), Ev(kMacroKey, 0x04, false, 10)});
  model.StartRecording(TimeMode::Ignore, 50, 0);
  // Nothing selected: before and after have nowhere to go.
  EXPECT_EQ(model.Record(Insertion::Before, Key(KEY_Y, true, 1)).change, RecordResult::Change::None);

  model.Select(0);
  // Before inserts at the selected row and pushes that row down. The new first row gets delay 0,
  // and the old row keeps its delay of 10.
  const RecordResult before = model.Record(Insertion::Before, Key(KEY_X, true, 2));
  EXPECT_EQ(before.row, 0);
  EXPECT_EQ(model.Events()[0].delayMs, 0) << "a first row waits for nothing";
  EXPECT_EQ(model.Selected(), 1) << "the row that was selected stays selected";
  EXPECT_EQ(model.Events()[1], Ev(kMacroKey, 0x04, true, 10));

  model.Select(1);
  // After inserts below row 1, at index 2, and moves the selection to the new row.
  const RecordResult after = model.Record(Insertion::After, Key(KEY_X, false, 3));
  EXPECT_EQ(after.row, 2);
  EXPECT_EQ(model.Selected(), 2);
  EXPECT_EQ(model.Count(), 4);
}

TEST(MacroEditModelTest, ReplaceKeepsActionAndDelay) {
  CMacroEditModel model;
  model.Load({Ev(kMacroKey, 0x04, false, 77)});
  model.Select(0);
  model.StartRecording(TimeMode::Ignore, 50, 0);
  // Replace takes the new kind and code, so KEY_RIGHTALT becomes modifier 0x40. It keeps the row's
  // release and its delay of 77.
  model.Record(Insertion::Replace, Key(KEY_RIGHTALT, true, 1));
  EXPECT_EQ(model.Events(), std::vector<MacroEvent>{Ev(kMacroModifierKey, 0x40, false, 77)});
}

TEST(MacroEditModelTest, MouseFiltersAndTheStopButton) {
  CMacroEditModel model;
  model.StartRecording(TimeMode::Ignore, 50, 0);
  // Within one recording the filters drop a second down of an already pressed button, both
  // stop-button clicks, and the 0x115 code, which has no macro form.
  model.Record(Insertion::Append, Button(input::kButtonLeft, true, 1));
  model.Record(Insertion::Append, Button(input::kButtonLeft, true, 2));  // the same again: dropped
  model.Record(Insertion::Append, Button(input::kButtonLeft, false, 3));
  model.Record(Insertion::Append, Button(input::kButtonForward, true, 4));
  model.Record(Insertion::Append, Button(input::kButtonForward, false, 5));
  model.Record(Insertion::Append, Button(input::kButtonLeft, true, 6, true));  // the click on stop
  model.Record(Insertion::Append, Button(input::kButtonLeft, false, 7, true));
  model.Record(Insertion::Append, Button(0x115, true, 8));  // a button macros cannot hold
  const std::vector<MacroEvent> expected = {Ev(kMacroMouseButton, 0x01, true, 0), Ev(kMacroMouseButton, 0x01, false, 0),
                                            Ev(kMacroMouseButton, 0x10, true, 0),
                                            Ev(kMacroMouseButton, 0x10, false, 0)};
  EXPECT_EQ(model.Events(), expected);

  // A new recording starts with fresh filters: the same button records again.
  model.StartRecording(TimeMode::Ignore, 50, 0);
  // After the new StartRecording, a lone release of Forward is kept, even though the last Forward
  // recorded was also a release.
  model.Record(Insertion::Append, Button(input::kButtonForward, false, 9));
  EXPECT_EQ(model.Count(), 5);
}

TEST(MacroEditModelTest, NothingBeyondTheLimitNorWhenStopped) {
  CMacroEditModel model;
  // Fills the model to kMaxEvents, so neither recording nor mouse insertion has room.
  model.Load(std::vector<MacroEvent>(MacroFile::kMaxEvents, Ev(kMacroKey, 0x04, true, 1)));
  model.StartRecording(TimeMode::Ignore, 50, 0);
  EXPECT_EQ(model.Record(Insertion::Append, Key(KEY_Z, true, 1)).change, RecordResult::Change::None);
  EXPECT_EQ(model.InsertMouseEvent(kMacroMouseButton, 1, true), -1);
  EXPECT_EQ(model.Count(), static_cast<int>(MacroFile::kMaxEvents));

  CMacroEditModel idle;
  // A model on which StartRecording was never called ignores input.
  EXPECT_EQ(idle.Record(Insertion::Append, Key(KEY_Z, true, 1)).change, RecordResult::Change::None);
}

TEST(MacroEditModelTest, InsertedMouseEventsFollowTheSelection) {
  CMacroEditModel model;
  // In an empty model the new row goes to index 0.
  EXPECT_EQ(model.InsertMouseEvent(kMacroMoveX, 12, true), 0);  // empty: first
  model.Select(-1);
  EXPECT_EQ(model.InsertMouseEvent(kMacroMouseButton, 0x02, true), 1);  // none selected: after the first
  EXPECT_EQ(model.InsertMouseEvent(kMacroMouseButton, 0x02, false), 2);
  EXPECT_EQ(model.Selected(), 2);
  // Inserted mouse rows get kDefaultFixedDelay, not a recorded time.
  EXPECT_EQ(model.Events()[2].delayMs, kDefaultFixedDelay);
}

TEST(MacroEditModelTest, MovingAndDeletingRows) {
  CMacroEditModel model;
  model.Load({Ev(kMacroKey, 1, true, 1), Ev(kMacroKey, 2, true, 2), Ev(kMacroKey, 3, true, 3)});
  EXPECT_FALSE(model.MoveUp()) << "nothing selected";
  model.Select(0);
  // At the top row, both MoveUp and MoveTop report false.
  EXPECT_FALSE(model.MoveUp());
  EXPECT_FALSE(model.MoveTop());
  // MoveBottom carries the selected row (button 1) to the last index, and the selection moves with
  // it.
  EXPECT_TRUE(model.MoveBottom());
  EXPECT_EQ(model.Selected(), 2);
  EXPECT_EQ(model.Events()[2].button, 1);
  EXPECT_FALSE(model.MoveDown());
  EXPECT_TRUE(model.MoveUp());
  EXPECT_EQ(model.Events()[1].button, 1);
  // SetDelay clamps into 0..65535, so 70000 becomes 65535 and -5 becomes 0.
  model.SetDelay(1, 70000);
  EXPECT_EQ(model.Events()[1].delayMs, 65535);
  model.SetDelay(1, -5);
  EXPECT_EQ(model.Events()[1].delayMs, 0);
  EXPECT_TRUE(model.DeleteSelected());
  EXPECT_EQ(model.Count(), 2);
  model.DeleteAll();
  EXPECT_EQ(model.Count(), 0);
  // Deleting all rows also resets the selection to -1.
  EXPECT_EQ(model.Selected(), -1);
}

}  // namespace
}  // namespace koru::macro
