// The registry of card regions (text, buttons) where a press must not start a panel drag.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace zendra::ui {

// A set of on-screen regions, each a widget. The card screen owns one for its life and hands it
// to every part of the card that must keep its presses: texts select instead of dragging,
// buttons click. A region leaves the set when its widget is destroyed.
class OverlayDragExclusionController : public QObject {
  Q_OBJECT
 public:
  explicit OverlayDragExclusionController(QObject* parent = nullptr);
  ~OverlayDragExclusionController() override;

  // Adds `region` (once); it stays until removed, cleared or destroyed.
  void registerRegion(QWidget* region);
  void unregisterRegion(QWidget* region);
  void clear();
  int regionCount() const;

  // True when `globalPosition` (the panel's global logical coordinates) lies in a registered
  // region that is shown: left <= x < left + width and top <= y < top + height. Hidden regions
  // and regions without a window are skipped.
  bool containsGlobalPosition(const QPointF& globalPosition) const;

 private:
  void forget(QObject* region);

  std::vector<QPointer<QWidget>> regions_;  // no duplicates; destroyed entries are removed
};

// Registers `region` with `registry` when both exist; returns `region` for chaining.
template <class W>
W* excludeFromDrag(W* region, OverlayDragExclusionController* registry) {
  if (registry && region) registry->registerRegion(region);
  return region;
}

}  // namespace zendra::ui
