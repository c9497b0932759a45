// Colour swatches and palettes have no disabled look of their own: a disabled
// container with a "disabledcover" dims them, and shows them again when enabled.
#include <gtest/gtest.h>

#include "tests/controls/ControlsTestSupport.h"
#include "toolkit/headless/HeadlessWindow.h"

namespace koru::test {
namespace {

class DisabledCoverTest : public ControlsTest {};

TEST_F(DisabledCoverTest, ADisabledContainerDimsItsSwatches) {
  auto window = Build(R"(<Window size="100,60"><HorizontalLayout bkcolor="#FF000000">
      <HorizontalLayout name="group" disabledcover="#C0000000">
        <Option name="swatch" width="40" height="40" bkcolor="#FFFF0000"/>
      </HorizontalLayout></HorizontalLayout></Window>)",
                      {100, 60});
  ASSERT_TRUE(window);
  const int bright = PixelAt(*window, {20, 20}).red();
  EXPECT_GT(bright, 240);
  window->Find("group")->SetEnabled(false);
  window->Pump();
  EXPECT_LT(PixelAt(*window, {20, 20}).red(), bright / 2);
  window->Find("group")->SetEnabled(true);
  window->Pump();
  EXPECT_EQ(PixelAt(*window, {20, 20}).red(), bright);
}

}  // namespace
}  // namespace koru::test
