// AppDelegate: the application's delegate; owns the windows, engines, channels and monitors.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/auth/auth_session_coordinator.h"
#include "host/capture/overlay_dismissal.h"
#include "host/capture/overlay_placement.h"
#include "host/shell/engine_starter.h"
#include "host/shell/host_platform.h"
#include "host/updates/check_for_updates_menu_item.h"
#include "host/updates/updater_coordinator.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

class QMenu;
class QSystemTrayIcon;

namespace zendra::host {

class MainWindow;
class TranslatePanelWindow;

// Created once by the process entry, before the main window. Everything it holds lives as long
// as the delegate, that is the process, unless a subsystem releases it earlier. Callbacks it
// hands out hold it through a QPointer and do nothing once it is gone. Main thread only.
//
// Start-up: MainWindow::awakeFromNib starts the main engine and calls configureMainWindow, and
// only then does the entry call applicationDidFinishLaunching.
//
// The delegate's operations are spread over files by subsystem: the shell's start-up and
// lifecycle here (app_delegate*.cpp), the card's channel, placement and dismissal in
// host/capture/, and each other subsystem in its own folder.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  AppDelegate(HostPlatform platform, EngineStarter engineStarter, QObject* parent = nullptr);
  ~AppDelegate() override;

  // Wires every subsystem to the main-window engine and creates the translate panel with its
  // engine; then shows the main window. Runs once: a second call does nothing. Fails only when
  // the panel engine does not start, which must end the process.
  Result<Unit, std::string> configureMainWindow(toolkit::Engine& mainEngine, MainWindow* window);

  // Application callbacks, delivered by the Qt application (main thread).
  void applicationDidFinishLaunching();
  void applicationDidBecomeActive();
  void applicationDidResignActive();
  // The tray icon was activated: bring the main window back. Always true.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);
  // Closing the main window never ends the process.
  bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
  bool applicationSupportsSecureRestorableState() const { return true; }
  // Removes every registration the process made with the desktop.
  void applicationWillTerminate();
  // The desktop switched to another workspace: a shown card is dismissed ("active_space").
  void activeSpaceDidChange();

  // --- The card's panel (host/capture/) ---

  // Hides the card's panel, ends any drag, removes the card's monitors and forgets the card.
  void hideOverlayWindow();
  // Hides the card on the host's own initiative and, if it was visible, tells the panel engine
  // with "overlayDidDismiss" {"reason": reason}.
  void dismissOverlayFromNative(const std::string& reason);
  void installOverlayMouseDownMonitors();
  void removeOverlayMouseDownMonitors();
  void removeOverlayKeyboardMonitors(bool keepLocalForConsumedKeyUp);
  // The card frame for a new height with the edge facing the pointer kept, clamped into the
  // placement bounds around the card's centre.
  platform::Rect overlayCardFrameResized(const platform::Rect& card, double newHeight,
                                         double shadowPadding) const;

  // --- The account session (host/auth/) ---

  // The one coordinator of the account session, created on first use; lives as long as the
  // delegate. Both engines' auth channels and the lookup trigger use it.
  AuthSessionCoordinator& authSessionCoordinator();

  const HostPlatform& platform() const { return platform_; }

  // ---- Fields. Declaration order follows the delegate's state table. ----

