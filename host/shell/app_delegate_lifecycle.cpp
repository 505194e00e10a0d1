// AppDelegate: activation, reopen from the tray icon, workspace switches and termination.
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include "host/shell/app_delegate.h"
#include "host/shell/main_window.h"

namespace zendra::host {

// Each lambda holds a QPointer and uses `this` as its connection context, so a destroyed delegate
// is never called.
void AppDelegate::observeApplicationState() {
  QPointer<AppDelegate> self(this);
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [self](Qt::ApplicationState state) {
            if (!self) return;
            // Every state other than Active, including Inactive, Hidden and Suspended, counts as
            // resigning, so the trigger monitor is refreshed on both edges.
            if (state == Qt::ApplicationActive)
              self->applicationDidBecomeActive();
            else
              self->applicationDidResignActive();
          });
  // aboutToQuit runs the teardown while the loop ends; hasTerminated_ then makes the destructor
  // skip it.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [self] {
    if (self) self->applicationWillTerminate();
  });
}

void AppDelegate::applicationDidBecomeActive() {
  refreshLookupTriggerMonitor();
}

void AppDelegate::applicationDidResignActive() {
  refreshLookupTriggerMonitor();
}

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/) {
  // hasVisibleWindows is ignored: the window is brought forward whether or not it is already
  // visible.
  bringMainWindowForward();
  return true;
}

void AppDelegate::installTrayIcon() {
  // The tray icon stands for the application's icon: activating it reopens the main window.
  // Desktops without a tray keep only the main window and its menu.
  if (trayIcon_ || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  trayIcon_ = std::make_unique<QSystemTrayIcon>(qApp->windowIcon());
  trayIcon_->setToolTip(QStringLiteral("Zendra"));
  QPointer<AppDelegate> self(this);
  connect(trayIcon_.get(), &QSystemTrayIcon::activated, this,
          [self](QSystemTrayIcon::ActivationReason reason) {
            // A Context activation only opens the menu; other reasons such as Trigger or
            // DoubleClick reopen the main window.
            if (!self || reason == QSystemTrayIcon::Context) return;
            self->applicationShouldHandleReopen(self->mainWindow && self->mainWindow->isVisible());
          });
  trayMenu_ = std::make_unique<QMenu>();
  trayMenu_->addAction(QStringLiteral("Open Zendra"), this, [self] {
    if (self) self->applicationShouldHandleReopen(false);
  });
  // Quitting is queued, so it runs after the menu's action handler has returned.
  trayMenu_->addAction(QStringLiteral("Quit Zendra"), qApp, &QCoreApplication::quit,
                       Qt::QueuedConnection);
  trayIcon_->setContextMenu(trayMenu_.get());
  trayIcon_->show();
}

void AppDelegate::observeActiveSpace() {
  // Without a workspace facility no observer is added; an existing token makes a repeated call do
  // nothing.
  if (!platform_.workspace || activeSpaceObserver_) return;
  QPointer<AppDelegate> self(this);
  activeSpaceObserver_ = platform_.workspace->addActiveSpaceObserver([self] {
    if (self) self->activeSpaceDidChange();
  });
}

void AppDelegate::stopObservingActiveSpace() {
  if (platform_.workspace && activeSpaceObserver_)
    platform_.workspace->removeObserver(activeSpaceObserver_);
  // The token is reset even when no workspace exists, so a later observeActiveSpace can register
  // again.
  activeSpaceObserver_ = 0;
}

void AppDelegate::activeSpaceDidChange() {
  dismissOverlayFromNative("active_space");
}

void AppDelegate::applicationWillTerminate() {
  // Both aboutToQuit and the destructor call this, and the flag keeps the teardown to a single
  // run.
  if (hasTerminated_) return;
  hasTerminated_ = true;
  stopLookupTriggerRegistrations();
  removeOverlayMouseDownMonitors();
  stopObservingActiveSpace();
  unregisterLookupHotKeys();
}

}  // namespace zendra::host
