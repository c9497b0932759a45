// An OpenRGB client against the main window with a simulated keyboard: the
// keyboard as a controller, red in "Direct" reaching the keyboard's frame
// stream, a saved mode in the keyboard's settings record, and the profile's
// effect back once the client goes.
#include <gtest/gtest.h>

#include "app/OpenRgbBridge.h"
#include "devices/CKestroKeyboardDevice.h"
#include "protocol/DeviceLayouts.h"
#include "tests/app/DeviceWindowTest.h"
#include "tests/support/OpenRgbTestClient.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace koru::openrgb;
using koru::test::OpenRgbTestClient;
namespace kb = koru::settings::keyboard;

class OpenRgbWindowTest : public koru::test::ScannedDeviceWindowTest {
 protected:
  bool DispatchUntil(const std::function<bool()>& done) {
    return koru::test::WaitUntil(done, koru::test::kWaitLimit, [this] { Dispatch(); });
  }
  static std::optional<Controller> ReadController(OpenRgbTestClient& client, const IDevicePage& page) {
    client.Send(0, kRequestControllerData, BuildU32(kServerProtocolVersion));
    auto answer = client.Receive();
    if (!answer) return std::nullopt;
    // The page's own description, built the same way, must be what went out.
    const Controller expected = COpenRgbBridge::ControllerOf(page).controller;
    EXPECT_EQ(answer->second, BuildControllerData(expected, kServerProtocolVersion));
    return expected;
  }
};

TEST_F(OpenRgbWindowTest, ClientDrivesTheKeyboardAndItsProfileReturns) {
  auto* page = dynamic_cast<CKestroKeyboardDevice*>(ConnectedKeyboard());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(window->SetOpenRgbServer(true));
  const LightInfoData profileLight = page->GetLightInfo();

  OpenRgbTestClient client(window->OpenRgb()->Port());
  ASSERT_TRUE(client.Connected());
  EXPECT_EQ(client.Ask(kRequestProtocolVersion, BuildU32(5)), kServerProtocolVersion);
  ASSERT_EQ(client.Ask(kRequestControllerCount), 1u);
  IDevicePage* adapter = window->Pages().OfKind(kKindKeyboard).at(0);
  const auto controller = ReadController(client, *adapter);
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->name, "Keyboard");
  EXPECT_EQ(controller->leds.size(), std::size_t(page->GetLightCount()));
  EXPECT_EQ(controller->modes.back().name, "Direct");

  // Red on every key: the picture's frame and the keyboard's frame stream.
  client.Send(0, kSetCustomMode);
  client.Send(0, kUpdateLeds, OpenRgbTestClient::LedsBody(std::vector<Colour>(controller->leds.size(), {255, 0, 0})));
  ASSERT_TRUE(DispatchUntil([&] { return page->IsHostFrame() && page->Frame().Get(0).red == 255; }));
  const std::uint64_t before = keyboardFirmware->LightFrame().framesStarted;
  for (int i = 0; i < 3; ++i) Advance(tabtimer::kRefreshMs);
  const auto streamed = keyboardFirmware->LightFrame();
  ASSERT_GT(streamed.framesStarted, before);
  int red = 0;
  for (std::size_t i = 0; i + 2 < streamed.bytes.size(); i += 3) {
    const bool dark = streamed.bytes[i] == 0 && streamed.bytes[i + 1] == 0 && streamed.bytes[i + 2] == 0;
    // Full level scales 255 to 254 on the wire.
    const bool isRed = streamed.bytes[i] >= 254 && streamed.bytes[i + 1] == 0 && streamed.bytes[i + 2] == 0;
    EXPECT_TRUE(dark || isRed) << "position " << i / 3;
    red += isRed;
  }
  EXPECT_GT(red, 60) << "the keys' positions";
  EXPECT_EQ(keyboardFirmware->SettingsRecord(0)[kb::kEffect], page->NameLists().effectCodes.at(profileLight.selectItem))
      << "frames write no settings";

  // A saved mode: the keyboard's record.
  int other = 0;
  while (controller->modes[std::size_t(other)].value == profileLight.selectItem) ++other;
  const Mode& mode = controller->modes[std::size_t(other)];
  client.Send(0, kSaveMode, BuildModeBody(std::uint32_t(other), mode, kServerProtocolVersion));
  ASSERT_TRUE(DispatchUntil([&] {
    return keyboardFirmware->SettingsRecord(0)[kb::kEffect] ==
           page->NameLists().effectCodes.at(std::size_t(mode.value));
  }));
  EXPECT_FALSE(page->IsHostFrame());

  // Back to "Direct", then the client goes: the saved profile's effect returns.
  client.Send(0, kSetCustomMode);
  client.Send(0, kUpdateSingleLed, {0, 0, 0, 0, 0, 0, 255, 0});
  ASSERT_TRUE(DispatchUntil([&] { return page->IsHostFrame(); }));
  client.Close();
  ASSERT_TRUE(DispatchUntil([&] { return !page->IsHostFrame() && !window->OpenRgb()->IsDriving(); }));
  EXPECT_EQ(page->GetLightInfo().selectItem, mode.value);
}

TEST_F(OpenRgbWindowTest, TheLightingButtonTakesTheKeyboardBack) {
  auto* page = dynamic_cast<CKestroKeyboardDevice*>(ConnectedKeyboard());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(window->SetOpenRgbServer(true));
  const std::uint8_t profileEffect = page->GetLightInfo().selectItem;
  OpenRgbTestClient client(window->OpenRgb()->Port());
  client.Send(0, kSetCustomMode);
  client.Send(0, kUpdateSingleLed, {0, 0, 0, 0, 0, 255, 0, 0});
  ASSERT_TRUE(DispatchUntil([&] { return page->IsHostFrame(); }));
  auto label = [&] { return window->GetPaintManager().FindControl("control_light_status")->GetRawText(); };
  EXPECT_EQ(label(), "light_control_off_text") << "the client drives";

  ASSERT_TRUE(koru::HeadlessWindowBackend::PeerOf(hwnd)->ClickControl("control_light_status"));
  Dispatch();
  EXPECT_FALSE(page->IsHostFrame());
  EXPECT_FALSE(window->OpenRgb()->IsDriving());
  EXPECT_TRUE(window->LightingControl());
  EXPECT_EQ(label(), "light_control_on_text");
  EXPECT_EQ(page->GetLightInfo().selectItem, profileEffect);
  // Frames are refused until the client picks a mode again.
  client.Send(0, kUpdateSingleLed, {1, 0, 0, 0, 0, 255, 0, 0});
  EXPECT_EQ(client.Ask(kRequestControllerCount), 1u);
  Advance(tabtimer::kRefreshMs);
  EXPECT_FALSE(page->IsHostFrame());
}

}  // namespace
