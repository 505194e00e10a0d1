// The main window's application: its look (light scheme, Geist, title, locale) and its screen.
#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>

#include "toolkit/binary_messenger.h"
#include "ui/lookup/native_auth_service.h"
#include "ui/main_window/native_main_window_shortcut_service.h"
#include "ui/main_window/native_main_window_text_input_focus_reporter.h"
#include "ui/main_window/native_updater_service.h"

namespace zendra::ui {

class MainWindowHome;

// The services of one main-window engine, owned by the application.
struct MainWindowServiceSet {
  std::unique_ptr<NativeAuthService> auth;
  std::unique_ptr<NativeMainWindowTextInputFocusReporter> focusReporter;
  std::unique_ptr<NativeMainWindowShortcutService> shortcuts;
  std::unique_ptr<NativeUpdaterService> updater;
  // Runs once at start, before the session is restored: "configureBaseUrl" on `zendra/auth`.
  std::function<QCoro::Task<void>()> configure;
};

// Builds the services on `messenger` (the App's end of the main-window engine): the account
// channel, `zendra/main_window`, `zendra/updater` and `zendra/updater_events`, and a start-up
// configuration that sends the build-time service base URL. The messenger must outlive them.
MainWindowServiceSet createMainWindowServices(toolkit::BinaryMessenger& messenger);

// The application "Zendra": a light colour scheme grown from the accent 0xFF3B82F6, Geist,
// English (United States), and `MainWindowHome` as its only screen, filling the widget.
class MainWindowApp : public QWidget {
 public:
  // `assetsPath` is the App's assets folder (images/logo.png).
  MainWindowApp(MainWindowServiceSet services, const QString& assetsPath,
                QWidget* parent = nullptr);
  ~MainWindowApp() override;

  MainWindowHome* home() const { return home_; }

 private:
  MainWindowServiceSet services_;
  MainWindowHome* home_ = nullptr;  // child; destroyed before the services it uses
};

}  // namespace zendra::ui
