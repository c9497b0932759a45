/*
 * Drives CInputCapture with fake window and global sources to pin down three things: which sources
 * run in each capture mode, how a failed start is reported and undone, and which source's events
 * reach the listener. The capture owns the fakes, while the fixture keeps raw pointers to them,
 * refreshed by UseGlobal. Tests press keys or click through the fakes and read what Listener
 * stored, in delivery order.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/FakeCaptureSource.h"
#include "platform/input/InputCapture.h"

namespace koru::input {
namespace {

struct Captured {
  CaptureMode mode;
  CaptureEvent event;
};

class Listener : public ICaptureListener {
 public:
  // The record is stored before onCaptured runs, so a hook that calls Stop still leaves the event
  // that triggered it in captured.
  void OnCaptured(CaptureMode mode, const CaptureEvent& event) override {
    captured.push_back({mode, event});
    if (onCaptured) onCaptured();
  }
  std::vector<Captured> captured;
  std::function<void()> onCaptured;
};

// The kind is passed to the fake's second constructor argument. X11Like makes the global source
// hear the app's window too, as the delivery cases below show; EvdevLike does not.
enum class Global { None, X11Like, EvdevLike };

class InputCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { UseGlobal(Global::X11Like); }

  // Installs brand-new fakes, so FailStarts settings from earlier use do not carry over. global_
  // is null for None and must be checked before use.
  void UseGlobal(Global kind) {
    auto window = std::make_unique<FakeCaptureSource>();
    window_ = window.get();
    capture_.SetWindowSource(std::move(window));
    global_ = nullptr;
    if (kind == Global::None) {
      capture_.SetGlobalSource(nullptr);
      return;
    }
    auto global = std::make_unique<FakeCaptureSource>(CaptureScope::Everywhere, kind == Global::X11Like);
    global_ = global.get();
    capture_.SetGlobalSource(std::move(global));
  }

  // error_ is shared across calls; tests read it only after a failing Start.
  bool Start(CaptureMode mode) { return capture_.Start(mode, listener_, error_); }

  CInputCapture capture_;
  FakeCaptureSource* window_ = nullptr;
  FakeCaptureSource* global_ = nullptr;
  Listener listener_;
  std::string error_;
};

// A single-key capture never even tries the global source: StartCount stays 0.
TEST_F(InputCaptureTest, KeyCaptureUsesTheWindowOnly) {
  ASSERT_TRUE(Start(CaptureMode::SingleKey)) << error_;
  EXPECT_TRUE(window_->IsRunning());
  EXPECT_FALSE(global_->IsRunning());
  EXPECT_EQ(global_->StartCount(), 0);
  EXPECT_EQ(capture_.Scope(), CaptureScope::Window);
  window_->Press(KEY_A);
  ASSERT_EQ(listener_.captured.size(), 1u);
  EXPECT_EQ(listener_.captured[0].mode, CaptureMode::SingleKey);
  EXPECT_EQ(listener_.captured[0].event.code, KEY_A);
}

TEST_F(InputCaptureTest, RecordingAddsTheGlobalSource) {
  // Each Start here ends the one before, so a single fixture can run every recording mode in turn.
  for (CaptureMode mode : {CaptureMode::Append, CaptureMode::Before, CaptureMode::After, CaptureMode::Replace}) {
    ASSERT_TRUE(Start(mode)) << error_;
    EXPECT_EQ(capture_.Mode(), mode);
    EXPECT_TRUE(window_->IsRunning());
    EXPECT_TRUE(global_->IsRunning());
    EXPECT_EQ(capture_.Scope(), CaptureScope::Everywhere);
    EXPECT_TRUE(capture_.LastGlobalError().empty());
    global_->Press(KEY_B);
    ASSERT_FALSE(listener_.captured.empty());
    EXPECT_EQ(listener_.captured.back().mode, mode);
  }
}

// The global source's failure is not fatal for recording. Scope falls back to Window, and the
// reason is kept apart from error_.
TEST_F(InputCaptureTest, AFailingGlobalSourceLeavesTheWindowRecordingAndKeepsTheReason) {
  global_->FailStarts("no permission");
  ASSERT_TRUE(Start(CaptureMode::Append)) << error_;
  EXPECT_TRUE(capture_.IsCapturing());
  EXPECT_TRUE(window_->IsRunning());
  EXPECT_FALSE(global_->IsRunning());
  EXPECT_EQ(capture_.Scope(), CaptureScope::Window);
  EXPECT_EQ(capture_.LastGlobalError(), "no permission");
  window_->Press(KEY_C);  // with no global source running, the window is heard
  EXPECT_EQ(listener_.captured.size(), 1u);

  // The reason is that of the last start: once the global source runs again it is gone.
  global_->FailStarts("");
  ASSERT_TRUE(Start(CaptureMode::Append));
  EXPECT_TRUE(capture_.LastGlobalError().empty());
}

TEST_F(InputCaptureTest, AFailedStartLeavesNothingRunningAndSaysWhy) {
  struct Case {
    CaptureMode mode;
    bool globalFails;
    bool startsFine;
  };
  // Only a recording with a working global source survives a broken window. The single-key capture
  // has nothing else to fall back on.
  const Case cases[] = {
      {CaptureMode::SingleKey, false, false},  // the key capture never falls back on the global source
      {CaptureMode::Append, true, false},
      {CaptureMode::Append, false, true},  // recording in the global source only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Fresh fakes on each pass, so the failures set in the previous pass do not leak in.
    UseGlobal(Global::X11Like);
    // A capture that ran before must not survive the failed start.
    ASSERT_TRUE(Start(CaptureMode::Append));
    window_->FailStarts("window broken");
    global_->FailStarts(c.globalFails ? "no display" : "");
    EXPECT_EQ(Start(c.mode), c.startsFine);
    if (c.startsFine) continue;
    EXPECT_FALSE(capture_.IsCapturing());
    EXPECT_EQ(capture_.Mode(), CaptureMode::None);
    EXPECT_EQ(capture_.Scope(), CaptureScope::Window);
    EXPECT_FALSE(window_->IsRunning());
    EXPECT_FALSE(global_->IsRunning());
    // When both sources fail, error_ carries both reasons, so neither message is lost.
    EXPECT_NE(error_.find("window broken"), std::string::npos) << error_;
    if (c.globalFails) {
      EXPECT_NE(error_.find("no display"), std::string::npos) << error_;
    }
  }
}

TEST_F(InputCaptureTest, StartWithoutAModeOrWithoutSourcesFails) {
  EXPECT_FALSE(Start(CaptureMode::None));
  EXPECT_FALSE(error_.empty());
  // A capture with no sources set cannot start even a single-key capture.
  CInputCapture bare;
  EXPECT_FALSE(bare.Start(CaptureMode::SingleKey, listener_, error_));
  EXPECT_FALSE(error_.empty());
  EXPECT_FALSE(bare.IsCapturing());
}

TEST_F(InputCaptureTest, ANewStartEndsTheRunningCapture) {
  ASSERT_TRUE(Start(CaptureMode::Append));
  ASSERT_TRUE(Start(CaptureMode::SingleKey));
  // Switching from Append to SingleKey stops the global source that Append had started.
  EXPECT_FALSE(global_->IsRunning());
  EXPECT_EQ(capture_.Mode(), CaptureMode::SingleKey);
  global_->Press(KEY_D);  // a stopped source delivers nothing
  window_->Press(KEY_E);
  ASSERT_EQ(listener_.captured.size(), 1u);
  EXPECT_EQ(listener_.captured[0].event.code, KEY_E);
  EXPECT_EQ(listener_.captured[0].mode, CaptureMode::SingleKey);
}

TEST_F(InputCaptureTest, StopIsIdempotentAndNothingArrivesAfterIt) {
  ASSERT_TRUE(Start(CaptureMode::Append));
  capture_.Stop();
  capture_.Stop();
  EXPECT_FALSE(capture_.IsCapturing());
  EXPECT_FALSE(window_->IsRunning());
  EXPECT_FALSE(global_->IsRunning());
  window_->Press(KEY_A);
  global_->Press(KEY_A);
  EXPECT_TRUE(listener_.captured.empty());
}

TEST_F(InputCaptureTest, AListenerThatStopsHearsNothingMore) {
  // The stop button's own press ends the recording; its release must not be recorded.
  UseGlobal(Global::None);
  ASSERT_TRUE(Start(CaptureMode::Append));
  // Stop runs from inside delivery of the click's press. The release that follows must then be
  // dropped, leaving one captured event.
  listener_.onCaptured = [this] { capture_.Stop(); };
  window_->Click(kButtonLeft, 5, 5);
  ASSERT_EQ(listener_.captured.size(), 1u);
  EXPECT_TRUE(listener_.captured[0].event.down);
  EXPECT_FALSE(capture_.IsCapturing());
}

TEST_F(InputCaptureTest, SettingASourceEndsTheCapture) {
  ASSERT_TRUE(Start(CaptureMode::Append));
  FakeCaptureSource* oldWindow = window_;
  // Replacing only the global source still stops the window source, which is left in place.
  capture_.SetGlobalSource(nullptr);
  EXPECT_FALSE(capture_.IsCapturing());
  EXPECT_FALSE(oldWindow->IsRunning());
}

// Two clicks give four mouse events (a down and an up each) and the key gives one, five in all.
// Both halves of the click at (120,20) fall inside x 100..149 and y 10..39, so both are marked.
// The right click at (10,10) is not.
TEST_F(InputCaptureTest, TheStopButtonTestMarksMouseEventsOnly) {
  std::vector<CaptureEvent> asked;
  capture_.SetStopButtonTest([&](const CaptureEvent& event) {
    asked.push_back(event);
    return event.x >= 100 && event.x < 150 && event.y >= 10 && event.y < 40;
  });
  ASSERT_TRUE(Start(CaptureMode::Append));
  global_->Click(kButtonLeft, 120, 20);
  global_->Click(kButtonRight, 10, 10);
  global_->Press(KEY_F);
  ASSERT_EQ(listener_.captured.size(), 5u);
  EXPECT_TRUE(listener_.captured[0].event.onStopButton);
  EXPECT_TRUE(listener_.captured[1].event.onStopButton);
  EXPECT_FALSE(listener_.captured[2].event.onStopButton);
  EXPECT_FALSE(listener_.captured[3].event.onStopButton);
  EXPECT_FALSE(listener_.captured[4].event.onStopButton);
  EXPECT_EQ(asked.size(), 4u);  // the key was not asked about

  // A source that knows it already is believed.
  CaptureEvent known{.kind = InputKind::MouseButton, .code = kButtonLeft, .down = true, .onStopButton = true};
  global_->Emit(known);
  EXPECT_TRUE(listener_.captured.back().event.onStopButton);
}

// Which source is heard, by the global source's kind and the window's focus:
// each input must arrive once.
struct DeliveryCase {
  Global global;
  bool focused;
  bool windowHeard;
  bool globalHeard;
};

class InputCaptureDelivery : public InputCaptureTest, public ::testing::WithParamInterface<DeliveryCase> {};

// Each input must come from one source. With EvdevLike and the window focused, the global source's
// KEY_G is dropped and only the window's KEY_W counts. Unfocused, only KEY_G arrives.
TEST_P(InputCaptureDelivery, EachInputArrivesFromOneSource) {
  const DeliveryCase& c = GetParam();
  UseGlobal(c.global);
  capture_.SetWindowFocusTest([focused = c.focused] { return focused; });
  ASSERT_TRUE(Start(CaptureMode::Append));
  window_->Press(KEY_W);
  // global_ is null in the None cases, so no global press is made.
  if (global_) global_->Press(KEY_G);
  std::vector<uint16_t> heard;
  for (const Captured& c : listener_.captured) heard.push_back(c.event.code);
  std::vector<uint16_t> expected;
  if (c.windowHeard) expected.push_back(KEY_W);
  if (c.globalHeard) expected.push_back(KEY_G);
  EXPECT_EQ(heard, expected);
}

INSTANTIATE_TEST_SUITE_P(
    BySourceAndFocus, InputCaptureDelivery,
    ::testing::Values(
        // The window alone: whatever it hears.
        DeliveryCase{Global::None, true, true, false}, DeliveryCase{Global::None, false, true, false},
        // X11 hears our window too: the window source only consumes.
        DeliveryCase{Global::X11Like, true, false, true}, DeliveryCase{Global::X11Like, false, false, true},
        // evdev hears only the maker's devices: the window while it has the focus.
        DeliveryCase{Global::EvdevLike, true, true, false}, DeliveryCase{Global::EvdevLike, false, false, true}));

// Times come from the source's own clock. Advance(250) between press and release shows up as
// exactly 250 ms between the two captured events.
TEST_F(InputCaptureTest, EventsKeepTheirTimeFromTheSource) {
  UseGlobal(Global::None);
  ASSERT_TRUE(Start(CaptureMode::Append));
  window_->Press(KEY_A);
  window_->Advance(250);
  window_->Release(KEY_A);
  ASSERT_EQ(listener_.captured.size(), 2u);
  EXPECT_EQ(listener_.captured[1].event.timeMs - listener_.captured[0].event.timeMs, 250u);
  EXPECT_FALSE(listener_.captured[1].event.down);
}

}  // namespace
}  // namespace koru::input
