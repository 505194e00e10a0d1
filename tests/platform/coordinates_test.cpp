// Desktop <-> global <-> display-space conversions on multi-screen layouts.
#include "platform/coordinates.h"

#include <gtest/gtest.h>

namespace zendra::platform {
namespace {

// Desktop layouts (Qt logical pixels, origin top-left of the virtual desktop, y down).
struct Layout {
  const char* name;
  PrimaryDisplay primary;
  Rect other;         // the other screen, desktop coordinates
  Rect otherGlobal;   // its frame in global coordinates
  Rect otherDisplay;  // its bounds in display space
};

class CoordinatesTest : public ::testing::TestWithParam<Layout> {};

TEST_P(CoordinatesTest, OtherScreenMapsAndRoundTrips) {
  const Layout& l = GetParam();
  EXPECT_EQ(desktopToGlobal(l.other, l.primary), l.otherGlobal);
  EXPECT_EQ(globalToDesktop(l.otherGlobal, l.primary), l.other);
  EXPECT_EQ(desktopToDisplaySpace(l.other, l.primary), l.otherDisplay);
  // The primary's own frame is at the global origin whatever the layout.
  const Rect primaryDesktop{l.primary.left, l.primary.top, 100, l.primary.height};
  EXPECT_EQ(desktopToGlobal(primaryDesktop, l.primary), (Rect{0, 0, 100, l.primary.height}));
  // A point near the other screen's top-left corner.
  const Point corner{l.other.x + 10, l.other.y + 20};
  const Point global = desktopToGlobal(corner, l.primary);
  EXPECT_EQ(global, (Point{l.otherGlobal.x + 10, l.otherGlobal.maxY() - 20}));
  EXPECT_EQ(globalToDesktop(global, l.primary), corner);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CoordinatesTest,
    ::testing::Values(
        // A 1440 x 900 primary (scale 2) with a 1920 x 1080 screen (scale 1) to its right,
        // top edges aligned: the taller screen reaches below the primary's bottom (y < 0).
        Layout{"SideBySideDifferentScale",
               {0, 0, 900},
               {1440, 0, 1920, 1080},
               {1440, -180, 1920, 1080},
               {1440, 0, 1920, 1080}},
        // A 2560 x 1440 screen above a 1440 x 900 primary that does not start at the desktop's
        // origin: the primary sits at (560, 1440) on the desktop.
        Layout{"ScreenAbovePrimary",
               {560, 1440, 900},
               {0, 0, 2560, 1440},
               {-560, 900, 2560, 1440},
               {-560, -1440, 2560, 1440}},
        // A screen to the left of the primary.
        Layout{"ScreenLeftOfPrimary",
               {1280, 0, 900},
               {0, 100, 1280, 800},
               {-1280, 0, 1280, 800},
               {-1280, 100, 1280, 800}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zendra::platform
