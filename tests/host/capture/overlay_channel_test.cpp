// "showOverlay", "resizeOverlay" and "hideOverlay" on "zendra/ocr": the panel's frame, the
// anchor, the fade-in and the answers to malformed arguments.
#include "tests/host/shell/delegate_fixture.h"

namespace zendra::testing {
namespace {

using platform::Rect;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

// Every test here starts the delegate first, so the "zendra/ocr" channel on the panel engine is
// already answering before the first call.
class OverlayChannelTest : public DelegateFixture {
 protected:
  void SetUp() override {
    DelegateFixture::SetUp();
    start();
  }

  std::string anchorOf(const toolkit::MethodResponse& r) {
    const auto* anchor = r.value().find("anchor");
    return anchor && anchor->getIf<std::string>() ? *anchor->getIf<std::string>() : "<none>";
  }
};

TEST_F(OverlayChannelTest, ShowsBelowThePointerAndResizeKeepsTheTopEdge) {
  // The pointer is at (700, 800) and the card is 404 x 500. The card is centred on x: 700 - 202 =
  // 498. Here y grows upward, so "below" puts the top edge at 752, 48 under the pointer, which
  // gives y = 752 - 500 = 252.
  const auto shown = call("showOverlay", showArguments(700, 800));
  ASSERT_TRUE(shown.isSuccess());
  EXPECT_EQ(shown.value(), EncodableValue(EncodableMap{{"anchor", "top"}}));
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{498, 252, 404, 500}));
  // The panel is the card grown by the 40-point shadow padding on every side: 498 - 40 = 458, 252
  // - 40 = 212, 404 + 80 = 484, 500 + 80 = 580.
  EXPECT_EQ(panel()->frame(), (Rect{458, 212, 484, 580}));
  EXPECT_TRUE(panel()->isVisible());
  // Desktop coordinates: y measured down from the top of the 900-point primary display.
  EXPECT_EQ(panel()->geometry(), QRect(458, 108, 484, 580));

  ASSERT_TRUE(call("resizeOverlay", EncodableMap{{"height", 300.0}}).isSuccess());
  // With the top anchor the top edge stays at 752, so the new y is 752 - 300 = 452. The panel
  // follows at y 412 with height 300 + 80 = 380.
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{498, 452, 404, 300}));
  EXPECT_EQ(panel()->frame(), (Rect{458, 412, 484, 380}));
}

TEST_F(OverlayChannelTest, ShowsAboveWithoutRoomBelowAndResizeKeepsTheBottomEdge) {
  // Pointer y 100 leaves no room for the card below inside bounds that start at y 40. The card
  // goes above, with its bottom edge at 148, 48 over the pointer.
  const auto shown = call("showOverlay", showArguments(700, 100));
  EXPECT_EQ(anchorOf(shown), "bottom");
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{498, 148, 404, 500}));
  // An integer height is accepted like 300.0. With the bottom anchor, y stays 148 and only the
  // height shrinks, so the top edge moves down from 648 to 448.
  ASSERT_TRUE(call("resizeOverlay", EncodableMap{{"height", int64_t{300}}}).isSuccess());
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{498, 148, 404, 300}));
}

TEST_F(OverlayChannelTest, AShownCardKeepsItsPlaceOnAnotherShow) {
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  // Every field of this second show differs from the first. Yet the expected frame keeps x 498,
  // width 404 and the top edge at 752 of the card already shown, and takes only the new height:
  // 752 - 300 = 452.
  const auto again = call("showOverlay", toolkit::EncodableMap{{"mouseX", 100.0},
                                                               {"mouseY", 100.0},
                                                               {"width", 200.0},
                                                               {"height", 300.0},
                                                               {"shadowPadding", 40.0}});
  EXPECT_EQ(anchorOf(again), "top");
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{498, 452, 404, 300}));
}

TEST_F(OverlayChannelTest, IntegerArgumentsCountAsNumbers) {
  // Plain int values in the map count as numbers and give the same card as showArguments(700,
  // 800).
  const auto shown = call("showOverlay", EncodableMap{{"mouseX", 700},
                                                      {"mouseY", 800},
                                                      {"width", 404},
                                                      {"height", 500},
                                                      {"shadowPadding", 40}});
  ASSERT_TRUE(shown.isSuccess());
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{498, 252, 404, 500}));
}

