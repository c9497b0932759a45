/*
 * Implements the worktool command: koructl poses as the WorkTool companion window on the session
 * bus, posts a query to the program and waits for the program's copy-data reply. The order
 * matters: connect and learn the program's unique owner, publish the object, then claim the name,
 * set up the watcher and the timer, post the query, and run a Qt event loop. ReplyCatcher keeps
 * the first block from the program's own unique name and quits the loop. When no block arrived,
 * Outcome records whether the program refused, left or let the wait run out. The block is parsed
 * and printed, or its defect is reported.
 */
#include "tools/koructl/WorkToolClient.h"

#include <cstdio>
#include <optional>
#include <ostream>
#include <utility>
#include <variant>

#include "tools/koructl/CatalogueDevices.h"
#include "tools/koructl/ToolCommands.h"

#ifdef KORU_HAVE_SESSION_BUS
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

#include "platform/RegisteredMessages.h"
#include "platform/qt/BusMarshalling.h"
#include "platform/qt/BusNames.h"
#include "platform/qt/MessageClient.h"
#include "platform/qt/MessageService.h"
#include "tools/koructl/ProgramBus.h"
#endif

namespace koru::tool {

namespace {

#ifdef KORU_HAVE_SESSION_BUS
// Well above the 1024 bytes of a good reply, so that a block of the wrong size
// is reported as such instead of being refused unseen by the bus check.
constexpr std::size_t kLargestBlockTaken = 64 * 1024;

// Keeps the first copy data of kind 5 that the program itself sends; anyone
// else who finds our name is answered 0 and ignored.
class ReplyCatcher : public IExternalMessageSink {
 public:
  // `program` is the unique owner name from ProgramBus::ProgramOwner, compared against each
  // message's sender.
  ReplyCatcher(std::string program, QEventLoop& loop) : program_(std::move(program)), loop_(loop) {}

  // Answers 0 to other senders and to anything after the first block, and 1 for the block it
  // keeps; quitting the loop lets exec return.
  std::int64_t OnExternalMessage(const ExternalMessage& message) override {
    if (message.sender != program_ || block_) return 0;
    block_ = message.message.data;
    loop_.quit();
    return 1;
  }
  const std::optional<std::vector<std::uint8_t>>& Block() const { return block_; }

 private:
  std::string program_;
  QEventLoop& loop_;
  std::optional<std::vector<std::uint8_t>> block_;
};

// Waiting means no reason to stop has been recorded yet.
enum class Outcome { Waiting, Refused, ProgramLeft, TimedOut };

int AskProgram(std::ostream& out, std::ostream& err) {
  ProgramBus session;
  if (const int code = session.Connect(err); code != kExitOk) return code;
  QDBusConnection bus = session.Bus();

  QEventLoop loop;
  ReplyCatcher catcher(session.ProgramOwner(), loop);
  const BusEndpoint endpoint = CompanionEndpoint("", kWorkToolWindowTitle);
  // The policy admits only kCopyDataMessage of kWorkToolReplyKind up to kLargestBlockTaken bytes.
  MessageService window(bus, endpoint,
                        MessagePolicy({{std::string(kCopyDataMessage), kWorkToolReplyKind, kLargestBlockTaken}}));
  window.SetSink(&catcher);
  // The object first, so that the program never finds the name without it.
  if (!window.Publish()) {
    err << "koructl: cannot serve " << endpoint.objectPath << " on the session bus\n";
    return kExitFailure;
  }
  switch (window.ClaimName()) {
    case NameClaim::Owned:
      break;
    case NameClaim::OwnedByOther:
      err << "koructl: another WorkTool window holds " << endpoint.busName << "\n";
      return kExitFailure;
    case NameClaim::Failed:
      err << "koructl: cannot take the bus name " << endpoint.busName << "\n";
      return kExitFailure;
  }

  Outcome outcome = Outcome::Waiting;
  // Only the first reason is kept, and none once a block has arrived, so a later timeout or
  // departure does not overwrite a result.
  auto finish = [&](Outcome why) {
    if (outcome == Outcome::Waiting && !catcher.Block()) outcome = why;
    loop.quit();
  };
  // The watcher and the timer are set up before the query is posted, so a departure or timeout
  // during the wait is always seen.
  QDBusServiceWatcher watcher(ToQString(kProgramBusName), bus, QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, [&] { finish(Outcome::ProgramLeft); });
  QTimer::singleShot(kWorkToolWaitMs, &loop, [&] { finish(Outcome::TimedOut); });
  // Posted, not sent: the program answers with a call of its own to us, which
  // this loop must be free to serve.
  PostBusMessageAsync(bus, ProgramEndpoint(), {std::string(kWorkToolQueryMessage), 0, 0, {}}, [&](bool accepted) {
    // A refused post counts as ProgramLeft when the program no longer owns its name, and as
    // Refused otherwise.
    if (!accepted) finish(session.ProgramRunning() ? Outcome::Refused : Outcome::ProgramLeft);
  });
  // The loop runs only if nothing has decided the result yet, so a reason recorded before the loop
  // starts is not waited out.
  if (!catcher.Block() && outcome == Outcome::Waiting) loop.exec();

  // Waiting with no block after the loop is reported the same way as a timeout.
  if (!catcher.Block()) {
    switch (outcome) {
      case Outcome::ProgramLeft:
        err << "koructl: KORU7315 is not running (it left the bus before answering)\n";
        return kExitNotRunning;
      case Outcome::Refused:
        err << "koructl: KORU7315 did not take the WorkTool query\n";
        return kExitNoAnswer;
      case Outcome::Waiting:
      case Outcome::TimedOut:
        break;
    }
    err << "koructl: KORU7315 did not answer the WorkTool query within " << kWorkToolWaitMs / 1000 << " s\n";
    return kExitNoAnswer;
  }
  // The parse yields either a WorkToolReply or a string that says why the block is malformed.
  const auto parsed = ParseWorkToolReply(*catcher.Block());
  if (const auto* why = std::get_if<std::string>(&parsed)) {
    err << "koructl: KORU7315 answered the WorkTool query with malformed data: " << *why << "\n";
    return kExitMalformed;
  }
  out << FormatWorkToolReply(std::get<WorkToolReply>(parsed));
  return kExitOk;
}
#endif

}  // namespace

// Prints the four version numbers and the model count, using the singular form for exactly one
// model. Each model then gets a line of hex vendor:product and its kind; a kind above 0xFFFF is
// named "unknown" because DeviceTypeName takes 16 bits.
std::string FormatWorkToolReply(const WorkToolReply& reply) {
  char line[96];
  std::snprintf(line, sizeof line, "KORU7315 %u.%u.%u.%u: %zu device model%s\n", reply.version[0], reply.version[1],
                reply.version[2], reply.version[3], reply.models.size(), reply.models.size() == 1 ? "" : "s");
  std::string text = line;
  for (const WorkToolModel& model : reply.models) {
    std::snprintf(line, sizeof line, "%04x:%04x  kind %u  %s\n", model.vendorId, model.productId, model.kind,
                  model.kind <= 0xFFFF ? DeviceTypeName(std::uint16_t(model.kind)) : "unknown");
    text += line;
  }
  return text;
}

int RunWorkToolCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  // Any argument at all is a usage error.
  if (!words.empty()) {
    err << "koructl: worktool takes no arguments\n";
    return kExitUsage;
  }
#ifdef KORU_HAVE_SESSION_BUS
  return AskProgram(out, err);
#else
  (void)out;
  err << "koructl: this build has no session bus support (built without the user interface)\n";
  return kExitNotRunning;
#endif
}

}  // namespace koru::tool
