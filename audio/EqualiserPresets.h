#pragma once
// The factory equaliser curves: presets 1..12, ten band gains in dB each;
// preset 13 is the user's own curve and has no row here.
#include <array>
#include <optional>

#include "audio/IAudioBackend.h"

namespace koru::audio {

using Bands = std::array<int, kEqualiserBands>;

inline constexpr int kFirstPreset = 1;
inline constexpr int kLastFactoryPreset = 12;
inline constexpr int kCustomPreset = 13;

inline constexpr std::array<Bands, kLastFactoryPreset> kFactoryPresets{{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

// The bands' centre frequencies in Hz, an octave apart, lowest first.
inline constexpr std::array<double, kEqualiserBands> kBandFrequencies{31.25, 62.5, 125,  250,  500,
                                                                      1000,  2000, 4000, 8000, 16000};

// The curve of factory preset 1..12; none for 13 and anything else.
inline std::optional<Bands> FactoryPreset(int preset) {
  if (preset < kFirstPreset || preset > kLastFactoryPreset) return std::nullopt;
  return kFactoryPresets[static_cast<size_t>(preset - kFirstPreset)];
}

}  // namespace koru::audio
