// AppDelegate: the updates subsystem's share of start-up: the updater channels on the main
// engine, the "Check for Updates" menu item and the updater start.
#include <QPointer>

#include "host/bundle_info.h"
#include "host/shell/app_delegate.h"
#include "host/shell/main_window.h"
#include "host/updates/updater_config.h"
#include "platform/timers.h"
#include "platform/updater.h"

namespace zendra::host {
namespace {

std::optional<std::string> presentOrNone(const QString& value) {
  if (value.isEmpty()) return std::nullopt;
  return value.toStdString();
}

}  // namespace

updates::UpdaterCoordinator& AppDelegate::ensureUpdaterCoordinator() {
  if (updaterCoordinator) return *updaterCoordinator;
  // Without the platform's timers (a desktop that offers none) the Qt event loop's serve.
  static const std::unique_ptr<platform::Timers> fallbackTimers = platform::createQtTimers();
  platform::Timers& timers = platform_.timers ? *platform_.timers : *fallbackTimers;
  const platform::Settings* settings = platform_.settings;
  updaterCoordinator = std::make_unique<updates::UpdaterCoordinator>(
      timers,
      updates::BundleVersions{bundlePath(), presentOrNone(bundleShortVersion()),
                              presentOrNone(bundleVersion())},
      [settings](platform::UpdaterUserDriver& driver) {
        return platform::createUpdater(updates::makeUpdaterConfig(settings), driver);
      });
  return *updaterCoordinator;
}

void AppDelegate::attachUpdaterChannels(toolkit::BinaryMessenger& messenger) {
  ensureUpdaterCoordinator().attachChannels(messenger);
}

void AppDelegate::startUpdater() {
  updates::UpdaterCoordinator& coordinator = ensureUpdaterCoordinator();
  QPointer<AppDelegate> weak(this);
  coordinator.onUpdateInFocus = [weak] {
    if (weak && weak->mainWindow) weak->bringMainWindowForward();
  };
  checkForUpdatesMenuItem = std::make_unique<updates::CheckForUpdatesMenuItem>(coordinator);
  if (mainWindow) checkForUpdatesMenuItem->install(mainWindow->menuBar());
  coordinator.onStateChanged = [weak](const updates::UpdaterState& state) {
    if (weak && weak->checkForUpdatesMenuItem) weak->checkForUpdatesMenuItem->refresh(state);
  };
  checkForUpdatesMenuItem->refresh(coordinator.state());
  coordinator.start();
}

}  // namespace zendra::host
