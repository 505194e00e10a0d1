// Placement of the card: the clamping rule, the bounds around a point, and the card's place
// above or below the pointer.
#include "host/capture/overlay_placement.h"

#include <gtest/gtest.h>

#include "platform/fake/screens_fake.h"

namespace zendra::host {
namespace {

using platform::FakeScreens;
using platform::Point;
using platform::Rect;

// The visible frame of the examples, less the 40-point padding.
const Rect kBounds{40, 40, 1360, 795};

std::vector<platform::ScreenInfo> primaryOnly() {
  return {FakeScreens::make({0, 0, 1440, 900}, {0, 0, 1440, 875}, 900)};
}

struct PlacementCase {
  const char* name;
  Point pointer;
  Rect card;
  OverlayAnchor anchor;
};

class PlaceCardTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceCardTest, BelowWhenThereIsRoomElseAboveThenClamped) {
  const PlacementCase& c = GetParam();
  const Rect bounds = OverlayWindowGeometry::placementBounds(primaryOnly(), c.pointer, 40);
  EXPECT_EQ(bounds, kBounds);
  const auto placement = OverlayWindowGeometry::placeCard(c.pointer, {404, 500}, bounds);
  EXPECT_EQ(placement.card, c.card);
  EXPECT_EQ(placement.anchor, c.anchor);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, PlaceCardTest,
    ::testing::Values(
        PlacementCase{"Below", {700, 800}, {498, 252, 404, 500}, OverlayAnchor::top},
        PlacementCase{
            "AboveWhenNoRoomBelow", {700, 100}, {498, 148, 404, 500}, OverlayAnchor::bottom},
        PlacementCase{
            "PushedLeftAtRightEdge", {1400, 800}, {996, 252, 404, 500}, OverlayAnchor::top},
        // Above, the card (y = 498) is pushed down to 335 by the top of the bounds and covers
        // the pointer; the anchor still names the side chosen before clamping.
        PlacementCase{
            "AboveAndPushedDown", {700, 450}, {498, 335, 404, 500}, OverlayAnchor::bottom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayWindowGeometry, ResizeKeepsTheEdgeFacingThePointer) {
  EXPECT_EQ(OverlayWindowGeometry::resized({498, 252, 404, 500}, 300, OverlayAnchor::top, kBounds),
            (Rect{498, 452, 404, 300}));
  EXPECT_EQ(
      OverlayWindowGeometry::resized({498, 148, 404, 500}, 300, OverlayAnchor::bottom, kBounds),
      (Rect{498, 148, 404, 300}));
  // Growing past the bounds' top pushes the card down rather than leaving the screen.
  EXPECT_EQ(
      OverlayWindowGeometry::resized({498, 600, 404, 200}, 400, OverlayAnchor::bottom, kBounds),
      (Rect{498, 435, 404, 400}));
}

struct ClampCase {
  const char* name;
  Rect frame;
  Rect expected;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, KeepsTheSizeAndMovesInsideOrCentres) {
  EXPECT_EQ(OverlayWindowGeometry::clamped(GetParam().frame, kBounds), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClampTest,
    ::testing::Values(ClampCase{"Inside", {100, 100, 404, 500}, {100, 100, 404, 500}},
                      ClampCase{"PastLeftAndBottom", {-50, -10, 404, 500}, {40, 40, 404, 500}},
                      ClampCase{"PastRightAndTop", {1200, 700, 404, 500}, {996, 335, 404, 500}},
                      ClampCase{"ExactFit", {40, 40, 1360, 795}, {40, 40, 1360, 795}},
                      // Larger than the bounds: centred along that axis only.
                      ClampCase{"TallerThanBounds", {10, 10, 404, 1000}, {40, -62.5, 404, 1000}},
                      ClampCase{"WiderThanBounds", {500, 900, 1500, 100}, {-30, 735, 1500, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayWindowGeometry, BoundsFollowTheScreenUnderThePoint) {
  const auto screens = std::vector<platform::ScreenInfo>{
      FakeScreens::make({0, 0, 1440, 900}, {0, 0, 1440, 875}, 900, 1, 1),
      FakeScreens::make({1440, 0, 1920, 1080}, {1440, 0, 1920, 1050}, 900, 1, 2)};
  EXPECT_EQ(OverlayWindowGeometry::placementBounds(screens, {2000, 500}, 40),
            (Rect{1480, 40, 1840, 970}));
  // 40 points beyond the right edge still counts as that screen (64-point hit margin).
  EXPECT_EQ(OverlayWindowGeometry::placementBounds(screens, {3400, 500}, 40),
            (Rect{1480, 40, 1840, 970}));
  // 100 points beyond: no screen, so the frame of all screens stands in.
  EXPECT_EQ(OverlayWindowGeometry::placementBounds(screens, {3460, 500}, 40),
            (Rect{40, 40, 3280, 1000}));
  // No screens at all: the fallback 1440 x 900 frame.
  EXPECT_EQ(OverlayWindowGeometry::placementBounds({}, {10, 10}, 40), (Rect{40, 40, 1360, 820}));
  // A padding that leaves nothing keeps the whole visible frame.
  EXPECT_EQ(OverlayWindowGeometry::placementBounds(screens, {700, 450}, 500),
            (Rect{0, 0, 1440, 875}));
}

TEST(OverlayWindowGeometry, DragBoundsTakeTheFirstCandidateOnAScreen) {
  const auto screens = std::vector<platform::ScreenInfo>{
      FakeScreens::make({0, 0, 1440, 900}, {0, 0, 1440, 875}, 900, 1, 1),
      FakeScreens::make({1440, 0, 1920, 1080}, {1440, 0, 1920, 1050}, 900, 1, 2)};
  EXPECT_EQ(OverlayWindowGeometry::dragBounds(screens, {{5000, 5000}, {1600, 10}, {10, 10}}, 40),
            (Rect{1480, 40, 1840, 970}));
  EXPECT_EQ(OverlayWindowGeometry::dragBounds(screens, {{700, 450}, {1600, 10}}, 40), kBounds);
}

}  // namespace
}  // namespace zendra::host
