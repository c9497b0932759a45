// The keyboard page hands key events and effect changes to its effect engine.
#include <gtest/gtest.h>

#include <variant>

#include "devices/CKestroKeyboardDevice.h"

namespace {

namespace in = koru::effect_input;

TEST(KeyboardEffectsPageTest, AKeyEventForAnLedWithoutAKeyChangesNothing) {
  CKestroKeyboardDevice page;
  page.SetLightCount(170);
  page.SetLightInfo({.selectItem = 7, .light = 4});
  page.OnKeyEvent(12, true);  // the keyboard has not told its layout: no key sits on LED 12
  page.OnKeyEvent(-1, true);
  page.OnKeyEvent(900, false);
  EXPECT_TRUE(page.Lighting().TakeInputs().empty());
  for (int pass = 0; pass < 3; ++pass) page.AnimateOneTick();
  for (int light = 0; light < 170; ++light) ASSERT_EQ(page.GetLightColor(light), 0u) << light;
}

}  // namespace
