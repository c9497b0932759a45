// Painting at the screen's device pixel ratio: the image grows by the ratio,
// edges stay crisp, SVG images are rendered for the ratio rather than scaled
// up, and input and window size stay in device pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/core/CRenderEngine.h"
#include "toolkit/headless/HeadlessWindow.h"

namespace {

using koru::HeadlessWindow;
using koru::test::DifferingShare;

class PixelRatioTest : public koru::test::ToolkitTest {};

// Small on purpose: one reference picture per ratio is kept in the repository.
constexpr const char* kRatioMarkup = R"(<Window size="48,32">
  <Font id="0" name="DejaVu Sans" size="11" default="true"/>
  <HorizontalLayout name="root" bkcolor="#FF1C2128" inset="2,4,2,4" childpadding="2">
    <Control name="badge" width="20" height="20" bkimage="images/badge.svg"/>
    <Option name="block" width="6" height="20" bkcolor="#FFE5484D"/>
    <Label name="text" text="K7" textcolor="#FFE8ECF2" bordersize="1" bordercolor="#FF5080C0" borderround="6,6"
           align="center"/>
  </HorizontalLayout>
</Window>)";

struct RatioCase {
  double ratio;
  const char* reference;
};

TEST_F(PixelRatioTest, EachRatioPaintsALargerImageWithCrispEdgesAndTheSameLayout) {
  const RatioCase cases[] = {{1.0, "ratio_1"}, {1.5, "ratio_1_5"}, {2.0, "ratio_2"}};
  for (const RatioCase& c : cases) {
    SCOPED_TRACE(c.reference);
    HeadlessWindow window;
    ASSERT_TRUE(window.Load(kRatioMarkup)) << window.GetLastError();
    window.Manager().SetDevicePixelRatio(c.ratio);
    const QImage& shot = window.Snapshot();
    EXPECT_EQ(shot.size(), QSize(qRound(48 * c.ratio), qRound(32 * c.ratio)));
    EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), c.ratio);
    // The window and its layout keep their size: only the picture is finer.
    EXPECT_EQ(window.Manager().GetDeviceSize(), (UISize{48, 32}));
    const UIRect block = window.Find("block")->GetPos();
    EXPECT_EQ(block, (UIRect{24, 4, 30, 24}));

    // Across the middle of the block every pixel is the block's red or the
    // ground: a fill is never smeared over a neighbouring pixel.
    const int y = static_cast<int>((block.top + block.bottom) / 2.0 * c.ratio);
    int red = 0;
    for (int x = static_cast<int>(22 * c.ratio); x < static_cast<int>(32 * c.ratio); ++x) {
      QRgb p = shot.pixel(x, y);
      if (p == qRgb(0xE5, 0x48, 0x4D)) ++red;
      else EXPECT_EQ(p, qRgb(0x1C, 0x21, 0x28)) << "x " << x;
    }
    EXPECT_NEAR(red, 6 * c.ratio, 1.0);
    koru::test::ExpectMatchesReference(window, c.reference);

    // Input stays in device pixels: a click lands on the block at any ratio.
    EXPECT_TRUE(window.Click("block"));
    EXPECT_EQ(window.CountNotify("selectchanged", "block"), 1);
  }
}

TEST_F(PixelRatioTest, AnSvgAtRatioTwoHasTheDetailOf192DpiNotAnEnlargedPicture) {
  const char* markup = R"(<Window size="24,24"><VerticalLayout bkcolor="#FF000000" inset="2,2,2,2">
      <Control name="badge" bkimage="images/badge.svg"/></VerticalLayout></Window>)";
  HeadlessWindow atRatio;
  ASSERT_TRUE(atRatio.Load(markup));
  atRatio.Manager().SetDevicePixelRatio(2.0);
  HeadlessWindow atDpi;
  ASSERT_TRUE(atDpi.Load(markup));
  atDpi.Manager().SetDPI(192);
  const QImage& fine = atRatio.Snapshot();
  ASSERT_EQ(fine.size(), atDpi.Snapshot().size());
  EXPECT_EQ(DifferingShare(fine, atDpi.Snapshot(), 2), 0.0);

  // An enlarged 1:1 picture would be made of 2 x 2 blocks of one colour; the
  // circle's rim at ratio 2 has its own shades inside such blocks.
  int mixedBlocks = 0;
  for (int y = 0; y + 1 < fine.height(); y += 2) {
    for (int x = 0; x + 1 < fine.width(); x += 2) {
      QRgb p = fine.pixel(x, y);
      if (fine.pixel(x + 1, y) != p || fine.pixel(x, y + 1) != p || fine.pixel(x + 1, y + 1) != p) ++mixedBlocks;
    }
  }
  EXPECT_GT(mixedBlocks, 20);
}

struct PreparedCase {
  int dpi;
  double ratio;
  QSize pixels;  // of the 20 x 20 SVG
};

TEST_F(PixelRatioTest, ImagesArePreparedForTheDpiTimesTheRatio) {
  HeadlessWindow window;
  ASSERT_TRUE(window.Load(kRatioMarkup));
  const PreparedCase cases[] = {
      {96, 1.0, {20, 20}}, {96, 1.5, {30, 30}}, {96, 2.0, {40, 40}}, {144, 2.0, {60, 60}}, {96, 1.0, {20, 20}}};
  for (const PreparedCase& c : cases) {
    window.Manager().SetDPI(c.dpi);
    window.Manager().SetDevicePixelRatio(c.ratio);
    std::shared_ptr<const TImageInfo> badge = window.Manager().GetImageEx("images/badge.svg");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->image.size(), c.pixels) << c.dpi << " DPI at " << c.ratio;
    EXPECT_EQ(badge->width, 20);  // logical size, whatever the scale
    // A bitmap keeps its pixels and is scaled when drawn.
    EXPECT_EQ(window.Manager().GetImageEx("images/states.png")->image.width(), 60);
  }
}

}  // namespace