TEST_F(OverlayChannelTest, NegativePaddingCountsAsNone) {
  auto args = showArguments(700, 800);
  args["shadowPadding"] = -5.0;
  ASSERT_TRUE(call("showOverlay", args).isSuccess());
  // A padding of -5 is stored as 0, so the panel has no margin and its frame is exactly the card
  // frame.
  EXPECT_EQ(delegate->currentOverlayShadowPadding, 0);
  EXPECT_EQ(panel()->frame(), *delegate->currentOverlayCardFrame);
}

TEST_F(OverlayChannelTest, MalformedShowArgumentsChangeNothing) {
  // Each entry fails a different check: no arguments, a string instead of a map, a missing
  // shadowPadding, a width given as text, a null mouseY, a NaN coordinate, an enormous width and
  // an enormous padding.
  const std::vector<EncodableValue> malformed = {
      EncodableValue(),
      EncodableValue("mouseX"),
      EncodableMap{{"mouseX", 700.0}, {"mouseY", 800.0}, {"width", 404.0}, {"height", 500.0}},
      [] {
        auto a = showArguments(700, 800);
        a["width"] = "404";
        return EncodableValue(a);
      }(),
      [] {
        auto a = showArguments(700, 800);
        a["mouseY"] = EncodableValue();
        return EncodableValue(a);
      }(),
      [] {
        auto a = showArguments(700, 800);
        a["mouseX"] = std::numeric_limits<double>::quiet_NaN();
        return EncodableValue(a);
      }(),
      // A panel no desktop could show, whose backing store would not fit in memory.
      [] {
        auto a = showArguments(700, 800);
        a["width"] = 26214400.0;
        return EncodableValue(a);
      }(),
      [] {
        auto a = showArguments(700, 800);
        a["shadowPadding"] = 1e9;
        return EncodableValue(a);
      }(),
  };
  for (const auto& args : malformed) {
    const auto r = call("showOverlay", args);
    // The debug string names the failing case in the test output.
    ASSERT_TRUE(r.isError()) << args.debugString();
    EXPECT_EQ(r.methodError().code, "bad_arguments");
    EXPECT_EQ(r.methodError().message,
              "showOverlay requires mouseX, mouseY, width, height, and shadowPadding");
    EXPECT_TRUE(r.methodError().details.isNull());
  }
  // After all the rejected calls the panel was never shown and the presentation generation is
  // still 0.
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_EQ(delegate->overlayPresentationGeneration, 0);
}

TEST_F(OverlayChannelTest, ResizeNeedsAPositiveHeightAndIgnoresAHiddenCard) {
  // All of these are rejected: no arguments, zero, a negative integer, text, an empty map, and
  // 1e7, which is positive but still refused.
  for (const EncodableValue& args :
       {EncodableValue(), EncodableValue(EncodableMap{{"height", 0.0}}),
        EncodableValue(EncodableMap{{"height", -1}}),
        EncodableValue(EncodableMap{{"height", "300"}}), EncodableValue(EncodableMap{}),
        EncodableValue(EncodableMap{{"height", 1e7}})}) {
    const auto r = call("resizeOverlay", args);
    ASSERT_TRUE(r.isError()) << args.debugString();
    EXPECT_EQ(r.methodError().code, "bad_arguments");
    EXPECT_EQ(r.methodError().message, "resizeOverlay requires a positive height");
  }
  // A valid resize with no card shown succeeds but does nothing: no card frame appears and the
  // panel stays hidden.
  const auto hidden = call("resizeOverlay", EncodableMap{{"height", 300.0}});
  EXPECT_TRUE(hidden.isSuccess());
  EXPECT_FALSE(delegate->currentOverlayCardFrame.has_value());
  EXPECT_FALSE(panel()->isVisible());
}

TEST_F(OverlayChannelTest, HideForgetsTheCardAndAnswersNullEvenWhenNothingIsShown) {
  // Hiding when nothing is shown is still a success.
  EXPECT_TRUE(call("hideOverlay").isSuccess());
  // Pointer y 100 makes the anchor bottom, so the reset to top after hiding can be seen.
  ASSERT_TRUE(call("showOverlay", showArguments(700, 100)).isSuccess());
  // A non-map argument to hideOverlay is ignored, not rejected.
  const auto hidden = call("hideOverlay", "ignored");
  EXPECT_TRUE(hidden.isSuccess());
  EXPECT_TRUE(hidden.value().isNull());
  EXPECT_FALSE(panel()->isVisible());
  // The fade-in had not run yet, so alpha was 0 while shown; hiding leaves it at 1.
  EXPECT_EQ(panel()->alphaValue(), 1);
  EXPECT_FALSE(delegate->currentOverlayCardFrame.has_value());
  EXPECT_EQ(delegate->currentOverlayAnchor, host::OverlayAnchor::top);
  EXPECT_EQ(delegate->currentOverlayShadowPadding, 0);
  // Hiding is the panel engine's own request: it is not told of a dismissal.
  EXPECT_TRUE(dismissals().empty());
}

