// The equaliser on a private PipeWire: its filter node in front of the null
// sink that stands in for the headset, its controls following the bands, the
// default output given back when it goes off or its program is killed, and a
// tone through it coming out of the sink's monitor changed as the bands say.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "audio/EqualiserCurve.h"
#include "audio/PipeWireEqualiser.h"
#include "tests/audio_companion/PrivateSoundSession.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WaitUntil.h"

// The test starts the daemons and tools with QProcess while PipeWire's thread
// runs; the children exec at once, so the fork needs no thread checks.
// PipeWire's own libraries are not instrumented: the checker sees their
// buffers handed between threads under their locks as races.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpipewire-0.3.so\nrace:libpipewire-module-*\nrace:libspa-*\n";
}
#endif

namespace koru::audio {
namespace {

constexpr int kStartMs = 20000;
constexpr const char* kHeadsetSink = "koru_test_sink";
const EqualiserTarget kTarget{.alsaCard = std::nullopt, .nodeName = kHeadsetSink};

// What pw-dump tells about the server's objects.
struct Graph {
  Json::Value objects;

  std::optional<int> NodeId(const std::string& name) const {
    for (const Json::Value& o : objects)
      if (o["type"].asString() == "PipeWire:Interface:Node" && o["info"]["props"]["node.name"].asString() == name)
        return o["id"].asInt();
    return std::nullopt;
  }
  // The filter's controls by name.
  std::map<std::string, double> Controls(const std::string& node) const {
    std::map<std::string, double> controls;
    for (const Json::Value& o : objects) {
      if (o["info"]["props"]["node.name"].asString() != node) continue;
      for (const Json::Value& props : o["info"]["params"]["Props"]) {
        const Json::Value& list = props["params"];
        for (Json::ArrayIndex i = 0; i + 1 < list.size(); i += 2)
          if (list[i].isString() && list[i + 1].isNumeric()) controls[list[i].asString()] = list[i + 1].asDouble();
      }
    }
    return controls;
  }
  bool Linked(int from, int to) const {
    for (const Json::Value& o : objects)
      if (o["type"].asString() == "PipeWire:Interface:Link" && o["info"]["output-node-id"].asInt() == from &&
          o["info"]["input-node-id"].asInt() == to)
        return true;
    return false;
  }
  // The configured default output's node name.
  std::string ConfiguredOutput() const {
    for (const Json::Value& o : objects) {
      if (o["type"].asString() != "PipeWire:Interface:Metadata" || o["props"]["metadata.name"].asString() != "default")
        continue;
      for (const Json::Value& entry : o["metadata"])
        if (entry["subject"].asInt() == 0 && entry["key"].asString() == "default.configured.audio.sink")
          return entry["value"]["name"].asString();
    }
    return {};
  }
};

class PwEqualiser : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "pipewire_equaliser_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
    std::string why;
    bool missing = false;
    // The session manager needs a bus; the test's own (dbus-run-session) will do, and
    // keeps Qt's bus thread out of this process.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (((bus == nullptr || *bus == '\0') && !session_.StartBus(&why)) || !session_.StartSoundServer(&why, &missing))
      GTEST_SKIP() << "no private PipeWire: " << why;
    const std::string runtime = session_.Runtime().string();
    runtimeEnv_.emplace("XDG_RUNTIME_DIR", runtime);
    pipewireEnv_.emplace("PIPEWIRE_RUNTIME_DIR", runtime);
    if (!PipeWireEqualiser::HasFilterChainModule()) GTEST_SKIP() << "PipeWire has no filter-chain module";
    stateFile_ = (session_.Runtime() / "equaliser-output.json").string();
  }

  Graph Dump() {
    QProcess dump;
    dump.setProcessEnvironment(session_.Environment());
    dump.start("pw-dump", {});
    Graph graph;
    if (!dump.waitForFinished(kStartMs)) return graph;
    std::istringstream in(dump.readAllStandardOutput().toStdString());
    Json::CharReaderBuilder builder;
    std::string errors;
    Json::parseFromStream(builder, in, &graph.objects, &errors);
    return graph;
  }

