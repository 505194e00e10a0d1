// The loading face of the card: three shimmering bars that breathe, and the shimmer painter
// they share with the pronunciation placeholder.
#pragma once

#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

namespace zendra::ui {

// Fills `shape` with the shimmer for animation value `value` (0..1): a horizontal gradient
// from x = 440·value − 220 to x + 440 (in the shape's own coordinates, starting at `origin`),
// black at alpha 0x0B, 0x14, 0x0B at the stops 0.25, 0.37, 0.63, clamped beyond the ends.
void paintSkeletonShape(QPainter& painter, const QPainterPath& shape, double originX, double value);

// A repeating 0 → 1 animation of 1400 ms that drives a shimmer; it lives as long as its owner.
QVariantAnimation* startShimmer(QObject* owner);

// The skeleton column: a 108 × 30 bar, 18 points below it a bar 30 % of the content width and
// 11 high, 11 points below that a bar 62 % of the content width and 15 high (corner radius 7).
// The column breathes between opacity 0.5 and 1.0 (ease in-out, 2 s forward then backward).
class LoadingSkeleton : public QWidget {
  Q_OBJECT
 public:
  explicit LoadingSkeleton(double contentWidth, QWidget* parent = nullptr);

  // Natural height of the column (30 + 18 + 11 + 11 + 15).
  static double columnHeight();
  double shimmerValue() const;
  double opacity() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double contentWidth_;
  QVariantAnimation* shimmer_;
  QVariantAnimation* breathing_;  // 0 → 1 → 0 over 4 s, eased
};

}  // namespace zendra::ui
