/*
 * Computes the equaliser's frequency response from the ten band gains and builds the PipeWire
 * filter-chain arguments that realise it. CurveGainDb sums the dB magnitude of each band's peaking
 * biquad, CurvePeakDb scans that sum over the audible range, and PreGainDb negates the peak.
 * FilterChainArguments writes a pregain node carrying that gain, followed by ten band nodes linked
 * in series. Those nodes use the same centre frequencies, Q and gains that the curve functions
 * evaluate.
 */
#include "audio/EqualiserCurve.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

namespace koru::audio {

namespace {

// The magnitude in dB of one peaking biquad at `hz`.
double PeakingGainDb(double centre, double gainDb, double hz, double rate) {
  // A band at 0 dB, or a centre at 0 Hz or at or above half the rate, contributes nothing to the
  // sum.
  if (gainDb == 0 || centre <= 0 || centre >= rate / 2) return 0;
  // A is the square root of the linear gain; at the centre the numerator over the denominator
  // works out to A squared, so the curve reaches exactly gainDb there.
  const double a = std::pow(10.0, gainDb / 40);
  const double w0 = 2 * std::numbers::pi * centre / rate;
  const double alpha = std::sin(w0) / (2 * kBandQ);
  const double c = std::cos(w0);
  const double b0 = 1 + alpha * a, b1 = -2 * c, b2 = 1 - alpha * a;
  const double a0 = 1 + alpha / a, a1 = -2 * c, a2 = 1 - alpha / a;
  // z1 is e^(-jω) for the evaluated frequency, so the ratio of the two polynomials in z1 is the
  // filter's complex response at hz.
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
  const std::complex<double> z2 = z1 * z1;
  const double magnitude = std::abs((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2));
  return 20 * std::log10(magnitude);
}

std::string Number(double value) {
  char text[32];
  // %.6g keeps the numbers short in the module text: 31.25 stays "31.25" and kBandQ becomes
  // "1.41421".
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// A JSON string: the names come from the sound server and may hold anything.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // Control characters are dropped rather than escaped; bytes 0x80 and above pass through
    // unchanged.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + '"';
}

}  // namespace

double CurveGainDb(const Bands& bands, double hz, double rate) {
  // The biquads run in series, so their dB magnitudes add: two bands each giving +3 dB at hz give
  // +6 dB.
  double sum = 0;
  for (size_t band = 0; band < bands.size(); ++band)
    sum += PeakingGainDb(kBandFrequencies[band], bands[band], hz, rate);
  return sum;
}

double CurvePeakDb(const Bands& bands, double rate) {
  // Neighbouring bands overlap, so the peak can lie above the highest band
  // and between centres: sample the curve finely (1/48 octave) plus the centres.
  double peak = 0;
  // Starting the peak at 0 keeps the result at or above 0 dB. The scan stops at 20 kHz or just
  // under half the rate: at 48 kHz that limit is 23760 Hz, so 20 kHz applies.
  const double top = std::min(20000.0, rate / 2 * 0.99);
  // Stepping by 2^(1/48) from 20 Hz to 20 kHz takes about 480 samples.
  for (double hz = 20; hz <= top; hz *= std::pow(2.0, 1.0 / 48)) peak = std::max(peak, CurveGainDb(bands, hz, rate));
  // The centres are checked exactly, because the stepped scan need not land on them. Centres at or
  // above half the rate are skipped: 16000 Hz at a 32 kHz rate, for example.
  for (const double hz : kBandFrequencies)
    if (hz < rate / 2) peak = std::max(peak, CurveGainDb(bands, hz, rate));
  return peak;
}

// A curve peaking at +9 dB gets a -9 dB pre-gain; a curve that never rises above 0 dB gets none.
double PreGainDb(const Bands& bands, double rate) { return -CurvePeakDb(bands, rate); }

// Band indices are 0-based and the names are 1-based: band 0 is "band1".
std::string BandNode(int band) { return "band" + std::to_string(band + 1); }
std::string BandGainControl(int band) { return BandNode(band) + ":Gain"; }

std::string FilterChainArguments(const Bands& bands, const std::string& sinkName, const std::string& description,
                                 const std::string& targetSink) {
  // A high shelf at 0 Hz covers the whole spectrum, so it acts as a plain gain. Its value is
  // computed at the default 48 kHz rate.
  std::string nodes =
      "{ type = builtin name = " + std::string(kPreGainNode) +
      " label = bq_highshelf control = { \"Freq\" = 0 \"Q\" = 1 \"Gain\" = " + Number(PreGainDb(bands)) + " } }\n";
  std::string links;
  // previous always names the last output port, so the links run pregain:Out→band1:In, then
  // band1:Out→band2:In, and so on. After the loop it is band10:Out, the graph's output.
  std::string previous = std::string(kPreGainNode) + ":Out";
  for (int band = 0; band < kEqualiserBands; ++band) {
    const auto i = static_cast<size_t>(band);
    nodes += "{ type = builtin name = " + BandNode(band) +
             " label = bq_peaking control = { \"Freq\" = " + Number(kBandFrequencies[i]) +
             " \"Q\" = " + Number(kBandQ) + " \"Gain\" = " + Number(bands[i]) + " } }\n";
    links += "{ output = \"" + previous + "\" input = \"" + BandNode(band) + ":In\" }\n";
    previous = BandNode(band) + ":Out";
  }
  // The graph has one input and one output, behind a stereo sink named sinkName. Its playback
  // stream, sinkName.output, is aimed at targetSink through both target.object and node.target.
  return "{\n"
         "node.description = " +
         Quoted(description) +
         "\n"
         "media.name = " +
         Quoted(description) +
         "\n"
         "filter.graph = {\nnodes = [\n" +
         nodes + "]\nlinks = [\n" + links +
         "]\n"
         "inputs = [ \"" +
         kPreGainNode + ":In\" ]\noutputs = [ \"" + previous +
         "\" ]\n}\n"
         "audio.channels = 2\naudio.position = [ FL FR ]\n"
         "capture.props = { node.name = " +
         Quoted(sinkName) +
         " media.class = Audio/Sink }\n"
         "playback.props = { node.name = " +
         Quoted(sinkName + ".output") +
         " node.passive = true node.dont-reconnect = true stream.dont-remix = true"
         " target.object = " +
         Quoted(targetSink) + " node.target = " + Quoted(targetSink) +
         " }\n"
         "}\n";
}

}  // namespace koru::audio
