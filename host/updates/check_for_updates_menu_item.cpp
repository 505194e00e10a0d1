// The "Check for Updates" menu item.
#include "host/updates/check_for_updates_menu_item.h"

#include <QMenu>

namespace zendra::host::updates {

QString checkForUpdatesTitle(UpdaterStage stage, const std::string& shortVersion) {
  switch (stage) {
    case UpdaterStage::idle: return QStringLiteral("Check for Updates");
    case UpdaterStage::upToDate:
      // An empty version string gives the title without a suffix. Otherwise "1.2", for example,
      // yields "You're up to date (v1.2)".
      if (shortVersion.empty()) return QStringLiteral("You're up to date");
      return QStringLiteral("You're up to date (v%1)").arg(QString::fromStdString(shortVersion));
    case UpdaterStage::checking: return QStringLiteral("Checking for Updates\u2026");
    case UpdaterStage::updateAvailable:
    case UpdaterStage::downloading:
    // Three stages share one title, so updateAvailable already reads as downloading.
    case UpdaterStage::extracting: return QStringLiteral("Downloading Update\u2026");
    case UpdaterStage::readyToInstall:
    case UpdaterStage::installing: return QStringLiteral("Install Update & Restart");
    case UpdaterStage::error: return QStringLiteral("Update Check Failed \u2014 Retry");
    case UpdaterStage::unsupported: return QStringLiteral("Move to Applications to Update");
  }
  // Reached only for a stage value outside the listed enumerators.
  return QStringLiteral("Check for Updates");
}

// Only these four stages enable the item. Every other stage, unsupported included, leaves it
// greyed.
bool checkForUpdatesEnabled(UpdaterStage stage) {
  switch (stage) {
    case UpdaterStage::idle:
    case UpdaterStage::upToDate:
    case UpdaterStage::readyToInstall:
    case UpdaterStage::error: return true;
    default: return false;
  }
}

CheckForUpdatesMenuItem::CheckForUpdatesMenuItem(UpdaterCoordinator& coordinator)
    : coordinator_(coordinator) {}

void CheckForUpdatesMenuItem::install(QMenuBar* mainMenu) {
  // The application menu is taken to be the first top-level entry. With no entries, or a first
  // entry that has no submenu, nothing is installed; action_ stays null and refresh then does
  // nothing.
  if (!mainMenu || mainMenu->actions().isEmpty()) return;
  QMenu* appMenu = mainMenu->actions().first()->menu();
  if (!appMenu) return;
  // No shortcut: the item is reached through the menu only.
  auto* item = new QAction(QStringLiteral("Check for Updates"), appMenu);
  const QList<QAction*> entries = appMenu->actions();
  // Placed right after the application menu's first entry. With fewer than two entries, a null
  // anchor appends it at the end.
  appMenu->insertAction(entries.size() > 1 ? entries[1] : nullptr, item);
  // With this object as the connection context, both connections end when the menu item object is
  // destroyed.
  QObject::connect(item, &QAction::triggered, this, [this] { trigger(); });
  // Enabling is asked again each time the menu opens, as the stage may have moved.
  QObject::connect(appMenu, &QMenu::aboutToShow, this, [this] {
    if (action_) action_->setEnabled(validate(action_));
  });
  action_ = item;
}

void CheckForUpdatesMenuItem::refresh(const UpdaterState& state) {
  if (!action_) return;
  // The title comes from the state passed in, but enabling is read from the coordinator's current
  // state through validate.
  action_->setText(checkForUpdatesTitle(state.stage, coordinator_.currentShortVersion()));
  action_->setEnabled(validate(action_));
}

bool CheckForUpdatesMenuItem::validate(const QAction* item) const {
  // Any action other than this item is reported as enabled, so validate only ever restricts its
  // own item.
  if (!action_ || item != action_) return true;
  return checkForUpdatesEnabled(coordinator_.state().stage);
}

void CheckForUpdatesMenuItem::trigger() {
  // In readyToInstall a click installs and relaunches. In every other stage it asks the
  // coordinator for a check, and the coordinator decides whether one is possible.
  if (coordinator_.state().stage == UpdaterStage::readyToInstall) {
    coordinator_.installAndRelaunch();
    return;
  }
  coordinator_.checkForUpdatesIfPossible();
}

}  // namespace zendra::host::updates
