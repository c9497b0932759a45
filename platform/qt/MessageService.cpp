/*
 * Serves the message interface on one object path of a bus connection and can own a bus name for
 * it. Incoming Send and Post calls are checked against a MessagePolicy. A refused call gets a
 * D-Bus error; an accepted one is queued to the object's thread, where it reaches the sink set by
 * SetSink. Publish registers the object and ClaimName then takes the name without queueing, and
 * the destructor undoes the two in reverse. Broadcast sends the same four arguments as a signal
 * from the object path.
 */
#include "platform/qt/MessageService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaObject>

#include "platform/DebugOutput.h"
#include "platform/RegisteredMessages.h"
#include "platform/qt/BusMarshalling.h"

namespace koru {
namespace {

// Introspection data naming the two methods and the signal with their argument types; it is
// returned for whatever path is asked about.
const char kIntrospection[] =
    "  <interface name=\"org.koru7315.Messages\">\n"
    "    <method name=\"Send\">\n"
    "      <arg name=\"name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"wParam\" type=\"t\" direction=\"in\"/>\n"
    "      <arg name=\"lParam\" type=\"x\" direction=\"in\"/>\n"
    "      <arg name=\"data\" type=\"ay\" direction=\"in\"/>\n"
    "      <arg name=\"result\" type=\"x\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"Post\">\n"
    "      <arg name=\"name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"wParam\" type=\"t\" direction=\"in\"/>\n"
    "      <arg name=\"lParam\" type=\"x\" direction=\"in\"/>\n"
    "      <arg name=\"data\" type=\"ay\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <signal name=\"Broadcast\">\n"
    "      <arg name=\"name\" type=\"s\"/>\n"
    "      <arg name=\"wParam\" type=\"t\"/>\n"
    "      <arg name=\"lParam\" type=\"x\"/>\n"
    "      <arg name=\"data\" type=\"ay\"/>\n"
    "    </signal>\n"
    "  </interface>\n";

}  // namespace

// QtDBus hands method calls of the object path to handleMessage, possibly on its
// own thread; delivery is queued to this object's thread, where the sink lives.
class MessageService::Object : public QDBusVirtualObject {
 public:
  Object(QDBusConnection bus, BusEndpoint endpoint, MessagePolicy policy)
      : bus_(std::move(bus)), endpoint_(std::move(endpoint)), policy_(std::move(policy)) {}

  QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }

  bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override {
    // Returning false leaves the message to QtDBus; returning true, including from Refuse, means a
    // reply has been sent or will be.
    if (call.type() != QDBusMessage::MethodCallMessage) return false;
    const bool posted = call.member() == QLatin1String("Post");
    const bool known = posted || call.member() == QLatin1String("Send");
    // Other interfaces (introspection, peer) are QtDBus's to answer.
    if (call.interface().isEmpty() ? !known : call.interface() != ToQString(kMessagesInterface)) return false;
    // The right interface with an unknown member gets UnknownMethod instead of being passed on.
    if (!known) return Refuse(call, connection, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");

    const std::optional<BusMessage> message = ReadMessageArguments(call);
    if (!message)
      return Refuse(call, connection, kInvalidArgumentsError,
                    "expected arguments (s name, t wParam, x lParam, ay data)");
    switch (policy_.Check(*message)) {
      case MessageVerdict::UnknownMessage:
        return Refuse(call, connection, kUnknownMessageError, "this program does not accept the message");
      case MessageVerdict::DataTooLarge:
        return Refuse(call, connection, kDataTooLargeError, "the data exceed what the receiver holds");
      case MessageVerdict::Accepted:
        break;
    }

    // The sender's unique bus name is recorded for the sink and for the trace.
    ExternalMessage external{*message, NumberOf(message->name), call.service().toStdString(), posted};
    if (posted) {
      // Post is acknowledged before delivery, so the caller's PostBusMessage returns true even
      // though the sink has not run yet.
      connection.send(call.createReply());
      QMetaObject::invokeMethod(
          this, [this, external] { Deliver(external); }, Qt::QueuedConnection);
    } else {
      // Send keeps the call open. The reply, carrying the sink's result as a 64-bit integer, goes
      // out only after Deliver has run on the object's thread, which is why call and connection
      // are copied into the queued lambda.
      call.setDelayedReply(true);
      QMetaObject::invokeMethod(
          this,
          [this, external, call, connection]() mutable {
            const std::int64_t result = Deliver(external);
            connection.send(call.createReply(QVariant::fromValue(qlonglong(result))));
          },
          Qt::QueuedConnection);
    }
    return true;
  }

  std::int64_t Deliver(const ExternalMessage& message) {
    if (DebugOutputEnabled())
      DebugOutput("bus message " + message.message.name + " " + std::to_string(message.message.wParam) + " " +
                  std::to_string(message.message.lParam) + " from " + message.sender);
    // With no sink set, messages are dropped and Send answers 0.
    if (!sink_) return 0;
    return sink_->OnExternalMessage(message);
  }

  static unsigned NumberOf(const std::string& name) {
    // Copy-data has a fixed number; every other name takes the number RegisterWindowMessage
    // returns for it.
    return name == kCopyDataMessage ? kCopyDataMessageNumber : RegisterWindowMessage(name);
  }

  bool Refuse(const QDBusMessage& call, const QDBusConnection& connection, std::string_view error, const char* text) {
    if (DebugOutputEnabled())
      DebugOutput("refused bus message from " + call.service().toStdString() + ": " + std::string(error));
    connection.send(call.createErrorReply(ToQString(error), QString::fromLatin1(text)));
    return true;
  }

  QDBusConnection bus_;
  BusEndpoint endpoint_;
  MessagePolicy policy_;
  IExternalMessageSink* sink_ = nullptr;
  bool published_ = false;
  bool nameOwned_ = false;
};

MessageService::MessageService(QDBusConnection bus, BusEndpoint endpoint, MessagePolicy policy)
    : object_(std::make_unique<Object>(std::move(bus), std::move(endpoint), std::move(policy))) {}

// Releases the name before removing the object, the reverse of Publish then ClaimName, so the name
// never points at a missing object; only what this service did itself is undone.
MessageService::~MessageService() {
  if (object_->nameOwned_) object_->bus_.unregisterService(ToQString(object_->endpoint_.busName));
  if (object_->published_) object_->bus_.unregisterObject(ToQString(object_->endpoint_.objectPath));
}

// Once publishing has succeeded, later calls return true without registering again.
bool MessageService::Publish() {
  if (object_->published_) return true;
  if (!object_->bus_.isConnected()) return false;
  object_->published_ = object_->bus_.registerVirtualObject(ToQString(object_->endpoint_.objectPath), object_.get());
  if (!object_->published_ && DebugOutputEnabled())
    DebugOutput("cannot serve " + object_->endpoint_.objectPath + " on the bus");
  return object_->published_;
}

NameClaim MessageService::ClaimName() {
  if (object_->nameOwned_) return NameClaim::Owned;
  QDBusConnectionInterface* bus = object_->bus_.interface();
  if (!object_->bus_.isConnected() || !bus) return NameClaim::Failed;
  // DontQueueService with DontAllowReplacement: when another connection owns the name, the reply
  // is something other than ServiceRegistered and the result is OwnedByOther, with no waiting in
  // line.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus->registerService(ToQString(object_->endpoint_.busName), QDBusConnectionInterface::DontQueueService,
                           QDBusConnectionInterface::DontAllowReplacement);
  // An invalid reply, such as a failed call to the bus, gives Failed rather than OwnedByOther.
  if (!reply.isValid()) {
    if (DebugOutputEnabled())
      DebugOutput("cannot claim " + object_->endpoint_.busName + ": " + reply.error().message().toStdString());
    return NameClaim::Failed;
  }
  if (reply.value() != QDBusConnectionInterface::ServiceRegistered) return NameClaim::OwnedByOther;
  object_->nameOwned_ = true;
  return NameClaim::Owned;
}

void MessageService::SetSink(IExternalMessageSink* sink) { object_->sink_ = sink; }

// The signal is sent whether or not Publish succeeded; the result only says whether the bus
// accepted it for sending.
bool MessageService::Broadcast(const BusMessage& message) {
  QDBusMessage signal = QDBusMessage::createSignal(ToQString(object_->endpoint_.objectPath),
                                                   ToQString(kMessagesInterface), QStringLiteral("Broadcast"));
  AppendMessageArguments(signal, message);
  return object_->bus_.send(signal);
}

const BusEndpoint& MessageService::Endpoint() const { return object_->endpoint_; }

QDBusConnection MessageService::Bus() const { return object_->bus_; }

}  // namespace koru
