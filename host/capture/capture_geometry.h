// Capture geometry: which screen and which band around the pointer are captured, and where that
// band lies in display space for the screenshot service.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/screens.h"

namespace zendra::host::capture {

using platform::Point;
using platform::Rect;
using platform::ScreenInfo;

// The capture band is this fraction of the screen's width wide and height high.
inline constexpr double kCaptureWidthFraction = 0.8;
inline constexpr double kCaptureHeightFraction = 0.25;
// A screen counts as under a point when its frame grown by this many points contains the point.
inline constexpr double kScreenHitMargin = 64;
// No capture rectangle is narrower or lower than this many points.
inline constexpr double kMinimumCaptureExtent = 1;
// Reported in the capture map only; it does not size the capture.
inline constexpr double kBaseCaptureWidthPoints = 960;
inline constexpr double kBaseCaptureHeightPoints = 220;
// The frame of all screens when the system reports none.
inline constexpr Rect kFallbackVirtualFrame{0, 0, 1440, 900};

// One capture, described in the three spaces it touches. Travels by value with its request.
struct CaptureGeometry {
  Point mouseInAppKit;                // global: the pointer the capture was made for
  Rect captureRectInAppKit;           // global: the band (edges may be fractional)
  Rect captureRectInScreenCapture;    // display space: the band widened to whole points
  Rect screenFrameInAppKit;           // global: frame of the captured screen
  Rect displayBoundsInScreenCapture;  // display space: bounds of that screen's display
  std::string screenName;             // the screen's localized name
  bool operator==(const CaptureGeometry&) const = default;
};

// The first screen in `screens` whose frame grown by the hit margin contains `p` (global),
// minimum edges inclusive, maximum edges exclusive; none when no screen is near `p`.
std::optional<ScreenInfo> screenContaining(const std::vector<ScreenInfo>& screens, Point p);

// The union of all screen frames (global), or the fallback 1440 x 900 frame with no screens.
Rect virtualScreenFrame(const std::vector<ScreenInfo>& screens);

// The screen's display bounds (display space); the screen's own frame when the display has no
// bounds or they are empty.
Rect displayBoundsInScreenCaptureSpace(const ScreenInfo& screen);

// The capture for pointer `p` (global): the band of 80 % x 25 % of the screen under `p` (or of
// the main screen, the first in the list, when none is near), cut off at the screen's edges.
// None only when `screens` is empty.
std::optional<CaptureGeometry> captureGeometry(const std::vector<ScreenInfo>& screens, Point p);

namespace CaptureGeometryCalculator {

// Maps a global rectangle `r` on a screen of frame `screenFrame` onto that screen's display
// bounds `displayBounds` (display space), widened outwards to whole points and kept inside the
// display; never narrower or lower than 1 point. Degenerate frames or bounds give the bounds.
//
//   screenCaptureRect({124, 337.5, 1152, 225}, {0, 0, 1440, 900}, {0, 0, 1440, 900})
//     == Rect{124, 337, 1152, 226}
Rect screenCaptureRect(const Rect& r, const Rect& screenFrame, const Rect& displayBounds);

}  // namespace CaptureGeometryCalculator

}  // namespace zendra::host::capture
