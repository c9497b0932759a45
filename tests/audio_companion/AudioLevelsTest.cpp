/*
 * Tests the companion's level analysis. BandReducer turns one window of samples into kLevelBands
 * levels between 0 and kMaxLevel. LevelAnalyser buffers chunks of any size and hands out
 * kBlocksPerSecond blocks for each second of input. MakePeaks derives colour, loudness,
 * loudest-band and beat bytes from the levels, and the Encode and Decode functions handle the wire
 * form. The helpers make sine tones and find the band a frequency should land in, assuming bands
 * spaced evenly on a logarithmic frequency scale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <vector>

#include "audio/companion/levels/AudioLevels.h"
#include "audio/companion/levels/GeneratedSource.h"
#include "audio/companion/levels/SampleSource.h"

namespace koru::audio {
namespace {

constexpr int kRate = kCaptureRate;
constexpr int kWindow = 2048;

// A sine of `hz` at the given peak amplitude, sampled at kRate, starting at phase zero.
std::vector<float> Tone(double hz, double amplitude, int count = kWindow) {
  std::vector<float> samples(count);
  for (int i = 0; i < count; ++i) samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate));
  return samples;
}

// The band whose range holds the frequency.
int BandOf(double hz) {
  // Takes the fraction of the log distance from kLowestBandHz to kHighestBandHz and scales it by
  // kLevelBands, then floors it; the geometric midpoint of that range lands in band kLevelBands /
  // 2, rounded down.
  return int(std::floor(kLevelBands * std::log(hz / kLowestBandHz) / std::log(kHighestBandHz / kLowestBandHz)));
}

// Ties go to the lowest band, since max_element returns the first maximum.
int Loudest(const BandLevels& levels) { return int(std::max_element(levels.begin(), levels.end()) - levels.begin()); }

// Both first and last are included.
std::int32_t MaxOf(const BandLevels& levels, int first, int last) {
  return *std::max_element(levels.begin() + first, levels.begin() + last + 1);
}

TEST(BandReducer, ATonelightsItsOwnBandAndLeavesTheFarOnesDark) {
  struct Case {
    double hz;
    int darkFirst, darkLast;  // bands that must stay dark
  };
  // Each case is a tone and an inclusive range of bands, away from the tone, that must read
  // exactly zero.
  const Case cases[] = {{100, 12, 24}, {440, 0, 2}, {5000, 0, 14}, {12000, 0, 16}};
  BandReducer reducer(kRate, kWindow);
  for (const Case& c : cases) {
    const BandLevels levels = reducer.Reduce(Tone(c.hz, 0.5));
    // Allowed to be off by one band, for a tone that falls near a band edge.
    EXPECT_NEAR(Loudest(levels), BandOf(c.hz), 1) << c.hz << " Hz";
    EXPECT_GT(levels[Loudest(levels)], 1500) << c.hz << " Hz";
    EXPECT_EQ(MaxOf(levels, c.darkFirst, c.darkLast), 0) << c.hz << " Hz";
  }
}

TEST(BandReducer, LouderSoundsGiveHigherLevelsAndSilenceGivesZeros) {
  BandReducer reducer(kRate, kWindow);
  const int band = BandOf(1000);
  std::int32_t previous = -1;
  for (double db : {-70.0, -50.0, -30.0, -10.0}) {
    // The amplitude is 10^(dB/20), so -10 dB is about 0.316 and -70 dB about 0.000316; each 20 dB
    // step must give a strictly higher level.
    const std::int32_t level = reducer.Reduce(Tone(1000, std::pow(10.0, db / 20)))[band];
    EXPECT_GT(level, previous) << db << " dB";
    previous = level;
  }
  // Silence gives all zeros, and a window one sample short is rejected with zeros instead of being
  // read.
  EXPECT_EQ(reducer.Reduce(std::vector<float>(kWindow, 0.0f)), BandLevels{});
  // A window of the wrong size is not read.
  EXPECT_EQ(reducer.Reduce(Tone(1000, 0.5, kWindow - 1)), BandLevels{});
}

TEST(BandReducer, InputBeyondFullScaleOrNotANumberStaysInRange) {
  BandReducer reducer(kRate, kWindow);
  std::vector<std::vector<float>> inputs;
  std::vector<float> square(kWindow);
  // A square wave of ±40, 48 samples per period, far past full scale 1.0.
  for (int i = 0; i < kWindow; ++i) square[i] = (i / 24) % 2 ? 40.0f : -40.0f;
  inputs.push_back(square);
  std::vector<float> garbage = Tone(3000, 1e9);
  for (int i = 0; i < kWindow; i += 7) garbage[i] = std::numeric_limits<float>::quiet_NaN();
  for (int i = 3; i < kWindow; i += 11) garbage[i] = -std::numeric_limits<float>::infinity();
  inputs.push_back(garbage);
  std::vector<float> noise(kWindow);
  std::uint32_t seed = 1;
  // A linear congruential sequence; the top 24 bits divided by 2^23, minus 1, give samples in [-1,
  // 1).
  for (float& sample : noise) sample = float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1 << 23) - 1.0f;
  inputs.push_back(noise);
  for (const std::vector<float>& input : inputs) {
    const BandLevels levels = reducer.Reduce(input);
    for (std::int32_t level : levels) {
      EXPECT_GE(level, 0);
      EXPECT_LE(level, kMaxLevel);
    }
    // Out-of-range or invalid input is clipped to kMaxLevel rather than rejected, and no level
    // ever leaves 0 to kMaxLevel.
    EXPECT_EQ(MaxOf(levels, 0, kLevelBands - 1), kMaxLevel);
  }
}

TEST(LevelAnalyser, HandsOutThirtyBlocksASecondThatFallAwayWhenTheSoundStops) {
  LevelAnalyser analyser(kRate);
  std::vector<AudioBlock> blocks;
  const auto collect = [&](const AudioBlock& block) { blocks.push_back(block); };
  const std::vector<float> tone = Tone(100, 0.5, kRate);
  // In pieces of odd sizes, as a sound server delivers them.
  for (std::size_t at = 0; at < tone.size(); at += 441)
    analyser.Feed(std::span(tone).subspan(at, std::min<std::size_t>(441, tone.size() - at)), collect);
  // Exactly kBlocksPerSecond blocks for one second of samples, however the input was split up.
  EXPECT_EQ(blocks.size(), std::size_t(kBlocksPerSecond));
  const int band = BandOf(100);
  EXPECT_GT(blocks.back().levels[band], 1500);
  // Peak byte 4 holds the index of the loudest band.
  EXPECT_EQ(blocks.back().peaks[4], band);

  const std::vector<float> silence(kRate, 0.0f);
  blocks.clear();
  analyser.Feed(silence, collect);
  ASSERT_EQ(blocks.size(), std::size_t(kBlocksPerSecond));
  // Not dark at once (no flicker), dark within the second.
  EXPECT_GT(blocks[1].levels[band], 0);
  EXPECT_EQ(blocks.back().levels, BandLevels{});
  // When every band is zero, the loudest-band byte reads 255 and all other peak bytes read 0.
  EXPECT_EQ(blocks.back().peaks, (PeakBytes{0, 0, 0, 0, 255, 0}));
}

TEST(LevelAnalyser, TheGeneratedSignalReachesBassAndTreble) {
  LevelAnalyser analyser(kRate);
  BandLevels highest{};
  std::vector<float> samples(kRate * 4);
  // Four seconds of generated signal; `highest` keeps each band's maximum across all blocks.
  SignalGenerator(kRate).Fill(samples);
  analyser.Feed(samples, [&](const AudioBlock& block) {
    for (int band = 0; band < kLevelBands; ++band) highest[band] = std::max(highest[band], block.levels[band]);
  });
  EXPECT_GT(MaxOf(highest, 0, 3), 1000);
  EXPECT_GT(MaxOf(highest, 20, 24), 1000);
}

TEST(Peaks, TheColourFollowsTheBandsScaledByTheStyle) {
  BandLevels bass{}, treble{}, all{};
  // Bass fills bands 0 to 7 and treble fills bands 17 to the last.
  for (int band = 0; band < 8; ++band) bass[band] = kMaxLevel;
  for (int band = 17; band < kLevelBands; ++band) treble[band] = kMaxLevel;
  all.fill(1000);
  struct Case {
    const char* what;
    BandLevels levels;
    StyleLevels style;
    std::uint8_t red, green, blue;
  };
  // Each colour byte scales with its style level out of 9: 255 × 3 / 9 = 85, 255 × 6 / 9 = 170,
  // and 127 × 1 / 9 = 14 after rounding down.
  const Case cases[] = {
      {"bass, full style", bass, {9, 9, 9}, 255, 0, 0},
      {"bass, red at 3 of 9", bass, {3, 9, 9}, 85, 0, 0},
      {"bass, red off", bass, {0, 9, 9}, 0, 0, 0},
      {"treble", treble, {9, 9, 9}, 0, 0, 255},
      {"treble, blue at 6", treble, {9, 9, 6}, 0, 0, 170},
      {"half everywhere", all, {9, 9, 9}, 127, 127, 127},
      {"half everywhere, green at 1", all, {9, 1, 9}, 127, 14, 127},
  };
  for (const Case& c : cases) {
    const PeakBytes peaks = MakePeaks(c.levels, c.style, 0);
    EXPECT_EQ(peaks[0], c.red) << c.what;
    EXPECT_EQ(peaks[1], c.green) << c.what;
    EXPECT_EQ(peaks[2], c.blue) << c.what;
  }
}

TEST(Peaks, LoudnessLoudestBandAndBeat) {
  BandLevels levels{};
  levels[3] = kMaxLevel;
  levels[20] = 500;
  const PeakBytes rising = MakePeaks(levels, {}, 0);
  // The loudness byte is the level sum divided by kLevelBands, then scaled to 255 of kMaxLevel,
  // all in integer arithmetic.
  EXPECT_EQ(rising[3], (kMaxLevel + 500) / kLevelBands * 255 / kMaxLevel);
  EXPECT_EQ(rising[4], 3);
  EXPECT_EQ(rising[5], 0) << "the bass rose by 250 only";
  levels[2] = kMaxLevel;
  levels[4] = kMaxLevel;
  // With bands 2, 3 and 4 full, the bass has risen enough from the third argument, 0, to count as
  // a beat.
  EXPECT_EQ(MakePeaks(levels, {}, 0)[5], 1);
  EXPECT_EQ(MakePeaks(levels, {}, BassLevel(levels))[5], 0) << "a steady bass is no beat";
}

TEST(CopyData, LevelsAreLittleEndianWordsAndPeaksSixBytes) {
  BandLevels levels{};
  // Each level is a 4-byte little-endian word: 0x0102 becomes 02 01 00 00, and the next word
  // starts with 0x03. Twenty-five words make 100 bytes.
  std::iota(levels.begin(), levels.end(), 0x0102);
  levels[24] = 7000;  // never beyond the range on the wire
  levels[23] = -5;
  const std::vector<std::uint8_t> data = EncodeLevels(levels);
  ASSERT_EQ(data.size(), 100u);
  EXPECT_EQ(data[0], 0x02);
  EXPECT_EQ(data[1], 0x01);
  EXPECT_EQ(data[2], 0);
  EXPECT_EQ(data[3], 0);
  EXPECT_EQ(data[4], 0x03);
  EXPECT_EQ(data[23 * 4], 0);
  // Out-of-range levels are clamped before encoding: 7000 becomes kMaxLevel and -5 becomes 0.
  EXPECT_EQ(data[24 * 4] | data[24 * 4 + 1] << 8, kMaxLevel);
  EXPECT_EQ(EncodePeaks({1, 2, 3, 4, 5, 6}), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(CopyData, AStyleCommandIsTakenOnlyWhenWellFormed) {
  const std::vector<std::uint8_t> good = EncodeStyleCommand({2, 1, 9});
  ASSERT_EQ(good.size(), kStyleCommandBytes);
  EXPECT_EQ(DecodeStyleCommand(good), (StyleLevels{2, 1, 9}));

  struct Bad {
    const char* what;
    std::vector<std::uint8_t> data;
  };
  std::vector<Bad> bad = {{"empty", {}},
                          {"only the three levels", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)},
                          {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
                          {"one byte long", good}};
  bad.back().data.push_back(0);
  std::vector<std::uint8_t> ten = good;
  ten[4] = 10;
  bad.push_back({"green 10", ten});
  std::vector<std::uint8_t> negative = good;
  negative[8 + 3] = 0xFF;
  bad.push_back({"blue negative", negative});
  std::vector<std::uint8_t> high = good;
  high[1] = 1;
  bad.push_back({"red 257", high});
  for (const Bad& b : bad) EXPECT_FALSE(DecodeStyleCommand(b.data)) << b.what;
}

TEST(GeneratedSource, StopsPromptlyAndDeliversNothingAfterwards) {
  GeneratedSource source;
  std::atomic<int> chunks = 0;
  // Counts only non-empty chunks, then waits until at least three have arrived.
  ASSERT_TRUE(source.Start([&](std::span<const float> samples) { chunks += samples.empty() ? 0 : 1; }, {}));
  while (chunks.load() < 3) std::this_thread::yield();
  source.Stop();
  const int seen = chunks.load();
  // A second Stop must be harmless, and no chunk may arrive once the first Stop has returned.
  source.Stop();
  EXPECT_EQ(chunks.load(), seen);
}

}  // namespace
}  // namespace koru::audio
