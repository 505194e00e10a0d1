// The loading face of the card: three shimmering bars that breathe, and the shimmer painter
// they share with the pronunciation placeholder.
#include "ui/overlay/loading_skeleton.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>

namespace zendra::ui {
namespace {

constexpr double kBarRadius = 7;
constexpr int kShimmerMs = 1400;
constexpr int kBreathMs = 2000;

// The standard ease-in-out curve: cubic Bézier (0.42, 0) (0.58, 1).
QEasingCurve easeInOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

}  // namespace

void paintSkeletonShape(QPainter& painter, const QPainterPath& shape, double originX,
                        double value) {
  // The gradient spans 440 points and its start slides from originX − 220 at value 0 to originX +
  // 220 at value 1, so the darkest stop (0.37, 162.8 in) moves from originX − 57.2 to originX +
  // 382.8 across the bar. It varies only in x.
  const double start = originX + 440 * value - 220;
  QLinearGradient gradient(QPointF(start, 0), QPointF(start + 440, 0));
  // Padding repeats the end stops' colours outside the gradient, and the span before 0.25 takes
  // the first stop's colour.
  gradient.setSpread(QGradient::PadSpread);
  gradient.setColorAt(0.25, QColor(0, 0, 0, 0x0B));
  gradient.setColorAt(0.37, QColor(0, 0, 0, 0x14));
  gradient.setColorAt(0.63, QColor(0, 0, 0, 0x0B));
  painter.fillPath(shape, gradient);
}

QVariantAnimation* startShimmer(QObject* owner) {
  auto* animation = new QVariantAnimation(owner);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(kShimmerMs);
  // Loop count −1 repeats forever; parented to owner, the animation is deleted with it and is
  // returned already running.
  animation->setLoopCount(-1);
  animation->start();
  return animation;
}

LoadingSkeleton::LoadingSkeleton(double contentWidth, QWidget* parent)
    : QWidget(parent), contentWidth_(contentWidth), shimmer_(startShimmer(this)) {
  setObjectName(QStringLiteral("lookup-loading-skeleton"));
  breathing_ = new QVariantAnimation(this);
  breathing_->setObjectName(QStringLiteral("lookup-loading-indicator"));
  // One period runs forward and then backward, so the eased value goes 0 → 1 → 0.
  breathing_->setStartValue(0.0);
  // The key values change linearly; easing is applied later in opacity().
  breathing_->setKeyValueAt(0.5, 1.0);
  breathing_->setEndValue(0.0);
  breathing_->setDuration(2 * kBreathMs);
  breathing_->setLoopCount(-1);
  breathing_->start();
  // qOverload picks the parameterless update(), so every frame of either animation repaints the
  // widget.
  connect(shimmer_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(breathing_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  // Mouse events pass through the skeleton to the widget below it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

double LoadingSkeleton::columnHeight() {
  return 30 + 18 + 11 + 11 + 15;
}

double LoadingSkeleton::shimmerValue() const {
  return shimmer_->currentValue().toDouble();
}

double LoadingSkeleton::opacity() const {
  static const QEasingCurve curve = easeInOut();
  // Breathing values 0, 0.5 and 1 give opacities 0.5, 0.75 and 1.0, since this symmetric curve
  // maps 0.5 to 0.5.
  return 0.5 + 0.5 * curve.valueForProgress(breathing_->currentValue().toDouble());
}

void LoadingSkeleton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity());
  const double value = shimmerValue();
  // The bars start at y 0, 48 and 70; with a 356-point content width the lower two are 106.8 and
  // 220.72 wide.
  const QRectF bars[] = {
      QRectF(0, 0, 108, 30),
      QRectF(0, 30 + 18, contentWidth_ * 0.30, 11),
      QRectF(0, 30 + 18 + 11 + 11, contentWidth_ * 0.62, 15),
  };
  for (const QRectF& bar : bars) {
    QPainterPath path;
    path.addRoundedRect(bar, kBarRadius, kBarRadius);
    paintSkeletonShape(painter, path, bar.left(), value);
  }
}

}  // namespace zendra::ui
