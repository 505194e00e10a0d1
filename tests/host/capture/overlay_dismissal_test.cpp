// Dragging the card, and its dismissal by Escape, a click outside or the host's own request.
#include "tests/host/shell/delegate_fixture.h"

namespace zendra::testing {
namespace {

using platform::InputEvent;
using platform::Point;
using platform::Rect;

// Builds a mouse event with only its type and position set; every other field keeps its default.
InputEvent mouseEvent(int type, Point at) {
  InputEvent e;
  e.type = type;
  e.x = at.x;
  e.y = at.y;
  return e;
}

// Builds a key event with only its type and key code set.
InputEvent keyEvent(int type, uint16_t keyCode) {
  InputEvent e;
  e.type = type;
  e.keyCode = keyCode;
  return e;
}

class OverlayDismissalTest : public DelegateFixture {
 protected:
  void SetUp() override {
    DelegateFixture::SetUp();
    start();
    // Card (498, 252, 404 x 500), panel (458, 212, 484 x 580).
    ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
    // Advancing 40 ms completes the fade-in, so every test starts with an opaque card.
    timers.advance(std::chrono::milliseconds(40));
  }

  // The pointer moves to `at` and the local monitors see the event there.
  bool local(int type, Point at) {
    // The pointer location is set first, so code that reads the current mouse location sees the
    // same point as the event.
    screens.setMouseLocation(at);
    // The local monitors' result is returned so tests can check it.
    return monitors.injectLocal(mouseEvent(type, at));
  }
  void global(int type, Point at) {
    screens.setMouseLocation(at);
    monitors.injectGlobal(mouseEvent(type, at));
  }
  void beginDrag(Point at) {
    // The press at `at` is injected before beginOverlayDrag is called, so the session starts with
    // the pointer at that point.
    local(platform::kLeftMouseDown, at);
    ASSERT_TRUE(call("beginOverlayDrag").isSuccess());
  }
};

TEST_F(OverlayDismissalTest, ShowingInstallsTheFourMonitorsAndHidingRemovesThem) {
  // The card's four monitors are one local and one global monitor for mouse-down, and one of each
  // for key-down.
  EXPECT_EQ(monitors.localCount(), 2);
  EXPECT_EQ(monitors.globalCount(), 2);
  EXPECT_TRUE(monitors.isInstalled(delegate->localMouseDownMonitor));
  EXPECT_TRUE(monitors.isInstalled(delegate->globalKeyDownMonitor));
  // A repeated show replaces them rather than adding more.
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  EXPECT_EQ(monitors.localCount(), 2);
  EXPECT_EQ(monitors.globalCount(), 2);
  ASSERT_TRUE(call("hideOverlay").isSuccess());
  EXPECT_EQ(monitors.localCount(), 0);
  EXPECT_EQ(monitors.globalCount(), 0);
  // Removal also resets the stored handle to 0, which other tests read as "no monitor".
  EXPECT_EQ(delegate->localMouseDownMonitor, 0u);
}

TEST_F(OverlayDismissalTest, DragStartsAtThreeVisiblePointsAndFollowsTheTotalMovement) {
  beginDrag({600, 400});
  local(platform::kLeftMouseDragged, {602, 400});
  // A 2-point move is below the threshold: the card stays put and didDrag stays false.
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{498, 252, 404, 500}));
  EXPECT_FALSE(delegate->overlayDragSession->didDrag);
  local(platform::kLeftMouseDragged, {603, 400});
  // At 3 points the drag starts, and the card moves by the whole 3 (498 + 3 = 501), not just by
  // the excess over the threshold.
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{501, 252, 404, 500}));
  EXPECT_TRUE(delegate->overlayDragSession->didDrag);
  // Once dragging, a move back inside the threshold still moves the card.
  local(platform::kLeftMouseDragged, {601, 401});
  // Movement is measured from the press, not from the previous event. (601, 401) is (+1, +1) from
  // it, so the card is at (499, 253) and the panel 40 points outside it.
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{499, 253, 404, 500}));
  EXPECT_EQ(panel()->frame(), (Rect{459, 213, 484, 580}));
  // Releasing the button ends the drag: further drag events move nothing.
  local(platform::kLeftMouseUp, {601, 401});
  EXPECT_FALSE(delegate->overlayDragSession.has_value());
  local(platform::kLeftMouseDragged, {700, 500});
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{499, 253, 404, 500}));
  // Dragging neither changes the anchor nor counts as a dismissal.
  EXPECT_EQ(delegate->currentOverlayAnchor, host::OverlayAnchor::top);
  EXPECT_TRUE(dismissals().empty());
}

