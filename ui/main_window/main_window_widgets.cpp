// Small painted widgets of the main window: progress ring, eliding label and text link.
#include "ui/main_window/main_window_widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

#include "ui/main_window/main_window_style.h"

namespace zendra::ui {

ProgressRing::ProgressRing(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), diameter_(diameter), strokeWidth_(strokeWidth) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TranslucentBackground);
  // About 60 frames a second; a full turn takes a little over a second.
  timer_.setInterval(16);
  // Each tick lowers the angle by 6 degrees, and adding 360 first keeps the operand positive, so 0
  // becomes 354. Because QPainter counts angles counter-clockwise, a falling angle turns the arc
  // clockwise.
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 360 - 6) % 360;
    update();
  });
}

void ProgressRing::setAngle(int degrees) {
  // Any integer is folded into 0–359: -30 gives (-30 + 360) % 360 = 330, and 725 gives 5.
  angle_ = ((degrees % 360) + 360) % 360;
  update();
}

void ProgressRing::setSpinning(bool spinning) {
  spinning_ = spinning;
  // The timer is only started here while the ring is visible. Otherwise showEvent starts it later,
  // as long as spinning_ is still set.
  if (spinning_ && isVisible())
    timer_.start();
  else
    timer_.stop();
}

void ProgressRing::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (spinning_) timer_.start();
}

void ProgressRing::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Hiding stops the timer but leaves spinning_ as it was, so the next show resumes the turning.
  timer_.stop();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The rect is inset by half the stroke plus half a pixel, so the antialiased pen stays inside
  // the widget. drawArc takes sixteenths of a degree, which makes the arc 100 degrees long,
  // starting at angle_.
  const qreal inset = strokeWidth_ / 2.0 + 0.5;
  const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QColor track = style::kAccent;
  track.setAlpha(40);
  painter.setPen(QPen(track, strokeWidth_));
  painter.drawEllipse(ring);
  painter.setPen(QPen(style::kAccent, strokeWidth_, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(ring, angle_ * 16, 100 * 16);
}

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent), color_(style::kText) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
  // Setting the same text again returns early and skips a relayout. The tool tip and accessible
  // name always carry the full, unelided text.
  if (text == text_) return;
  text_ = text;
  setToolTip(text);
  setAccessibleName(text);
  updateGeometry();
  update();
}

void ElidedLabel::setMaximumLines(int lines) {
  // The value is clamped to at least 1. With 0, the check `lines.size() == maximumLines_ - 1` in
  // layoutLines could never match, and no line would be elided.
  maximumLines_ = qMax(1, lines);
  updateGeometry();
  update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void ElidedLabel::setColor(const QColor& color) {
  color_ = color;
  update();
}

QStringList ElidedLabel::layoutLines(int width) const {
  QStringList lines;
  // Empty text or a width of zero or less yields no lines; heightForWidth still reserves one line
  // for that case.
  if (text_.isEmpty() || width <= 0) return lines;
  const QFontMetrics metrics(font());
  QTextLayout layout(text_, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // With a maximum of 2, the first line is taken as wrapped. On the second pass lines.size() is
    // 1, so everything from that line's start is simplified (runs of whitespace and newlines
    // become single spaces) and elided to the width. With a maximum of 1, the very first line
    // takes the whole text.
    if (lines.size() == maximumLines_ - 1) {
      // The last line allowed takes the rest of the text, elided to the width.
      const QString rest = text_.mid(line.textStart()).simplified();
      lines << metrics.elidedText(rest, Qt::ElideRight, width);
      break;
    }
    lines << text_.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  // The preferred width is the text set on one line, plus a pixel, capped at maximumWidth. The
  // height is whatever that width needs once the text wraps.
  const int natural = metrics.horizontalAdvance(text_) + 1;
  const int width = qMin(natural, maximumWidth());
  return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  // The minimum width is just enough for a letter and an ellipsis, unless the text's own preferred
  // width is narrower.
  return {qMin(metrics.horizontalAdvance(QStringLiteral("M…")), sizeHint().width()),
          metrics.height()};
}

int ElidedLabel::heightForWidth(int width) const {
  const QFontMetrics metrics(font());
  const int count = qMax<qsizetype>(1, layoutLines(width).size());
  // No leading is added after the last line: with 2 lines, a line spacing of 20 and a leading of
  // 2, the height is 38.
  return count * metrics.lineSpacing() - metrics.leading();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(isEnabled() ? color_ : style::kTextFaint);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const QStringList lines = layoutLines(width());
  int y = 0;
  for (const QString& line : lines) {
    const QRect row(0, y, width(), metrics.height());
    // Only the horizontal bits of alignment_ are applied. Each line is centred vertically in a row
    // one font height tall, and rows are spaced by the line spacing.
    painter.drawText(row, int(alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
    y += metrics.lineSpacing();
  }
}

KeyboardButton::KeyboardButton(QWidget* parent) : QAbstractButton(parent) {
  // Tab focus only: a click leaves the focus where it was, so the ring marks keyboard use.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
}

void KeyboardButton::keyPressEvent(QKeyEvent* event) {
  // Return and Enter click the button only while it is enabled. All other keys, Space included, go
  // to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

LinkButton::LinkButton(const QString& text, QWidget* parent)
    : KeyboardButton(parent), color_(style::kAccent) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
}

void LinkButton::setColor(const QColor& color) {
  color_ = color;
  update();
}

QSize LinkButton::sizeHint() const {
  const QFontMetrics metrics(font());
  // The 8 and 6 pixels of padding leave room for the focus ring, which paintFocusRing draws inside
  // rect().
  return {metrics.horizontalAdvance(text()) + 8, metrics.height() + 6};
}

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (hasFocus() && isEnabled()) paintFocusRing(painter, rect(), 5);
  QFont type = font();
  // The underline shows only under the pointer and only while enabled. A pressed link darkens its
  // colour by 20 percent.
  type.setUnderline(underMouse() && isEnabled());
  painter.setFont(type);
  QColor color = isEnabled() ? color_ : style::kTextFaint;
  if (isDown()) color = color.darker(120);
  painter.setPen(color);
  painter.drawText(rect(), Qt::AlignCenter, text());
}

void LinkButton::changeEvent(QEvent* event) {
  // The cursor follows the enabled state, so a disabled link no longer shows the pointing hand.
  if (event->type() == QEvent::EnabledChange)
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  KeyboardButton::changeEvent(event);
}

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  QPalette palette = label->palette();
  // QLabel paints its text in the WindowText role, so this role alone sets the label's colour.
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) {
  QColor ring = style::kAccent;
  ring.setAlpha(110);
  // The painter is saved and restored so the caller's pen and brush survive. The 2-pixel pen,
  // centred 1 pixel inside rect, covers the outermost 2 pixels and never spills out.
  painter.save();
  painter.setPen(QPen(ring, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
  painter.restore();
}

}  // namespace zendra::ui
