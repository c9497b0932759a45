/*
 * Turns mono samples into blocks of 25 smoothed band levels and six peak bytes, and packs levels,
 * peaks and style commands into byte blocks. LevelAnalyser keeps the latest window in a ring, and
 * every hop_ samples it lines the ring up oldest first. BandReducer applies a Hann window to it,
 * takes a real FFT and sums each band's bin power into dB against a full-scale tone. Feed then
 * smooths those levels and MakePeaks derives the colour, loudness and beat bytes. The style is
 * packed into one atomic word, so SetStyle can change it while Feed runs.
 */
#include "audio/companion/levels/AudioLevels.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace koru::audio {
namespace {

// The sum of a Hann window's squared spectrum over a tone's main lobe is 1.5
// times that of its peak bin; with this a full-scale tone reads 0 dB.
constexpr double kHannLobePower = 1.5;

float Clipped(float sample) {
  // Not-a-number and infinities become silence rather than a clipped extreme.
  if (!std::isfinite(sample)) return 0.0f;
  return std::clamp(sample, -1.0f, 1.0f);
}

std::int32_t Mean(const BandLevels& levels, int first, int last) {
  std::int64_t sum = 0;
  for (int band = first; band <= last; ++band) sum += levels[band];
  // Truncating integer mean: eight bands summing to 2999 give 374.
  return std::int32_t(sum / (last - first + 1));
}

std::uint8_t ToByte(std::int32_t level, int styleLevel) {
  // Integer steps from left to right: level 1000 gives 1000 * 255 / 2000 = 127, and a style level
  // of 4 then gives 127 * 4 / 9 = 56.
  return std::uint8_t(std::clamp(level, 0, kMaxLevel) * 255 / kMaxLevel * std::clamp(styleLevel, 0, 9) / 9);
}

std::uint32_t PackStyle(const StyleLevels& style) {
  const auto level = [](int value) { return std::uint32_t(std::clamp(value, 0, 9)); };
  // One byte per colour in bits 0-7, 8-15 and 16-23, each clamped to 0..9 first, so UnpackStyle
  // only ever gets levels in range.
  return level(style.red) | level(style.green) << 8 | level(style.blue) << 16;
}

StyleLevels UnpackStyle(std::uint32_t packed) {
  return {int(packed & 0xFF), int(packed >> 8 & 0xFF), int(packed >> 16 & 0xFF)};
}

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

std::int32_t WordAt(std::span<const std::uint8_t> data, std::size_t word) {
  std::uint32_t value = 0;
  // Reads the word-th little-endian 32-bit word. A set top bit comes back as a negative number.
  for (int i = 0; i < 4; ++i) value |= std::uint32_t(data[word * 4 + i]) << (8 * i);
  return std::int32_t(value);
}

}  // namespace

struct BandReducer::Fft {
  // Forward real transform (inverse flag 0); size points give size / 2 + 1 bins, from DC through
  // Nyquist.
  explicit Fft(int size) : config(kiss_fftr_alloc(size, 0, nullptr, nullptr)), spectrum(size / 2 + 1) {
    if (config == nullptr) throw std::bad_alloc();
  }
  ~Fft() { kiss_fftr_free(config); }
  kiss_fftr_cfg config;
  std::vector<kiss_fft_cpx> spectrum;
};

