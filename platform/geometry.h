// Points and rectangles in the host's coordinate spaces.
#pragma once

#include <algorithm>

namespace zendra::platform {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

// A rectangle given by its origin corner and size. In global coordinates the origin is the
// bottom-left corner (y up); in display space it is the top-left corner (y down).
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  // Half-open like AppKit's NSPointInRect: the minimum edges are inside, the maximum ones not.
  bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
  Rect insetBy(double dx, double dy) const {
    return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace zendra::platform
