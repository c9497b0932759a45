// A device this user may not open (no udev rules): the window says what to
// do once, and the device arrives once the rules let it.
#include <gtest/gtest.h>

#include "devices/CKestroUSBDevice.h"
#include "tests/app/DeviceWindowTest.h"
#include "toolkit/window/HeadlessWindowBackend.h"

namespace koru::test {
namespace {

class DeviceAccessTest : public ScannedDeviceWindowTest {
 protected:
  CControlUI* Warning() { return window->GetPaintManager().FindControl("device_access_warning"); }
};

TEST_F(DeviceAccessTest, ARefusedKeyboardIsExplainedOnceAndArrivesWhenAllowed) {
  auto keyboard = Make(koru::sim::SimModel::Keyboard);
  keyboard->PlugCable();
  // The keyboard's command interface, as a node without the rules' permission.
  bus->SetAccessDenied(*keyboard->CableId(), 1, true);
  Scan();
  ShowAfterFirstPass();
  ASSERT_NE(Warning(), nullptr);
  EXPECT_TRUE(Warning()->IsVisible());
  CKestroUSBDevice* page = strip->PageOfKind(kKindKeyboard);
  EXPECT_TRUE(page == nullptr || !page->IsChannelOpen());

  ASSERT_TRUE(koru::HeadlessWindowBackend::PeerOf(hwnd)->ClickControl("device_access_warning_close"));
  Dispatch();
  EXPECT_FALSE(Warning()->IsVisible());
  Scan();
  EXPECT_FALSE(Warning()->IsVisible()) << "told once";

  bus->SetAccessDenied(*keyboard->CableId(), 1, false);
  Scan();
  Advance(tabtimer::kConnectDelayMs);
  ASSERT_NE(strip->PageOfKind(kKindKeyboard), nullptr);
  EXPECT_TRUE(strip->PageOfKind(kKindKeyboard)->IsChannelOpen());
}

}  // namespace
}  // namespace koru::test