TEST_F(OverlayDismissalTest, DraggingStopsAtThePaddingInsideTheVisibleFrame) {
  beginDrag({600, 400});
  // A move of (-1000, +1000) proposes (-502, 1252). Clamping to (40, 40, 1360 x 795) gives x 40
  // and y 40 + 795 - 500 = 335.
  local(platform::kLeftMouseDragged, {-400, 1400});
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{40, 335, 404, 500}));
}

TEST_F(OverlayDismissalTest, DraggingOntoAnotherScreenClampsToTheScreenUnderTheCard) {
  // Adds a second 1920 x 1080 screen to the right of the 1440-wide primary.
  screens.setScreens({primaryDisplay(), platform::FakeScreens::make({1440, 0, 1920, 1080},
                                                                    {1440, 0, 1920, 1080}, 900)});
  beginDrag({600, 400});
  // The proposed card (1698, 252) has its centre on the second screen.
  local(platform::kLeftMouseDragged, {1800, 400});
  // A move of +1200 gives x 498 + 1200 = 1698. Its centre at 1900 lies on the second screen, and
  // no clamping happens yet.
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{1698, 252, 404, 500}));
  // Far past that screen's top: clamped to its own visible frame less the padding.
  local(platform::kLeftMouseDragged, {1800, 1000});
  // A move of +600 in y proposes 852. The second screen's visible frame less 40 on each side runs
  // from 40 to 1040, so y stops at 1040 - 500 = 540.
  EXPECT_EQ(delegate->currentOverlayCardFrame, (Rect{1698, 540, 404, 500}));
}

TEST_F(OverlayDismissalTest, BeginDragNeedsAVisibleCard) {
  ASSERT_TRUE(call("hideOverlay").isSuccess());
  const auto r = call("beginOverlayDrag");
  ASSERT_TRUE(r.isError());
  EXPECT_EQ(r.methodError().code, "overlay_unavailable");
  EXPECT_EQ(r.methodError().message, "beginOverlayDrag requires a visible overlay card");
  // The refused call leaves no drag session behind.
  EXPECT_FALSE(delegate->overlayDragSession.has_value());
}

TEST_F(OverlayDismissalTest, ClickOnTheCardKeepsItAndClickOutsideDismissesOnce) {
  // The click at (600, 400) lies inside the card (498 to 902 by 252 to 752), so the card stays
  // shown.
  EXPECT_FALSE(local(platform::kLeftMouseDown, {600, 400}));
  EXPECT_TRUE(panel()->isVisible());
  // The panel's transparent margin counts as outside; the click still reaches its target.
  EXPECT_FALSE(local(platform::kRightMouseDown, {470, 220}));
  // The right button dismisses just like the left.
  EXPECT_FALSE(panel()->isVisible());
  // The monitors were removed on the dismissal, so a third click adds no second dismissal.
  EXPECT_FALSE(local(platform::kOtherMouseDown, {10, 10}));
  EXPECT_EQ(dismissals(), std::vector<std::string>{"click_outside"});
}

TEST_F(OverlayDismissalTest, ClickInAnotherApplicationDismisses) {
  // A click from another application on the card is ignored; only the one at (1300, 100), outside
  // it, dismisses.
  global(platform::kLeftMouseDown, {600, 400});
  EXPECT_TRUE(panel()->isVisible());
  global(platform::kLeftMouseDown, {1300, 100});
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_EQ(dismissals(), std::vector<std::string>{"click_outside"});
}

