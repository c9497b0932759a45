// The companion program on a private session bus, talking to a stand-in for
// the program: with its generated signal, and against a private PipeWire with
// its PulseAudio service that plays generated tones into a null sink.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "audio/companion/AudioRecordCompanion.h"
#include "audio/companion/levels/AudioLevels.h"
#include "platform/RegisteredMessages.h"
#include "platform/qt/MessageClient.h"
#include "platform/qt/MessageService.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace koru::audio {
namespace {

constexpr int kStartMs = 20000;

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

BandLevels DecodeLevels(const std::vector<std::uint8_t>& data) {
  BandLevels levels{};
  for (std::size_t band = 0; band < levels.size() && band * 4 + 3 < data.size(); ++band)
    levels[band] = std::int32_t(data[band * 4] | data[band * 4 + 1] << 8 | data[band * 4 + 2] << 16 |
                                std::uint32_t(data[band * 4 + 3]) << 24);
  return levels;
}

int BandOf(double hz) {
  return int(std::floor(kLevelBands * std::log(hz / kLowestBandHz) / std::log(kHighestBandHz / kLowestBandHz)));
}

// What reaches the stand-in program.
struct Received : IExternalMessageSink {
  std::int64_t OnExternalMessage(const ExternalMessage& external) override {
    const BusMessage& m = external.message;
    if (m.name != kCopyDataMessage) return 0;
    if (m.lParam == kLevelsCopyDataKind) {
      EXPECT_EQ(m.data.size(), 100u);
      levels.push_back(DecodeLevels(m.data));
    } else if (m.lParam == kPeaksCopyDataKind) {
      EXPECT_EQ(m.data.size(), 6u);
      if (m.data.size() == 6) peaks.push_back({m.data[0], m.data[1], m.data[2], m.data[3], m.data[4], m.data[5]});
    }
    return 1;
  }
  std::vector<BandLevels> levels;
  std::vector<PeakBytes> peaks;
};

// A private session bus, the stand-in program on it, and the companion's
// environment (a runtime folder of the test's own).
class CompanionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Qt();
    std::filesystem::permissions(runtime_.Path(), std::filesystem::perms::owner_all);
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!bus_.waitForStarted(kStartMs)) GTEST_SKIP() << "needs dbus-daemon";
    ASSERT_TRUE(bus_.waitForReadyRead(kStartMs));
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    connection_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(address_, QStringLiteral("companion-test-%1").arg(++runs_)));
    ASSERT_TRUE(connection_->isConnected());
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    const QString runtime = QString::fromStdString(runtime_.Path().string());
    for (const char* name :
         {"XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "HOME"})
      environment_.insert(name, runtime);
    environment_.insert("KORU_DEBUG", "1");
  }

  void TearDown() override {
    for (QProcess* process : {&companion_, &pulse_, &session_, &pipewire_}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->terminate();
      if (!process->waitForFinished(kStartMs)) process->kill();
      process->waitForFinished(kStartMs);
    }
    program_.reset();
    if (connection_) QDBusConnection::disconnectFromBus(connection_->name());
    if (bus_.state() != QProcess::NotRunning) {
      bus_.terminate();
      bus_.waitForFinished(kStartMs);
    }
  }

  void StartProgram() {
    program_ = std::make_unique<MessageService>(*connection_, ProgramEndpoint(), ProgramMessagePolicy());
    ASSERT_TRUE(program_->Publish());
    ASSERT_EQ(program_->ClaimName(), NameClaim::Owned);
    program_->SetSink(&received_);
  }

  void StartCompanion(QProcess& process, const QStringList& arguments) {
    process.setProcessEnvironment(environment_);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(KORU_COMPANION_BINARY, arguments);
    ASSERT_TRUE(process.waitForStarted(kStartMs));
  }

  bool CompanionServes() {
    QDBusConnectionInterface* names = connection_->interface();
    return names
        ->isServiceRegistered(QString::fromStdString(CompanionEndpoint(kCompanionClass, kCompanionTitle).busName))
        .value();
  }

  std::optional<std::int64_t> Tell(const BusMessage& message) {
    return SendToWindow(*connection_, kCompanionClass, kCompanionTitle, message);
  }
  BusMessage Command(std::uint64_t wParam) { return {std::string(kAudioCompanionMessage), wParam, 0, {}}; }

  bool Ends(QProcess& process) {
    return WaitWithEvents([&] { return process.state() == QProcess::NotRunning; });
  }

  static inline int runs_ = 0;
  test::TempFolder runtime_;
  QProcess bus_;
  QString address_;
  std::unique_ptr<QDBusConnection> connection_;
  QProcessEnvironment environment_;
  std::unique_ptr<MessageService> program_;
  Received received_;
  QProcess pipewire_, session_, pulse_;
  QProcess companion_;
};

