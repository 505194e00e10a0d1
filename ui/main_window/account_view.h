// The signed-in account view: logo, title with the version, the lookup-shortcut row, and the
// "Signed in as" line with "Sign out".
#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>

#include "ui/main_window/lookup_shortcut_row.h"
#include "ui/main_window/main_window_widgets.h"

namespace zendra::ui {

// What the account view shows besides the shortcut row.
struct AccountViewModel {
  QString email;                   // empty shows "Account active"
  std::optional<QString> version;  // shown as "v" + version beside the title
  std::optional<QString> generalError;
  bool busy = false;  // a sign-out is running
};

// The view (identifier "main-window-account-view", at most 480 points wide).
class AccountView : public QWidget {
  Q_OBJECT

 public:
  AccountView(const QString& logoPath, QWidget* parent = nullptr);

  void render(const AccountViewModel& model);
  LookupShortcutRow* shortcutRow() const { return shortcutRow_; }

 signals:
  void logoutRequested();

 private:
  QLabel* version_ = nullptr;
  LookupShortcutRow* shortcutRow_ = nullptr;
  QLabel* generalError_ = nullptr;
  QLabel* email_ = nullptr;
  LinkButton* logout_ = nullptr;
};

}  // namespace zendra::ui
