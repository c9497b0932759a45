// The headset's light reports: their bytes for characteristic frames, and
// that only reports whose bytes changed go to the simulated headset.
#include "devices/core/HeadsetLightReports.h"

#include <gtest/gtest.h>

#include <vector>

#include "devices/core/EffectTables.h"
#include "devices/core/LightFrame.h"
#include "devices/core/LightingEngine.h"
#include "tests/transport/channel/SimulatedChannel.h"
#include "transport/CHidDevice.h"

namespace hs = koru::headset;
using hs::FrameReports;
using hs::LightReport;
using koru::sim::SimModel;

namespace {

// Bytes 1 and 2 of each of the 12 reports, in the order BuildFrameReports returns them.
constexpr uint8_t kOrder[12][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD}, {0x22, 0xAB}, {0x22, 0xAE},
                                   {0x44, 0xAB}, {0x44, 0xAE}, {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};

// The plane (0 red, 1 green, 2 blue) and first light of report r.
int PlaneOf(size_t r) { return (kOrder[r][1] - 0xAA) % 3; }
// Blocks from 0xAD up hold lights 7 to 12. For example, 0xAE is upper, and (0xAE - 0xAA) % 3 = 1
// makes it the green plane.
bool IsUpper(size_t r) { return kOrder[r][1] >= 0xAD; }

// Bytes 4 to 10 are a report's seven colour values.
std::vector<uint8_t> ValuesOf(const LightReport& report) { return {report.begin() + 4, report.begin() + 11}; }

TEST(HeadsetLightReportsTest, ColourValuesScaleByTheLevelAndStopAt247) {
  struct Case {
    uint8_t colour, level, value;
  };
  // The value is the colour scaled by the level, capped at 247: 128 at level 128 gives 64, 200 at
  // 255 gives 199, and 248 at 255 gives 247.
  for (const Case c : {Case{255, 255, 247}, Case{255, 0, 0}, Case{0, 255, 0}, Case{128, 128, 64}, Case{200, 255, 199},
                       Case{248, 255, 247}, Case{247, 255, 246}})
    EXPECT_EQ(hs::ColourValue(c.colour, c.level), c.value) << int(c.colour) << " x " << int(c.level);
}

// In full white, every report starts with 0xFF, then its two block bytes and a zero, then seven
// values of 247, with zeros after byte 10.
TEST(HeadsetLightReportsTest, WhiteAtFullLevelFillsEveryValueOfBothControllersWith247) {
  CLightFrame frame;
  frame.Resize(13);
  frame.Fill({255, 255, 255, 255});
  const FrameReports reports = hs::BuildFrameReports(frame);
  for (size_t r = 0; r < reports.size(); ++r) {
    const LightReport& report = reports[r];
    EXPECT_EQ(report[0], 0xFF);
    EXPECT_EQ(report[1], kOrder[r][0]) << r;
    EXPECT_EQ(report[2], kOrder[r][1]) << r;
    EXPECT_EQ(report[3], 0);
    EXPECT_EQ(ValuesOf(report), std::vector<uint8_t>(7, 247)) << r;
    for (size_t b = 11; b < report.size(); ++b) EXPECT_EQ(report[b], 0) << r << " byte " << b;
  }
}

TEST(HeadsetLightReportsTest, EachLightLandsInItsPlaneAndBlockAndTheSeventhValueRepeats) {
  // Light i has red 10 + i, green 40 + i and blue 70 + i, all at full level
  // (the values lose one step to the level's scale).
  CLightFrame frame;
  frame.Resize(13);
  for (int i = 0; i < 13; ++i) frame.Set(i, {uint8_t(11 + i), uint8_t(41 + i), uint8_t(71 + i), 255});
  const FrameReports reports = hs::BuildFrameReports(frame);
  for (size_t r = 0; r < reports.size(); ++r) {
    // Plane bases are 10 for red, 40 for green and 70 for blue. A lower report holds lights 0 to 6
    // and an upper report holds lights 7 to 12.
    const uint8_t base = static_cast<uint8_t>(10 + 30 * PlaneOf(r));
    std::vector<uint8_t> expected;
    const int first = IsUpper(r) ? 7 : 0;
    const int count = IsUpper(r) ? 6 : 7;
    for (int i = 0; i < count; ++i) expected.push_back(uint8_t(base + first + i));
    // Six values: the seventh is that of the report just before, light 6 of the same plane.
    if (IsUpper(r)) expected.push_back(reports[r - 1][10]);
    EXPECT_EQ(ValuesOf(reports[r]), expected) << "report " << r;
    if (IsUpper(r)) {
      EXPECT_EQ(reports[r][10], base + 6) << "report " << r;
    }
  }
}

TEST(HeadsetLightReportsTest, FewerLightsLeaveTheRestDarkAndMoreAreNotTheHeadsets) {
  // With 0 or 5 lights, values past the last light are 0. With 15 lights, lights 13 and 14 appear
  // in no report.
  for (const int lights : {0, 5, 15}) {
    CLightFrame frame;
    frame.Resize(lights);
    frame.Fill({200, 100, 50, 255});
    const FrameReports reports = hs::BuildFrameReports(frame);
    for (size_t r = 0; r < reports.size(); ++r) {
      // Full-level 200, 100 and 50 lose one step to the scale and become 199, 99 and 49.
      const uint8_t lit = PlaneOf(r) == 0 ? 199 : PlaneOf(r) == 1 ? 99 : 49;
      const int first = IsUpper(r) ? 7 : 0;
      const int count = IsUpper(r) ? 6 : 7;
      for (int i = 0; i < count; ++i)
        EXPECT_EQ(reports[r][size_t(4 + i)], first + i < lights ? lit : 0) << lights << " lights, report " << r;
    }
  }
}

TEST(HeadsetLightReportsTest, ThePairWaveOnThirteenLightsSkipsThePairsFourteenthLight) {
  // The pairs run (1, 14) … (7, 8): light 14 is not one of the headset's 13.
  koru::CLightingEngine engine;
  // Frames are streamed with the headset's effect set on 13 lights. Effect 7 runs in multi-colour,
  // and light 1 only has to be lit on some tick out of 400.
  engine.Configure({.effects = koru::HeadsetEffects(), .streamsFrames = true});
  engine.SetLightCount(13);
  LightInfoData info;
  info.selectItem = 7;
  info.light = 4;
  info.speed = 4;
  info.multiColor = 1;
  engine.SetLightInfo(info);
  bool lightOneLit = false;
  for (int tick = 0; tick < 400; ++tick) {
    engine.AnimateOneTick();
    lightOneLit = lightOneLit || engine.Frame().Get(1).level != 0;
  }
  EXPECT_TRUE(lightOneLit) << "the pair's other light still runs";
  EXPECT_EQ(engine.Frame().Size(), 13);
}

// ---- Sending

class LightReportSenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim.device->PlugCable();
    // The cable endpoint opens before every test, and the frame has the headset's 13 lights.
    ASSERT_TRUE(endpoint.Open(sim.PathOf(*sim.device->CableId()), true, true, true, false));
    frame.Resize(13);
  }
  uint64_t Received() const { return sim.firmware->HeadsetLightState().reportCount; }
  // Each call builds the reports from the current frame and returns how many the sender actually
  // sent.
  int Send() { return sender.Send(endpoint, hs::BuildFrameReports(frame)); }

  koru::test::SimulatedChannel sim{SimModel::Headset};
  CHidDevice endpoint;
  CLightFrame frame;
  hs::CLightReportSender sender;
};

