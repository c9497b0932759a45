// The companion program on a private session bus, talking to a stand-in for
// the program: with its generated signal, and against a private PipeWire with
// its PulseAudio service that plays generated tones into a null sink.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "audio/companion/AudioRecordCompanion.h"
#include "audio/companion/levels/AudioLevels.h"
#include "platform/RegisteredMessages.h"
#include "platform/qt/MessageClient.h"
#include "platform/qt/MessageService.h"
#include "tests/audio_companion/PrivateSoundSession.h"
#include "tests/support/WaitUntil.h"

namespace koru::audio {
namespace {

// Upper bound in milliseconds (20 s) on waiting for a terminated companion or tone player to
// finish.
constexpr int kStartMs = 20000;

// The QCoreApplication is built on the first call and never deleted. Its argc and argv are static
// because Qt requires them to outlive the application object.
QCoreApplication& Qt() {
  static int argc = 1;
  static char name[] = "audio_companion_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* application = new QCoreApplication(argc, argv);
  return *application;
}

bool WaitWithEvents(const std::function<bool()>& condition) {
  return test::WaitUntil(condition, test::kWaitLimit,
                         [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

// Reads each band as a 4-byte little-endian integer, so a 100-byte message fills up to 25 bands
// and any band with no bytes stays 0. For example, the bytes 10 27 00 00 (hex) give 0x2710 =
// 10000. The top byte is widened to unsigned before the 24-bit shift so that a value of 0x80 or
// more does not overflow int.
BandLevels DecodeLevels(const std::vector<std::uint8_t>& data) {
  BandLevels levels{};
  for (std::size_t band = 0; band < levels.size() && band * 4 + 3 < data.size(); ++band)
    levels[band] = std::int32_t(data[band * 4] | data[band * 4 + 1] << 8 | data[band * 4 + 2] << 16 |
                                std::uint32_t(data[band * 4 + 3]) << 24);
  return levels;
}

// Places a frequency on a logarithmic scale between kLowestBandHz and kHighestBandHz and rounds
// down. kLowestBandHz gives 0, and kHighestBandHz gives kLevelBands, one past the last band.
int BandOf(double hz) {
  return int(std::floor(kLevelBands * std::log(hz / kLowestBandHz) / std::log(kHighestBandHz / kLowestBandHz)));
}

// What reaches the stand-in program.
struct Received : IExternalMessageSink {
  // Stores levels and peaks in arrival order. Any copy-data message is answered with 1, and every
  // other message name with 0.
  std::int64_t OnExternalMessage(const ExternalMessage& external) override {
    const BusMessage& m = external.message;
    if (m.name != kCopyDataMessage) return 0;
    if (m.lParam == kLevelsCopyDataKind) {
      EXPECT_EQ(m.data.size(), 100u);
      levels.push_back(DecodeLevels(m.data));
    } else if (m.lParam == kPeaksCopyDataKind) {
      EXPECT_EQ(m.data.size(), 6u);
      // The EXPECT above does not stop the test, so this check keeps a short message from being
      // read past its end.
      if (m.data.size() == 6) peaks.push_back({m.data[0], m.data[1], m.data[2], m.data[3], m.data[4], m.data[5]});
    }
    return 1;
  }
  std::vector<BandLevels> levels;
  std::vector<PeakBytes> peaks;
};

// A private session with the stand-in program on its bus.
class CompanionRun : public ::testing::Test {
 protected:
  // The application object has to exist before the session opens its D-Bus connection. Machines
  // without dbus-daemon skip these tests.
  void SetUp() override {
    Qt();
    std::string why;
    if (!session_.StartBus(&why)) GTEST_SKIP() << why;
  }

  void TearDown() override {
    if (companion_.state() != QProcess::NotRunning) {
      companion_.terminate();
      companion_.waitForFinished(kStartMs);
    }
    program_.reset();
  }

  // The sink is attached only after the endpoint is published and its name is owned.
  void StartProgram() {
    program_ = std::make_unique<MessageService>(session_.Bus(), ProgramEndpoint(), ProgramMessagePolicy());
    ASSERT_TRUE(program_->Publish());
    ASSERT_EQ(program_->ClaimName(), NameClaim::Owned);
    program_->SetSink(&received_);
  }

  void StartCompanion(QProcess& process, const QStringList& arguments) {
    session_.Start(process, KORU_COMPANION_BINARY, arguments);
    ASSERT_EQ(process.state(), QProcess::Running);
  }

  // Asks the bus daemon whether the companion's well-known name has an owner. This shows that the
  // companion has come up and registered its own service.
  bool CompanionServes() {
    QDBusConnectionInterface* names = session_.Bus().interface();
    return names
        ->isServiceRegistered(QString::fromStdString(CompanionEndpoint(kCompanionClass, kCompanionTitle).busName))
        .value();
  }

  // The tests read an empty result as the bus refusing the message, and a number as the
  // companion's answer.
  std::optional<std::int64_t> Tell(const BusMessage& message) {
    return SendToWindow(session_.Bus(), kCompanionClass, kCompanionTitle, message);
  }
  // A companion command is carried in wParam, with lParam 0 and no data.
  BusMessage Command(std::uint64_t wParam) { return {std::string(kAudioCompanionMessage), wParam, 0, {}}; }

  bool Ends(QProcess& process) {
    return WaitWithEvents([&] { return process.state() == QProcess::NotRunning; });
  }

  test::PrivateSoundSession session_;
  std::unique_ptr<MessageService> program_;
  Received received_;
  QProcess companion_;
};

TEST_F(CompanionRun, SimulatedSoundReachesTheProgramAndTheStyleColoursIt) {
  StartProgram();
  StartCompanion(companion_, {"--simulate"});
  // Ten peak messages show that the simulated source is running. Any levels received by then must
  // lie between 0 and kMaxLevel.
  ASSERT_TRUE(WaitWithEvents([&] { return received_.peaks.size() >= 10; }));
  for (const BandLevels& levels : received_.levels)
    for (std::int32_t level : levels) ASSERT_TRUE(level >= 0 && level <= kMaxLevel);
  ASSERT_TRUE(WaitWithEvents([&] {
    return std::any_of(received_.peaks.begin(), received_.peaks.end(), [](const PeakBytes& p) { return p[0] > 0; });
  })) << "the beat colours red";

  // Red and blue off: only green is left, and weak.
  std::vector<std::uint8_t> style = EncodeStyleCommand({0, 1, 0});
  // An answer of 1 means the companion accepted the style.
  ASSERT_EQ(Tell({std::string(kCopyDataMessage), 0, kStyleCopyDataKind, style}), 1);
  // Repeated peak bytes are not sent again; the levels come with every block.
  const std::size_t from = received_.peaks.size() + 2, levelsFrom = received_.levels.size();
  ASSERT_TRUE(
      WaitWithEvents([&] { return received_.levels.size() >= levelsFrom + 30 && received_.peaks.size() >= from + 5; }));
  for (std::size_t i = from; i < received_.peaks.size(); ++i) {
    EXPECT_EQ(received_.peaks[i][0], 0);
    // A weak green stays at or below 255 / 9 = 28 under integer division.
    EXPECT_LE(received_.peaks[i][1], 255 / 9);
    EXPECT_EQ(received_.peaks[i][2], 0);
  }

  // Malformed styles change nothing: refused by the bus or by the companion.
  style.push_back(0);
  EXPECT_FALSE(Tell({std::string(kCopyDataMessage), 0, kStyleCopyDataKind, style}));
  style.resize(12);
  EXPECT_EQ(Tell({std::string(kCopyDataMessage), 0, kStyleCopyDataKind, style}), 0);
  EXPECT_EQ(Tell({std::string(kCopyDataMessage), 0, kStyleCopyDataKind, EncodeStyleCommand({0, 1, 0})}), 1);
}

TEST_F(CompanionRun, TheStopCommandsEndItCleanlyAfterASilentBlock) {
  StartProgram();
  StartCompanion(companion_, {"--simulate"});
  ASSERT_TRUE(WaitWithEvents([&] { return received_.levels.size() >= 5; }));
  ASSERT_EQ(Tell(Command(kStopCapture)), 1);
  ASSERT_EQ(Tell(Command(kDarken)), 1);
  // Any wParam that is not a known command gets the answer 0.
  EXPECT_EQ(Tell(Command(3)), 0) << "not a command";
  ASSERT_EQ(Tell(Command(kQuit)), 1);
  ASSERT_TRUE(Ends(companion_));
  EXPECT_EQ(companion_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(companion_.exitCode(), kEndedNormally);
  // Delivers any messages still queued from the companion before its last level block and peak are
  // checked.
  QCoreApplication::processEvents();
  ASSERT_FALSE(received_.levels.empty());
  // After the stop commands the final block is all zeros, and the final peak bytes are exactly
  // those shown.
  EXPECT_EQ(received_.levels.back(), BandLevels{});
  EXPECT_EQ(received_.peaks.back(), (PeakBytes{0, 0, 0, 0, 255, 0}));
}

TEST_F(CompanionRun, ItEndsWhenTheProgramGoes) {
  StartProgram();
  StartCompanion(companion_, {"--simulate"});
  ASSERT_TRUE(WaitWithEvents([&] { return !received_.levels.empty(); }));
  program_.reset();
  ASSERT_TRUE(Ends(companion_));
  EXPECT_EQ(companion_.exitCode(), kEndedNormally);
}

TEST_F(CompanionRun, ItRunsOnlyBesideTheProgramAndOnlyOnce) {
  StartCompanion(companion_, {"--simulate"});
  ASSERT_TRUE(Ends(companion_));
  EXPECT_EQ(companion_.exitCode(), kCannotStart) << "no program on the bus";

  StartProgram();
  StartCompanion(companion_, {"--simulate"});
  // The second instance is started only once the first one owns its name, so it has something to
  // collide with.
  ASSERT_TRUE(WaitWithEvents([&] { return CompanionServes(); }));
  QProcess second;
  StartCompanion(second, {"--simulate"});
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second.exitCode(), kCannotStart);
  EXPECT_EQ(companion_.state(), QProcess::Running);
}

TEST_F(CompanionRun, WithoutASoundServerItEndsWithThree) {
  StartProgram();
  // Without --simulate the companion needs a sound server, and this fixture starts none.
  StartCompanion(companion_, {});
  ASSERT_TRUE(Ends(companion_));
  EXPECT_EQ(companion_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(companion_.exitCode(), kSourceFailed);
}

// The session with its sound server, and pacat to play into it.
class SoundServerRun : public CompanionRun {
 protected:
  void SetUp() override {
    CompanionRun::SetUp();
    // Does nothing more when the base SetUp skipped or failed. Missing tools skip the test, but
    // tools that fail to come up fail it.
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why;
    bool missing = false;
    if (!session_.StartSoundServer(&why, &missing)) {
      if (missing) GTEST_SKIP() << why;
      FAIL() << why;
    }
  }

  // Plays a tone for a few seconds into the default output; again when the
  // server turned the connection away (it may still be settling the new sink).
  void Play(QProcess& player, const std::string& file) {
    // Does nothing while the player is still running. Called on every poll, it restarts pacat once
    // the earlier run has ended, whether that run finished or was turned away. The format
    // arguments match WriteTone's output.
    if (player.state() != QProcess::NotRunning) return;
    session_.Start(player, "pacat",
                   {"--playback", "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=20",
                    QString::fromStdString(file)});
  }

  // Whether a block arrived since `from` whose loudest band is that of the tone.
  bool Heard(double hz, std::size_t from) {
    // A block counts when its loudest band is within one band of the tone's band and that band is
    // above 1000.
    const int band = BandOf(hz);
    for (std::size_t i = from; i < received_.levels.size(); ++i) {
      const BandLevels& levels = received_.levels[i];
      const int loudest = int(std::max_element(levels.begin(), levels.end()) - levels.begin());
      if (std::abs(loudest - band) <= 1 && levels[loudest] > 1000) return true;
    }
    return false;
  }
};

TEST_F(SoundServerRun, TonesPlayedOnTheDesktopLightTheirBands) {
  StartProgram();
  StartCompanion(companion_, {});
  ASSERT_TRUE(WaitWithEvents([&] { return CompanionServes(); }));

  // Each tone checks only the blocks that arrived after it started.
  for (double hz : {100.0, 5000.0}) {
    const std::size_t from = received_.levels.size();
    const std::string tone = session_.WriteTone(hz, 4);
    ASSERT_FALSE(tone.empty());
    QProcess player;
    EXPECT_TRUE(WaitWithEvents([&] {
      Play(player, tone);
      return Heard(hz, from);
    })) << hz
        << " Hz";
    // Stops the player whether or not the tone was heard, so that the next tone plays alone.
    player.terminate();
    player.waitForFinished(kStartMs);
  }
  const int low = BandOf(100), high = BandOf(5000);
  // Sound and silence alike come as blocks; the high band was dark under the low tone.
  const auto lowBlock = std::find_if(received_.levels.begin(), received_.levels.end(),
                                     [&](const BandLevels& l) { return l[low] > 1000; });
  ASSERT_NE(lowBlock, received_.levels.end());
  EXPECT_EQ((*lowBlock)[high], 0);

  // The capture is stopped before quitting, and the exit code shows that the companion ended
  // normally.
  ASSERT_EQ(Tell(Command(kStopCapture)), 1);
  ASSERT_EQ(Tell(Command(kQuit)), 1);
  ASSERT_TRUE(Ends(companion_));
  EXPECT_EQ(companion_.exitCode(), kEndedNormally);
}

}  // namespace
}  // namespace koru::audio
