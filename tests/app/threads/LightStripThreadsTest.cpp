// The mouse pad's and the headset's pages with their threads at work at once:
// the light threads animate, the synchronisation threads hear the devices'
// notifications (sent from a thread of the test) and post the reload to the
// window's thread, which meanwhile refreshes the pictures and sends the
// headset its light reports. The window paints nothing (see DeviceWindowTest).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "catalogue/CDeviceScanner.h"
#include "devices/CLightStripDevice.h"
#include "protocol/DeviceLayouts.h"
#include "tests/app/DeviceWindowTest.h"
#include "tests/support/WaitUntil.h"

namespace {

using koru::sim::SimModel;
namespace st = koru::settings::strip;

constexpr uint8_t kBlink = 4;

class LightStripThreadsTest : public koru::test::DeviceWindowTest {
 protected:
  LightStripThreadsTest() : DeviceWindowTest(Painting::Off) {}
  void TearDown() override {
    scanner.reset();
    DeviceWindowTest::TearDown();
  }

  std::unique_ptr<CDeviceScanner> scanner;
};

TEST_F(LightStripThreadsTest, NotificationsFromAnotherThreadReloadWhileFramesGoOut) {
  auto headset = Make(SimModel::Headset);
  auto pad = Make(SimModel::MousePad);
  headset->PlugCable();
  pad->PlugCable();
  scanner = std::make_unique<CDeviceScanner>(window->Slots(), sink);
  ASSERT_TRUE(scanner->ScanOnce());
  Dispatch();
  sink.OnFirstPassComplete();
  Dispatch();
  Advance(tabtimer::kConnectDelayMs);
  auto* headsetPage = dynamic_cast<CLightStripDevice*>(strip->PageOfKind(kKindHeadset));
  auto* padPage = dynamic_cast<CLightStripDevice*>(strip->PageOfKind(kKindMousePad));
  ASSERT_NE(headsetPage, nullptr);
  ASSERT_NE(padPage, nullptr);
  ASSERT_TRUE(headsetPage->SyncThreadRunning());
  ASSERT_TRUE(padPage->SyncThreadRunning());

  // Both devices now run blink in their active profile 0.
  for (const auto& device : {headset, pad})
    ASSERT_TRUE(koru::sim::FirmwareOf(device)->Poke(koru::sim::MemoryRegion::Settings, st::kEffect,
                                                    std::vector<uint8_t>{kBlink}));
  // A burst of notifications while the window refreshes; they reload once it is over.
  std::atomic<bool> sent{false};
  std::thread notifier([&] {
    for (int i = 0; i < 20; ++i) {
      for (const auto& device : {headset, pad}) koru::sim::FirmwareOf(device)->SendNotification(koru::notify::kReload);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sent.store(true);
  });
  while (!sent.load()) Advance(tabtimer::kRefreshMs / 5);
  notifier.join();
  const bool reloaded = koru::test::WaitUntil([&] {
    Advance(tabtimer::kRefreshMs);
    return headsetPage->GetLightInfo().selectItem == kBlink && padPage->GetLightInfo().selectItem == kBlink;
  });
  EXPECT_TRUE(reloaded) << "headset " << int(headsetPage->GetLightInfo().selectItem) << ", pad "
                        << int(padPage->GetLightInfo().selectItem);
  EXPECT_GT(koru::sim::FirmwareOf(headset)->HeadsetLightState().reportCount, 0u);
}

}  // namespace
