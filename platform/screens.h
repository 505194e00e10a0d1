// Screens: the displays with their frames, and the pointer, in global coordinates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zendra::platform {

// One display as NSScreen describes it.
struct ScreenInfo {
  Rect frame;         // global coordinates
  Rect visibleFrame;  // the frame less panels and docks, global coordinates
  std::string localizedName;
  uint32_t displayId = 0;             // the display number
  double scale = 1;                   // device pixels per point
  std::optional<Rect> displayBounds;  // display space (origin top-left of the primary); none when
                                      // the display cannot be captured
};

class Screens {
 public:
  virtual ~Screens() = default;
  // Every display; the primary display (origin 0,0) first. Empty when none is attached.
  virtual std::vector<ScreenInfo> screens() const = 0;
  // The pointer now, in global coordinates.
  virtual Point mouseLocation() const = 0;
};

}  // namespace zendra::platform
