/*
 * Calls the Send and Post methods of the message interface at another bus endpoint, either
 * blocking until the reply or asynchronously with a completion callback. Each path builds the same
 * method call to the endpoint's bus name and object path, with the message's arguments appended by
 * the shared marshalling. The synchronous calls share one helper that traces error replies and
 * timeouts and turns them into nullopt.
 */
#include "platform/qt/MessageClient.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/DebugOutput.h"
#include "platform/qt/BusMarshalling.h"

namespace koru {
namespace {

// Blocks for at most timeoutMs; BlockWithGui keeps this thread handling events while it waits,
// Block does not. Only a ReplyMessage counts: an error reply, including a timeout or a name that
// nobody owns, gives nullopt.
std::optional<QDBusMessage> Call(const QDBusConnection& bus, const BusEndpoint& to, const char* member,
                                 const BusMessage& message, const BusCallOptions& options) {
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(ToQString(to.busName), ToQString(to.objectPath),
                                                     ToQString(kMessagesInterface), QLatin1String(member));
  AppendMessageArguments(call, message);
  const QDBusMessage reply =
      bus.call(call, options.serveEventsWhileWaiting ? QDBus::BlockWithGui : QDBus::Block, options.timeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return reply;
  if (DebugOutputEnabled())
    DebugOutput(message.name + " to " + to.busName + " not delivered: " + reply.errorName().toStdString());
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> SendBusMessage(const QDBusConnection& bus, const BusEndpoint& to, const BusMessage& message,
                                           const BusCallOptions& options) {
  const std::optional<QDBusMessage> reply = Call(bus, to, "Send", message, options);
  // The result must be exactly one 64-bit signed integer; a reply with any other signature counts
  // as not delivered.
  if (!reply || reply->signature() != QLatin1String("x")) return std::nullopt;
  return reply->arguments().value(0).toLongLong();
}

bool PostBusMessage(const QDBusConnection& bus, const BusEndpoint& to, const BusMessage& message,
                    const BusCallOptions& options) {
  return Call(bus, to, "Post", message, options).has_value();
}

void PostBusMessageAsync(const QDBusConnection& bus, const BusEndpoint& to, const BusMessage& message,
                         std::function<void(bool accepted)> done, const BusCallOptions& options) {
  // In this case done runs at once, with false, before the function returns.
  if (!bus.isConnected()) {
    if (done) done(false);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(ToQString(to.busName), ToQString(to.objectPath),
                                                     ToQString(kMessagesInterface), QStringLiteral("Post"));
  AppendMessageArguments(call, message);
  // The watcher is deleted by its own finished handler; the lambda copies the name and bus name
  // because the caller's message and endpoint may be gone by then.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, options.timeoutMs));
  QObject::connect(
      watcher, &QDBusPendingCallWatcher::finished,
      [watcher, done = std::move(done), name = message.name, busName = to.busName] {
        const bool accepted = !watcher->isError();
        if (!accepted && DebugOutputEnabled())
          DebugOutput(name + " to " + busName + " not delivered: " + watcher->error().name().toStdString());
        watcher->deleteLater();
        if (done) done(accepted);
      });
}

std::optional<std::int64_t> SendToWindow(const QDBusConnection& bus, std::string_view className, std::string_view title,
                                         const BusMessage& message, const BusCallOptions& options) {
  return SendBusMessage(bus, CompanionEndpoint(className, title), message, options);
}

}  // namespace koru
