#pragma once
// The equaliser as sound processing: ten peaking biquads (the cookbook
// design, the same the sound server's filter chain uses) at kBandFrequencies,
// one octave wide, behind a pre-gain (a high shelf at 0 Hz: a plain gain in
// dB) that keeps the curve's loudest point at
// or below 0 dB so that a full-scale signal cannot clip. No dependencies: the
// PipeWire node takes its numbers from here, and tests check them directly.
#include <string>

#include "audio/EqualiserPresets.h"

namespace koru::audio {

// One octave per band.
inline constexpr double kBandQ = 1.41421356237;
inline constexpr double kEqualiserRate = 48000;

// The curve's gain in dB at `hz` for a sample rate (pre-gain not included).
double CurveGainDb(const Bands& bands, double hz, double rate = kEqualiserRate);
// The highest gain of the curve over the audible range, at least 0 dB.
double CurvePeakDb(const Bands& bands, double rate = kEqualiserRate);
// The pre-gain in dB (<= 0) that puts the curve's peak at 0 dB.
double PreGainDb(const Bands& bands, double rate = kEqualiserRate);

// Names of the filter chain's nodes and their controls.
std::string BandNode(int band);  // "band1".."band10"
inline constexpr const char* kPreGainNode = "pregain";
inline constexpr const char* kPreGainControl = "pregain:Gain";
std::string BandGainControl(int band);  // "band1:Gain"

// The filter chain module's arguments (SPA JSON): the graph with these bands,
// a virtual sink `sinkName` whose output stream plays into `targetSink`.
std::string FilterChainArguments(const Bands& bands, const std::string& sinkName, const std::string& description,
                                 const std::string& targetSink);

}  // namespace koru::audio
