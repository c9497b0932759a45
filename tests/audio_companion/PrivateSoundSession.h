#pragma once
// A desktop session of its own for the audio companion: a private session bus,
// a runtime folder, and on request a private PipeWire with its PulseAudio
// service and session manager whose default output is a null sink. Needs no
// sound hardware and runs as root. The tests and the audio path measurement
// share it; everything it started ends with it.
#include <filesystem>
#include <memory>
#include <string>

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/support/TempFolder.h"

namespace koru::test {

class PrivateSoundSession {
 public:
  PrivateSoundSession();
  ~PrivateSoundSession();
  PrivateSoundSession(const PrivateSoundSession&) = delete;
  PrivateSoundSession& operator=(const PrivateSoundSession&) = delete;

  // Starts the bus; false with the reason (no dbus-daemon).
  bool StartBus(std::string* why);
  // Starts the sound server; false with the reason: a missing program (see
  // `missing`) or one that did not come up.
  bool StartSoundServer(std::string* why, bool* missing);

  QDBusConnection& Bus() { return *connection_; }
  // For the processes that join the session.
  const QProcessEnvironment& Environment() const { return environment_; }
  const std::filesystem::path& Runtime() const { return runtime_.Path(); }
  bool Pactl(const QStringList& arguments);
  // Writes `seconds` of a sine tone (mono, 16 bit, 48 kHz) to a raw file.
  std::string WriteTone(double hz, double seconds, double amplitude = 0.37);
  // Starts `program` in the session, its standard error forwarded.
  void Start(QProcess& process, const QString& program, const QStringList& arguments);

 private:
  TempFolder runtime_;
  QProcess bus_;
  QProcess pipewire_, sessionManager_, pulse_;
  std::unique_ptr<QDBusConnection> connection_;
  QProcessEnvironment environment_;
};

}  // namespace koru::test
