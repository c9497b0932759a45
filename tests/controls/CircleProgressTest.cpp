// The progress ring: the share of the ring the value fills, where the arc
// lies, and the busy spin that always ends.
#include <cmath>
#include <numbers>

#include "controls/CAudioRecordUI.h"
#include "controls/CChartViewUI.h"
#include "controls/CCircleProgressUI.h"
#include "controls/CWndUI.h"
#include "tests/controls/ControlsTestSupport.h"

namespace koru::test {
namespace {

// Colours as QRgb (0xAARRGGBB), equal to the markup's bkcolor and forecolor, so pixels read back
// can be compared exactly rather than by tolerance; the tests expect kWhite inside the ring.
constexpr QRgb kBack = 0xFF0000FF;
constexpr QRgb kFore = 0xFFFF0000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// A 100 x 100 ring on black: blue disc, red arc.
constexpr const char* kRing = R"(<Window size="100,100"><HorizontalLayout bkcolor="#FF000000">
  <CircleProgress name="ring" width="100" height="100" bkcolor="#FF0000FF" forecolor="#FFFF0000"/>
</HorizontalLayout></Window>)";

// Each test gets a fresh 100 x 100 window holding one ring; ring_ is looked up in window_'s tree,
// so it is only usable while window_ lives.
class CircleProgressTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    window_ = Build(kRing, {100, 100});
    ring_ = window_->Find<CCircleProgressUI>("ring");
    // A fatal failure in SetUp skips the test body, so no test dereferences a null ring_.
    ASSERT_TRUE(ring_);
  }
  void Show(int min, int max, int value) {
    // Pumping after the three setters lets the window take in the change, so the pixel reads that
    // follow see the new arc.
    ring_->SetMinValue(min);
    ring_->SetMaxValue(max);
    ring_->SetValue(value);
    window_->Pump();
  }
  // The ring's colour halfway through its width, at `degrees` clockwise from
  // the positive x axis (90 is the bottom).
  QRgb RingAt(double degrees) {
    // The sample point sits on the middle of the ring's band, half the ring width in from the
    // edge; screen y grows downward, so 90° gives (50, 50 + radius), the bottom of the ring.
    const double radians = degrees * std::numbers::pi / 180;
    const double radius = 50 - CCircleProgressUI::kRingWidth / 2.0;
    UIPoint pt{static_cast<int>(std::lround(50 + radius * std::cos(radians))),
               static_cast<int>(std::lround(50 + radius * std::sin(radians)))};
    // PixelAt applies the render scale, so the point stays in logical units.
    return PixelAt(*window_, pt).rgba();
  }
  // Which of twelve places round the ring (15°, 45°, … clockwise from the
  // x axis) show the arc: '1' for the arc, '0' for the disc.
  std::string Filled() {
    // Places lie at 15 + 30i for i = 0..11, that is 15° to 345°, always between arc boundaries
    // that fall on multiples of 90°; '?' marks any other colour, such as an antialiased edge, so a
    // failure message shows it.
    std::string places;
    for (int i = 0; i < 12; ++i) {
      const QRgb colour = RingAt(15 + 30 * i);
      places += colour == kFore ? '1' : colour == kBack ? '0' : '?';
    }
    return places;
  }
  std::unique_ptr<HeadlessWindow> window_;
  CCircleProgressUI* ring_ = nullptr;
};

// Both the short tag and the C-prefixed class name must build the same control; ChartView is
// expected to report "ControlUI" as its class, unlike the other three.
TEST_F(CircleProgressTest, EveryClassIsMadeFromMarkupByTagAndByClassName) {
  struct Case {
    const char* tag;
    const char* className;
  };
  const Case cases[] = {{"CircleProgress", "CircleProgress"},
                        {"CCircleProgressUI", "CircleProgress"},
                        {"AudioRecord", "AudioRecord"},
                        {"CAudioRecordUI", "AudioRecord"},
                        {"ChartView", "ControlUI"},
                        {"CChartViewUI", "ControlUI"},
                        {"Wnd", "Wnd"},
                        {"CWndUI", "Wnd"}};
  for (const Case& c : cases) {
    auto window = Build(std::string("<Window size=\"50,50\"><VerticalLayout><") + c.tag + " name=\"made\"/>" +
                            "</VerticalLayout></Window>",
                        {50, 50});
    CControlUI* made = window->Find("made");
    ASSERT_TRUE(made) << c.tag;
    EXPECT_EQ(made->GetClass(), c.className) << c.tag;
    // Only checks that the control is one of the four types, not which one matches the tag.
    const bool rightType = dynamic_cast<CCircleProgressUI*>(made) || dynamic_cast<CAudioRecordUI*>(made) ||
                           dynamic_cast<CChartViewUI*>(made) || dynamic_cast<CWndUI*>(made);
    EXPECT_TRUE(rightType) << c.tag;
  }
}

// Sweep is the value's share of [min, max] times 360: {20, 120, 70} gives 50 / 100 = 180; {0, 7,
// 1} gives 51.4, truncated to 51; an empty range {50, 50} gives 0 instead of a division by zero; a
// negative range works the same.
TEST_F(CircleProgressTest, TheValueFillsItsShareOfTheRange) {
  struct Case {
    int min, max, value, sweep;
  };
  const Case cases[] = {
      {0, 100, 0, 0},   {0, 100, 100, 360},  {0, 100, 25, 90},    {20, 120, 70, 180},
      {20, 120, 20, 0}, {20, 120, 120, 360}, {-100, 0, -50, 180}, {0, 7, 1, 51},  // truncated
      {50, 50, 50, 0},                                                            // no range
  };
  for (const Case& c : cases) {
    Show(c.min, c.max, c.value);
    EXPECT_EQ(ring_->GetSweepDegrees(), c.sweep) << c.min << ".." << c.max << " at " << c.value;
  }
}

