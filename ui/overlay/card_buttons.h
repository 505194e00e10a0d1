// The card's round buttons: close, pronunciation, and the pronunciation's loading placeholder.
#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

namespace zendra::ui {

// A round button whose pointer-over state fades in and out; the hand cursor shows over it.
class HoverCircleButton : public QAbstractButton {
  Q_OBJECT
 public:
  HoverCircleButton(int diameter, const QString& accessibleLabel, QWidget* parent = nullptr);

  // 0 at rest, 1 with the pointer over the button, in between while animating.
  double hoverProgress() const { return hover_; }
  bool isPointerOver() const { return pointerOver_; }
  QSize sizeHint() const override;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  virtual void paintButton(QPainter& painter, double hover) = 0;

 private:
  void animateHover(double target);

  int diameter_;
  double hover_ = 0;
  bool pointerOver_ = false;
  QVariantAnimation* hoverAnimation_;
};

// 28-point close button: a clear circle with a light grey cross; a faint dark fill and a darker
// cross while the pointer is over it.
class LookupCloseButton : public HoverCircleButton {
  Q_OBJECT
 public:
  explicit LookupCloseButton(QWidget* parent = nullptr);

 protected:
  void paintButton(QPainter& painter, double hover) override;
};

// 26-point pronunciation button: a blue speaker on light blue, stronger blue under the pointer.
class PronunciationButton : public HoverCircleButton {
  Q_OBJECT
 public:
  explicit PronunciationButton(QWidget* parent = nullptr);

 protected:
  void paintButton(QPainter& painter, double hover) override;
};

// 26-point round placeholder with its own shimmer while a pronunciation is being fetched.
class PronunciationLoadingButton : public QWidget {
  Q_OBJECT
 public:
  explicit PronunciationLoadingButton(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVariantAnimation* shimmer_;
};

}  // namespace zendra::ui