  QPointer<MainWindow> mainWindow;
  toolkit::Engine* mainViewController = nullptr;  // the main-window engine, owned by mainWindow
  QPointer<TranslatePanelWindow> overlayWindow;   // owned by the delegate (overlayWindowOwner_)
  std::unique_ptr<toolkit::Engine> overlayEngine;
  QPointer<QWidget> overlayViewController;  // the panel engine's root widget, inside the panel
  std::unique_ptr<toolkit::MethodChannel> ocrMethodChannel;
  bool isConfigured = false;
  platform::MonitorToken localMouseDownMonitor = 0;
  platform::MonitorToken globalMouseDownMonitor = 0;
  platform::MonitorToken localKeyDownMonitor = 0;
  platform::MonitorToken globalKeyDownMonitor = 0;
  OverlayEscapeKeyState overlayEscapeKeyState;
  int64_t overlayPresentationGeneration = 0;
  std::optional<platform::Rect> currentOverlayCardFrame;
  double currentOverlayShadowPadding = 0;  // >= 0
  OverlayAnchor currentOverlayAnchor = OverlayAnchor::top;
  std::optional<OverlayDragSession> overlayDragSession;
  std::unique_ptr<platform::AudioPlayer> pronunciationPlayer;         // the latest playback
  std::vector<std::unique_ptr<toolkit::MethodChannel>> authChannels;  // "zendra/auth" per engine
  std::unique_ptr<updates::UpdaterCoordinator> updaterCoordinator;    // lives for the process
  // The "Check for Updates" item; declared after the coordinator it reads, so it goes first.
  std::unique_ptr<updates::CheckForUpdatesMenuItem> checkForUpdatesMenuItem;

 private:
  Result<Unit, std::string> configureTranslatePanel();

  // The card's channel "zendra/ocr" (host/capture/overlay_channel.cpp).
  void configureOverlayChannels();
  void handleOverlayMethodCall(const toolkit::MethodCall& call, toolkit::MethodResult result);
  QCoro::Task<> captureImageAtPointer(toolkit::MethodResult result);
  void playPronunciation(const toolkit::EncodableValue& arguments, toolkit::MethodResult result);

  // Placement (host/capture/overlay_presentation.cpp).
  void showOverlay(const toolkit::EncodableValue& arguments, toolkit::MethodResult result);
  void resizeOverlay(const toolkit::EncodableValue& arguments, toolkit::MethodResult result);
  void scheduleOverlayFadeIn(int64_t generation);

  // Dragging and dismissal (host/capture/overlay_dismissal.cpp).
  void beginOverlayDrag(toolkit::MethodResult result);
  void installOverlayFallbackKeyDownMonitors();
  void handleOverlayLocalMouseEvent(const platform::InputEvent& event);
  void handleOverlayLocalKeyEvent(const platform::InputEvent& event);
  void handleOverlayGlobalMouseDown();
  void handleOverlayGlobalKeyDown(const platform::InputEvent& event);
  void moveOverlay(const OverlayDragSession& session, platform::Point currentMouse);
  bool isOverlayVisible() const;
  bool isPointerOutsideShownCard() const;
  void bringMainWindowForward();
  void installTrayIcon();
  void observeApplicationState();
  void observeActiveSpace();
  void stopObservingActiveSpace();

  // Start-up steps served by other subsystems; each does its subsystem's share of the step.
  void loadLookupShortcutBinding();
  void configureAuthChannel(toolkit::BinaryMessenger& messenger);
  void configureMainWindowChannel(toolkit::BinaryMessenger& messenger);
  void attachUpdaterChannels(toolkit::BinaryMessenger& messenger);
  void configureHotKeyEventChannel(toolkit::BinaryMessenger& messenger);
  void rebuildLookupTriggerMonitors();
  void refreshLookupTriggerMonitor();
  void startUpdater();
  updates::UpdaterCoordinator& ensureUpdaterCoordinator();
  void stopLookupTriggerRegistrations();
  void unregisterLookupHotKeys();

  HostPlatform platform_;
  EngineStarter engineStarter_;
  std::unique_ptr<TranslatePanelWindow> overlayWindowOwner_;
  std::unique_ptr<platform::Timer> overlayFadeInTimer_;  // the pending fade-in, if any
  std::unique_ptr<QMenu> trayMenu_;                      // outlives the tray icon that shows it
  std::unique_ptr<QSystemTrayIcon> trayIcon_;
  platform::WorkspaceObserverToken activeSpaceObserver_ = 0;
  bool hasTerminated_ = false;
  std::unique_ptr<AuthSessionCoordinator> authSessionCoordinator_;  // see authSessionCoordinator()
};

}  // namespace zendra::host
