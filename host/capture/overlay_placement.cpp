// Placement of the card's panel: the anchor, the clamping rule and the placement bounds.
#include "host/capture/overlay_placement.h"

#include "host/capture/capture_geometry.h"

namespace zendra::host {

using platform::Point;
using platform::Rect;
using platform::ScreenInfo;

std::string toString(OverlayAnchor anchor) {
  return anchor == OverlayAnchor::top ? "top" : "bottom";
}

namespace {

// One axis of the clamping rule.
double clampedOrigin(double origin, double length, double boundsMin, double boundsLength) {
  // A card longer than the bounds is centred on them. For example, length 600 in bounds starting
  // at 0 with length 500 gives origin -50.
  if (length > boundsLength) return boundsMin + boundsLength / 2 - length / 2;
  // Otherwise the card is pushed in from each end. With bounds 0 to 500 and length 100, origin -10
  // becomes 0 and origin 450 becomes 400.
  double result = std::max(origin, boundsMin);
  if (result > boundsMin + boundsLength - length) result = boundsMin + boundsLength - length;
  return result;
}

}  // namespace

namespace OverlayWindowGeometry {

Rect clamped(const Rect& frame, const Rect& bounds) {
  return Rect{clampedOrigin(frame.x, frame.width, bounds.minX(), bounds.width),
              clampedOrigin(frame.y, frame.height, bounds.minY(), bounds.height), frame.width,
              frame.height};
}

Rect dragBounds(const std::vector<ScreenInfo>& screens, std::initializer_list<Point> candidates,
                double padding) {
  // This is the fallback when no candidate lies within the hit margin of a screen.
  Rect visible = capture::virtualScreenFrame(screens);
  for (Point p : candidates) {
    if (const auto screen = capture::screenContaining(screens, p)) {
      visible = screen->visibleFrame;
      break;
    }
  }
  const Rect inner = visible.insetBy(padding, padding);
  // Padding larger than the visible frame leaves an empty rectangle, so the unpadded frame is used
  // instead.
  return inner.isEmpty() ? visible : inner;
}

Rect placementBounds(const std::vector<ScreenInfo>& screens, Point point, double padding) {
  return dragBounds(screens, {point}, padding);
}

Placement placeCard(Point pointer, platform::Size size, const Rect& bounds) {
  const double x = pointer.x - size.width / 2;
  // Lower y is further down. With pointer y 500 and height 500, this gives -48. Below bounds
  // starting at 0 there is no room, so the card goes to 548 with the bottom anchor.
  const double below = pointer.y - size.height - kOverlayPointerGap;
  const bool noRoomBelow = below < bounds.minY();
  const double y = noRoomBelow ? pointer.y + kOverlayPointerGap : below;
  return Placement{clamped(Rect{x, y, size.width, size.height}, bounds),
                   noRoomBelow ? OverlayAnchor::bottom : OverlayAnchor::top};
}

Rect resized(const Rect& card, double newHeight, OverlayAnchor anchor, const Rect& bounds) {
  // A top anchor keeps the top edge fixed. For example, y 100, height 200 and new height 250 give
  // y 50.
  const double y = anchor == OverlayAnchor::top ? card.maxY() - newHeight : card.minY();
  return clamped(Rect{card.minX(), y, card.width, newHeight}, bounds);
}

}  // namespace OverlayWindowGeometry

}  // namespace zendra::host