// Value 25 sweeps 90..180°, covering places 105°, 135° and 165°, hence "000111000000"; value 50
// sweeps 90..270°, places 105° to 255°.
TEST_F(CircleProgressTest, TheArcRunsClockwiseFromTheBottomAroundAWhiteCentre) {
  // Places 15° … 345°: the bottom is between the third and fourth.
  struct Case {
    int min, max, value;
    const char* filled;
  };
  const Case cases[] = {
      {0, 100, 0, "000000000000"},   {0, 100, 25, "000111000000"},  {0, 100, 50, "000111111000"},
      {20, 120, 70, "000111111000"}, {0, 100, 100, "111111111111"}, {20, 120, 20, "000000000000"},
      {50, 50, 50, "000000000000"},
  };
  for (const Case& c : cases) {
    Show(c.min, c.max, c.value);
    EXPECT_EQ(Filled(), c.filled) << c.min << ".." << c.max << " at " << c.value;
    EXPECT_EQ(PixelAt(*window_, {50, 50}).rgba(), kWhite);
    // A point three pixels inside the ring's inner edge on the left must already be the white
    // centre, not the blue disc.
    EXPECT_EQ(PixelAt(*window_, {50 - 50 + CCircleProgressUI::kRingWidth + 3, 50}).rgba(), kWhite);
    // The corner lies outside the circle, so the layout's black background shows.
    EXPECT_EQ(PixelAt(*window_, {2, 2}).rgba(), 0xFF000000u) << "outside the disc";
  }
}

// At 16 x 16 with a full value, the arc must cover the middle pixel: no white centre is expected
// there.
TEST_F(CircleProgressTest, ARingTooSmallForItsCentreStillDraws) {
  auto window = Build(R"(<Window size="20,20"><HorizontalLayout bkcolor="#FF000000">
      <CircleProgress name="ring" width="16" height="16" bkcolor="#FF0000FF" forecolor="#FFFF0000" value="100"/>
      </HorizontalLayout></Window>)",
                      {20, 20});
  EXPECT_EQ(PixelAt(*window, {8, 8}).rgba(), kFore);
}

TEST_F(CircleProgressTest, TheBusyArcTurnsAndStopsAtItsLimit) {
  Show(0, 100, 25);
  int timeouts = 0;
  ring_->SetBusyTimeoutHandler([&timeouts] { ++timeouts; });
  // The 1000 ms argument is the busy limit after which the spin ends on its own.
  ASSERT_TRUE(ring_->StartBusy(1000));
  window_->Pump();
  // Starting does not move the arc at once; it still sits at the value's place.
  EXPECT_EQ(Filled(), "000111000000") << "a quarter from the bottom";
  window_->AdvanceTime(6 * CCircleProgressUI::kBusyStepMs);
  window_->Pump();
  // Six steps turn 90°, so each step adds 15°; the quarter arc then spans 180..270°, places 195°
  // to 255°.
  EXPECT_EQ(ring_->GetBusyAngle(), 90);
  EXPECT_EQ(Filled(), "000000111000") << "turned a quarter on";

  // This passes the 1000 ms limit: the spin stops, the handler runs once, the timer is removed and
  // the arc returns to the value's place.
  window_->AdvanceTime(1000);
  window_->Pump();
  EXPECT_FALSE(ring_->IsBusy());
  EXPECT_EQ(timeouts, 1);
  EXPECT_FALSE(window_->Manager().HasTimer(ring_, CCircleProgressUI::kBusyTimer));
  EXPECT_EQ(Filled(), "000111000000") << "the value again";
  // No second timeout comes later, and the busy timer never surfaces as a "timer" notification.
  window_->AdvanceTime(5000);
  EXPECT_EQ(timeouts, 1);
  EXPECT_EQ(window_->CountNotify("timer"), 0);
}

TEST_F(CircleProgressTest, AStoppedOrHiddenRingSpinsNoMore) {
  int timeouts = 0;
  ring_->SetBusyTimeoutHandler([&timeouts] { ++timeouts; });
  ASSERT_TRUE(ring_->StartBusy());
  window_->AdvanceTime(200);
  // Stopping by hand removes the timer and, as the final check shows, never calls the timeout
  // handler.
  ring_->StopBusy();
  EXPECT_FALSE(window_->Manager().HasTimer(ring_, CCircleProgressUI::kBusyTimer));

  ASSERT_TRUE(ring_->StartBusy());
  // Hiding a spinning ring ends the spin and kills its timer; waiting twice the default limit
  // afterwards brings no timeout.
  ring_->SetVisible(false);
  EXPECT_FALSE(ring_->IsBusy());
  EXPECT_FALSE(window_->Manager().HasTimer(ring_, CCircleProgressUI::kBusyTimer));
  window_->AdvanceTime(CCircleProgressUI::kDefaultBusyLimitMs * 2);
  EXPECT_EQ(timeouts, 0);

  // A zero limit is refused, and so is a ring not placed in any window, which has no manager to
  // run its timer.
  EXPECT_FALSE(ring_->StartBusy(0)) << "no time, no spin";
  CCircleProgressUI loose;
  EXPECT_FALSE(loose.StartBusy()) << "no window to time it";
  EXPECT_FALSE(loose.IsBusy());
}

}  // namespace
}  // namespace koru::test
