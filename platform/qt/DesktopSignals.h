#pragma once
// Signals the desktop listens to when its settings files changed under it.
namespace koru {

// KDE Plasma: the mouse settings changed (KGlobalSettings notifyChange with
// SettingsChanged and the mouse category), and KWin reloads its
// configuration. Sent on the session bus; nothing happens without one.
void NotifyKdeMouseSettingsChanged();

}  // namespace koru
