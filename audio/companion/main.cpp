// koru7315-audiorecord: the program's audio companion (docs/ipc.md). The
// program starts it while a page shows an audio effect.
//
//   koru7315-audiorecord [--simulate] [--source NAME]
//
// --simulate   a generated signal instead of the desktop's sound
// --source     the sound server's source to record (default: the monitor of
//              the default output, "@DEFAULT_MONITOR@")
#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/signalfd.h>
#include <unistd.h>

#include "audio/companion/AudioRecordCompanion.h"
#include "audio/companion/PulseMonitorSource.h"
#include "audio/companion/levels/GeneratedSource.h"

namespace {

const char kUsage[] =
    "usage: koru7315-audiorecord [--simulate] [--source NAME]\n"
    "  --simulate     a generated signal instead of the desktop's sound\n"
    "  --source NAME  the sound server's source to record (default @DEFAULT_MONITOR@)\n";

}  // namespace

int main(int argc, char** argv) {
  bool simulate = false;
  std::string sourceName = koru::audio::kDefaultMonitor;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--simulate") {
      simulate = true;
    } else if (argument == "--source" && i + 1 < argc) {
      sourceName = argv[++i];
    } else if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "koru7315-audiorecord: unknown option %s\n%s", argument.c_str(), kUsage);
      return 2;
    }
  }

  // SIGTERM and SIGINT end the loop like the quit command. Blocked before any
  // thread starts, so that only the signalfd sees them.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  const int signalFd = signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);

  QCoreApplication application(argc, argv);
  std::unique_ptr<koru::audio::ISampleSource> source;
  if (simulate) source = std::make_unique<koru::audio::GeneratedSource>();
  else source = std::make_unique<koru::audio::PulseMonitorSource>(sourceName);
  koru::audio::AudioRecordCompanion companion(QDBusConnection::sessionBus(), std::move(source));

  std::unique_ptr<QSocketNotifier> notifier;
  if (signalFd >= 0) {
    notifier = std::make_unique<QSocketNotifier>(signalFd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [signalFd] {
      signalfd_siginfo info;
      while (::read(signalFd, &info, sizeof info) == ssize_t(sizeof info)) {
      }
      QCoreApplication::exit(koru::audio::kEndedNormally);
    });
  }

  if (!companion.Start()) return koru::audio::kCannotStart;
  const int status = QCoreApplication::exec();
  companion.StopCapture();
  notifier.reset();
  if (signalFd >= 0) ::close(signalFd);
  return status;
}
