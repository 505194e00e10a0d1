// AppDelegate: start-up steps whose subsystems are not part of this build yet. Each does
// nothing; a subsystem that serves a step deletes it here and defines it in its own folder.
#include "host/shell/app_delegate.h"

namespace zendra::host {

// Lookup trigger: the binding, the trigger monitors, the hot keys and "zendra/main_window".
void AppDelegate::loadLookupShortcutBinding() {}
void AppDelegate::configureMainWindowChannel(toolkit::BinaryMessenger&) {}
void AppDelegate::configureHotKeyEventChannel(toolkit::BinaryMessenger&) {}
void AppDelegate::rebuildLookupTriggerMonitors() {}
void AppDelegate::refreshLookupTriggerMonitor() {}
void AppDelegate::stopLookupTriggerRegistrations() {}
void AppDelegate::unregisterLookupHotKeys() {}

}  // namespace zendra::host
