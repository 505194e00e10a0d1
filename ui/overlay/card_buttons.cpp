// The card's round buttons: close, pronunciation, and the pronunciation's loading placeholder.
#include "ui/overlay/card_buttons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/overlay/card_style.h"
#include "ui/overlay/loading_skeleton.h"

namespace zendra::ui {
namespace {

// How long a hover fade takes, in milliseconds, whatever distance it covers.
constexpr int kHoverMs = 140;

// A speaker of `size` points centred at `centre`: box, cone and two sound waves.
void paintSpeaker(QPainter& painter, const QPointF& centre, double size, const QColor& colour) {
  // The speaker is drawn in a 15 by 15 grid scaled by `unit`. At size 15, `unit` is 1 and grid
  // coordinates are points; the translation puts the grid centre (7.5, 7.5) on `centre`.
  const double unit = size / 15.0;
  painter.save();
  painter.translate(centre.x() - 7.5 * unit, centre.y() - 7.5 * unit);
  painter.scale(unit, unit);
  QPainterPath body;
  // The box and cone are one closed path, filled and stroked in the same colour, so the round
  // joins soften the corners.
  body.moveTo(1.2, 5.3);
  body.lineTo(4.2, 5.3);
  body.lineTo(8.0, 2.0);
  body.lineTo(8.0, 13.0);
  body.lineTo(4.2, 9.7);
  body.lineTo(1.2, 9.7);
  body.closeSubpath();
  painter.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(colour);
  painter.drawPath(body);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
  // Qt measures arcs in sixteenths of a degree. Starting at −50° and sweeping 100° draws a wave
  // facing right, and the outer wave is larger and sweeps 110°.
  painter.drawArc(QRectF(7.5, 4.5, 5, 6), -50 * 16, 100 * 16);
  painter.drawArc(QRectF(7.0, 1.5, 8, 12), -55 * 16, 110 * 16);
  // Restoring undoes the translate, the scale and the pen and brush changes, so the caller's
  // painter is left as it was.
  painter.restore();
}

// A cross of `size` points centred at `centre`.
void paintCross(QPainter& painter, const QPointF& centre, double size, const QColor& colour) {
  // Each arm reaches 0.3 of `size` from the centre; at size 16 that is 4.8, so the cross spans 9.6
  // points.
  const double half = size * 0.3;
  painter.setPen(QPen(colour, 1.7, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
  painter.drawLine(centre + QPointF(half, -half), centre + QPointF(-half, half));
}

}  // namespace

HoverCircleButton::HoverCircleButton(int diameter, const QString& accessibleLabel, QWidget* parent)
    : QAbstractButton(parent), diameter_(diameter), hoverAnimation_(new QVariantAnimation(this)) {
  setFixedSize(diameter, diameter);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);  // the card keeps the keyboard focus for Escape
  setAccessibleName(accessibleLabel);
  setToolTip(QString());
  hoverAnimation_->setDuration(kHoverMs);
  hoverAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  // Each animation step stores the value and repaints; paintButton receives it as `hover`.
  connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    hover_ = v.toDouble();
    update();
  });
}

QSize HoverCircleButton::sizeHint() const {
  return QSize(diameter_, diameter_);
}

void HoverCircleButton::enterEvent(QEnterEvent* event) {
  pointerOver_ = true;
  // pointerOver_ changes at once, while hover_ follows over the fade.
  animateHover(1);
  QAbstractButton::enterEvent(event);
}

void HoverCircleButton::leaveEvent(QEvent* event) {
  pointerOver_ = false;
  animateHover(0);
  QAbstractButton::leaveEvent(event);
}

void HoverCircleButton::mousePressEvent(QMouseEvent* event) {
  // The base class handles the press first. Accepting afterwards keeps the event from reaching the
  // card even if the base ignored it.
  QAbstractButton::mousePressEvent(event);
  event->accept();  // any press on a button is the button's, never a drag of the card
}

void HoverCircleButton::animateHover(double target) {
  // Restarting from the current hover_ means leaving halfway fades back from, say, 0.6 instead of
  // jumping to 1.
  hoverAnimation_->stop();
  hoverAnimation_->setStartValue(hover_);
  hoverAnimation_->setEndValue(target);
  hoverAnimation_->start();
}

void HoverCircleButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintButton(painter, hover_);
}

LookupCloseButton::LookupCloseButton(QWidget* parent)
    : HoverCircleButton(int(cardstyle::kCloseButtonSize), QStringLiteral("Close"), parent) {
  setObjectName(QStringLiteral("lookup-close-button-region"));
}

void LookupCloseButton::paintButton(QPainter& painter, double hover) {
  // The fixed square size makes the ellipse a circle filling the whole widget.
  const QRectF circle = QRectF(rect());
  painter.setPen(Qt::NoPen);
  painter.setBrush(cardstyle::closeFill(hover));
  painter.drawEllipse(circle);
  // A 16-point cross in the 28-point button gives arms of 4.8 points.
  paintCross(painter, circle.center(), 16, cardstyle::closeIconColour(hover));
}

PronunciationButton::PronunciationButton(QWidget* parent)
    : HoverCircleButton(int(cardstyle::kPronunciationButtonSize), QStringLiteral("Pronounce"),
                        parent) {
  setObjectName(QStringLiteral("lookup-pronunciation-button"));
}

void PronunciationButton::paintButton(QPainter& painter, double hover) {
  const QRectF circle = QRectF(rect());
  painter.setPen(Qt::NoPen);
  painter.setBrush(cardstyle::pronunciationFill(hover));
  painter.drawEllipse(circle);
  // At size 15 the speaker grid maps one unit to one point.
  paintSpeaker(painter, circle.center(), 15, cardstyle::pronunciationIconColour());
}

PronunciationLoadingButton::PronunciationLoadingButton(QWidget* parent)
    : QWidget(parent), shimmer_(startShimmer(this)) {
  setObjectName(QStringLiteral("lookup-pronunciation-skeleton"));
  setFixedSize(int(cardstyle::kPronunciationButtonSize), int(cardstyle::kPronunciationButtonSize));
  // Each shimmer step repaints the placeholder so the highlight moves.
  connect(shimmer_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize PronunciationLoadingButton::sizeHint() const {
  // The widget has a fixed size, so its size hint is simply that size.
  return size();
}

void PronunciationLoadingButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath circle;
  circle.addEllipse(QRectF(rect()));
  // The circle path is the shape that gets the skeleton fill; the shimmer phase comes from the
  // animation's current value.
  paintSkeletonShape(painter, circle, 0, shimmer_->currentValue().toDouble());
}

}  // namespace zendra::ui
