/*
 * Tests the ten-band equaliser curve in three ways. CurveGainDb must give each band's gain at its
 * own centre frequency and almost nothing three octaves away. PreGainDb must keep the curve plus
 * pre-gain at or under 0 dB from 20 Hz to 20 kHz, and must be zero when no band boosts.
 * FilterChainArguments must build a filter graph whose target sink name cannot break out of its
 * quotes.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/EqualiserCurve.h"

using namespace koru::audio;

namespace {

// Sets only `band` to `gain` and leaves every other band flat; `band` is used as an index
// unchecked, so it must be in range.
Bands OneBand(int band, int gain) {
  Bands bands{};
  bands[static_cast<size_t>(band)] = gain;
  return bands;
}

TEST(EqualiserCurveTest, ABandActsAtItsOwnFrequency) {
  for (int band = 0; band < kEqualiserBands; ++band) {
    for (const int gain : {-12, 6, 20}) {
      SCOPED_TRACE(std::to_string(band) + " " + std::to_string(gain));
      const double centre = kBandFrequencies[static_cast<size_t>(band)];
      // At its centre frequency a lone band must give its own gain to within 0.05 dB, whether it
      // cuts or boosts.
      EXPECT_NEAR(CurveGainDb(OneBand(band, gain), centre), gain, 0.05);
      // Three octaves away it is nearly flat.
      const double far = band < 5 ? centre * 8 : centre / 8;
      // The lower five bands are checked eight times above their centre and the rest eight times
      // below it; in both cases the lone band must add less than 0.5 dB there.
      EXPECT_LT(std::abs(CurveGainDb(OneBand(band, gain), far)), 0.5);
    }
  }
}

// The pre-gain covers the whole curve, overlaps of neighbouring bands
// included, and costs nothing when the curve only cuts.
TEST(EqualiserCurveTest, ThePreGainKeepsEveryCurveFromClipping) {
  // The factory presets plus two extreme curves: every band at +20, and two neighbouring bands at
  // +20 whose peaks add up between them.
  std::vector<Bands> curves(kFactoryPresets.begin(), kFactoryPresets.end());
  curves.push_back(Bands{20, 20, 20, 20, 20, 20, 20, 20, 20, 20});
  curves.push_back(Bands{0, 0, 0, 20, 20, 0, 0, 0, 0, 0});
  for (const Bands& curve : curves) {
    const double pre = PreGainDb(curve);
    int highest = 0;
    for (const int gain : curve) highest = std::max(highest, gain);
    // The pre-gain must at least cancel the highest single band; for example, a +20 band needs a
    // pre-gain of -19.95 or lower.
    EXPECT_LE(pre, -highest + 0.05);
    // The sweep rises in 1% steps, and ASSERT stops at the first frequency that exceeds 0.01 dB,
    // naming that frequency.
    for (double hz = 20; hz < 20000; hz *= 1.01) ASSERT_LE(CurveGainDb(curve, hz) + pre, 0.01) << hz;
  }
  // The pre-gain for the two +20 neighbours is held to -19.95 or below by the earlier check, and
  // must also stay above -26.
  EXPECT_GT(PreGainDb(Bands{0, 0, 0, 20, 20, 0, 0, 0, 0, 0}), -26) << "two neighbours overlap, but not fully";
  EXPECT_EQ(PreGainDb(OneBand(4, -20)), 0);
  EXPECT_EQ(PreGainDb(Bands{}), 0);
}

TEST(EqualiserCurveTest, TheGraphNamesItsSinkAndTargetSafely) {
  const std::string args = FilterChainArguments(*FactoryPreset(1), "koru_eq", "Headset equaliser", "alsa_output.usb");
  for (const char* part : {"node.name = \"koru_eq\" media.class = Audio/Sink", "node.name = \"koru_eq.output\"",
                           "target.object = \"alsa_output.usb\"", "name = band10 label = bq_peaking",
                           "\"Freq\" = 16000", "\"Gain\" = 5 ", "outputs = [ \"band10:Out\" ]"})
    EXPECT_NE(args.find(part), std::string::npos) << part;
  // A sink name from the server cannot end the string and add keys of its own.
  const std::string hostile = FilterChainArguments(Bands{}, "koru_eq", "Headset equaliser", "x\" media.class = {\n");
  // The quote in the hostile name must come out escaped as \", and the closing quote must follow
  // the brace directly, so the newline does not appear there and the injected media.class stays
  // inside the value.
  EXPECT_NE(hostile.find("target.object = \"x\\\" media.class = {\""), std::string::npos) << hostile;
}

}  // namespace
