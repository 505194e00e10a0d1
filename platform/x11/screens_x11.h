// Screens on QScreen: frames, visible frames and the pointer in global coordinates.
#pragma once

#include "platform/screens.h"

namespace zendra::platform {

// Reads QGuiApplication's screens on every call, so hot-plugged displays are seen at once.
// The primary display comes first; the others follow in Qt's order.
class X11Screens : public Screens {
 public:
  std::vector<ScreenInfo> screens() const override;
  // QCursor::pos() converted to global coordinates.
  Point mouseLocation() const override;
  PrimaryDisplay primaryDisplay() const override;
};

}  // namespace zendra::platform
