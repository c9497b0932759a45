/*
 * Sends two signals on the session bus without waiting for a reply: first the KGlobalSettings
 * change notice with its two integer arguments, then the KWin reload request. Whether either send
 * succeeded is never checked.
 */
#include "platform/qt/DesktopSignals.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "platform/DebugOutput.h"

namespace koru {

void NotifyKdeMouseSettingsChanged() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    DebugOutput("pointer settings: no session bus to tell the desktop");
    return;
  }
  constexpr int kSettingsChanged = 3;
  constexpr int kMouseCategory = 0;
  QDBusMessage change = QDBusMessage::createSignal("/KGlobalSettings", "org.kde.KGlobalSettings", "notifyChange");
  change << kSettingsChanged << kMouseCategory;
  bus.send(change);
  bus.send(QDBusMessage::createSignal("/KWin", "org.kde.KWin", "reloadConfig"));
}

}  // namespace koru
