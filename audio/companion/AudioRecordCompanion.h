#pragma once
// The audio companion as a whole: it serves its window endpoint
// (class "KORU7315AudioRecord", title "KORU7315AUDIORECORD") on the session
// bus, analyses what its sample source captures, and posts every block to the
// program as copy data kinds 1 (levels) and 2 (peak bytes). It ends on the
// stop command, when the program's bus name goes away, or when the source
// fails. Runs on the thread of the Qt event loop; only the source's callback
// runs on the capture thread, and it hands each block over to the loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QDBusConnection>
#include <QObject>

#include "audio/companion/levels/AudioLevels.h"
#include "audio/companion/levels/SampleSource.h"
#include "platform/qt/BusMessage.h"
#include "platform/qt/BusNames.h"
#include "platform/qt/MessagePolicy.h"

class QDBusServiceWatcher;

namespace koru {
class MessageService;
}

namespace koru::audio {

inline constexpr std::string_view kCompanionClass = "KORU7315AudioRecord";
inline constexpr std::string_view kCompanionTitle = "KORU7315AUDIORECORD";

// The commands of the registered companion message (wParam), sent by the
// program at exit and when no page shows an audio effect any more, in this
// order. Other values are ignored.
inline constexpr std::uint64_t kStopCapture = 2;  // close the record stream; send nothing more
inline constexpr std::uint64_t kDarken = 4;       // send one silent block, so the lights do not hold the last sound
inline constexpr std::uint64_t kQuit = 5;         // end the companion

// What the companion accepts on its endpoint: the commands above and the
// style (copy data kind 10, at most 40 bytes; the handler wants exactly 40).
MessagePolicy CompanionMessagePolicy();

// How the companion ended (its exit status).
enum CompanionExit : int { kEndedNormally = 0, kCannotStart = 1, kSourceFailed = 3 };

class AudioRecordCompanion : public IExternalMessageSink {
 public:
  AudioRecordCompanion(QDBusConnection bus, std::unique_ptr<ISampleSource> source,
                       BusEndpoint program = ProgramEndpoint());
  ~AudioRecordCompanion() override;
  AudioRecordCompanion(const AudioRecordCompanion&) = delete;
  AudioRecordCompanion& operator=(const AudioRecordCompanion&) = delete;

  // Claims the endpoint, watches the program, starts capturing. False (and
  // the reason on stderr) when the bus, the name or the program is missing;
  // a companion that already runs is a reason too.
  bool Start();
  // Stops capturing; safe to call twice.
  void StopCapture();
  // The exit status when the event loop ends (set before it is asked to end).
  int ExitStatus() const { return exitStatus_; }
  StyleLevels Style() const { return analyser_.Style(); }
  std::uint64_t BlocksSent() const { return blocksSent_; }

  std::int64_t OnExternalMessage(const ExternalMessage& message) override;

 private:
  void Deliver(const AudioBlock& block);
  void Send(const AudioBlock& block);
  void Post(std::int64_t kind, std::vector<std::uint8_t> data);
  void End(int status, const std::string& why);

  QDBusConnection bus_;
  std::unique_ptr<ISampleSource> source_;
  BusEndpoint program_;
  LevelAnalyser analyser_;
  std::unique_ptr<MessageService> service_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  // Lives on the loop's thread: blocks from the capture thread are queued to it.
  QObject loopContext_;
  bool capturing_ = false;
  bool ending_ = false;
  int exitStatus_ = kEndedNormally;
  std::uint64_t blocksSent_ = 0;
  std::uint64_t blocksDropped_ = 0;
  bool lastSentSilent_ = false;
  std::optional<PeakBytes> lastPeaks_;
  // Posts not yet answered; shared with their callbacks, which may outlive us.
  std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);
};

}  // namespace koru::audio
