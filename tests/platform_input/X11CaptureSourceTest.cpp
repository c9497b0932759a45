/*
 * Runs X11CaptureSource against a private Xvfb server and feeds it synthetic input through XTest
 * on a second connection. Tests check key and button translation, stop and restart, and that
 * stopping releases the source's thread and descriptors. Events reach the sink through tasks
 * posted to a UiQueue, so tests wait on or drain that queue before checking. Tests skip when no
 * server can be started.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/ChildProcess.h"
#include "platform/input/X11CaptureSource.h"
#include "tests/platform_input/CaptureTestSupport.h"
#include "tests/support/ScopedEnv.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace koru::input {
namespace {

using test::RecordingSink;
using test::UiQueue;
using test::WaitForEvents;

// Returns the first executable match in PATH order, falling back to /usr/bin:/bin when PATH is
// unset.
std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// An X server of the test's own: Xvfb picks a free display and names it once it listens.
class PrivateXServer {
 public:
  // With -displayfd, Xvfb writes its display number and a newline to that descriptor. Reading
  // stops at the newline, at end of file, on a read error, or when a poll waits longer than
  // kWaitLimit for the next byte. For example, "1\n" becomes ":1".
  bool Start(std::string& why) {
    const auto program = FindProgram("Xvfb");
    if (!program) {
      why = "Xvfb is not installed";
      return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      why = "no pipe";
      return false;
    }
    // The child's copy of the write end must survive exec; ours is closed at once,
    // so that the pipe ends when the server dies before naming its display.
    const int childEnd = fcntl(fds[1], F_DUPFD, 3);
    close(fds[1]);
    const bool started = server_.Start(
        *program, {"-displayfd", std::to_string(childEnd), "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    // After this close the server holds the only write end, so read sees end of file if Xvfb exits
    // early.
    close(childEnd);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c;
    while (started && poll(&ready, 1, static_cast<int>(koru::test::kWaitLimit.count())) > 0 &&
           read(fds[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    close(fds[0]);
    // An empty number covers a failed launch, a timeout and an early exit alike.
    if (number.empty()) {
      why = "Xvfb did not start";
      return false;
    }
    name_ = ":" + number;
    return true;
  }
  ~PrivateXServer() {
    if (server_.IsRunning()) server_.End(std::chrono::seconds(5));
  }
  const std::string& Name() const { return name_; }

 private:
  ChildProcess server_;
  std::string name_;
};

class X11CaptureSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // Without a server the test is skipped rather than failed.
    if (!server_.Start(why)) GTEST_SKIP() << why;
    hand_ = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(hand_, nullptr);
    int event, error, major, minor;
    // XTest is required because every test fakes its input through it.
    ASSERT_TRUE(XTestQueryExtension(hand_, &event, &error, &major, &minor));
    // The source is pointed at the private display by name instead of reading DISPLAY.
    source_ = std::make_unique<X11CaptureSource>(ui_.Poster(), server_.Name());
  }
  void TearDown() override {
    source_.reset();
    if (hand_) XCloseDisplay(hand_);
  }

  PrivateXServer server_;
  Display* hand_ = nullptr;  // the test's own connection, typing and clicking through XTest
  UiQueue ui_;
  RecordingSink sink_;
  std::unique_ptr<X11CaptureSource> source_;
  std::string error_;
};

TEST_F(X11CaptureSourceTest, HearsKeysAsEvdevCodes) {
  ASSERT_TRUE(source_->Start(sink_, error_)) << error_;
  EXPECT_TRUE(source_->HearsOwnWindow());
  EXPECT_EQ(source_->Scope(), CaptureScope::Everywhere);
  // X keycodes are evdev codes plus 8; the source must turn KEY_A+8 back into KEY_A.
  XTestFakeKeyEvent(hand_, KEY_A + 8, True, CurrentTime);
  XTestFakeKeyEvent(hand_, KEY_A + 8, False, CurrentTime);
  XTestFakeKeyEvent(hand_, KEY_RIGHTSHIFT + 8, True, CurrentTime);
  XTestFakeKeyEvent(hand_, KEY_RIGHTSHIFT + 8, False, CurrentTime);
  // XSync pushes the faked events to the server before the wait begins.
  XSync(hand_, False);
  ASSERT_TRUE(WaitForEvents(ui_, sink_, 4));
  const struct {
    uint16_t code;
    bool down;
  } expected[] = {{KEY_A, true}, {KEY_A, false}, {KEY_RIGHTSHIFT, true}, {KEY_RIGHTSHIFT, false}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sink_.events[i].kind, InputKind::Key);
    EXPECT_EQ(sink_.events[i].code, expected[i].code);
    EXPECT_EQ(sink_.events[i].down, expected[i].down);
    EXPECT_FALSE(sink_.events[i].repeat);
  }
}

TEST_F(X11CaptureSourceTest, HearsButtonsWithThePointerPositionAndSkipsTheWheel) {
  ASSERT_TRUE(source_->Start(sink_, error_)) << error_;
  // Screen -1 means the current screen. Every button event after this carries the position
  // (120,45).
  XTestFakeMotionEvent(hand_, -1, 120, 45, CurrentTime);
  // Ten events are faked; the four from buttons 4 and 5 are dropped. That leaves six: left, right
  // and forward, each a down and then an up, so down holds for even i.
  for (unsigned button : {4u, 1u, 5u, 3u, 9u}) {  // 4 and 5 are the wheel
    XTestFakeButtonEvent(hand_, button, True, CurrentTime);
    XTestFakeButtonEvent(hand_, button, False, CurrentTime);
  }
  XSync(hand_, False);
  ASSERT_TRUE(WaitForEvents(ui_, sink_, 6));
  const uint16_t codes[] = {kButtonLeft, kButtonLeft, kButtonRight, kButtonRight, kButtonForward, kButtonForward};
  ASSERT_EQ(sink_.events.size(), std::size(codes));
  for (size_t i = 0; i < std::size(codes); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sink_.events[i].kind, InputKind::MouseButton);
    EXPECT_EQ(sink_.events[i].code, codes[i]);
    EXPECT_EQ(sink_.events[i].down, i % 2 == 0);
    EXPECT_TRUE(sink_.events[i].hasPosition);
    EXPECT_EQ(sink_.events[i].x, 120);
    EXPECT_EQ(sink_.events[i].y, 45);
  }
}

TEST_F(X11CaptureSourceTest, StopsHearingAtStopAndStartsAgain) {
  ASSERT_TRUE(source_->Start(sink_, error_)) << error_;
  source_->Stop();
  EXPECT_FALSE(source_->IsRunning());
  XTestFakeKeyEvent(hand_, KEY_B + 8, True, CurrentTime);
  XTestFakeKeyEvent(hand_, KEY_B + 8, False, CurrentTime);
  XSync(hand_, False);
  // Drain only runs tasks already posted; after Stop there must be none that add events.
  ui_.Drain();
  EXPECT_TRUE(sink_.events.empty());

  ASSERT_TRUE(source_->Start(sink_, error_)) << error_;
  XTestFakeKeyEvent(hand_, KEY_C + 8, True, CurrentTime);
  XSync(hand_, False);
  ASSERT_TRUE(WaitForEvents(ui_, sink_, 1));
  EXPECT_EQ(sink_.events[0].code, KEY_C);
}

// Counts are taken before Start and must return exactly to them, so Stop has to join its thread
// and close its connection.
TEST_F(X11CaptureSourceTest, AStoppedSourceKeepsNoThreadAndNoConnection) {
  const size_t threads = test::ThreadCount();
  const size_t descriptors = test::OpenDescriptorCount();
  ASSERT_TRUE(source_->Start(sink_, error_)) << error_;
  EXPECT_GT(test::ThreadCount(), threads);
  EXPECT_GT(test::OpenDescriptorCount(), descriptors);
  source_->Stop();
  EXPECT_EQ(test::ThreadCount(), threads);
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
}

TEST(X11CaptureSourceStart, FailsWithAReasonWithoutADisplay) {
  UiQueue ui;
  RecordingSink sink;
  std::string error;
  {
    // DISPLAY is unset only for this block. The source built without a display name reads it, and
    // its error names the variable.
    koru::test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    X11CaptureSource source(ui.Poster());
    EXPECT_FALSE(source.Start(sink, error));
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    EXPECT_FALSE(source.IsRunning());
  }
  // A display nobody serves (the socket folder has no such number).
  X11CaptureSource source(ui.Poster(), ":65000");
  error.clear();
  EXPECT_FALSE(source.Start(sink, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(source.IsRunning());
}

TEST(X11ButtonCodes, MapTheCoreButtonsAndNothingElse) {
  EXPECT_EQ(ButtonCodeOfX(1), kButtonLeft);
  EXPECT_EQ(ButtonCodeOfX(2), kButtonMiddle);
  EXPECT_EQ(ButtonCodeOfX(3), kButtonRight);
  EXPECT_EQ(ButtonCodeOfX(8), kButtonBack);
  EXPECT_EQ(ButtonCodeOfX(9), kButtonForward);
  // Anything unmapped, the wheel buttons 4 to 7 included, maps to 0.
  for (int wheelOrOther : {0, 4, 5, 6, 7, 10}) EXPECT_EQ(ButtonCodeOfX(wheelOrOther), 0) << wheelOrOther;
}

}  // namespace
}  // namespace koru::input
