#include "audio/companion/AudioRecordCompanion.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QMetaObject>
#include <QTimer>

#include <cstdio>

#include "platform/DebugOutput.h"
#include "platform/RegisteredMessages.h"
#include "platform/qt/BusMarshalling.h"
#include "platform/qt/MessageClient.h"
#include "platform/qt/MessageService.h"

namespace koru::audio {
namespace {

void Say(const std::string& line) { std::fprintf(stderr, "koru7315-audiorecord: %s\n", line.c_str()); }

void Trace(const std::string& line) {
  if (DebugOutputEnabled()) DebugOutput("audio companion: " + line);
}

// Blocks go out as posts that nobody waits for: the program may be waiting
// for our answer to its own call (the stop commands) at the same time.
constexpr int kPostTimeoutMs = 1000;
// Two blocks of two messages each.
constexpr int kMaxPostsInFlight = 4;

}  // namespace

MessagePolicy CompanionMessagePolicy() {
  return MessagePolicy({{std::string(kAudioCompanionMessage), std::nullopt, 0},
                        {std::string(kCopyDataMessage), kStyleCopyDataKind, kStyleCommandBytes}});
}

AudioRecordCompanion::AudioRecordCompanion(QDBusConnection bus, std::unique_ptr<ISampleSource> source,
                                           BusEndpoint program)
    : bus_(std::move(bus)), source_(std::move(source)), program_(std::move(program)), analyser_(kCaptureRate) {}

AudioRecordCompanion::~AudioRecordCompanion() {
  StopCapture();
  if (service_) service_->SetSink(nullptr);
}

bool AudioRecordCompanion::Start() {
  if (!bus_.isConnected()) {
    Say("no session bus");
    return false;
  }
  QDBusConnectionInterface* names = bus_.interface();
  if (names == nullptr || !names->isServiceRegistered(ToQString(program_.busName)).value()) {
    Say("the program (" + program_.busName + ") is not running");
    return false;
  }
  service_ = std::make_unique<MessageService>(bus_, CompanionEndpoint(kCompanionClass, kCompanionTitle),
                                              CompanionMessagePolicy());
  if (!service_->Publish()) {
    Say("cannot serve " + service_->Endpoint().objectPath);
    return false;
  }
  switch (service_->ClaimName()) {
    case NameClaim::Owned:
      break;
    case NameClaim::OwnedByOther:
      Say("another audio companion runs already");
      return false;
    case NameClaim::Failed:
      Say("cannot take the bus name " + service_->Endpoint().busName);
      return false;
  }
  service_->SetSink(this);

  watcher_ = std::make_unique<QDBusServiceWatcher>(ToQString(program_.busName), bus_,
                                                   QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, &loopContext_,
                   [this] { End(kEndedNormally, "the program went away"); });
  // It may have gone between the check above and the watch.
  if (!names->isServiceRegistered(ToQString(program_.busName)).value()) {
    Say("the program (" + program_.busName + ") is not running");
    return false;
  }

  capturing_ = source_->Start(
      [this](std::span<const float> samples) {
        analyser_.Feed(samples, [this](const AudioBlock& block) {
          QMetaObject::invokeMethod(
              &loopContext_, [this, block] { Deliver(block); }, Qt::QueuedConnection);
        });
      },
      [this](const std::string& reason) {
        QMetaObject::invokeMethod(
            &loopContext_, [this, reason] { End(kSourceFailed, reason); }, Qt::QueuedConnection);
      });
  if (!capturing_) {
    // The failure callback has queued the end already.
    return true;
  }
  Trace("capturing; blocks go to " + program_.busName);
  return true;
}

void AudioRecordCompanion::StopCapture() {
  if (!capturing_) return;
  capturing_ = false;
  source_->Stop();
  Trace("capture stopped after " + std::to_string(blocksSent_) + " blocks (" + std::to_string(blocksDropped_) +
        " dropped while the program was busy)");
}

std::int64_t AudioRecordCompanion::OnExternalMessage(const ExternalMessage& external) {
  const BusMessage& m = external.message;
  if (m.name == kCopyDataMessage) {
    const std::optional<StyleLevels> style = DecodeStyleCommand(m.data);
    if (!style) {
      Trace("style command refused: " + std::to_string(m.data.size()) + " bytes or a level outside 0..9");
      return 0;
    }
    analyser_.SetStyle(*style);
    Trace("style " + std::to_string(style->red) + " " + std::to_string(style->green) + " " +
          std::to_string(style->blue));
    return 1;
  }
  switch (m.wParam) {
    case kStopCapture:
      StopCapture();
      return 1;
    case kDarken:
      // After the sender's call has returned: it may be the program's own loop
      // that waits for this answer.
      QTimer::singleShot(0, &loopContext_, [this] {
        AudioBlock silence;
        silence.peaks = MakePeaks(silence.levels, analyser_.Style(), 0);
        Send(silence);
      });
      return 1;
    case kQuit:
      QTimer::singleShot(0, &loopContext_, [this] { End(kEndedNormally, "told to end"); });
      return 1;
    default:
      return 0;
  }
}

void AudioRecordCompanion::Deliver(const AudioBlock& block) {
  // Blocks still queued when the capture stopped are dropped.
  if (capturing_) Send(block);
}

void AudioRecordCompanion::Send(const AudioBlock& block) {
  if (ending_) return;
  // A program that does not take the blocks as fast as they come gets the
  // newest ones when it is ready again: stale sound is worth nothing.
  if (*inFlight_ >= kMaxPostsInFlight) {
    ++blocksDropped_;
    return;
  }
  // The program reads a block without new levels as silence, and keeps the
  // last peak bytes: silence after silence and repeated peaks need no message.
  const bool silent = block.levels == BandLevels{};
  if (!(silent && lastSentSilent_)) Post(kLevelsCopyDataKind, EncodeLevels(block.levels));
  if (!lastPeaks_ || *lastPeaks_ != block.peaks) Post(kPeaksCopyDataKind, EncodePeaks(block.peaks));
  lastSentSilent_ = silent;
  lastPeaks_ = block.peaks;
  ++blocksSent_;
}

void AudioRecordCompanion::Post(std::int64_t kind, std::vector<std::uint8_t> data) {
  BusCallOptions options;
  options.timeoutMs = kPostTimeoutMs;
  ++*inFlight_;
  PostBusMessageAsync(
      bus_, program_, {std::string(kCopyDataMessage), 0, kind, std::move(data)},
      [inFlight = inFlight_](bool) { --*inFlight; }, options);
}

void AudioRecordCompanion::End(int status, const std::string& why) {
  if (ending_) return;
  if (status != kEndedNormally) Say(why);
  Trace("ending: " + why);
  StopCapture();
  ending_ = true;
  exitStatus_ = status;
  QCoreApplication::exit(status);
}

}  // namespace koru::audio
