// zendra-card-check: finds the lookup card that appeared near the pointer between two
// screenshots, saves it, and reads it with OCR to check that it shows the expected entry.
//
//   zendra-card-check --before a.png --after b.png --pointer X,Y --headword child
//                     --meaning "young person" --out out/demo.png
//   zendra-card-check --before a.png --after c.png --pointer X,Y --absent
// Exit status 0 when the card shows the headword and the meaning's words (with --absent: when
// no card is there), 1 when not, 2 on a usage or file error. Prints what it read.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// The bounding box of the pixels that differ between the shots within `area`.
QRect changedRegion(const QImage& before, const QImage& after, const QRect& area) {
  int left = area.right(), top = area.bottom(), right = area.left(), bottom = area.top();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if (a[x] == b[x]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QString recognise(const QImage& card) {
  // Twice the size: the card's smaller texts read far better.
  const QImage gray = card.scaled(card.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Grayscale8);
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) return {};
  api.SetPageSegMode(tesseract::PSM_AUTO);
  api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
  api.SetSourceResolution(192);
  std::unique_ptr<char[]> text(api.GetUTF8Text());
  api.End();
  return text ? QString::fromUtf8(text.get()) : QString();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption before("before", "Screenshot before the tap.", "PNG");
  const QCommandLineOption after("after", "Screenshot with the card.", "PNG");
  const QCommandLineOption pointer("pointer", "Pointer position X,Y.", "X,Y");
  const QCommandLineOption headword("headword", "Expected headword.", "WORD");
  const QCommandLineOption meaning("meaning", "Words expected in the meaning.", "TEXT");
  const QCommandLineOption out("out", "Where to save the card.", "PNG");
  const QCommandLineOption absent("absent", "Succeed when no card is shown.");
  parser.addOptions({before, after, pointer, headword, meaning, out, absent});
  parser.process(app);
  QTextStream err(stderr);
  const QImage a = QImage(parser.value(before)).convertToFormat(QImage::Format_RGB32);
  const QImage b = QImage(parser.value(after)).convertToFormat(QImage::Format_RGB32);
  const QStringList xy = parser.value(pointer).split(',');
  if (a.isNull() || b.isNull() || a.size() != b.size() || xy.size() != 2) {
    err << "card-check: need two screenshots of one size and --pointer X,Y\n";
    return 2;
  }
  const QPoint at(xy[0].toInt(), xy[1].toInt());
  // The card is at most 404 x 500 points beside the pointer, above or below it.
  const QRect area = QRect(at.x() - 460, at.y() - 600, 920, 1200).intersected(a.rect());
  const QRect card = changedRegion(a, b, area);
  const bool shown = card.width() >= 80 && card.height() >= 40;
  if (parser.isSet(absent)) {
    if (shown) err << "card-check: a card is still shown near " << at.x() << "," << at.y() << "\n";
    return shown ? 1 : 0;
  }
  if (!shown) {
    err << "card-check: no card appeared near " << at.x() << "," << at.y() << "\n";
    return 1;
  }
  const QImage cardImage = b.copy(card.adjusted(-8, -8, 8, 8).intersected(b.rect()));
  if (parser.isSet(out) && !cardImage.save(parser.value(out))) {
    err << "card-check: cannot write " << parser.value(out) << "\n";
    return 2;
  }
  const QString text = recognise(cardImage);
  QTextStream(stdout) << "card-check: card at " << card.x() << "," << card.y() << " "
                      << card.width() << "x" << card.height() << " reads:\n"
                      << text.trimmed() << "\n";
  const QStringList words =
      text.toLower().split(QRegularExpression("[^a-z']+"), Qt::SkipEmptyParts);
  bool ok = true;
  if (parser.isSet(headword) && !words.contains(parser.value(headword).toLower())) {
    err << "card-check: headword \"" << parser.value(headword) << "\" not on the card\n";
    ok = false;
  }
  for (const QString& word : parser.value(meaning).toLower().split(' ', Qt::SkipEmptyParts)) {
    if (!words.contains(word)) {
      err << "card-check: meaning word \"" << word << "\" not on the card\n";
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
