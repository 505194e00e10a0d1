// Small painted widgets of the main window: progress ring, eliding label and text link.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace zendra::ui {

// An indeterminate circular progress indicator: an accent arc turning over a faint track.
// It turns only while visible.
class ProgressRing : public QWidget {
  Q_OBJECT

 public:
  ProgressRing(int diameter, qreal strokeWidth, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {diameter_, diameter_}; }
  // The arc's start, in degrees; screenshots set it to freeze the ring.
  void setAngle(int degrees);
  // Stops or restarts the turning (it still only turns while visible).
  void setSpinning(bool spinning);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int diameter_;
  qreal strokeWidth_;
  int angle_ = 90;  // degrees, counter-clockwise from three o'clock, as QPainter counts
  bool spinning_ = true;
  QTimer timer_;
};

// A label that wraps its text onto at most `maximumLines` lines and ends the last one with an
// ellipsis when the text does not fit. The whole text stays available as the tool tip.
class ElidedLabel : public QWidget {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  void setMaximumLines(int lines);
  void setAlignment(Qt::Alignment alignment);
  void setColor(const QColor& color);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The lines shown at `width`: wrapped, cut to the maximum, the last one elided.
  QStringList layoutLines(int width) const;

  QString text_;
  int maximumLines_ = 1;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  QColor color_;
};

// A painted button of the main window: takes keyboard focus with Tab (not on click), repaints
// on hover, and is pressed by Enter as well as Space, so the window works from the keyboard.
class KeyboardButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit KeyboardButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A text link: accent text, underlined under the pointer, a rounded focus ring for keyboard
// focus, grey and inert when disabled. Space and Enter press it.
class LinkButton : public KeyboardButton {
  Q_OBJECT

 public:
  explicit LinkButton(const QString& text, QWidget* parent = nullptr);

  void setColor(const QColor& color);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QColor color_;
};

// A plain label in `font` and `color`.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

// Paints a rounded keyboard-focus ring just inside `rect`.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius);

}  // namespace zendra::ui
