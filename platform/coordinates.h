// Conversion between the desktop's coordinates (Qt/X11: logical pixels, origin at the top-left
// of the virtual desktop, y down) and the host's: global coordinates (points, origin at the
// bottom-left of the primary display, y up) and display space (origin at the top-left of the
// primary display, y down).
#pragma once

#include "platform/geometry.h"

namespace zendra::platform {

// The primary display's rectangle in desktop coordinates (top-left origin).
struct PrimaryDisplay {
  double left = 0;
  double top = 0;
  double height = 0;
  double bottom() const { return top + height; }
};

// Desktop point -> global point: x' = x - left, y' = bottom - y.
Point desktopToGlobal(Point desktop, const PrimaryDisplay& primary);
// Global point -> desktop point (the inverse).
Point globalToDesktop(Point global, const PrimaryDisplay& primary);
// Desktop rectangle (top-left origin) -> global rectangle (bottom-left origin).
Rect desktopToGlobal(const Rect& desktop, const PrimaryDisplay& primary);
// Global rectangle -> desktop rectangle (the inverse).
Rect globalToDesktop(const Rect& global, const PrimaryDisplay& primary);
// Desktop rectangle -> display space: the same rectangle relative to the primary's top-left.
Rect desktopToDisplaySpace(const Rect& desktop, const PrimaryDisplay& primary);

}  // namespace zendra::platform
