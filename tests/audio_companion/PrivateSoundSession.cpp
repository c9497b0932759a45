/*
 * Sets up a desktop session private to the test process. The constructor points the runtime,
 * config, state, data and home variables at a temporary folder and drops the PulseAudio server
 * variables, so each process launched through Start sees only what this session starts. StartBus
 * has to come first: it launches dbus-daemon, connects this process to it and adds its address to
 * that environment. StartSoundServer then starts PipeWire, its session manager and its PulseAudio
 * service, and uses pactl to make a null sink the default output. The destructor stops the sound
 * processes before it drops the connection and stops the bus.
 */
#include "tests/audio_companion/PrivateSoundSession.h"

#include <QFile>
#include <QStandardPaths>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "tests/support/WaitUntil.h"

namespace koru::test {
namespace {

// Upper bound in milliseconds (20 s) on each wait for a process to start, answer or finish.
constexpr int kStartMs = 20000;
// Sample rate of the written tones; it has to match the --rate=48000 that the players are given.
constexpr int kRate = 48000;

}  // namespace

PrivateSoundSession::PrivateSoundSession() {
  // The XDG base directory specification expects the runtime directory to be owner-only (mode
  // 0700).
  std::filesystem::permissions(runtime_.Path(), std::filesystem::perms::owner_all);
  // Starts from the inherited environment so that PATH and the rest stay as they are, then
  // overrides the folders below.
  environment_ = QProcessEnvironment::systemEnvironment();
  const QString runtime = QString::fromStdString(runtime_.Path().string());
  for (const char* name :
       {"XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "HOME"})
    environment_.insert(name, runtime);
  // Without these two, PulseAudio clients could reach a server named outside the private runtime
  // folder.
  environment_.remove("PULSE_SERVER");
  environment_.remove("PULSE_RUNTIME_PATH");
}

PrivateSoundSession::~PrivateSoundSession() {
  // Stops the processes in the reverse of their start order. Each gets terminate, then kill if it
  // has not finished within 20 s.
  for (QProcess* process : {&pulse_, &sessionManager_, &pipewire_}) {
    if (process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(kStartMs)) process->kill();
    process->waitForFinished(kStartMs);
  }
  // The named connection is dropped while its bus daemon is still there to drop it from.
  if (connection_) QDBusConnection::disconnectFromBus(connection_->name());
  if (bus_.state() != QProcess::NotRunning) {
    bus_.terminate();
    bus_.waitForFinished(kStartMs);
  }
}

bool PrivateSoundSession::StartBus(std::string* why) {
  // With --print-address, dbus-daemon writes its address as one line on standard output, and that
  // line is read below.
  bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
  if (!bus_.waitForStarted(kStartMs)) {
    *why = "needs dbus-daemon";
    return false;
  }
  if (!bus_.waitForReadyRead(kStartMs)) {
    *why = "dbus-daemon gave no address";
    return false;
  }
  const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
  // Qt keeps named connections for the whole process, and connectToBus with a name already in use
  // returns the existing connection. The counter gives each session a fresh name such as
  // private-sound-session-2.
  static int sessions = 0;
  connection_ = std::make_unique<QDBusConnection>(
      QDBusConnection::connectToBus(address, QStringLiteral("private-sound-session-%1").arg(++sessions)));
  if (!connection_->isConnected()) {
    *why = "cannot connect to the private bus";
    return false;
  }
  // Added only once the connection works, so that every process started afterwards joins this bus.
  environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);
  return true;
}

bool PrivateSoundSession::StartSoundServer(std::string* why, bool* missing) {
  *missing = false;
  // All the tools are looked for before anything starts, so a missing one sets `missing` and the
  // test can skip rather than fail.
  for (const char* tool : {"pipewire", "pipewire-pulse", "wireplumber", "pacat", "pactl"}) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      *missing = true;
      *why = std::string("needs ") + tool + " (packages pipewire, pipewire-pulse, wireplumber, pulseaudio-utils)";
      return false;
    }
  }
  for (auto [process, program] : {std::pair{&pipewire_, "pipewire"}, std::pair{&sessionManager_, "wireplumber"},
                                  std::pair{&pulse_, "pipewire-pulse"}}) {
    // Their standard output goes to the null device, while standard error is still forwarded by
    // Start.
    process->setStandardOutputFile(QProcess::nullDevice());
    Start(*process, program, {});
    if (process->state() != QProcess::Running) {
      *why = std::string(program) + " did not start";
      return false;
    }
  }
  // Asked only once its socket is there: a client before it would make the folder.
  if (!WaitUntil([&] { return std::filesystem::exists(runtime_.Path() / "pulse" / "native"); }) ||
      !WaitUntil([&] { return Pactl({"info"}); })) {
    *why = "pipewire-pulse did not answer";
    return false;
  }
  // The service may answer before the session manager is ready for a new sink.
  if (!WaitUntil([&] {
        return Pactl({"load-module", "module-null-sink", "sink_name=koru_test_sink"});
      }) ||
      !WaitUntil([&] {
        return Pactl({"set-default-sink", "koru_test_sink"});
      })) {
    *why = "no null sink as the default output";
    return false;
  }
  return true;
}

// True only when pactl finishes within 20 s, exits normally and returns code 0. Its output is
// thrown away, so callers learn only success, which lets it serve as a WaitUntil poll.
bool PrivateSoundSession::Pactl(const QStringList& arguments) {
  QProcess pactl;
  pactl.setProcessEnvironment(environment_);
  pactl.setStandardOutputFile(QProcess::nullDevice());
  pactl.setStandardErrorFile(QProcess::nullDevice());
  pactl.start("pactl", arguments);
  return pactl.waitForFinished(kStartMs) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

// The file is named after the integer part of `hz`, so the same frequency overwrites the previous
// file. For 4 s that is 192000 samples, or 384000 bytes. With the default amplitude of 0.37 the
// peak sample is about 12123. Each sample is written low byte first (s16le). An empty path means
// the file could not be opened.
std::string PrivateSoundSession::WriteTone(double hz, double seconds, double amplitude) {
  const std::string path = runtime_ / ("tone-" + std::to_string(int(hz)) + ".raw");
  QFile raw(QString::fromStdString(path));
  if (!raw.open(QIODevice::WriteOnly)) return {};
  QByteArray samples;
  const int count = int(seconds * kRate);
  for (int i = 0; i < count; ++i) {
    const auto value = std::int16_t(32767 * amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate));
    samples.append(char(value & 0xFF)).append(char(value >> 8 & 0xFF));
  }
  raw.write(samples);
  return path;
}

// Only waits up to 20 s for the start; callers check the process state themselves.
void PrivateSoundSession::Start(QProcess& process, const QString& program, const QStringList& arguments) {
  process.setProcessEnvironment(environment_);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  process.waitForStarted(kStartMs);
}

}  // namespace koru::test
