// The chart: its markup attributes, its items, and where pie slices and
// histogram pillars land.
#include <cmath>
#include <limits>

#include "controls/CChartViewUI.h"
#include "tests/controls/ControlsTestSupport.h"

namespace koru::test {
namespace {

// The layout's black background, seen wherever the chart draws nothing.
constexpr QRgb kGround = 0xFF000000;
// The first three series colours.
constexpr QRgb kFirst = 0xFF22D3EE;
constexpr QRgb kSecond = 0xFFA78BFA;
constexpr QRgb kThird = 0xFFF59E0B;

class ChartViewTest : public ControlsTest {
 protected:
  // A chart of `size` on black with the given attributes.
  CChartViewUI* Chart(UISize size, const std::string& attributes) {
    const std::string w = std::to_string(size.cx), h = std::to_string(size.cy);
    // Each call replaces window_, so the unique_ptr destroys the previous window.
    window_ = Build(R"(<Window size=")" + w + "," + h + R"("><HorizontalLayout bkcolor="#FF000000">
        <ChartView name="chart" width=")" +
                        w + R"(" height=")" + h + "\" " + attributes + "/></HorizontalLayout></Window>",
                    size);
    auto* chart = window_->Find<CChartViewUI>("chart");
    EXPECT_TRUE(chart);
    return chart;
  }
  QRgb At(int x, int y) { return PixelAt(*window_, {x, y}).rgba(); }
  std::unique_ptr<HeadlessWindow> window_;
};

TEST_F(ChartViewTest, AttributesAreReadExactlyAsWritten) {
  CChartViewUI chart;
  EXPECT_EQ(chart.GetViewMode(), CChartViewUI::kPie);
  EXPECT_TRUE(chart.IsShowText());
  EXPECT_FALSE(chart.IsShowHtml());
  EXPECT_EQ(chart.GetFont(), -1);
  struct Step {
    const char* name;
    const char* value;
    int mode;
  };
  // Names and values are matched case-sensitively, and only the exact spelling "histpgram" selects
  // mode 1. "Pie", "histogram" and the name "View" leave the mode as it was.
  const Step views[] = {{"view", "histpgram", 1}, {"view", "Pie", 1},       {"view", "pie", 0},
                        {"view", "histogram", 0}, {"View", "histpgram", 0}, {"view", "histpgram", 1}};
  for (const Step& s : views) {
    chart.SetAttribute(s.name, s.value);
    EXPECT_EQ(chart.GetViewMode(), s.mode) << s.name << "=" << s.value;
  }
  chart.SetAttribute("showtext", "TRUE");
  // Any value other than exactly "true" turns the flag off, "TRUE" included.
  EXPECT_FALSE(chart.IsShowText());
  chart.SetAttribute("showtext", "true");
  EXPECT_TRUE(chart.IsShowText());
  chart.SetAttribute("showhtml", "true");
  EXPECT_TRUE(chart.IsShowHtml());
  chart.SetAttribute("showhtml", "yes");
  EXPECT_FALSE(chart.IsShowHtml());

  CChartViewUI* built = Chart({100, 100}, R"(view="histpgram" shadowimage="common/background.png" shadowimageheight="12"
      pillarimage="b.png" pillarimagewidth="30" font="3" bkcolor="#FF102030")");
  ASSERT_TRUE(built);
  EXPECT_EQ(built->GetViewMode(), CChartViewUI::kHistogram);
  EXPECT_EQ(built->GetShadowImage(), "common/background.png");
  EXPECT_EQ(built->GetShadowImageHeight(), 12);
  EXPECT_EQ(built->GetPillarImage(), "b.png");
  EXPECT_EQ(built->GetPillarImageWidth(), 30);
  EXPECT_EQ(built->GetFont(), 3);
  EXPECT_EQ(built->GetBkColor(), 0xFF102030u) << "the plain control's attributes still apply";
}

TEST_F(ChartViewTest, ItemsAreAddedAndRemovedOnlyWhereTheyExist) {
  CChartViewUI chart;
  // An index past the end fails, while index == count appends (used for "third" below).
  EXPECT_FALSE(chart.AddItemAt(1, "past the end", 1));
  EXPECT_FALSE(chart.RemoveItemAt(0));
  EXPECT_EQ(chart.GetItem(0), nullptr);
  EXPECT_FALSE(chart.GetPillarRect(0));
  EXPECT_FALSE(chart.GetSliceAngles(0));
  // Negative, NaN and infinite amounts are all rejected and leave the chart empty.
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(chart.AddItem("x", bad));
  EXPECT_EQ(chart.GetItemCount(), 0u);

  ASSERT_TRUE(chart.AddItem("second", 2));
  ASSERT_TRUE(chart.AddItemAt(0, "first", 1));
  ASSERT_TRUE(chart.AddItemAt(2, "third", 3));
  ASSERT_EQ(chart.GetItemCount(), 3u);
  EXPECT_EQ(chart.GetItem(0)->text, "first");
  EXPECT_EQ(chart.GetItem(2)->value, 3);
  EXPECT_FALSE(chart.RemoveItemAt(3));
  EXPECT_TRUE(chart.RemoveItemAt(0));
  EXPECT_EQ(chart.GetItem(0)->text, "second");
  chart.RemoveAllItems();
  EXPECT_EQ(chart.GetItemCount(), 0u);
}

TEST_F(ChartViewTest, PillarsRiseByTheirShareOfTheLargestAmount) {
  // 200 x 125: four slots of 50, names in the lowest 25, pillars up to 100 high.
  CChartViewUI* chart = Chart({200, 125}, R"(view="histpgram")");
  ASSERT_TRUE(chart);
  chart->AddItem("a", 50);
  chart->AddItem("b", 100);
  chart->AddItem("c", 25);
  chart->AddItem("d", 0);
  window_->Pump();
  // Each pillar is 25 wide, centred in its 50-pixel slot (12 to 37), with height value/100 of 100:
  // 50 gives top 50, 25 gives 75, and 0 gives an empty rect at 100.
  EXPECT_EQ(chart->GetPillarRect(0), (UIRect{12, 50, 37, 100}));
  EXPECT_EQ(chart->GetPillarRect(1), (UIRect{62, 0, 87, 100}));
  EXPECT_EQ(chart->GetPillarRect(2), (UIRect{112, 75, 137, 100}));
  EXPECT_EQ(chart->GetPillarRect(3), (UIRect{162, 100, 187, 100}));
  struct Case {
    int x, y;
    QRgb colour;
  };
  // (10, 90) is left of pillar 0, (24, 48) is just above it, and (174, 98) shows that the zero
  // pillar draws nothing.
  const Case cases[] = {{24, 51, kFirst},  {24, 48, kGround},  {10, 90, kGround}, {74, 1, kSecond},
                        {124, 76, kThird}, {124, 73, kGround}, {174, 98, kGround}};
  for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.colour) << c.x << "," << c.y;

