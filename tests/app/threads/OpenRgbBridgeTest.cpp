// The pages as OpenRGB controllers, driven by a raw client over loopback; the
// bridge's posted work runs on the test thread, as on the user-interface thread.
#include "app/OpenRgbBridge.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "app/DevicePageLists.h"
#include "catalogue/InterfaceSlot.h"
#include "tests/app/StubDevicePage.h"
#include "tests/support/OpenRgbTestClient.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace koru::openrgb;
using koru::test::WaitUntil;

using Client = koru::test::OpenRgbTestClient;

// The fixture gives the bridge three stub pages: a keyboard with three lights, two effects, its
// second effect selected and red 10; a mouse with two lights and one effect; and a pad built
// closed. Tasks the bridge posts only land in `posted`, so nothing reaches a page until RunUntil
// drains the queue on the test thread.
class OpenRgbBridgeTest : public ::testing::Test {
 protected:
  OpenRgbBridgeTest() {
    keyboard.lightNames = {"Esc", "F1", "F2"};
    keyboard.effectNames = {"Wave", "Static"};
    keyboard.maxEffect = 1;
    keyboard.light.selectItem = 1;
    keyboard.light.red = 10;
    mouse.lightNames = {"Wheel", "Logo"};
    mouse.effectNames = {"Breathing"};
    mouse.maxEffect = 0;
    pages.Add(&mouse);
    pages.Add(&keyboard);
    pages.Add(&closed);
  }
  // Each test's client connects to the port that bridge.Port() reports after this call, not to the
  // argument given here.
  void Start() { ASSERT_TRUE(bridge.Start(0)) << bridge.Error(); }
  // Runs what the server handed over until `condition` holds.
  bool RunUntil(const std::function<bool()>& condition) {
    return WaitUntil(condition, koru::test::kWaitLimit, [this] {
      // The queue is swapped out under the lock and run outside it. The post callback takes the
      // same std::mutex, so a task that posts again would otherwise block; work it posts waits for
      // the next round.
      std::deque<std::function<void()>> tasks;
      {
        std::lock_guard lock(mutex);
        tasks.swap(posted);
      }
      for (auto& task : tasks) task();
    });
  }
  static std::vector<std::uint8_t> Leds(std::initializer_list<Colour> colours) { return Client::LedsBody(colours); }

  StubDevicePage keyboard{kKindKeyboard};
  StubDevicePage mouse{kKindMouse};
  // The false second argument makes this a page the server leaves out, as the controller count of
  // 2 in the first test shows.
  StubDevicePage closed{kKindMousePad, false};
  CDevicePageLists pages;
  std::mutex mutex;
  std::deque<std::function<void()>> posted;
  std::vector<bool> driven;
  // Posting only queues the task under the mutex, and each change of driving is appended to
  // `driven`. The screen size reappears in the WriteDeviceSettings call strings as 1920x1080.
  COpenRgbBridge bridge{pages,
                        [this](std::function<void()> task) {
                          std::lock_guard lock(mutex);
                          posted.push_back(std::move(task));
                        },
                        [this](bool on) { driven.push_back(on); }, ScreenSize{1920, 1080}};
};

TEST_F(OpenRgbBridgeTest, ControllersNameTheLightsAndEffectsOfConnectedPages) {
  const ControllerEntry k = COpenRgbBridge::ControllerOf(keyboard);
  EXPECT_EQ(k.controller.type, kTypeKeyboard);
  EXPECT_EQ(k.controller.leds, keyboard.lightNames);
  // There are three modes: the keyboard's two effects plus Direct at index 2. The active mode
  // comes from selectItem 1, and every LED is coloured from the page's red of 10.
  ASSERT_EQ(k.controller.modes.size(), 3u);
  EXPECT_EQ(k.controller.modes[1].name, "Static");
  EXPECT_EQ(k.controller.activeMode, 1) << "the page's effect";
  EXPECT_EQ(k.directMode, 2);
  EXPECT_EQ(k.controller.modes[2].name, "Direct");
  EXPECT_GT(k.minFrameIntervalMs, 0u);
  EXPECT_EQ(k.controller.colours, std::vector<Colour>(3, Colour{10, 0, 0}));

  const ControllerEntry m = COpenRgbBridge::ControllerOf(mouse);
  EXPECT_EQ(m.controller.type, kTypeMouse);
  EXPECT_EQ(m.directMode, -1) << "effects only";
  EXPECT_EQ(m.controller.zones.size(), 2u);
  EXPECT_EQ(m.controller.zones[1].name, "Logo");

  // A headset page with one effect, like the mouse, still gets a Direct mode.
  StubDevicePage headset{kKindHeadset};
  headset.lightNames = {"Left", "Right"};
  headset.effectNames = {"Breathing"};
  const ControllerEntry h = COpenRgbBridge::ControllerOf(headset);
  ASSERT_GE(h.directMode, 0) << "the headset shows host frames as its light reports";
  EXPECT_EQ(h.controller.modes[size_t(h.directMode)].name, "Direct");

  Start();
  Client client(bridge.Port());
  EXPECT_EQ(client.Ask(kRequestControllerCount), 2u) << "the closed pad is left out";
}