BandReducer::BandReducer(int sampleRate, int windowSize)
    : windowSize_(windowSize), hann_(windowSize), windowed_(windowSize), fft_(std::make_unique<Fft>(windowSize)) {
  if (sampleRate <= 0 || windowSize < 64 || windowSize % 2 != 0)
    throw std::invalid_argument("BandReducer: bad sample rate or window size");
  for (int i = 0; i < windowSize; ++i) hann_[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / windowSize));
  const double binHz = double(sampleRate) / windowSize;
  // The DC bin 0 and the Nyquist bin windowSize / 2 are never part of a band.
  const int lastUsableBin = windowSize / 2 - 1;
  const double ratio = kHighestBandHz / kLowestBandHz;
  for (int band = 0; band < kLevelBands; ++band) {
    // Every band spans the same frequency ratio, 400^(1/25), about 1.271.
    const double low = kLowestBandHz * std::pow(ratio, double(band) / kLevelBands);
    const double high = kLowestBandHz * std::pow(ratio, double(band + 1) / kLevelBands);
    const double centre = std::sqrt(low * high);
    Band b;
    // At 48000 Hz and 2048 points a bin is 23.4375 Hz. Band 0 (40 to 50.8 Hz) gets bins 2 to
    // ceil(2.17) - 1 = 2. Band 1 (50.8 to 64.6 Hz) gets first 3 and last 2, so it falls back to
    // lround(57.3 / 23.4375) = 2.
    b.firstBin = std::clamp(int(std::ceil(low / binHz)), 1, lastUsableBin);
    b.lastBin = std::clamp(int(std::ceil(high / binHz)) - 1, 1, lastUsableBin);
    // A band narrower than a bin takes the bin nearest its centre.
    if (b.lastBin < b.firstBin) b.firstBin = b.lastBin = std::clamp(int(std::lround(centre / binHz)), 1, lastUsableBin);
    // Signed tilt: band 0's centre, 45.1 Hz, lies 2.47 octaves below 250 Hz and so loses 7.4 dB.
    b.tiltDb = kTiltDbPerOctave * std::log2(centre / kTiltPivotHz);
    bands_.push_back(b);
  }
}

BandReducer::~BandReducer() = default;

BandLevels BandReducer::Reduce(std::span<const float> window) {
  BandLevels levels{};
  // A window of the wrong length yields all-zero levels.
  if (int(window.size()) != windowSize_) return levels;
  for (int i = 0; i < windowSize_; ++i) windowed_[i] = Clipped(window[i]) * hann_[i];
  kiss_fftr(fft_->config, windowed_.data(), fft_->spectrum.data());
  // A full-scale tone's peak bin has the magnitude windowSize / 4.
  const double fullScale = double(windowSize_) / 4.0;
  const double fullScalePower = fullScale * fullScale * kHannLobePower;
  for (int band = 0; band < kLevelBands; ++band) {
    const Band& b = bands_[band];
    double power = 0;
    for (int bin = b.firstBin; bin <= b.lastBin; ++bin) {
      const kiss_fft_cpx& x = fft_->spectrum[bin];
      power += double(x.r) * x.r + double(x.i) * x.i;
    }
    // Written this way it also skips NaN, and a band without power keeps level 0 instead of taking
    // log10 of zero.
    if (!(power > 0)) continue;
    const double db = 10.0 * std::log10(power / fullScalePower) + b.tiltDb;
    // Maps kFloorDb..0 dB onto 0..kMaxLevel. For example, -30 dB gives (-30 + 60) / 60 * 2000 =
    // 1000, and anything above full scale clamps to 2000.
    const double scaled = (db - kFloorDb) / -kFloorDb * kMaxLevel;
    levels[band] = std::int32_t(std::clamp(scaled, 0.0, double(kMaxLevel)));
  }
  return levels;
}

std::int32_t BassLevel(const BandLevels& levels) { return Mean(levels, 0, 7); }

PeakBytes MakePeaks(const BandLevels& levels, const StyleLevels& style, std::int32_t previousBass) {
  PeakBytes peaks{};
  const std::int32_t bass = BassLevel(levels);
  peaks[0] = ToByte(bass, style.red);
  peaks[1] = ToByte(Mean(levels, 8, 16), style.green);
  peaks[2] = ToByte(Mean(levels, 17, 24), style.blue);
  peaks[3] = ToByte(Mean(levels, 0, kLevelBands - 1), 9);
  const auto loudest = std::max_element(levels.begin(), levels.end());
  // Among equal bands, max_element picks the lowest-numbered one; levels that are all zero give
  // 255.
  peaks[4] = *loudest > 0 ? std::uint8_t(loudest - levels.begin()) : 255;
  // Only a rise counts: 300 to 700 is a beat, 700 to 300 is not.
  peaks[5] = bass - previousBass >= kBeatRise ? 1 : 0;
  return peaks;
}

