// MainWindow: the main window, hosting the main-window engine, with the application menu.
#include "host/shell/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>

#include "host/bundle_info.h"
#include "host/shell/app_delegate.h"

namespace zendra::host {

using platform::InputEvent;

MainWindow::MainWindow(EngineStarter starter, AppDelegate* delegate, QWidget* parent)
    : QMainWindow(parent), starter_(std::move(starter)), delegate_(delegate) {
  // Closing orders the window out; it is shown again on reopen with its engine intact.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(520, 680);
  setMinimumSize(420, 520);
  buildApplicationMenu();
  // Key equivalents must be seen before the engine's focused widget takes the key.
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
  // The filter is registered on the application object, so it is removed only while one exists.
  if (qApp) qApp->removeEventFilter(this);
}

Result<Unit, std::string> MainWindow::awakeFromNib() {
  auto started = starter_("main", "main");
  if (!started) return makeError("The main window engine did not start: " + started.error());
  engine_ = std::move(*started);
  // The frame is saved and restored around setCentralWidget so the content's size hint cannot
  // change the window's geometry.
  const QRect frame = geometry();
  setWindowTitle(QStringLiteral("Zendra"));
  setCentralWidget(engine_->rootWidget());
  setGeometry(frame);
  // Without a delegate the call succeeds once the engine has started.
  if (delegate_) return delegate_->configureMainWindow(*engine_, this);
  return Unit{};
}

bool MainWindow::performKeyEquivalent(const InputEvent& event) {
  const uint64_t relevant = platform::kShiftFlag | platform::kControlFlag | platform::kOptionFlag |
                            platform::kCommandFlag;
  // Example: Command+Shift+Q has the Command and Shift bits, which differ from Command alone, so
  // it returns false. Caps Lock is outside the mask and does not matter.
  if ((event.modifierFlags & relevant) != platform::kCommandFlag) return false;
  if (event.charactersIgnoringModifiers.empty()) return false;
  // Lowercasing makes the match case-insensitive for events whose characters were built elsewhere.
  const QString characters = QString::fromStdString(event.charactersIgnoringModifiers).toLower();
  if (characters == QLatin1String("q")) {
    emit terminationRequested();
    return true;
  }
  if (characters == QLatin1String("w")) {
    close();
    return true;
  }
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses aimed at widgets inside this window are checked. Returning true consumes the
  // event, so the engine's focused widget never receives a Command-Q or Command-W.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    if (performKeyEquivalent(keyEquivalentEvent(*static_cast<QKeyEvent*>(event)))) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::buildApplicationMenu() {
  applicationMenu_ = menuBar()->addMenu(QStringLiteral("Zendra"));
  applicationMenu_->addAction(QStringLiteral("About Zendra"), this, [this] {
    QMessageBox::about(this, QStringLiteral("About Zendra"),
                       QStringLiteral("Zendra %1 (%2)").arg(bundleShortVersion(), bundleVersion()));
  });
  applicationMenu_->addSeparator();
  QAction* close = applicationMenu_->addAction(QStringLiteral("Close Window"));
  // The menu shortcuts use Ctrl, while the event filter handles Meta (Command) separately.
  close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  connect(close, &QAction::triggered, this, &QWidget::close);
  QAction* quit = applicationMenu_->addAction(QStringLiteral("Quit Zendra"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setMenuRole(QAction::QuitRole);
  // Quit emits a signal instead of quitting itself; main connects it, queued, to
  // QCoreApplication::quit.
  connect(quit, &QAction::triggered, this, &MainWindow::terminationRequested);
}

InputEvent keyEquivalentEvent(const QKeyEvent& event) {
  InputEvent result;
  result.type = platform::kKeyDown;
  result.isRepeat = event.isAutoRepeat();
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ShiftModifier) result.modifierFlags |= platform::kShiftFlag;
  if (modifiers & Qt::ControlModifier) result.modifierFlags |= platform::kControlFlag;
  if (modifiers & Qt::AltModifier) result.modifierFlags |= platform::kOptionFlag;
  // Meta, the Super key, maps to the Command flag.
  if (modifiers & Qt::MetaModifier) result.modifierFlags |= platform::kCommandFlag;
  result.characters = event.text().toStdString();
  // With Super held the desktop often delivers no text: take the key's own character.
  const int key = event.key();
  // Letter keys become lowercase. For example, Key_Q is 16 past Key_A, giving 'a' + 16 = 'q'.
  // Other printable keys, Space to AsciiTilde, use the key code itself, so Key_1 gives '1'. Any
  // other key leaves the string empty, and performKeyEquivalent rejects it.
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    result.charactersIgnoringModifiers = std::string(1, char('a' + (key - Qt::Key_A)));
  else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
    result.charactersIgnoringModifiers = std::string(1, char(key));
  return result;
}

}  // namespace zendra::host