  chart->SetAttribute("pillarimagewidth", "10");
  chart->SetAttribute("showtext", "false");
  window_->Pump();
  // Width 10 centred on slot 1's middle, 75, gives 70 to 80.
  EXPECT_EQ(chart->GetPillarRect(1), (UIRect{70, 0, 80, 125})) << "no name band: the whole height";
  EXPECT_EQ(At(72, 120), kSecond);
  EXPECT_EQ(At(66, 60), kGround);
}

TEST_F(ChartViewTest, AmountsOfNothingDrawNoPillarsAndNoSlices) {
  for (const char* view : {"histpgram", "pie"}) {
    CChartViewUI* chart = Chart({100, 100}, std::string("view=\"") + view + "\" showtext=\"false\"");
    ASSERT_TRUE(chart);
    chart->AddItem("a", 0);
    chart->AddItem("b", 0);
    window_->Pump();
    // The largest amount is 0, yet heights and sweeps come out as 0 rather than failing.
    EXPECT_EQ(chart->GetPillarRect(0)->GetHeight(), 0) << view;
    EXPECT_EQ(chart->GetSliceAngles(1)->second, 0) << view;
    for (int y = 5; y < 100; y += 10)
      for (int x = 5; x < 100; x += 10) ASSERT_EQ(At(x, y), kGround) << view << " " << x << "," << y;
  }
}

TEST_F(ChartViewTest, SlicesShareTheCircleClockwiseFromTheTop) {
  CChartViewUI* chart = Chart({200, 200}, R"(showtext="false")");
  ASSERT_TRUE(chart);
  chart->AddItem("a", 1);
  chart->AddItem("b", 1);
  chart->AddItem("c", 2);
  window_->Pump();
  EXPECT_EQ(chart->GetPieRect(), (UIRect{0, 0, 200, 200}));
  // Total 4: a and b take 90 degrees each and c the 180 that follow, as start and sweep.
  EXPECT_EQ(chart->GetSliceAngles(2), (std::pair{180.0, 180.0}));
  struct Case {
    int x, y;
    QRgb colour;
  };
  // Clockwise from twelve o'clock: a is the upper right quadrant, b the lower right, and c the
  // whole left half. (3, 3) lies outside the circle in the corner.
  const Case cases[] = {{150, 50, kFirst}, {150, 150, kSecond}, {50, 150, kThird}, {50, 50, kThird}, {3, 3, kGround}};
  for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.colour) << c.x << "," << c.y;

  // Names take the right third: the pie moves into the rest, the legend shows the colours.
  chart->SetAttribute("showtext", "true");
  window_->Pump();
  // The pie keeps the left 134 pixels and stays square, centred vertically: (200 - 134) / 2 = 33.
  EXPECT_EQ(chart->GetPieRect(), (UIRect{0, 33, 134, 167}));
  EXPECT_EQ(At(140, 10), kFirst);
  EXPECT_EQ(At(140, 30), kSecond);
  EXPECT_EQ(At(140, 50), kThird);
}

TEST_F(ChartViewTest, AnImageThatCannotBeDrawnIsGivenUp) {
  CChartViewUI* chart = Chart({100, 100}, R"(view="histpgram" shadowimage="no/such.png" shadowimageheight="10"
      pillarimage="no/such/pillar.png")");
  ASSERT_TRUE(chart);
  chart->AddItem("a", 1);
  window_->Pump();
  // The missing images are given up only once a draw is attempted.
  window_->Snapshot();
  EXPECT_EQ(chart->GetShadowImage(), "");
  EXPECT_EQ(chart->GetPillarImage(), "");
  // Without its image the pillar falls back to its series colour.
  EXPECT_EQ(At(50, 50), kFirst) << "the pillar in its colour instead";

  CChartViewUI* kept = Chart({100, 100}, R"(view="histpgram" shadowimage="common/background.png"
      shadowimageheight="10")");
  ASSERT_TRUE(kept);
  window_->Snapshot();
  EXPECT_EQ(kept->GetShadowImage(), "common/background.png");
  // No room for the shadow is no failure.
  kept->SetAttribute("shadowimage", "no/such.png");
  kept->SetAttribute("shadowimageheight", "0");
  window_->Snapshot();
  // With a shadow height of 0 nothing is drawn, so the missing path is never tried and is kept.
  EXPECT_EQ(kept->GetShadowImage(), "no/such.png");
}

}  // namespace
}  // namespace koru::test
