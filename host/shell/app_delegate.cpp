// AppDelegate: construction and the start-up sequence.
#include "host/shell/app_delegate.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include "host/shell/main_window.h"
#include "host/shell/translate_panel_window.h"

namespace zendra::host {

// The constructor connects to the application's state and quit signals straight away, so
// activation changes reach the delegate even before configureMainWindow has run.
AppDelegate::AppDelegate(HostPlatform platform, EngineStarter engineStarter, QObject* parent)
    : QObject(parent), platform_(platform), engineStarter_(std::move(engineStarter)) {
  observeApplicationState();
}

// Teardown runs here only when aboutToQuit has not already run it. For example, main resets the
// delegate without ever entering the event loop when awakeFromNib fails.
AppDelegate::~AppDelegate() {
  if (!hasTerminated_) applicationWillTerminate();
}

Result<Unit, std::string> AppDelegate::configureMainWindow(toolkit::Engine& mainEngine,
                                                           MainWindow* window) {
  if (isConfigured) return Unit{};
  // The flag is set before any step runs, so any later call returns success at once without
  // repeating the wiring.
  isConfigured = true;
  mainWindow = window;
  mainViewController = &mainEngine;
  loadLookupShortcutBinding();
  // The window must survive a close, because mainWindow and mainViewController keep pointing at it
  // and its engine for reopen.
  if (window) window->setAttribute(Qt::WA_DeleteOnClose, false);
  // The auth channel is registered on the main engine's messenger here and again on the panel
  // engine's in configureTranslatePanel.
  configureAuthChannel(mainEngine.messenger());
  configureMainWindowChannel(mainEngine.messenger());
  attachUpdaterChannels(mainEngine.messenger());
  // A panel error returns before the trigger monitors, the workspace observer and the showing of
  // the main window, so none of these run.
  if (auto panel = configureTranslatePanel(); !panel) return panel;
  rebuildLookupTriggerMonitors();
  refreshLookupTriggerMonitor();
  observeActiveSpace();
  bringMainWindowForward();
  return Unit{};
}

Result<Unit, std::string> AppDelegate::configureTranslatePanel() {
  auto started = engineStarter_("translate_panel", "translatePanelMain");
  if (!started) return makeError("The translate panel engine did not start: " + started.error());
  std::unique_ptr<toolkit::Engine> engine = std::move(*started);

  // The panel stays hidden: its frame is set at the origin with display false, and nothing shows
  // it until orderFrontRegardless.
  auto panel = std::make_unique<TranslatePanelWindow>(platform_.screens, platform_.compositing);
  panel->setContent(engine->rootWidget());
  panel->setFrame(platform::Rect{0, 0, 960, 220}, false);

  // The root widget is read before the engine is moved into the member; setContent has already
  // made the panel its parent, and overlayWindowOwner_ owns the panel while overlayWindow only
  // watches it.
  overlayViewController = engine->rootWidget();
  overlayEngine = std::move(engine);
  overlayWindow = panel.get();
  overlayWindowOwner_ = std::move(panel);

  // The overlay channels are set up only after overlayEngine is assigned.
  configureOverlayChannels();
  configureAuthChannel(overlayEngine->messenger());
  return Unit{};
}

void AppDelegate::bringMainWindowForward() {
  // A null QPointer, meaning the window was destroyed, makes this do nothing.
  if (!mainWindow) return;
  mainWindow->show();
  mainWindow->raise();
  mainWindow->activateWindow();
}

void AppDelegate::applicationDidFinishLaunching() {
  // The activation policy is always "regular" here: the main window and the tray icon are the
  // application's presence on the desktop.
  installTrayIcon();
  startUpdater();
}

}  // namespace zendra::host
