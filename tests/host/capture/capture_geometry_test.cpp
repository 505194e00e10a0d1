// Capture geometry: screen choice with its hit margin, the band around the pointer, and its
// display-space form, on virtual screens.
#include "host/capture/capture_geometry.h"

#include <gtest/gtest.h>

#include "platform/fake/screens_fake.h"

namespace zendra::host::capture {
namespace {

using platform::FakeScreens;

// The 1440 x 900 primary display with a 25-point menu bar (visible frame 1440 x 875).
ScreenInfo primary() {
  return FakeScreens::make({0, 0, 1440, 900}, {0, 0, 1440, 875}, 900, 1, 1, "Primary");
}

// A 1920 x 1080 display to the right of the primary, bottoms aligned.
ScreenInfo rightScreen() {
  return FakeScreens::make({1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 900, 1, 2, "Right");
}

struct BandCase {
  const char* name;
  std::vector<ScreenInfo> screens;
  Point pointer;
  Rect appKit;         // expected captureRectInAppKit
  Rect screenCapture;  // expected captureRectInScreenCapture
  std::string screenName;
};

class CaptureBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(CaptureBand, MatchesExpectedRectangles) {
  const BandCase& c = GetParam();
  const auto g = captureGeometry(c.screens, c.pointer);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->mouseInAppKit, c.pointer);
  EXPECT_EQ(g->captureRectInAppKit, c.appKit);
  EXPECT_EQ(g->captureRectInScreenCapture, c.screenCapture);
  EXPECT_EQ(g->screenName, c.screenName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureBand,
    ::testing::Values(
        // y = 900 - 562.5 = 337.5 is floored, the far edge ceil(562.5) = 563.
        BandCase{"centre",
                 {primary()},
                 {700, 450},
                 {124, 337.5, 1152, 225},
                 {124, 337, 1152, 226},
                 "Primary"},
        // Cut off at the left and bottom edges, not shifted inwards.
        BandCase{"bottomLeftCorner",
                 {primary()},
                 {30, 20},
                 {0, 0, 606, 132.5},
                 {0, 767, 606, 133},
                 "Primary"},
        BandCase{"topRightCorner",
                 {primary()},
                 {1430, 890},
                 {854, 777.5, 586, 122.5},
                 {854, 0, 586, 123},
                 "Primary"},
        // 40 points beyond the right edge is within the 64-point margin: that screen's band.
        BandCase{"withinHitMargin",
                 {primary()},
                 {1480, 450},
                 {904, 337.5, 536, 225},
                 {904, 337, 536, 226},
                 "Primary"},
        // 100 points beyond: no screen is under the pointer, the main screen is captured and
        // its band does not contain the pointer.
        BandCase{"beyondHitMarginFallsBackToMain",
                 {primary()},
                 {1540, 450},
                 {964, 337.5, 476, 225},
                 {964, 337, 476, 226},
                 "Primary"},
        // A second display: display space is measured from the primary's top-left.
        BandCase{"secondaryScreen",
                 {primary(), rightScreen()},
                 {2400, 540},
                 {1632, 405, 1536, 270},
                 {1632, 225, 1536, 270},
                 "Right"},
        // Grown frames overlap at the seam: the earlier screen in the list wins.
        BandCase{"seamGoesToEarlierScreen",
                 {primary(), rightScreen()},
                 {1450, 450},
                 {874, 337.5, 566, 225},
                 {874, 337, 566, 226},
                 "Primary"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureGeometry, NoScreenAtAllGivesNoGeometry) {
  EXPECT_FALSE(captureGeometry({}, {700, 450}).has_value());
}

TEST(CaptureGeometry, ScreenWithoutUsableDisplayBoundsUsesItsFrame) {
  for (std::optional<Rect> bounds : {std::optional<Rect>{}, std::optional<Rect>{Rect{}}}) {
    ScreenInfo s = FakeScreens::make({1440, 100, 1280, 800}, {1440, 100, 1280, 800}, 900);
    s.displayBounds = bounds;
    EXPECT_EQ(displayBoundsInScreenCaptureSpace(s), s.frame);
    const auto g = captureGeometry({primary(), s}, {2080, 500});
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->displayBoundsInScreenCapture, s.frame);
    EXPECT_EQ(g->screenFrameInAppKit, s.frame);
    // The band (1568, 400, 1024, 200) mapped onto the frame taken as display bounds.
    EXPECT_EQ(g->captureRectInAppKit, (Rect{1568, 400, 1024, 200}));
    EXPECT_EQ(g->captureRectInScreenCapture, (Rect{1568, 400, 1024, 200}));
  }
}

TEST(CaptureGeometry, EmptyScreenFrameIsCapturedWhole) {
  ScreenInfo s = primary();
  s.frame = Rect{0, 0, 0, 900};
  const auto g = captureGeometry({s}, {0, 450});
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->captureRectInAppKit, s.frame);
  // Degenerate frames map to the display bounds unchanged.
  EXPECT_EQ(g->captureRectInScreenCapture, *s.displayBounds);
}

TEST(ScreenContaining, HitMarginHasInclusiveMinimumAndExclusiveMaximumEdges) {
  const std::vector<ScreenInfo> screens{primary()};
  struct Row {
    Point p;
    bool found;
  };
  for (const Row& row : {Row{{-64, -64}, true}, Row{{-64.01, 0}, false}, Row{{1503.9, 963.9}, true},
                         Row{{1504, 450}, false}, Row{{700, 964}, false}}) {
    EXPECT_EQ(screenContaining(screens, row.p).has_value(), row.found) << row.p.x << "," << row.p.y;
  }
  EXPECT_FALSE(screenContaining({}, {0, 0}).has_value());
}

TEST(VirtualScreenFrame, UnionOfFramesOrFallback) {
  EXPECT_EQ(virtualScreenFrame({}), (Rect{0, 0, 1440, 900}));
  EXPECT_EQ(virtualScreenFrame({primary()}), (Rect{0, 0, 1440, 900}));
  ScreenInfo below = FakeScreens::make({-200, -768, 1024, 768}, {-200, -768, 1024, 768}, 900);
  EXPECT_EQ(virtualScreenFrame({primary(), rightScreen(), below}), (Rect{-200, -768, 3560, 1848}));
}

TEST(ScreenCaptureRect, ScalesFlipsWidensAndStaysOnTheDisplay) {
  const Rect screen{0, 0, 1440, 900};
  // Display bounds half the size: every coordinate halves, edges widen outwards.
  EXPECT_EQ(CaptureGeometryCalculator::screenCaptureRect({124, 337.5, 1152, 225}, screen,
                                                         {0, 0, 720, 450}),
            (Rect{62, 168, 576, 114}));
  // A rectangle reaching past the screen is cut at the display's edges.
  EXPECT_EQ(CaptureGeometryCalculator::screenCaptureRect({-10, -10, 100, 100}, screen, screen),
            (Rect{0, 810, 90, 90}));
  // Zero-sized input becomes one point.
  EXPECT_EQ(CaptureGeometryCalculator::screenCaptureRect({100, 100, 0, 0}, screen, screen),
            (Rect{100, 800, 1, 1}));
  // A degenerate screen frame or display gives the display bounds unchanged.
  EXPECT_EQ(CaptureGeometryCalculator::screenCaptureRect({1, 1, 2, 2}, {0, 0, 0, 900}, screen),
            screen);
  EXPECT_EQ(CaptureGeometryCalculator::screenCaptureRect({1, 1, 2, 2}, screen, {5, 5, 0, 10}),
            (Rect{5, 5, 0, 10}));
}

}  // namespace
}  // namespace zendra::host::capture
