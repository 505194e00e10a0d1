// Screens: the displays with their frames, and the pointer, in global coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coordinates.h"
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
  // Where the primary display sits on the desktop (Qt/X11 coordinates), for converting window
  // frames. The default puts the primary's top-left at the desktop origin.
  virtual PrimaryDisplay primaryDisplay() const {
    const auto all = screens();
    return PrimaryDisplay{0, 0, all.empty() ? 0 : all.front().frame.height};
  }
};

// The desktop's screens (QScreen), or virtual ones for Backend::Fake: a single 1440 x 900
// display whose visible frame leaves 25 points for a panel at the top.
std::unique_ptr<Screens> createScreens();

}  // namespace zendra::platform
