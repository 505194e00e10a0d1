// Virtual screens and a pointer set by tests.
#pragma once

#include "platform/screens.h"

namespace zendra::platform {

class FakeScreens : public Screens {
 public:
  std::vector<ScreenInfo> screens() const override { return screens_; }
  Point mouseLocation() const override { return mouse_; }

  void setScreens(std::vector<ScreenInfo> screens) { screens_ = std::move(screens); }
  void setMouseLocation(Point p) { mouse_ = p; }

  // A screen whose display bounds follow from its frame and the primary's height.
  static ScreenInfo make(Rect frame, Rect visibleFrame, double primaryHeight, double scale = 1,
                         uint32_t displayId = 1, std::string name = "Virtual") {
    ScreenInfo s;
    s.frame = frame;
    s.visibleFrame = visibleFrame;
    s.localizedName = std::move(name);
    s.displayId = displayId;
    s.scale = scale;
    s.displayBounds = Rect{frame.x, primaryHeight - frame.maxY(), frame.width, frame.height};
    return s;
  }

 private:
  std::vector<ScreenInfo> screens_;
  Point mouse_;
};

}  // namespace zendra::platform
