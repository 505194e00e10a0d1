// The "Check for Updates" item of the application menu: its title and enabling follow the
// update stage; its action checks for updates or installs the staged one.
#pragma once

#include <QAction>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <string>

#include "host/updates/updater_coordinator.h"

namespace zendra::host::updates {

// The item's title in `stage`; `shortVersion` is the running application's ("" when none).
QString checkForUpdatesTitle(UpdaterStage stage, const std::string& shortVersion);
// Whether the item can be clicked in `stage`.
bool checkForUpdatesEnabled(UpdaterStage stage);

// Owned by the application delegate; holds the coordinator, which outlives it.
class CheckForUpdatesMenuItem : public QObject {
 public:
  explicit CheckForUpdatesMenuItem(UpdaterCoordinator& coordinator);

  // The application menu is the submenu of the main menu's first item; the item goes at
  // index 1, below that menu's first entry. Without such a menu nothing is installed.
  void install(QMenuBar* mainMenu);
  // Sets the title (and the enabling answered by validate()) for `state`; nothing when the
  // item was never installed.
  void refresh(const UpdaterState& state);
  // The menu's enabling query: the stage rule for this item, true for any other item and for
  // every item while this one is not installed.
  bool validate(const QAction* item) const;
  // The item's action: install the staged update, or start a user-initiated check.
  void trigger();

  QAction* action() const { return action_; }

 private:
  UpdaterCoordinator& coordinator_;
  QPointer<QAction> action_;  // set once installed; the menu owns it
};

}  // namespace zendra::host::updates