TEST_F(LightReportSenderTest, AStillFrameGoesOnceAndAChangeOnlyInTheReportsItTouches) {
  frame.Fill({255, 0, 0, 255});
  // A first frame sends all 12 reports, and the firmware shows red 247 on every light of both
  // controllers.
  EXPECT_EQ(Send(), 12);
  EXPECT_EQ(Received(), 12u);
  const auto state = sim.firmware->HeadsetLightState();
  for (int controller = 0; controller < 2; ++controller)
    for (int light = 0; light < 13; ++light)
      EXPECT_EQ(state.colour[controller][light], (std::array<uint8_t, 3>{247, 0, 0})) << light;
  ASSERT_EQ(state.recent.size(), 12u);
  const FrameReports built = hs::BuildFrameReports(frame);
  for (size_t r = 0; r < 12; ++r) EXPECT_EQ(state.recent[r], built[r]) << "in order, byte for byte: " << r;

  // Unchanged frames send nothing, and the firmware's count stays at 12.
  for (int still = 0; still < 5; ++still) EXPECT_EQ(Send(), 0);
  EXPECT_EQ(Received(), 12u);

  // Light 9's green: the upper green block of both controllers.
  frame.Set(9, {255, 128, 0, 255});
  // Light 9's green of 128 arrives as 127.
  EXPECT_EQ(Send(), 2);
  const auto after = sim.firmware->HeadsetLightState();
  ASSERT_EQ(after.recent.size(), 14u);
  EXPECT_EQ(after.recent[12][2], 0xAE);
  EXPECT_EQ(after.recent[13][2], 0xAE);
  EXPECT_EQ(after.colour[1][9][1], 127);

  // Light 6's blue: the lower blue block and, through the repeated value, the upper one.
  frame.Set(6, {255, 0, 64, 255});
  EXPECT_EQ(Send(), 4);
}

TEST_F(LightReportSenderTest, AfterForgettingOrAFailureTheReportsGoAgain) {
  frame.Fill({0, 0, 255, 128});
  EXPECT_EQ(Send(), 12);
  // Forget drops the sender's memory of what it sent, so an unchanged frame goes out in full
  // again.
  sender.Forget();
  EXPECT_EQ(Send(), 12);

  // While the endpoint is closed nothing is sent. After reopening, all 12 reports go out, and
  // green 255 at level 128 arrives as 127.
  endpoint.Close();
  frame.Fill({40, 255, 0, 128});
  EXPECT_EQ(Send(), 0) << "nothing reaches a closed endpoint";
  ASSERT_TRUE(endpoint.Open(sim.PathOf(*sim.device->CableId()), true, true, true, false));
  EXPECT_EQ(Send(), 12) << "what failed is sent with the next frame";
  EXPECT_EQ(sim.firmware->HeadsetLightState().colour[0][0][1], 127);
}

}  // namespace