  // The monitor of the headset's sink while `tone` plays through the default output: RMS in dB.
  double PlayedLevel(double hz) {
    const std::string tone = session_.WriteTone(hz, 1.5);
    const std::string recorded = (session_.Runtime() / "recorded.raw").string();
    QProcess record, play;
    record.setStandardOutputFile(QString::fromStdString(recorded));
    session_.Start(record, "parec",
                   {"--raw", "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=10",
                    QString("--device=%1.monitor").arg(kHeadsetSink)});
    session_.Start(play, "pacat",
                   {"--raw", "--format=s16le", "--rate=48000", "--channels=1", QString::fromStdString(tone)});
    play.waitForFinished(kStartMs);
    record.terminate();
    record.waitForFinished(kStartMs);
    QFile file(QString::fromStdString(recorded));
    if (!file.open(QIODevice::ReadOnly)) return -200;
    const QByteArray bytes = file.readAll();
    std::vector<double> samples;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
      samples.push_back(static_cast<int16_t>(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8) / 32768.0);
    // The median level of the 40 ms blocks (whole periods of both tones) in the
    // middle half of what was heard:
    // no fades at either end, and a dropout on a loaded machine moves it little.
    size_t first = 0, last = samples.size();
    while (first < last && std::abs(samples[first]) < 0.01) ++first;
    while (last > first && std::abs(samples[last - 1]) < 0.01) --last;
    const size_t quarter = (last - first) / 4;
    constexpr size_t kBlock = 1920;
    std::vector<double> blocks;
    for (size_t at = first + quarter; at + kBlock <= last - quarter; at += kBlock) {
      double sum = 0;
      for (size_t i = at; i < at + kBlock; ++i) sum += samples[i] * samples[i];
      blocks.push_back(10 * std::log10(sum / kBlock + 1e-20));
    }
    if (blocks.empty()) return -200;
    std::nth_element(blocks.begin(), blocks.begin() + std::ptrdiff_t(blocks.size() / 2), blocks.end());
    return blocks[blocks.size() / 2];
  }

  test::PrivateSoundSession session_;
  std::optional<test::ScopedEnv> runtimeEnv_, pipewireEnv_;
  std::string stateFile_;
};

TEST_F(PwEqualiser, FollowsTheBandsInFrontOfTheHeadset) {
  auto equaliser = PipeWireEqualiser::Connect(kTarget, stateFile_);
  ASSERT_NE(equaliser, nullptr);
  const std::string sink = PipeWireEqualiser::SinkName(kTarget);
  const Bands preset = *FactoryPreset(2);
  ASSERT_EQ(equaliser->Enable(preset), AudioResult::Ok);
  EXPECT_TRUE(std::filesystem::exists(stateFile_)) << "the previous output is remembered";

  Graph graph;
  ASSERT_TRUE(test::WaitUntil([&] {
    graph = Dump();
    const auto filter = graph.NodeId(sink + ".output"), headset = graph.NodeId(kHeadsetSink);
    return filter && headset && graph.Linked(*filter, *headset);
  })) << "the filter plays into the headset's sink";
  EXPECT_EQ(graph.ConfiguredOutput(), sink);

  const auto expectCurve = [&](const Bands& bands) {
    std::map<std::string, double> controls;
    EXPECT_TRUE(test::WaitUntil([&] {
      controls = Dump().Controls(sink);
      for (int band = 0; band < kEqualiserBands; ++band)
        if (controls[BandGainControl(band)] != bands[size_t(band)]) return false;
      return std::abs(controls[kPreGainControl] - PreGainDb(bands)) < 1e-3;
    })) << "band 1 "
        << controls[BandGainControl(0)] << ", pre-gain " << controls[kPreGainControl];
    for (int band = 0; band < kEqualiserBands; ++band)
      EXPECT_EQ(controls[BandNode(band) + ":Freq"], kBandFrequencies[size_t(band)]);
  };
  expectCurve(preset);
  // A band and then a whole preset change the running node: it keeps its id.
  const int id = *Dump().NodeId(sink);
  Bands changed = preset;
  changed[3] = -20;
  ASSERT_EQ(equaliser->SetBands(changed), AudioResult::Ok);
  expectCurve(changed);
  ASSERT_EQ(equaliser->SetBands(*FactoryPreset(11)), AudioResult::Ok);
  expectCurve(*FactoryPreset(11));
  EXPECT_EQ(Dump().NodeId(sink), id);

  ASSERT_EQ(equaliser->Disable(), AudioResult::Ok);
  ASSERT_TRUE(test::WaitUntil([&] { return !Dump().NodeId(sink); }));
  EXPECT_EQ(Dump().ConfiguredOutput(), kHeadsetSink);
  EXPECT_FALSE(std::filesystem::exists(stateFile_));
}

