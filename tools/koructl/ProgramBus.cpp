/*
 * Checks the session bus before koructl talks to the running program. A QCoreApplication is built
 * from fixed arguments before the session bus connection is taken. Connect then asks the bus
 * daemon which unique name owns the program's well-known name and stores that owner.
 */
#include "tools/koructl/ProgramBus.h"

#include <ostream>

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "platform/qt/BusMarshalling.h"
#include "platform/qt/BusNames.h"
#include "tools/koructl/ToolCommands.h"

namespace koru::tool {

// QCoreApplication takes argc by reference, so argc_ and argv_ are members declared before
// application_, and application_ is declared before bus_.
ProgramBus::ProgramBus() : application_(argc_, argv_), bus_(QDBusConnection::sessionBus()) {}

int ProgramBus::Connect(std::ostream& err) {
  if (!bus_.isConnected()) {
    err << "koructl: there is no session bus, so no running KORU7315 can be reached\n";
    return kExitNotRunning;
  }
  QDBusConnectionInterface* daemon = bus_.interface();
  // Without a daemon interface, a default (invalid) reply takes the same not-running path as an
  // unowned name.
  const QDBusReply<QString> owner = daemon ? daemon->serviceOwner(ToQString(kProgramBusName)) : QDBusReply<QString>();
  if (!owner.isValid() || owner.value().isEmpty()) {
    err << "koructl: KORU7315 is not running (nobody owns " << kProgramBusName << ")\n";
    return kExitNotRunning;
  }
  owner_ = owner.value().toStdString();
  return kExitOk;
}

bool ProgramBus::ProgramRunning() const {
  QDBusConnectionInterface* daemon = bus_.interface();
  return daemon && daemon->isServiceRegistered(ToQString(kProgramBusName)).value();
}

bool IsProgramGoneError(const QString& errorName) {
  // These are the two standard D-Bus errors for a destination name that nobody owns.
  return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace koru::tool
