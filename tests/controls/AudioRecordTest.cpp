// The level trace: its samples, and the bars they become.
#include <QImage>
#include <numeric>
#include <vector>

#include "controls/CAudioRecordUI.h"
#include "tests/controls/ControlsTestSupport.h"

namespace koru::test {
namespace {

// Colours read back from snapshots: black bars on white paper, with the green of the strip above
// the trace.
constexpr QRgb kInk = 0xFF000000;
constexpr QRgb kPaper = 0xFFFFFFFF;
constexpr QRgb kAbove = 0xFF00FF00;

class AudioRecordTest : public ControlsTest {
 protected:
  // A trace of `width` x 82 under a green strip of 10.
  std::unique_ptr<HeadlessWindow> Trace(int width) {
    // Window height 92 is the 10-pixel green control plus the 82-pixel trace, so trace rows start
    // at y 10.
    const std::string w = std::to_string(width);
    auto window = Build(R"(<Window size=")" + w + R"(,92"><VerticalLayout bkcolor="#FF00FF00">
        <Control height="10"/><AudioRecord name="trace" width=")" +
                            w + R"(" height="82"/></VerticalLayout></Window>)",
                        {width, 92});
    trace_ = window->Find<CAudioRecordUI>("trace");
    EXPECT_TRUE(trace_);
    return window;
  }
  // Bars drawn across a row of the trace: black columns.
  static int BarsAt(HeadlessWindow& window, int width, int y) {
    const QImage image = window.Snapshot();
    const double scale = window.Manager().GetRenderScale();
    int bars = 0;
    for (int x = 0; x < width; ++x)
      bars += image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)) == kInk;
    return bars;
  }
  CAudioRecordUI* trace_ = nullptr;
};

TEST_F(AudioRecordTest, StartsWithARampThenSilence) {
  CAudioRecordUI trace;
  const auto& samples = trace.GetSamples();
  // A fresh trace holds 0 to 255 in its first 256 samples and zeros after.
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i], i < 256 ? static_cast<int>(i) : 0) << i;
}

TEST_F(AudioRecordTest, OneBarPerTwoPixelsUpToAllSamples) {
  struct Case {
    int width;
    int bars;
  };
  // One bar every two pixels, rounded up (201 gives 101), but never more bars than samples: 1200
  // pixels give 500.
  for (const Case c : {Case{100, 50}, Case{201, 101}, Case{1000, 500}, Case{1200, 500}}) {
    auto window = Trace(c.width);
    const std::vector<std::int32_t> loud(CAudioRecordUI::kSampleCount, CAudioRecordUI::kFullScale);
    trace_->SetSamples(loud);
    window->Pump();
    EXPECT_EQ(BarsAt(*window, c.width, 50), c.bars) << c.width;
    // Pixel 1 lies between bars 0 and 1.
    EXPECT_EQ(PixelAt(*window, {1, 50}).rgba(), kPaper) << "a pixel of gap";
  }
}

TEST_F(AudioRecordTest, ABarRisesByItsShareOfTheHeight) {
  auto window = Trace(100);
  // Height 82 from y 10: 4096 reaches 41 down, 255 (the ramp's last) 80 down.
  trace_->SetSamples(std::vector<std::int32_t>{4096, CAudioRecordUI::kFullScale, 0, 255});
  window->Pump();
  struct Case {
    int x, y;
    QRgb colour;
  };
  const Case cases[] = {
      {0, 10 + 40, kPaper}, {0, 10 + 41, kInk}, {0, 10 + 80, kInk},   {0, 10 + 81, kPaper},  // bottom row stays
      {2, 10, kInk},        {2, 9, kAbove},     {4, 10 + 80, kPaper},                        // 0: no bar
      {6, 10 + 79, kPaper}, {6, 10 + 80, kInk},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelAt(*window, {c.x, c.y}).rgba(), c.colour) << c.x << "," << c.y;
}

TEST_F(AudioRecordTest, LevelsOutsideTheScaleStayInsideTheControl) {
  auto window = Trace(100);
  trace_->PushSample(-7);
  trace_->PushSample(1 << 30);
  window->Pump();
  // Newest first, so [0] is 1 << 30 capped to full scale and [1] is -7 raised to 0.
  EXPECT_EQ(trace_->GetSamples()[0], CAudioRecordUI::kFullScale);
  EXPECT_EQ(trace_->GetSamples()[1], 0);
  EXPECT_EQ(PixelAt(*window, {0, 10}).rgba(), kInk);
  // A full bar stops at the trace's top edge and does not paint the green strip.
  EXPECT_EQ(PixelAt(*window, {0, 9}).rgba(), kAbove);
  EXPECT_EQ(PixelAt(*window, {0, 5}).rgba(), kAbove);
  EXPECT_EQ(PixelAt(*window, {2, 10 + 80}).rgba(), kPaper);
}

TEST_F(AudioRecordTest, KeepsTheNewestSamplesFirst) {
  CAudioRecordUI trace;
  for (std::int32_t level = 1; level <= 600; ++level) trace.PushSample(level);
  EXPECT_EQ(trace.GetSamples().front(), 600);
  // 600 pushes keep the newest 500: front 600, back 101.
  EXPECT_EQ(trace.GetSamples().back(), 101);

  std::vector<std::int32_t> many(700);
  std::iota(many.begin(), many.end(), 1);
  trace.SetSamples(many);
  EXPECT_EQ(trace.GetSamples().front(), 1);
  // SetSamples takes its input as newest-first and keeps its first 500 entries, dropping 501 to
  // 700.
  EXPECT_EQ(trace.GetSamples().back(), 500);
  trace.SetSamples(std::vector<std::int32_t>{9, 8});
  EXPECT_EQ(trace.GetSamples()[1], 8);
  EXPECT_EQ(trace.GetSamples()[2], 0);
  // A shorter input fills the rest with zeros rather than keeping older samples.
  EXPECT_EQ(trace.GetSamples().back(), 0);
}

}  // namespace
}  // namespace koru::test
