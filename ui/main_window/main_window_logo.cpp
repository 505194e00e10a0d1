// The product logo of the main window: the logo image as a rounded square with a soft shadow.
#include "ui/main_window/main_window_logo.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/main_window/main_window_style.h"

namespace zendra::ui {

namespace {

constexpr qreal kCornerRadius = 10;

}  // namespace

MainWindowLogo::MainWindowLogo(const QString& imagePath, int size, QWidget* parent)
    : QWidget(parent), image_(imagePath), size_(size) {
  setFixedSize(size + 2 * kShadowMargin, size + 2 * kShadowMargin);
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(QStringLiteral("Zendra"));
}

void MainWindowLogo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF tile(kShadowMargin, kShadowMargin, size_, size_);

  // Soft shadow: stacked rounded shapes of faint blue-black that spread mostly downwards, as
  // under a light from above.
  painter.setPen(Qt::NoPen);
  for (int step = 6; step >= 1; --step) {
    const qreal grow = step * 0.9;
    painter.setBrush(QColor(20, 45, 110, 6 + (6 - step) * 2));
    painter.drawRoundedRect(tile.adjusted(-grow, 4 - grow * 0.4, grow, 2 + grow),
                            kCornerRadius + grow, kCornerRadius + grow);
  }

  QPainterPath clip;
  clip.addRoundedRect(tile, kCornerRadius, kCornerRadius);
  painter.setClipPath(clip);
  if (image_.isNull())
    painter.fillRect(tile, style::kAccent);
  else
    painter.drawPixmap(tile, image_, image_.rect());
}

}  // namespace zendra::ui