TEST_F(CompanionRun, SimulatedSoundReachesTheProgramAndTheStyleColoursIt) {
  StartProgram();
  StartCompanion(companion_, {"--simulate"});
  ASSERT_TRUE(WaitWithEvents([&] { return received_.peaks.size() >= 10; }));
  for (const BandLevels& levels : received_.levels)
    for (std::int32_t level : levels) ASSERT_TRUE(level >= 0 && level <= kMaxLevel);
  ASSERT_TRUE(WaitWithEvents([&] {
    return std::any_of(received_.peaks.begin(), received_.peaks.end(), [](const PeakBytes& p) { return p[0] > 0; });
  })) << "the beat colours red";

  // Red and blue off: only green is left, and weak.
  std::vector<std::uint8_t> style = EncodeStyleCommand({0, 1, 0});
  ASSERT_EQ(Tell({std::string(kCopyDataMessage), 0, kStyleCopyDataKind, style}), 1);
  const std::size_t from = received_.peaks.size() + 2;
  ASSERT_TRUE(WaitWithEvents([&] { return received_.peaks.size() >= from + 30; }));
  for (std::size_t i = from; i < received_.peaks.size(); ++i) {
    EXPECT_EQ(received_.peaks[i][0], 0);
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
  EXPECT_EQ(Tell(Command(3)), 0) << "not a command";
  ASSERT_EQ(Tell(Command(kQuit)), 1);
  ASSERT_TRUE(Ends(companion_));
  EXPECT_EQ(companion_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(companion_.exitCode(), kEndedNormally);
  QCoreApplication::processEvents();
  ASSERT_FALSE(received_.levels.empty());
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
  ASSERT_TRUE(WaitWithEvents([&] { return CompanionServes(); }));
  QProcess second;
  StartCompanion(second, {"--simulate"});
  ASSERT_TRUE(Ends(second));
  EXPECT_EQ(second.exitCode(), kCannotStart);
  EXPECT_EQ(companion_.state(), QProcess::Running);
}

// A private PipeWire with its PulseAudio service and session manager, a null
// sink as the default output, and pacat to play into it.
class SoundServerRun : public CompanionRun {
 protected:
  void SetUp() override {
    CompanionRun::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"pipewire", "pipewire-pulse", "wireplumber", "pacat", "pactl"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << "needs " << tool << " (packages pipewire, pipewire-pulse, wireplumber, pulseaudio-utils)";
    for (auto [process, program] : {std::pair{&pipewire_, "pipewire"}, std::pair{&session_, "wireplumber"},
                                    std::pair{&pulse_, "pipewire-pulse"}}) {
      process->setProcessEnvironment(environment_);
      process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      process->setStandardOutputFile(QProcess::nullDevice());
      process->start(program, {});
      ASSERT_TRUE(process->waitForStarted(kStartMs)) << program;
    }
    // Asked only once its socket is there: a client before it would make the folder.
    ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(runtime_.Path() / "pulse" / "native"); }))
        << "pipewire-pulse did not start";
    ASSERT_TRUE(test::WaitUntil([&] { return Pactl({"info"}); })) << "pipewire-pulse did not answer";
    ASSERT_TRUE(Pactl({"load-module", "module-null-sink", "sink_name=koru_test_sink"}));
    ASSERT_TRUE(Pactl({"set-default-sink", "koru_test_sink"}));
  }

  bool Pactl(const QStringList& arguments) {
    QProcess pactl;
    pactl.setProcessEnvironment(environment_);
    pactl.setStandardOutputFile(QProcess::nullDevice());
    pactl.setStandardErrorFile(QProcess::nullDevice());
    pactl.start("pactl", arguments);
    return pactl.waitForFinished(kStartMs) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
  }

  // Plays a tone for a few seconds into the default output.
  void Play(QProcess& player, double hz) {
    const QString file = QString::fromStdString(runtime_ / ("tone" + std::to_string(int(hz)) + ".raw"));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    constexpr int kRate = 48000;
    QByteArray samples;
    for (int i = 0; i < kRate * 4; ++i) {
      const auto value = std::int16_t(12000 * std::sin(2 * std::numbers::pi * hz * i / kRate));
      samples.append(char(value & 0xFF)).append(char(value >> 8 & 0xFF));
    }
    raw.write(samples);
    raw.close();
    player.setProcessEnvironment(environment_);
    player.start("pacat", {"--playback", "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=20", file});
    ASSERT_TRUE(player.waitForStarted(kStartMs));
  }

  // Whether a block arrived since `from` whose loudest band is that of the tone.
  bool Heard(double hz, std::size_t from) {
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

  for (double hz : {100.0, 5000.0}) {
    const std::size_t from = received_.levels.size();
    QProcess player;
    Play(player, hz);
    EXPECT_TRUE(WaitWithEvents([&] { return Heard(hz, from); })) << hz << " Hz";
    player.terminate();
    player.waitForFinished(kStartMs);
  }
  const int low = BandOf(100), high = BandOf(5000);
  // Sound and silence alike come as blocks; the high band was dark under the low tone.
  const auto lowBlock = std::find_if(received_.levels.begin(), received_.levels.end(),
                                     [&](const BandLevels& l) { return l[low] > 1000; });
  ASSERT_NE(lowBlock, received_.levels.end());
  EXPECT_EQ((*lowBlock)[high], 0);

  ASSERT_EQ(Tell(Command(kStopCapture)), 1);
  ASSERT_EQ(Tell(Command(kQuit)), 1);
  ASSERT_TRUE(Ends(companion_));
  EXPECT_EQ(companion_.exitCode(), kEndedNormally);
}

}  // namespace
}  // namespace koru::audio
