// The card's monitors while it is shown: dragging, click-outside and Escape dismissal.
#include "host/capture/overlay_dismissal.h"

#include "host/shell/app_delegate.h"
#include "host/shell/translate_panel_window.h"

namespace zendra::host {

using platform::InputEvent;
using platform::Point;
using platform::Rect;

// Squared distances avoid a square root. A move of (3, 0) gives 9 and counts as a drag; a move of
// (2, 2) gives 8 and does not.
bool OverlayDragSession::reachesThreshold(Point mouse) const {
  const double dx = mouse.x - startMouse.x;
  const double dy = mouse.y - startMouse.y;
  return dx * dx + dy * dy >= kOverlayDragThresholdSquared;
}

bool AppDelegate::isOverlayVisible() const {
  return overlayWindow && overlayWindow->isVisible();
}

// The result is false when the card, its frame or the screens service is missing, so an unknown
// pointer position never dismisses the card.
bool AppDelegate::isPointerOutsideShownCard() const {
  if (!isOverlayVisible() || !currentOverlayCardFrame || !platform_.screens) return false;
  return !currentOverlayCardFrame->contains(platform_.screens->mouseLocation());
}

// The session records the pointer and card frame at this moment, and every later move offsets the
// card from them. Without a visible card, any old session is dropped and an error is answered.
void AppDelegate::beginOverlayDrag(toolkit::MethodResult result) {
  if (isOverlayVisible() && currentOverlayCardFrame && platform_.screens) {
    overlayDragSession =
        OverlayDragSession{platform_.screens->mouseLocation(), *currentOverlayCardFrame, false};
    result.success();
    return;
  }
  overlayDragSession.reset();
  result.error("overlay_unavailable", "beginOverlayDrag requires a visible overlay card");
}

void AppDelegate::handleOverlayLocalMouseEvent(const InputEvent& event) {
  switch (event.type) {
    case platform::kLeftMouseDown:
    case platform::kRightMouseDown:
    case platform::kOtherMouseDown:
      // The monitor runs before the panel engine sees the press: a press on the card clears
      // the old session and the engine's "beginOverlayDrag" for it starts a new one.
      overlayDragSession.reset();
      if (isPointerOutsideShownCard()) dismissOverlayFromNative("click_outside");
      return;
    // Releasing the left button ends the drag.
    case platform::kLeftMouseUp: overlayDragSession.reset(); return;
    case platform::kLeftMouseDragged: {
      if (!overlayDragSession || !platform_.screens) return;
      const Point mouse = platform_.screens->mouseLocation();
      // Once the threshold is passed, didDrag keeps later moves going even if the pointer comes
      // back within 3 points of the start.
      if (!overlayDragSession->didDrag && !overlayDragSession->reachesThreshold(mouse)) return;
      overlayDragSession->didDrag = true;
      moveOverlay(*overlayDragSession, mouse);
      return;
    }
    default: return;
  }
}

// A press seen by the global monitor dismisses the card only when the pointer lies outside its
// frame.
void AppDelegate::handleOverlayGlobalMouseDown() {
  if (isPointerOutsideShownCard()) dismissOverlayFromNative("click_outside");
}

void AppDelegate::handleOverlayLocalKeyEvent(const InputEvent& event) {
  // Only the key-up that matches the pending code removes the kept local monitor. That call also
  // drops the global monitor and clears the code. With no pending code, no key-up matches.
  if (event.type == platform::kKeyUp) {
    if (overlayEscapeKeyState.pendingKeyUpCode == event.keyCode)
      removeOverlayKeyboardMonitors(false);
    return;
  }
  if (event.type == platform::kKeyDown && event.keyCode == kEscapeKeyCode && isOverlayVisible()) {
    // Set first, so that the dismissal keeps this monitor until the Escape key-up.
    overlayEscapeKeyState.pendingKeyUpCode = kEscapeKeyCode;
    // Dismissal hides the card, which removes the monitors while the pending code is set. So the
    // local key monitor survives to see this key's key-up.
    dismissOverlayFromNative("escape");
  }
}

// The global path sets no pending code, so no key-up is awaited after it.
void AppDelegate::handleOverlayGlobalKeyDown(const InputEvent& event) {
  if (event.keyCode == kEscapeKeyCode && isOverlayVisible()) dismissOverlayFromNative("escape");
}

// The card moves by the pointer's total offset from the drag start, not step by step. For example,
// start card x 100, start pointer x 500 and pointer now at 530 give x 130 before clamping.
void AppDelegate::moveOverlay(const OverlayDragSession& session, Point currentMouse) {
  if (!isOverlayVisible() || !platform_.screens) return;
  Rect proposed = session.startCardFrame;
  proposed.x += currentMouse.x - session.startMouse.x;
  proposed.y += currentMouse.y - session.startMouse.y;
  const Rect bounds = OverlayWindowGeometry::dragBounds(
      platform_.screens->screens(),
      {Point{proposed.midX(), proposed.midY()}, currentMouse,
       Point{session.startCardFrame.midX(), session.startCardFrame.midY()}},
      currentOverlayShadowPadding);
  // The clamped frame is stored, so later resizes, outside tests and drag steps use where the card
  // really is.
  const Rect card = OverlayWindowGeometry::clamped(proposed, bounds);
  currentOverlayCardFrame = card;
  overlayWindow->setFrame(overlayWindowFrame(card, currentOverlayShadowPadding), true);
}

// The panel engine is told only when a visible card was hidden, so dismissing an already hidden
// card sends nothing. Without a window, hiding still resets the stored state.
void AppDelegate::dismissOverlayFromNative(const std::string& reason) {
  if (!overlayWindow) {
    hideOverlayWindow();
    return;
  }
  const bool wasVisible = overlayWindow->isVisible();
  hideOverlayWindow();
  if (wasVisible && ocrMethodChannel)
    ocrMethodChannel->invokeMethod("overlayDidDismiss", toolkit::EncodableMap{{"reason", reason}});
}

void AppDelegate::installOverlayMouseDownMonitors() {
  // Removing first keeps a single set registered when a card is shown again. This also drops the
  // drag session and the keyboard monitors, except a local one kept for a pending key-up.
  removeOverlayMouseDownMonitors();
  platform::EventMonitors* monitors = platform_.eventMonitors;
  if (!monitors) return;
  QPointer<AppDelegate> self(this);
  localMouseDownMonitor =
      monitors->addLocalMonitor(kOverlayLocalMouseMask, [self](const InputEvent& event) {
        if (self) self->handleOverlayLocalMouseEvent(event);
        return false;  // the click still reaches its target
      });
  globalMouseDownMonitor =
      monitors->addGlobalMonitor(kOverlayGlobalMouseMask, [self](const InputEvent&) {
        if (self) self->handleOverlayGlobalMouseDown();
      });
  installOverlayFallbackKeyDownMonitors();
}

void AppDelegate::installOverlayFallbackKeyDownMonitors() {
  platform::EventMonitors* monitors = platform_.eventMonitors;
  QPointer<AppDelegate> self(this);
  // A local key monitor kept for a pending Escape key-up is replaced, so that exactly one is
  // registered: the one in its slot.
  // The new card's monitors start afresh: its Escape must not be lost to the old key-up.
  if (localKeyDownMonitor) monitors->removeMonitor(localKeyDownMonitor);
  overlayEscapeKeyState.pendingKeyUpCode.reset();
  localKeyDownMonitor =
      monitors->addLocalMonitor(kOverlayLocalKeyMask, [self](const InputEvent& event) {
        if (self) self->handleOverlayLocalKeyEvent(event);
        return false;  // the key still reaches the focused window
      });
  globalKeyDownMonitor =
      monitors->addGlobalMonitor(kOverlayGlobalKeyMask, [self](const InputEvent& event) {
        if (self) self->handleOverlayGlobalKeyDown(event);
      });
}

// The ids are zeroed even without a monitor service. A pending Escape key-up keeps the local key
// monitor past this removal.
void AppDelegate::removeOverlayMouseDownMonitors() {
  if (platform::EventMonitors* monitors = platform_.eventMonitors) {
    if (localMouseDownMonitor) monitors->removeMonitor(localMouseDownMonitor);
    if (globalMouseDownMonitor) monitors->removeMonitor(globalMouseDownMonitor);
  }
  localMouseDownMonitor = 0;
  globalMouseDownMonitor = 0;
  removeOverlayKeyboardMonitors(overlayEscapeKeyState.pendingKeyUpCode.has_value());
  overlayDragSession.reset();
}

// The global key monitor is always removed. The local monitor and the pending code are either both
// kept or both cleared.
void AppDelegate::removeOverlayKeyboardMonitors(bool keepLocalForConsumedKeyUp) {
  platform::EventMonitors* monitors = platform_.eventMonitors;
  if (localKeyDownMonitor && !keepLocalForConsumedKeyUp) {
    if (monitors) monitors->removeMonitor(localKeyDownMonitor);
    localKeyDownMonitor = 0;
  }
  if (globalKeyDownMonitor) {
    if (monitors) monitors->removeMonitor(globalKeyDownMonitor);
    globalKeyDownMonitor = 0;
  }
  if (!keepLocalForConsumedKeyUp) overlayEscapeKeyState.pendingKeyUpCode.reset();
}

}  // namespace zendra::host
