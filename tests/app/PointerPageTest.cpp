// The mouse's pointer page: its buttons open the desktop's own settings
// (through the main window), and the desktop gets pointer values only when
// the user opted in.
#include <gtest/gtest.h>

#include <vector>

#include "app/DesktopPointer.h"
#include "devices/CKestroUSBDevice.h"
#include "platform/DesktopPointerSettings.h"
#include "platform/qt/SettingsStore.h"
#include "tests/app/DeviceWindowTest.h"
#include "tests/support/TempFolder.h"

namespace {

// Fixture for the pointer page: the main window's request to open the desktop's own settings is
// caught and recorded in `opened` instead of opening anything, so a click can be checked by the
// number it asked for.
class PointerPageTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  PointerPageTest() {
    // Set in the constructor, before any test body runs, so every request from the first click on
    // lands in `opened` in the order made.
    openDesktopSettings = [this](int which) { opened.push_back(which); };
  }
  koru::HeadlessWindowPeer& Peer() { return *koru::HeadlessWindowBackend::PeerOf(hwnd); }
  // Fails naming the control when the headless peer cannot click it, then dispatches so the
  // click's handlers have run before the caller checks anything.
  void Click(CKestroUSBDevice* page, std::string_view name) {
    ASSERT_TRUE(Peer().ClickControl(CPaintManagerUI::FindSubControlByName(page, name))) << name;
    Dispatch();
  }
  std::vector<int> opened;
};

TEST_F(PointerPageTest, ThePointerPagesButtonOpensTheDesktopsMouseSettings) {
  auto mouse = Make(koru::sim::SimModel::Mouse);
  mouse->PlugCable();
  Scan();
  ShowAfterFirstPass();
  // The page appears in the strip only after the connect delay has passed following the scan.
  Advance(tabtimer::kConnectDelayMs);
  CKestroUSBDevice* page = strip->PageOfKind(kKindMouse);
  ASSERT_NE(page, nullptr);
  // The pointer tab is opened first, and then its button; exactly one request, for 1, is expected.
  Click(page, "cursor_Op_tab");
  Click(page, "windowdeviceset_1");
  EXPECT_EQ(opened, std::vector<int>{1});
}

// Walks the opt-in value through unset, 2, 1 and 0; only 1 applies values, and the desktop backend
// is made at most once.
TEST(DesktopPointerTest, TheDesktopGetsPointerValuesOnlyWhenTheUserOptedIn) {
  koru::test::TempFolder temp;
  koru::SettingsStore settings(temp / "settings.ini");
  std::shared_ptr<koru::IDesktopPointerSettings> backend;
  bool looked = false;
  auto* fake = new koru::FakeDesktopPointerSettings;
  int made = 0;
  const koru::DesktopPointerFactory make = [&]() -> std::unique_ptr<koru::IDesktopPointerSettings> {
    ++made;
    return std::unique_ptr<koru::IDesktopPointerSettings>(fake);
  };
  koru::PointerValues values;
  values.speed = 14;
  values.wheelLines = 6;
  // `backend` and `looked` are passed by reference each time, so what the first successful call
  // finds carries into the later calls.
  const auto apply = [&] { return koru::ApplyPointerValuesIfChosen(settings, backend, looked, make, values); };

  EXPECT_FALSE(apply()) << "off by default";
  EXPECT_EQ(made, 0) << "no desktop is looked for either";
  ASSERT_TRUE(settings.WriteDword(koru::kProgramSettingsSection, koru::kApplyPointerToDesktopValue, 2));
  EXPECT_FALSE(apply()) << "only 1 opts in";
  ASSERT_TRUE(settings.WriteDword(koru::kProgramSettingsSection, koru::kApplyPointerToDesktopValue, 1));
  EXPECT_TRUE(apply());
  EXPECT_TRUE(apply());
  // Two applies, one factory call: the backend found the first time is used again.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(fake->applied, (std::vector<koru::PointerValues>{values, values}));
  ASSERT_TRUE(settings.WriteDword(koru::kProgramSettingsSection, koru::kApplyPointerToDesktopValue, 0));
  EXPECT_FALSE(apply());
  // Opting out again applies nothing more, so the fake still holds exactly the two earlier values.
  EXPECT_EQ(fake->applied.size(), 2u);
}

// A factory that finds no desktop backend is asked only once; `looked` stops the second call from
// asking again, and both calls report nothing applied.
TEST(DesktopPointerTest, ADesktopWithoutABackendIsLookedForOnce) {
  koru::test::TempFolder temp;
  koru::SettingsStore settings(temp / "settings.ini");
  ASSERT_TRUE(settings.WriteDword(koru::kProgramSettingsSection, koru::kApplyPointerToDesktopValue, 1));
  std::shared_ptr<koru::IDesktopPointerSettings> backend;
  bool looked = false;
  int made = 0;
  const koru::DesktopPointerFactory none = [&]() -> std::unique_ptr<koru::IDesktopPointerSettings> {
    ++made;
    return nullptr;
  };
  EXPECT_FALSE(koru::ApplyPointerValuesIfChosen(settings, backend, looked, none, {}));
  EXPECT_FALSE(koru::ApplyPointerValuesIfChosen(settings, backend, looked, none, {}));
  EXPECT_EQ(made, 1);
}

}  // namespace
