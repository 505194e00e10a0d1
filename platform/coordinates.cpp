// Conversion between desktop, global and display-space coordinates.
#include "platform/coordinates.h"

namespace zendra::platform {

Point desktopToGlobal(Point desktop, const PrimaryDisplay& primary) {
  return {desktop.x - primary.left, primary.bottom() - desktop.y};
}

Point globalToDesktop(Point global, const PrimaryDisplay& primary) {
  return {global.x + primary.left, primary.bottom() - global.y};
}

Rect desktopToGlobal(const Rect& desktop, const PrimaryDisplay& primary) {
  return {desktop.x - primary.left, primary.bottom() - (desktop.y + desktop.height), desktop.width,
          desktop.height};
}

Rect globalToDesktop(const Rect& global, const PrimaryDisplay& primary) {
  return {global.x + primary.left, primary.bottom() - (global.y + global.height), global.width,
          global.height};
}

Rect desktopToDisplaySpace(const Rect& desktop, const PrimaryDisplay& primary) {
  return {desktop.x - primary.left, desktop.y - primary.top, desktop.width, desktop.height};
}

}  // namespace zendra::platform
