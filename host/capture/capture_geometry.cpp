// Capture geometry: screen choice, the band around the pointer and its display-space form.
#include "host/capture/capture_geometry.h"

#include <algorithm>
#include <cmath>

namespace zendra::host::capture {

std::optional<ScreenInfo> screenContaining(const std::vector<ScreenInfo>& screens, Point p) {
  for (const ScreenInfo& screen : screens) {
    const Rect grown = screen.frame.insetBy(-kScreenHitMargin, -kScreenHitMargin);
    if (grown.contains(p)) return screen;
  }
  return std::nullopt;
}

Rect virtualScreenFrame(const std::vector<ScreenInfo>& screens) {
  if (screens.empty()) return kFallbackVirtualFrame;
  Rect u = screens.front().frame;
  for (size_t i = 1; i < screens.size(); ++i) {
    const Rect& f = screens[i].frame;
    const double minX = std::min(u.minX(), f.minX());
    const double minY = std::min(u.minY(), f.minY());
    const double maxX = std::max(u.maxX(), f.maxX());
    const double maxY = std::max(u.maxY(), f.maxY());
    u = Rect{minX, minY, maxX - minX, maxY - minY};
  }
  return u;
}

Rect displayBoundsInScreenCaptureSpace(const ScreenInfo& screen) {
  if (!screen.displayBounds || screen.displayBounds->isEmpty()) return screen.frame;
  return *screen.displayBounds;
}

std::optional<CaptureGeometry> captureGeometry(const std::vector<ScreenInfo>& screens, Point p) {
  // With no screen near the pointer, the main screen is captured even though its band may not
  // contain the pointer; the first screen stands in for the main one.
  std::optional<ScreenInfo> screen = screenContaining(screens, p);
  if (!screen && !screens.empty()) screen = screens.front();
  if (!screen) return std::nullopt;

  const Rect f = screen->frame;
  Rect r = f;
  if (f.width > 0 && f.height > 0) {
    const double hw = f.width * kCaptureWidthFraction * 0.5;
    const double hh = f.height * kCaptureHeightFraction * 0.5;
    // Near an edge the band is cut off there rather than shifted inwards.
    const double left = std::max(f.minX(), p.x - hw);
    const double bottom = std::max(f.minY(), p.y - hh);
    const double right = std::min(p.x + hw, f.maxX());
    const double top = std::min(p.y + hh, f.maxY());
    r = Rect{left, bottom, std::max(right - left, kMinimumCaptureExtent),
             std::max(top - bottom, kMinimumCaptureExtent)};
  }
  const Rect d = displayBoundsInScreenCaptureSpace(*screen);
  return CaptureGeometry{p, r, CaptureGeometryCalculator::screenCaptureRect(r, f, d),
                         f, d, screen->localizedName};
}

namespace CaptureGeometryCalculator {

Rect screenCaptureRect(const Rect& r, const Rect& s, const Rect& d) {
  if (s.width <= 0 || s.height <= 0 || d.width <= 0 || d.height <= 0) return d;
  const double kx = d.width / s.width;
  const double ky = d.height / s.height;
  // Measured from the top of the screen, which flips the axis.
  const double x = d.minX() + kx * (r.minX() - s.minX());
  const double y = d.minY() + ky * (s.maxY() - r.maxY());
  const double ox = std::max(d.minX(), std::floor(x));
  const double oy = std::max(d.minY(), std::floor(y));
  const double ex = std::min(std::ceil(x + r.width * kx), d.maxX());
  const double ey = std::min(std::ceil(y + r.height * ky), d.maxY());
  double w = ex - ox;
  double h = ey - oy;
  // `!(w >= 1)` also catches not-a-number.
  if (!(w >= kMinimumCaptureExtent)) w = kMinimumCaptureExtent;
  if (!(h >= kMinimumCaptureExtent)) h = kMinimumCaptureExtent;
  return Rect{ox, oy, w, h};
}

}  // namespace CaptureGeometryCalculator

}  // namespace zendra::host::capture
