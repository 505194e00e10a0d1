// The main window's application: its look (light scheme, Geist, title, locale) and its screen.
#include "ui/main_window/main_window_app.h"

#include <QLocale>
#include <QVBoxLayout>

#include "ui/lookup/api_config.h"
#include "ui/lookup/native_app_configuration.h"
#include "ui/main_window/main_window_home.h"
#include "ui/main_window/main_window_style.h"

namespace zendra::ui {

MainWindowServiceSet createMainWindowServices(toolkit::BinaryMessenger& messenger) {
  MainWindowServiceSet services;
  // Every service is built on the same messenger and keeps using it after this returns.
  services.auth = std::make_unique<NativeAuthService>(messenger);
  services.focusReporter = std::make_unique<NativeMainWindowTextInputFocusReporter>(messenger);
  services.shortcuts = std::make_unique<NativeMainWindowShortcutService>(messenger);
  services.updater = std::make_unique<NativeUpdaterService>(messenger);
  auto configuration = std::make_shared<NativeAppConfiguration>(messenger);
  // The environment is read once here; the lambda keeps its own copy of the resulting config.
  const ApiConfig config = ApiConfig::fromEnvironment();
  // Capturing the shared pointer keeps the configuration alive for as long as any copy of this
  // function, including the one handed to the screen.
  services.configure = [configuration, config]() -> QCoro::Task<void> {
    return configuration->configure(config);
  };
  return services;
}

MainWindowApp::MainWindowApp(MainWindowServiceSet services, const QString& assetsPath,
                             QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("main-window-app"));
  setWindowTitle(QStringLiteral("Zendra"));
  // A fixed locale, independent of the system's.
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  setPalette(style::palette());
  setFont(style::font(14));
  setStyleSheet(style::styleSheet());
  setAutoFillBackground(true);

  // The screen gets raw pointers and a copy of `configure`; ownership stays with `services_`.
  MainWindowServices view{services_.auth.get(), services_.focusReporter.get(),
                          services_.shortcuts.get(), services_.updater.get(), services_.configure};
  home_ = new MainWindowHome(std::move(view), assetsPath, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(home_);
}

MainWindowApp::~MainWindowApp() {
  // Deleted in the body, before `services_` is destroyed; left to the QWidget base destructor it
  // would go after the services, while its own destructor still reports focus through the focus
  // reporter.
  delete home_;
}

}  // namespace zendra::ui
