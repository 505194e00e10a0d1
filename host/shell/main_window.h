// MainWindow: the main window, hosting the main-window engine, with the application menu.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "host/shell/engine_starter.h"
#include "platform/input_event.h"

class QKeyEvent;
class QMenu;

namespace zendra::host {

class AppDelegate;

// A titled, closable, resizable window. Closing it only hides it; it lives as long as the
// process and keeps its engine (and so the App's state) across close and reopen.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `delegate` may be null: the window then gets its engine and nothing else is configured.
  MainWindow(EngineStarter starter, AppDelegate* delegate, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Starts the main-window engine at `main`, makes it the window's content without changing the
  // window's frame, titles the window "Zendra" and hands engine and window to the delegate's
  // configureMainWindow. Fails when an engine does not start; the process must then end.
  Result<Unit, std::string> awakeFromNib();

  // Command-Q asks the application to terminate (terminationRequested) and Command-W closes this
  // window, whatever has the keyboard focus inside it; answers whether the event was one of them.
  // Only Command alone counts (Caps Lock and the like are ignored): Shift-Command-Q is not quit.
  bool performKeyEquivalent(const platform::InputEvent& event);

  // The main-window engine; null before awakeFromNib.
  toolkit::Engine* engine() const { return engine_.get(); }
  // The "Zendra" menu: "About Zendra" at index 0, then "Close Window" (Ctrl+W) and "Quit
  // Zendra" (Ctrl+Q). The update item goes in at index 1.
  QMenu* applicationMenu() const { return applicationMenu_; }

 signals:
  // The user asked to quit (Command-Q, or the menu's Quit). The program ends the event loop.
  void terminationRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildApplicationMenu();

  EngineStarter starter_;
  QPointer<AppDelegate> delegate_;
  std::unique_ptr<toolkit::Engine> engine_;
  QMenu* applicationMenu_ = nullptr;
};

// The key event as AppKit describes it: Super is Command, Alt is Option.
platform::InputEvent keyEquivalentEvent(const QKeyEvent& event);

}  // namespace zendra::host