TEST_F(OpenRgbBridgeTest, DirectFramesReachThePageAndTheProfileReturnsOnDisconnect) {
  Start();
  {
    Client client(bridge.Port());
    client.Send(0, kSetCustomMode);  // the keyboard comes first
    // A red of 255 on each of the three LEDs arrives on the page as 0xFF per light, and this first
    // frame switches driving on once.
    client.Send(0, kUpdateLeds, Leds({{255, 0, 0}, {255, 0, 0}, {255, 0, 0}}));
    ASSERT_TRUE(RunUntil([&] { return !keyboard.hostFrames.empty(); }));
    EXPECT_EQ(keyboard.hostFrames.back(), std::vector<std::uint32_t>(3, 0xFF));
    EXPECT_EQ(driven, std::vector<bool>{true});
    EXPECT_TRUE(keyboard.calls.empty()) << "frames write no settings and no profile";
  }
  // Leaving the scope closes the client. The bridge then stops driving and restores the page: it
  // releases the frame, reloads the profile and writes the settings.
  ASSERT_TRUE(RunUntil([&] { return driven.size() == 2; }));
  EXPECT_FALSE(driven.back());
  EXPECT_EQ(keyboard.calls,
            (std::vector<std::string>{"ReleaseHostFrame", "LoadProfileToPage", "WriteDeviceSettings 0 0 1 1920x1080"}));
}

TEST_F(OpenRgbBridgeTest, ModesSaveTheProfileOnlyWhenAsked) {
  Start();
  Client client(bridge.Port());
  Mode wave = COpenRgbBridge::ControllerOf(keyboard).controller.modes[0];
  wave.speed = 3;
  // An updated mode is applied and written to the device but not saved, so no SaveProfile appears
  // among the three calls.
  client.Send(0, kUpdateMode, BuildModeBody(0, wave, 0));
  ASSERT_TRUE(RunUntil([&] { return keyboard.calls.size() >= 3; }));
  EXPECT_EQ(keyboard.calls,
            (std::vector<std::string>{"ReleaseHostFrame", "SetLightInfo", "WriteDeviceSettings 0 0 1 1920x1080"}));
  EXPECT_EQ(keyboard.light.selectItem, 0);
  EXPECT_EQ(keyboard.light.speed, 3);

  keyboard.calls.clear();
  // Saving adds SaveProfile and a profile reload between SetLightInfo and the write, five calls in
  // all.
  client.Send(0, kSaveMode, BuildModeBody(1, COpenRgbBridge::ControllerOf(keyboard).controller.modes[1], 0));
  ASSERT_TRUE(RunUntil([&] { return keyboard.calls.size() >= 5; }));
  EXPECT_EQ(keyboard.calls, (std::vector<std::string>{"ReleaseHostFrame", "SetLightInfo", "SaveProfile",
                                                      "LoadProfileToPage", "WriteDeviceSettings 0 0 1 1920x1080"}));
  EXPECT_EQ(keyboard.light.selectItem, 1);
}

TEST_F(OpenRgbBridgeTest, TakingControlBackRefusesFramesUntilANewMode) {
  Start();
  Client client(bridge.Port());
  client.Send(0, kSetCustomMode);
  client.Send(0, kUpdateSingleLed, {0, 0, 0, 0, 1, 2, 3, 0});
  ASSERT_TRUE(RunUntil([&] { return keyboard.hostFrames.size() == 1; }));
  // After TakeBack the next single-LED update is dropped, and the controller data shows the
  // profile's mode again, matching a fresh ControllerOf.
  bridge.TakeBack();
  EXPECT_FALSE(bridge.IsDriving());
  // Clients read the profile's effect again, so their frames stop at the server.
  client.Send(0, kUpdateSingleLed, {1, 0, 0, 0, 1, 2, 3, 0});
  client.Send(0, kRequestControllerData, BuildU32(kServerProtocolVersion));
  const auto data = client.Receive();
  ASSERT_TRUE(data);
  ControllerEntry expected = COpenRgbBridge::ControllerOf(keyboard);
  EXPECT_EQ(data->second, BuildControllerData(expected.controller, kServerProtocolVersion));
  RunUntil([&] { return true; });
  EXPECT_EQ(keyboard.hostFrames.size(), 1u);
  // A new SetCustomMode lets frames through again, so the count reaches 2.
  client.Send(0, kSetCustomMode);
  client.Send(0, kUpdateSingleLed, {2, 0, 0, 0, 1, 2, 3, 0});
  ASSERT_TRUE(RunUntil([&] { return keyboard.hostFrames.size() == 2; }));
}

}  // namespace
