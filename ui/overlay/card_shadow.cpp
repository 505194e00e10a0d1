// The card's soft shadow (black at alpha 0x12, offset 0 by 4, blur 14), painted by the screen
// into the margin around the card.
#include "ui/overlay/card_shadow.h"

#include <QImage>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "ui/overlay/card_style.h"

namespace zendra::ui {
namespace {

using namespace cardstyle;

constexpr int kPad = int(kShadowPadding);
constexpr int kReferenceHeight = 120;  // taller than twice the blurred corner; below the minimum
constexpr int kSlice = kPad + kReferenceHeight / 2;  // top and bottom slices of the reference

// A blur radius r corresponds to a Gaussian of sigma r·0.57735 + 0.5.
double shadowSigma() {
  return kShadowBlur * 0.57735 + 0.5;
}

// The blurred shadow of a card kCardWidth × kReferenceHeight, with kPad around it.
QImage referenceShadow() {
  const int width = int(kCardWidth) + 2 * kPad;
  const int height = kReferenceHeight + 2 * kPad;
  QImage shape(width, height, QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(kPad, kPad, kCardWidth, kReferenceHeight), kCornerRadius,
                        kCornerRadius);
    painter.fillPath(path, Qt::black);
  }
  const double sigma = shadowSigma();
  const int radius = int(std::ceil(3 * sigma));
  std::vector<float> kernel(2 * radius + 1);
  float sum = 0;
  for (int i = -radius; i <= radius; ++i)
    sum += kernel[i + radius] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
  for (float& k : kernel) k /= sum;

  std::vector<float> alpha(size_t(width) * height), pass(alpha.size());
  for (int y = 0; y < height; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
    for (int x = 0; x < width; ++x) alpha[size_t(y) * width + x] = qAlpha(row[x]) / 255.0f;
  }
  // Separable Gaussian; outside the image counts as clear.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float value = 0;
      for (int i = -radius; i <= radius; ++i) {
        const int sx = x + i;
        if (sx >= 0 && sx < width) value += kernel[i + radius] * alpha[size_t(y) * width + sx];
      }
      pass[size_t(y) * width + x] = value;
    }
  QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
    for (int x = 0; x < width; ++x) {
      float value = 0;
      for (int i = -radius; i <= radius; ++i) {
        const int sy = y + i;
        if (sy >= 0 && sy < height) value += kernel[i + radius] * pass[size_t(sy) * width + x];
      }
      const int a = int(std::lround(value * kShadowAlpha));
      row[x] = qPremultiply(qRgba(0, 0, 0, a));
    }
  }
  return shadow;
}

}  // namespace

void paintCardShadow(QPainter& painter, const QRectF& card) {
  static const QImage reference = referenceShadow();
  const QRectF area = card.adjusted(-kPad, -kPad, kPad, kPad).translated(0, kShadowOffsetY);
  const double middle = area.height() - 2 * kSlice;
  const double width = reference.width();
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(area.left(), area.top(), width, kSlice), reference,
                    QRectF(0, 0, width, kSlice));
  if (middle > 0) {
    painter.drawImage(QRectF(area.left(), area.top() + kSlice, width, middle), reference,
                      QRectF(0, kSlice, width, 1));
  }
  painter.drawImage(QRectF(area.left(), area.bottom() - kSlice, width, kSlice), reference,
                    QRectF(0, reference.height() - kSlice, width, kSlice));
  painter.restore();
}

}  // namespace zendra::ui
