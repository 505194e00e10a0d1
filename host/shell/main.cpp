// The zendra program: loads the App library, creates the delegate and the main window with
// their engines, and runs the event loop.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <memory>

#include "host/shell/app_delegate.h"
#include "host/shell/host_platform.h"
#include "host/shell/main_window.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "zendra: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zendra"));
  QApplication::setOrganizationName(QStringLiteral("Zendra"));
  QApplication::setDesktopFileName(QStringLiteral("com.zendra.Zendra"));
  // Closing the main window leaves the process, the card and the lookup trigger running.
  QApplication::setQuitOnLastWindowClosed(false);

  auto library = zendra::toolkit::AppLibrary::load(zendra::toolkit::AppLibrary::locate());
  if (!library) return fail(library.error());
  QApplication::setWindowIcon(QIcon((*library)->assetsPath() + "/images/logo.png"));

  zendra::host::PlatformServices services;
  const auto starter = zendra::host::engineStarterFor(*library);
  // The delegate's channels use the main window engine's messenger: on every way out the
  // delegate is destroyed before the window.
  auto delegate = std::make_unique<zendra::host::AppDelegate>(services.platform(), starter);
  zendra::host::MainWindow window(starter, delegate.get());
  QObject::connect(&window, &zendra::host::MainWindow::terminationRequested, &application,
                   &QCoreApplication::quit, Qt::QueuedConnection);
  if (auto awake = window.awakeFromNib(); !awake) {
    delegate.reset();
    return fail(awake.error());
  }
  delegate->applicationDidFinishLaunching();
  const int status = QApplication::exec();
  delegate.reset();
  return status;
}