TEST_F(OverlayDismissalTest, EscapeInAnotherApplicationDismisses) {
  // Key code 12 is not Escape and changes nothing.
  monitors.injectGlobal(keyEvent(platform::kKeyDown, 12));
  EXPECT_TRUE(panel()->isVisible());
  monitors.injectGlobal(keyEvent(platform::kKeyDown, host::kEscapeKeyCode));
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_EQ(dismissals(), std::vector<std::string>{"escape"});
}

TEST_F(OverlayDismissalTest, LocalEscapeKeepsItsMonitorUntilTheKeyIsReleased) {
  EXPECT_FALSE(monitors.injectLocal(keyEvent(platform::kKeyDown, host::kEscapeKeyCode)));
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_EQ(dismissals(), std::vector<std::string>{"escape"});
  // After the dismissal only the local key-down monitor remains, waiting for the key-up recorded
  // in pendingKeyUpCode; both global monitors and the local mouse monitor are gone.
  EXPECT_EQ(monitors.localCount(), 1);
  EXPECT_EQ(monitors.globalCount(), 0);
  EXPECT_TRUE(monitors.isInstalled(delegate->localKeyDownMonitor));
  EXPECT_EQ(delegate->overlayEscapeKeyState.pendingKeyUpCode, host::kEscapeKeyCode);

  // A key-up of any other key leaves the monitor in place.
  monitors.injectLocal(keyEvent(platform::kKeyUp, 12));
  EXPECT_EQ(monitors.localCount(), 1);
  monitors.injectLocal(keyEvent(platform::kKeyUp, host::kEscapeKeyCode));
  // The Escape key-up removes the last monitor, clears its handle and forgets the pending key.
  EXPECT_EQ(monitors.localCount(), 0);
  EXPECT_EQ(delegate->localKeyDownMonitor, 0u);
  EXPECT_FALSE(delegate->overlayEscapeKeyState.pendingKeyUpCode.has_value());
}

TEST_F(OverlayDismissalTest, ShowWhileTheEscapeMonitorIsKeptLeavesExactlyOneKeyMonitor) {
  // The kept Escape monitor is still installed when the next show runs.
  monitors.injectLocal(keyEvent(platform::kKeyDown, host::kEscapeKeyCode));
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  EXPECT_EQ(monitors.localCount(), 2);  // the mouse monitor and one key monitor
  EXPECT_TRUE(monitors.isInstalled(delegate->localKeyDownMonitor));
  // The old key-up no longer removes the new card's key monitors: Escape still dismisses it.
  monitors.injectLocal(keyEvent(platform::kKeyUp, host::kEscapeKeyCode));
  // After the stale key-up, both of the new card's global monitors are still installed.
  EXPECT_EQ(monitors.globalCount(), 2);
  monitors.injectGlobal(keyEvent(platform::kKeyDown, host::kEscapeKeyCode));
  EXPECT_EQ(dismissals(), (std::vector<std::string>{"escape", "escape"}));
}

TEST_F(OverlayDismissalTest, TwoCausesInARowSendOneDismissal) {
  // Escape dismisses first. The click outside and the native request then find the card already
  // gone, so only "escape" is reported.
  monitors.injectGlobal(keyEvent(platform::kKeyDown, host::kEscapeKeyCode));
  global(platform::kLeftMouseDown, {10, 10});
  delegate->dismissOverlayFromNative("active_space");
  EXPECT_EQ(dismissals(), std::vector<std::string>{"escape"});
}

TEST_F(OverlayDismissalTest, DeclinedMonitorsLeaveTheirSlotsEmpty) {
  ASSERT_TRUE(call("hideOverlay").isSuccess());
  // Only the next monitor install is declined. Its handle stays 0 while the other three install,
  // giving 3 monitors instead of 4.
  monitors.setDeclineNext(true);
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  EXPECT_EQ(delegate->localMouseDownMonitor, 0u);
  EXPECT_NE(delegate->globalMouseDownMonitor, 0u);
  EXPECT_EQ(monitors.localCount() + monitors.globalCount(), 3);
}

}  // namespace
}  // namespace zendra::testing