namespace {
int WindowFor(int sampleRate) { return sampleRate >= 32000 ? 2048 : 1024; }
}  // namespace

// At 48000 Hz hop_ is 48000 / 30 = 1600 samples, so successive 2048-sample windows share 448
// samples. The history starts zeroed, so the first blocks include that silence.
LevelAnalyser::LevelAnalyser(int sampleRate)
    : reducer_(sampleRate, WindowFor(sampleRate)),
      hop_(std::max(1, sampleRate / kBlocksPerSecond)),
      history_(reducer_.WindowSize(), 0.0f),
      ordered_(reducer_.WindowSize()),
      style_(PackStyle(StyleLevels{})) {}

// The three levels travel in one word, so Feed never sees half of an old style and half of a new
// one.
void LevelAnalyser::SetStyle(const StyleLevels& style) { style_.store(PackStyle(style), std::memory_order_relaxed); }

StyleLevels LevelAnalyser::Style() const { return UnpackStyle(style_.load(std::memory_order_relaxed)); }

void LevelAnalyser::Feed(std::span<const float> samples, const std::function<void(const AudioBlock&)>& onBlock) {
  const std::size_t size = history_.size();
  for (float sample : samples) {
    history_[next_] = sample;
    next_ = (next_ + 1) % size;
    if (++sinceBlock_ < hop_) continue;
    sinceBlock_ = 0;
    // Unrolls the ring: the samples from next_ to the end are the oldest and go first.
    std::copy(history_.begin() + std::ptrdiff_t(next_), history_.end(), ordered_.begin());
    std::copy(history_.begin(), history_.begin() + std::ptrdiff_t(next_),
              ordered_.begin() + std::ptrdiff_t(size - next_));
    const BandLevels fresh = reducer_.Reduce(ordered_);
    for (int band = 0; band < kLevelBands; ++band)
      smoothed_[band] = std::max(fresh[band], std::max(0, smoothed_[band] - kReleasePerBlock));
    AudioBlock block;
    block.levels = smoothed_;
    // previousBass_ is updated only after MakePeaks, which compares against the bass of the block
    // before.
    block.peaks = MakePeaks(smoothed_, Style(), previousBass_);
    previousBass_ = BassLevel(smoothed_);
    onBlock(block);
  }
}

std::vector<std::uint8_t> EncodeLevels(const BandLevels& levels) {
  std::vector<std::uint8_t> out;
  out.reserve(levels.size() * 4);
  // Each level becomes 4 little-endian bytes, 100 bytes for the 25 bands.
  for (std::int32_t level : levels) PutWord(out, std::uint32_t(std::clamp(level, 0, kMaxLevel)));
  return out;
}

std::vector<std::uint8_t> EncodePeaks(const PeakBytes& peaks) { return {peaks.begin(), peaks.end()}; }

std::optional<StyleLevels> DecodeStyleCommand(std::span<const std::uint8_t> data) {
  if (data.size() != kStyleCommandBytes) return std::nullopt;
  // Words with the top bit set read as negative here and are rejected along with values above 9.
  const std::int32_t red = WordAt(data, 0), green = WordAt(data, 1), blue = WordAt(data, 2);
  for (std::int32_t level : {red, green, blue})
    if (level < 0 || level > 9) return std::nullopt;
  return StyleLevels{red, green, blue};
}

std::vector<std::uint8_t> EncodeStyleCommand(const StyleLevels& style) {
  std::vector<std::uint8_t> out;
  for (int level : {style.red, style.green, style.blue}) PutWord(out, std::uint32_t(level));
  // The three words fill 12 bytes; zero padding brings the block up to 40.
  out.resize(kStyleCommandBytes, 0);
  return out;
}

}  // namespace koru::audio
