// zendra-text-window: a window showing English text for end-to-end runs and the demo. It
// prints where each word lies on screen (global X11 pixels) so a script can point at one.
//
//   zendra-text-window [--x X --y Y] > words.txt    # lines: "word centreX centreY"
#include <QApplication>
#include <QCommandLineParser>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QStringList kLines{
    "The children ran to the store to buy apples and bread.",
    "A quick brown fox jumps over the lazy dog near the river.",
    "Every morning she reads the newspaper in the garden.",
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  QCommandLineOption xOption("x", "Left edge of the window.", "X", "120");
  QCommandLineOption yOption("y", "Top edge of the window.", "Y", "620");
  parser.addOptions({xOption, yOption});
  parser.addHelpOption();
  parser.process(app);

  QWidget window;
  window.setWindowTitle("Zendra e2e text");
  window.setStyleSheet("background: white; color: black;");
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(40, 30, 40, 30);
  layout->setSpacing(18);
  QFont font("DejaVu Sans");
  font.setPixelSize(26);
  QList<QLabel*> labels;
  for (const auto& line : kLines) {
    auto* label = new QLabel(line, &window);
    label->setFont(font);
    layout->addWidget(label);
    labels << label;
  }
  window.move(parser.value(xOption).toInt(), parser.value(yOption).toInt());
  window.show();
  window.raise();
  window.activateWindow();

  // Once the window manager has placed the window, report every word's centre.
  QTimer::singleShot(700, [&] {
    QTextStream out(stdout);
    out << "window " << window.winId() << "\n";
    for (auto* label : labels) {
      const QFontMetrics metrics(label->font());
      const QString text = label->text();
      const QRect contents = label->contentsRect();
      const int baseline = contents.top() + (contents.height() - metrics.height()) / 2;
      QRegularExpressionMatchIterator words = QRegularExpression("[A-Za-z]+").globalMatch(text);
      while (words.hasNext()) {
        const auto match = words.next();
        const int left = metrics.horizontalAdvance(text.left(match.capturedStart()));
        const int width = metrics.horizontalAdvance(match.captured());
        const QPoint centre = label->mapToGlobal(
            QPoint(contents.left() + left + width / 2, baseline + metrics.height() / 2));
        out << match.captured() << " " << centre.x() << " " << centre.y() << "\n";
      }
    }
    out.flush();
  });
  return app.exec();
}
