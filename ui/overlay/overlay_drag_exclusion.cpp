// The registry of card regions (text, buttons) where a press must not start a panel drag.
#include "ui/overlay/overlay_drag_exclusion.h"

#include <algorithm>

namespace zendra::ui {

OverlayDragExclusionController::OverlayDragExclusionController(QObject* parent) : QObject(parent) {}

OverlayDragExclusionController::~OverlayDragExclusionController() {
  // Disconnects the destroyed signals so no region can call forget on a controller that is being
  // destroyed.
  clear();
}

void OverlayDragExclusionController::registerRegion(QWidget* region) {
  if (!region) return;
  // A second registration is ignored, so each region holds exactly one destroyed connection.
  if (std::find(regions_.begin(), regions_.end(), region) != regions_.end()) return;
  regions_.emplace_back(region);
  connect(region, &QObject::destroyed, this, &OverlayDragExclusionController::forget);
}

void OverlayDragExclusionController::unregisterRegion(QWidget* region) {
  if (!region) return;
  // Disconnected first, so the region's later destruction no longer calls forget for it.
  disconnect(region, &QObject::destroyed, this, &OverlayDragExclusionController::forget);
  forget(region);
}

void OverlayDragExclusionController::clear() {
  for (const QPointer<QWidget>& region : regions_) {
    // A null slot removes every connection from this region's destroyed signal to this controller.
    if (region) disconnect(region, &QObject::destroyed, this, nullptr);
  }
  regions_.clear();
}

int OverlayDragExclusionController::regionCount() const {
  // Counts only entries whose widget still exists.
  return static_cast<int>(std::count_if(regions_.begin(), regions_.end(),
                                        [](const QPointer<QWidget>& r) { return !r.isNull(); }));
}

bool OverlayDragExclusionController::containsGlobalPosition(const QPointF& position) const {
  for (const QPointer<QWidget>& region : regions_) {
    // The window check skips widgets whose top-level window has no native window yet, since their
    // global position would mean nothing.
    if (!region || !region->isVisible() || !region->window()->windowHandle()) continue;
    const QPointF topLeft = region->mapToGlobal(QPointF(0, 0));
    const QSizeF size = region->size();
    if (position.x() >= topLeft.x() && position.x() < topLeft.x() + size.width() &&
        position.y() >= topLeft.y() && position.y() < topLeft.y() + size.height()) {
      return true;
    }
  }
  return false;
}

void OverlayDragExclusionController::forget(QObject* region) {
  // Compares addresses only: `region` may be half destroyed already.
  regions_.erase(std::remove_if(regions_.begin(), regions_.end(),
                                [region](const QPointer<QWidget>& r) {
                                  // Also prunes any null entries that were left behind.
                                  return r.isNull() || static_cast<QObject*>(r.data()) == region;
                                }),
                 regions_.end());
}

}  // namespace zendra::ui
