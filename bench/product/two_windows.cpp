// zendra-bench-two-windows: the baseline of the memory and start-up benchmarks, a minimal Qt
// Widgets program with zendra's two windows: a 520 x 680 main window with a menu bar, shown,
// and a frameless translucent tool window that never takes the focus, created and hidden (as
// zendra's card panel is while no card is shown).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  QMainWindow main;
  main.menuBar()
      ->addMenu(QStringLiteral("Baseline"))
      ->addAction(QStringLiteral("Quit"), &QApplication::quit);
  main.setCentralWidget(new QLabel(QStringLiteral("Two windows"), &main));
  main.resize(520, 680);

  QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus);
  panel.setAttribute(Qt::WA_ShowWithoutActivating);
  panel.setAttribute(Qt::WA_TranslucentBackground);
  panel.resize(420, 300);
  panel.winId();  // the native window exists, as the card panel's does

  main.show();
  return QApplication::exec();
}
