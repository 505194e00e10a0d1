// Placement of the card's panel: the anchor, the clamping rule and the placement bounds.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/screens.h"

namespace zendra::host {

// Which edge of the card faces the pointer and stays fixed when the card's height changes.
enum class OverlayAnchor {
  top,     // "top": the card lies below the pointer
  bottom,  // "bottom": the card lies above the pointer
};

// The raw value sent in the "showOverlay" reply.
std::string toString(OverlayAnchor anchor);

// Vertical distance between the pointer and the card edge that faces it, in points.
inline constexpr double kOverlayPointerGap = 48;

namespace OverlayWindowGeometry {

// `frame` moved (never resized) into `bounds`: pushed inside along each axis where it fits,
// centred on the bounds along an axis where it is larger than them.
platform::Rect clamped(const platform::Rect& frame, const platform::Rect& bounds);

// Where a card near `point` may lie: the visible frame of the screen under the point (or the
// frame of all screens when no screen is under it) shrunk by `padding` on every side, or the
// whole visible frame when the padding leaves nothing.
platform::Rect placementBounds(const std::vector<platform::ScreenInfo>& screens,
                               platform::Point point, double padding);

// The same for a dragged card: the screen under the first of `candidates` that has one (the
// proposed card's centre, then the pointer, then the card's centre when the drag began).
platform::Rect dragBounds(const std::vector<platform::ScreenInfo>& screens,
                          std::initializer_list<platform::Point> candidates, double padding);

// The card of a fresh "showOverlay": centred under the pointer with its top edge 48 points
// below it, or its bottom edge 48 points above it when there is no room below, clamped into
// `bounds`. The anchor reports the side chosen before clamping.
struct Placement {
  platform::Rect card;
  OverlayAnchor anchor = OverlayAnchor::top;
};
Placement placeCard(platform::Point pointer, platform::Size size, const platform::Rect& bounds);

// The card `card` with height `newHeight`, keeping the edge `anchor` names, clamped into
// `bounds`.
platform::Rect resized(const platform::Rect& card, double newHeight, OverlayAnchor anchor,
                       const platform::Rect& bounds);

}  // namespace OverlayWindowGeometry

// The card frame grown by the shadow padding on every side: the panel's window frame.
inline platform::Rect overlayWindowFrame(const platform::Rect& card, double padding) {
  return card.insetBy(-padding, -padding);
}

}  // namespace zendra::host
