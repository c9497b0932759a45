/*
 * Handles koructl's sim command. The words are joined into one line and parsed locally, so a
 * mistake gets a specific message. The parsed command is then formatted again and sent through the
 * program's Send method on the session bus, as a message named sim::kSimulatorMessage. The single
 * integer answer is turned into text and an exit code: a negative answer is an error text, and any
 * other value is decoded as the simulated devices' state. A build without session bus support only
 * reports that.
 */
#include "tools/koructl/SimulatorClient.h"

#include <ostream>

#include "sim/SimulatorControl.h"
#include "tools/koructl/ToolCommands.h"

#ifdef KORU_HAVE_SESSION_BUS
#include <QDBusConnection>
#include <QDBusMessage>

#include "platform/qt/BusMarshalling.h"
#include "platform/qt/BusNames.h"
#include "tools/koructl/ProgramBus.h"
#endif

namespace koru::tool {

namespace {

#ifdef KORU_HAVE_SESSION_BUS
// The program may be busy with a device exchange on its event loop's thread;
// only a hung program comes near this.
constexpr int kCallTimeoutMs = 10000;

// Every call opens its own ProgramBus and blocks in bus.call for at most kCallTimeoutMs.
int SendToProgram(const std::string& text, std::ostream& out, std::ostream& err) {
  ProgramBus session;
  if (const int code = session.Connect(err); code != kExitOk) return code;
  QDBusConnection bus = session.Bus();
  const BusEndpoint program = ProgramEndpoint();
  QDBusMessage call = QDBusMessage::createMethodCall(ToQString(program.busName), ToQString(program.objectPath),
                                                     ToQString(kMessagesInterface), QStringLiteral("Send"));
  BusMessage message;
  message.name = std::string(sim::kSimulatorMessage);
  // The message data is the command's characters, with no terminating zero.
  message.data.assign(text.begin(), text.end());
  AppendMessageArguments(call, message);
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);

  // An error reply, a timeout included, is sorted by its error name; kUnknownMessageError means
  // the program has no handler for simulator messages.
  if (reply.type() != QDBusMessage::ReplyMessage) {
    const std::string error = reply.errorName().toStdString();
    if (error == kUnknownMessageError) {
      err << "koructl: KORU7315 runs without simulated devices (start it with --simulate LIST)\n";
      return kExitNotSimulating;
    }
    if (IsProgramGoneError(reply.errorName())) {
      err << "koructl: KORU7315 is not running\n";
      return kExitNotRunning;
    }
    err << "koructl: KORU7315 did not answer: " << error << " " << reply.errorMessage().toStdString() << "\n";
    return kExitFailure;
  }
  // The answer must be exactly one D-Bus int64, whose signature is "x".
  if (reply.signature() != QLatin1String("x")) {
    err << "koructl: KORU7315 answered with an unexpected signature\n";
    return kExitFailure;
  }
  const qlonglong answer = reply.arguments().value(0).toLongLong();
  // A negative answer is the program refusing the command, so it maps to a usage error.
  if (answer < 0) {
    err << "koructl: " << sim::SimulatorErrorText(answer) << "\n";
    return kExitUsage;
  }
  // A non-negative value that does not decode as a state is treated as a failure, not as output.
  const std::optional<sim::SimulatorState> state = sim::SimulatorState::Decode(answer);
  if (!state) {
    err << "koructl: KORU7315 answered " << answer << ", which is not a state of the simulated devices\n";
    return kExitFailure;
  }
  out << state->Describe();
  return kExitOk;
}
#endif

}  // namespace

int RunSimulatorCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  std::string text;
  // Words are joined with single spaces, so {"a", "b"} becomes "a b".
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  sim::SimulatorCommand command;
  std::string error;
  // Checked here too, so that a typing error gets its reason, not just a refusal.
  if (!sim::ParseSimulatorCommand(text, &command, &error)) {
    err << "koructl: sim: " << error << "\n";
    return kExitUsage;
  }
#ifdef KORU_HAVE_SESSION_BUS
  // The program receives text rebuilt from the parsed command, not the text as typed.
  return SendToProgram(sim::FormatSimulatorCommand(command), out, err);
#else
  (void)out;
  err << "koructl: this build has no session bus support (built without the user interface)\n";
  return kExitNotRunning;
#endif
}

}  // namespace koru::tool
