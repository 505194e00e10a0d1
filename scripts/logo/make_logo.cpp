// Draws the product logo (assets/images/logo.png): a blue tile with a white "Z" and a pointer.
// Build and run by hand when the logo changes:
//   g++ -std=c++20 -fPIC make_logo.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_logo
//   ./make_logo ../../assets/images/logo.png
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString out = argc > 1 ? argv[1] : "logo.png";
  constexpr int kSize = 512;
  constexpr qreal kRadius = kSize * 0.235;  // matches the 10/42 corner the window clips to

  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  QPainterPath tile;
  tile.addRoundedRect(QRectF(0, 0, kSize, kSize), kRadius, kRadius);
  p.setClipPath(tile);

  QLinearGradient base(0, 0, kSize, kSize);
  base.setColorAt(0.0, QColor(0x60, 0xA5, 0xFA));
  base.setColorAt(0.55, QColor(0x3B, 0x82, 0xF6));
  base.setColorAt(1.0, QColor(0x1D, 0x4E, 0xD8));
  p.fillRect(image.rect(), base);

  // A soft light from the top-left corner gives the tile some depth.
  QRadialGradient glow(QPointF(kSize * 0.2, kSize * 0.1), kSize * 0.8);
  glow.setColorAt(0.0, QColor(255, 255, 255, 70));
  glow.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.fillRect(image.rect(), glow);

  // The "Z": two bars and the diagonal, one stroke with rounded ends.
  QPainterPath zed;
  zed.moveTo(148, 148);
  zed.lineTo(346, 148);
  zed.lineTo(160, 350);
  zed.lineTo(300, 350);
  QPen stroke(Qt::white, 58, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(QPen(QColor(15, 40, 110, 60), 58, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(zed.translated(0, 8));
  p.setPen(stroke);
  p.drawPath(zed);

  // The pointer that fires a lookup, resting on the end of the lower bar.
  QPainterPath arrow;
  const QPointF tip(318, 300);
  const qreal s = 1.25;
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(0, 118) * s);
  arrow.lineTo(tip + QPointF(28, 90) * s);
  arrow.lineTo(tip + QPointF(46, 130) * s);
  arrow.lineTo(tip + QPointF(66, 121) * s);
  arrow.lineTo(tip + QPointF(48, 82) * s);
  arrow.lineTo(tip + QPointF(86, 82) * s);
  arrow.closeSubpath();
  p.setPen(QPen(QColor(0x1D, 0x4E, 0xD8), 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  p.end();
  return image.save(out) ? 0 : 1;
}