TEST_F(PwEqualiser, ChangesAToneAsTheBandsSay) {
#if defined(__SANITIZE_THREAD__)
  // The filter runs in this process: slowed down this much it misses its cycles,
  // and the sound it hands on has gaps. The other cases check its threads.
  GTEST_SKIP() << "the sound is measured in the other builds";
#endif
  auto equaliser = PipeWireEqualiser::Connect(kTarget, stateFile_);
  ASSERT_NE(equaliser, nullptr);
  ASSERT_EQ(equaliser->Enable(Bands{}), AudioResult::Ok);
  const double flat1k = PlayedLevel(1000), flat125 = PlayedLevel(125);
  ASSERT_GT(flat1k, -30) << "the tone reaches the headset's sink";

  // The 1 kHz band cut by 12 dB: that tone drops by as much, one three octaves away does not.
  Bands cut{};
  cut[5] = -12;
  ASSERT_EQ(equaliser->SetBands(cut), AudioResult::Ok);
  EXPECT_NEAR(PlayedLevel(1000) - flat1k, -12, 1.5);
  EXPECT_NEAR(PlayedLevel(125) - flat125, CurveGainDb(cut, 125), 1.0);

  // A boost is met by the pre-gain: the boosted tone stays at its level, the others drop.
  Bands boost{};
  boost[5] = 12;
  ASSERT_EQ(equaliser->SetBands(boost), AudioResult::Ok);
  EXPECT_NEAR(PlayedLevel(1000) - flat1k, CurveGainDb(boost, 1000) + PreGainDb(boost), 1.5);
  EXPECT_NEAR(PlayedLevel(125) - flat125, CurveGainDb(boost, 125) + PreGainDb(boost), 1.5);
}

TEST_F(PwEqualiser, AfterAKillTheNextStartRestoresTheOutput) {
  QProcess holder;
  session_.Start(holder, KORU_EQUALISER_HOLDER, {kHeadsetSink, QString::fromStdString(stateFile_)});
  ASSERT_TRUE(holder.waitForReadyRead(kStartMs));
  ASSERT_EQ(holder.readLine().trimmed(), "on");
  const std::string sink = PipeWireEqualiser::SinkName(kTarget);
  ASSERT_EQ(Dump().ConfiguredOutput(), sink);

  holder.kill();
  holder.waitForFinished(kStartMs);
  // The node went with the connection.
  ASSERT_TRUE(test::WaitUntil([&] { return !Dump().NodeId(sink); }));
  ASSERT_TRUE(std::filesystem::exists(stateFile_));

  auto next = PipeWireEqualiser::Connect(kTarget, stateFile_);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(test::WaitUntil([&] { return Dump().ConfiguredOutput() == kHeadsetSink; }));
  EXPECT_FALSE(std::filesystem::exists(stateFile_));
}

TEST_F(PwEqualiser, StaysOffWithoutTheHeadsetsSink) {
  auto equaliser = PipeWireEqualiser::Connect({.alsaCard = 7, .nodeName = {}}, stateFile_);
  ASSERT_NE(equaliser, nullptr);
  EXPECT_EQ(equaliser->Enable(*FactoryPreset(1)), AudioResult::NoDevice);
  EXPECT_EQ(Dump().ConfiguredOutput(), kHeadsetSink);
  EXPECT_FALSE(std::filesystem::exists(stateFile_));
}

}  // namespace
}  // namespace koru::audio
