#pragma once
// What the audio companion makes of the sound the desktop plays: every block
// (about 30 a second) 25 band levels, 0 for silence up to 2000 for a loud band,
// and 6 bytes whose first three are a colour that follows the sound. Neither
// Qt nor the sound server is needed here, so the tests feed it generated tones.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace koru::audio {

inline constexpr int kLevelBands = 25;
inline constexpr std::int32_t kMaxLevel = 2000;
inline constexpr int kPeakBytes = 6;
inline constexpr int kBlocksPerSecond = 30;
// The band edges run log-spaced from the lowest to the highest frequency.
inline constexpr double kLowestBandHz = 40.0;
inline constexpr double kHighestBandHz = 16000.0;
// A band this far below a full-scale tone (after the tilt below) reads 0.
inline constexpr double kFloorDb = -60.0;
// Music loses energy towards the treble; bands above this frequency gain
// kTiltDbPerOctave per octave (those below lose it), so a song spans the bands.
inline constexpr double kTiltPivotHz = 250.0;
inline constexpr double kTiltDbPerOctave = 3.0;
// A band that goes quiet falls by this much per block (attack is immediate):
// from 2000 to 0 in about half a second, so the lights do not flicker.
inline constexpr std::int32_t kReleasePerBlock = 130;

using BandLevels = std::array<std::int32_t, kLevelBands>;

// The six peak bytes of a block:
//   [0..2] red, green, blue: the mean level of the bass (bands 0-7), middle
//          (8-16) and treble (17-24) bands on 0..255, each scaled by the
//          style's level of that colour (0..9, 9 = full);
//   [3]    loudness: the mean of all 25 levels on 0..255;
//   [4]    the loudest band, 0..24, or 255 in silence;
//   [5]    1 on a beat (the bass rose by at least kBeatRise since the last
//          block), else 0.
using PeakBytes = std::array<std::uint8_t, kPeakBytes>;
inline constexpr std::int32_t kBeatRise = 400;

// The active style: the level of red, green and blue, 0..9 each.
struct StyleLevels {
  int red = 9;
  int green = 9;
  int blue = 9;
  bool operator==(const StyleLevels&) const = default;
};

struct AudioBlock {
  BandLevels levels{};
  PeakBytes peaks{};
};

// One FFT window of mono samples reduced to the 25 band levels, without
// smoothing. Samples are full scale at +-1; anything beyond (or not a number)
// is clipped first, so no input leaves 0..kMaxLevel.
class BandReducer {
 public:
  BandReducer(int sampleRate, int windowSize);
  ~BandReducer();
  BandReducer(const BandReducer&) = delete;
  BandReducer& operator=(const BandReducer&) = delete;

  int WindowSize() const { return windowSize_; }
  // `window` holds exactly WindowSize() samples, oldest first.
  BandLevels Reduce(std::span<const float> window);

 private:
  struct Band {
    int firstBin = 0;
    int lastBin = 0;  // inclusive
    double tiltDb = 0;
  };
  int windowSize_;
  std::vector<Band> bands_;
  std::vector<float> hann_;
  std::vector<float> windowed_;
  struct Fft;
  std::unique_ptr<Fft> fft_;
};

// The colour and the other peak bytes of a block's levels (see PeakBytes);
// `previousBass` is the bass level of the block before, for the beat.
PeakBytes MakePeaks(const BandLevels& levels, const StyleLevels& style, std::int32_t previousBass);
std::int32_t BassLevel(const BandLevels& levels);

// Takes samples as they come in any number, and every 1/30 s hands out a block
// computed over the latest window. Feed runs on one thread (the capture's);
// SetStyle may be called from any other.
class LevelAnalyser {
 public:
  explicit LevelAnalyser(int sampleRate);

  int HopSize() const { return hop_; }
  void SetStyle(const StyleLevels& style);
  StyleLevels Style() const;
  void Feed(std::span<const float> samples, const std::function<void(const AudioBlock&)>& onBlock);

 private:
  BandReducer reducer_;
  int hop_;
  std::vector<float> history_;  // the last WindowSize() samples, a ring
  std::size_t next_ = 0;
  int sinceBlock_ = 0;
  std::vector<float> ordered_;
  BandLevels smoothed_{};
  std::int32_t previousBass_ = 0;
  std::atomic<std::uint32_t> style_;
};

// The copy data the program receives: kind 1 is the 25 levels as
// little-endian 32-bit integers (100 bytes), kind 2 the six peak bytes.
inline constexpr std::int64_t kLevelsCopyDataKind = 1;
inline constexpr std::int64_t kPeaksCopyDataKind = 2;
// The style command the program sends: kind 10, 40 bytes that begin with red,
// green and blue as little-endian 32-bit integers; the rest is reserved.
inline constexpr std::int64_t kStyleCopyDataKind = 10;
inline constexpr std::size_t kStyleCommandBytes = 40;

std::vector<std::uint8_t> EncodeLevels(const BandLevels& levels);
std::vector<std::uint8_t> EncodePeaks(const PeakBytes& peaks);
// Nullopt unless the block is exactly 40 bytes with each level in 0..9.
std::optional<StyleLevels> DecodeStyleCommand(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> EncodeStyleCommand(const StyleLevels& style);

}  // namespace koru::audio
