// The main window's screen: restore spinner, sign-in form or account view, update slot, footer.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "toolkit/event_channel.h"
#include "ui/lookup/native_auth_service.h"
#include "ui/main_window/auth_form.h"
#include "ui/main_window/shortcut_binding.h"
#include "ui/main_window/updater_state.h"

class QLabel;
class QStackedLayout;

namespace zendra::ui {

class AccountView;
class NativeMainWindowShortcutService;
class NativeMainWindowTextInputFocusReporter;
class NativeUpdaterService;
class UpdateSlot;

// The services the screen works through. All must outlive the screen.
struct MainWindowServices {
  NativeAuthService* auth = nullptr;
  NativeMainWindowTextInputFocusReporter* focusReporter = nullptr;
  NativeMainWindowShortcutService* shortcuts = nullptr;
  NativeUpdaterService* updater = nullptr;
  // The start-up configuration: hands the service base URL to the host. The session is only
  // restored after it completes.
  std::function<QCoro::Task<void>()> configure;
};

// The single screen of the main window. On creation it restores the session (after the
// start-up configuration), loads the lookup shortcut, follows the update state and asks for
// the version, none waiting for the others. Results that arrive after the screen is gone are
// dropped. It reports to the host whether one of its three text fields has the focus.
class MainWindowHome : public QWidget {
 public:
  MainWindowHome(MainWindowServices services, const QString& assetsPath, QWidget* parent = nullptr);
  ~MainWindowHome() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Account.
  QCoro::Task<> restoreSession();
  QCoro::Task<> submit();
  QCoro::Task<> logout();
  void toggleMode();
  void focusFormAfterSignOut();

  // Lookup shortcut and updates.
  QCoro::Task<> loadLookupShortcut();
  QCoro::Task<> recordLookupShortcut();
  QCoro::Task<> loadAppVersion();
  void subscribeToUpdaterStates();
  QCoro::Task<> retryUpdateCheck();
  QCoro::Task<> installUpdate();

  // Text-focus reporting.
  void handleTextInputFocusChanged();
  void reportTextInputFocus(bool focused);
  void clearTextInputFocus();

  void render();
  void placeOverlays();

  MainWindowServices services_;

  // Account state.
  AuthSession session_;  // signed out until restored
  AuthMode mode_ = AuthMode::login;
  bool restoring_ = true;
  bool busy_ = false;               // a sign-in, registration or sign-out call is running
  bool lastReportedFocus_ = false;  // the value last sent to the host
  std::optional<QString> emailError_;
  std::optional<QString> passwordError_;
  std::optional<QString> confirmationError_;
  std::optional<QString> generalError_;

  // Lookup shortcut state.
  bool shortcutLoading_ = true;
  bool recording_ = false;
  ShortcutBinding binding_ = ShortcutBinding::defaultBinding();
  std::optional<QString> shortcutError_;

  // Update state.
  UpdaterState updateState_;
  bool installRequested_ = false;
  std::optional<QString> updateError_;
  std::optional<QString> version_;
  toolkit::EventSubscription updateSubscription_;

  QStackedLayout* pages_ = nullptr;
  QWidget* restorePage_ = nullptr;
  QWidget* formPage_ = nullptr;
  QWidget* accountPage_ = nullptr;
  AuthForm* form_ = nullptr;
  AccountView* account_ = nullptr;
  UpdateSlot* updateSlot_ = nullptr;
  QLabel* footer_ = nullptr;
  QMetaObject::Connection focusConnection_;
};

}  // namespace zendra::ui