TEST_F(OverlayChannelTest, UnknownMethodIsNotImplemented) {
  // A method name the channel does not know answers not-implemented rather than an error.
  EXPECT_TRUE(call("zoomOverlay").isNotImplemented());
}

TEST_F(OverlayChannelTest, FreshPanelTurnsOpaqueAfterTheFadeInDelay) {
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  // A freshly shown panel starts fully transparent.
  EXPECT_EQ(panel()->alphaValue(), 0);
  // At 39 ms the panel is still transparent; the switch to opaque happens exactly at 40 ms.
  timers.advance(std::chrono::milliseconds(39));
  EXPECT_EQ(panel()->alphaValue(), 0);
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(panel()->alphaValue(), 1);
}

TEST_F(OverlayChannelTest, FadeInDoesNotApplyAfterAHideWithinItsDelay) {
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  // The first show is at 0 ms and the hide at 20 ms. Its 40 ms moment then passes without bringing
  // the hidden panel back.
  timers.advance(std::chrono::milliseconds(20));
  ASSERT_TRUE(call("hideOverlay").isSuccess());
  timers.advance(std::chrono::milliseconds(40));
  EXPECT_FALSE(panel()->isVisible());

  // A new show after a hide starts its own fade-in; the first one's moment changes nothing.
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  // The second show is at 60 ms; it is hidden at 80 ms, and the third show follows at 80 ms.
  timers.advance(std::chrono::milliseconds(20));
  ASSERT_TRUE(call("hideOverlay").isSuccess());
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  timers.advance(std::chrono::milliseconds(20));
  // At 100 ms the second show's moment (60 + 40) has passed, but the panel is still transparent,
  // because only the latest show's own delay counts.
  EXPECT_EQ(panel()->alphaValue(), 0);
  timers.advance(std::chrono::milliseconds(20));
  // At 120 ms, 40 ms after the third show, the panel turns opaque.
  EXPECT_EQ(panel()->alphaValue(), 1);
}

TEST_F(OverlayChannelTest, SecondShowWithinTheDelayIsOpaqueAtOnce) {
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  // A show while a card is already presented skips the fade-in. The card keeps its x, width and
  // top edge, and takes only the 300 height: 752 - 300 = 452.
  ASSERT_TRUE(call("showOverlay", showArguments(100, 100, 300)).isSuccess());
  EXPECT_EQ(panel()->alphaValue(), 1);
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{498, 452, 404, 300}));
  // The first show's delay ends here at 40 ms, and it neither changes the alpha nor hides the
  // panel.
  timers.advance(std::chrono::milliseconds(40));
  EXPECT_EQ(panel()->alphaValue(), 1);
  EXPECT_TRUE(panel()->isVisible());
}

TEST_F(OverlayChannelTest, PanelIsMaskedToTheCardOnlyWithoutCompositing) {
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  // While compositing runs, the panel has no mask.
  EXPECT_FALSE(panel()->isMaskedToCard());
  ASSERT_TRUE(call("hideOverlay").isSuccess());

  // With compositing stopped, the next show masks the panel to the card's shape.
  compositing.setRunning(false);
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  ASSERT_TRUE(panel()->isMaskedToCard());
  // The mask is in panel-local coordinates, with the card offset by the 40-point padding. Its
  // middle is (40 + 202, 40 + 250) = (242, 290).
  const QRegion mask = panel()->mask();
  EXPECT_TRUE(mask.contains(QPoint(242, 290)));  // the card's middle
  EXPECT_FALSE(mask.contains(QPoint(20, 20)));   // the shadow margin
  // (42, 42) lies inside the card's bounding box but is cut off by the rounded corner.
  EXPECT_FALSE(mask.contains(QPoint(42, 42)));   // outside the rounded corner
  EXPECT_EQ(mask.boundingRect(), QRect(40, 40, 404, 500));
}

}  // namespace
}  // namespace zendra::testing
