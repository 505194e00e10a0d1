// Showing, resizing and hiding the card's panel next to the pointer.
#include <chrono>
#include <cmath>

#include "host/capture/overlay_channel.h"
#include "host/capture/overlay_placement.h"
#include "host/shell/app_delegate.h"
#include "host/shell/translate_panel_window.h"

namespace zendra::host {

using platform::Point;
using platform::Rect;
using toolkit::EncodableValue;
using toolkit::MethodResult;

namespace {

// A newly shown panel stays fully transparent this long, while the card draws its first frame.
constexpr std::chrono::milliseconds kOverlayFadeInDelay{40};

// The longest side, in points, of the panel (the card plus its padding on both sides). The card
// is 404 x 500 points; a panel of millions of points would only make its backing store fail to
// allocate, so such a request is malformed.
constexpr double kMaxOverlayPanelSide = 4096;

bool panelSideFits(double cardSide, double padding) {
  return cardSide + 2 * padding <= kMaxOverlayPanelSide;
}

std::vector<platform::ScreenInfo> screensOf(const HostPlatform& platform) {
  return platform.screens ? platform.screens->screens() : std::vector<platform::ScreenInfo>{};
}

}  // namespace

Rect AppDelegate::overlayCardFrameResized(const Rect& card, double newHeight,
                                          double shadowPadding) const {
  const Rect bounds = OverlayWindowGeometry::placementBounds(
      screensOf(platform_), Point{card.midX(), card.midY()}, shadowPadding);
  return OverlayWindowGeometry::resized(card, newHeight, currentOverlayAnchor, bounds);
}

void AppDelegate::showOverlay(const EncodableValue& arguments, MethodResult result) {
  const auto mouseX = number(arguments, "mouseX");
  const auto mouseY = number(arguments, "mouseY");
  const auto width = number(arguments, "width");
  const auto height = number(arguments, "height");
  const auto shadowPadding = number(arguments, "shadowPadding");
  // Non-finite positions or sizes would give the window server a frame it cannot place.
  const auto finite = [](const std::optional<double>& v) { return v && std::isfinite(*v); };
  if (!finite(mouseX) || !finite(mouseY) || !finite(width) || !finite(height) || !shadowPadding) {
    result.error("bad_arguments",
                 "showOverlay requires mouseX, mouseY, width, height, and shadowPadding");
    return;
  }
  const double padding = std::isfinite(*shadowPadding) && *shadowPadding > 0 ? *shadowPadding : 0;
  if (!panelSideFits(*width, padding) || !panelSideFits(*height, padding)) {
    result.error("bad_arguments",
                 "showOverlay requires mouseX, mouseY, width, height, and shadowPadding");
    return;
  }
  TranslatePanelWindow* panel = overlayWindow.data();
  const bool wasVisible = panel && panel->isVisible();

  Rect card;
  if (wasVisible && currentOverlayCardFrame) {
    // A shown card stays where it is; only its height follows.
    card = overlayCardFrameResized(*currentOverlayCardFrame, *height, padding);
  } else {
    const Point pointer{*mouseX, *mouseY};
    const Rect bounds =
        OverlayWindowGeometry::placementBounds(screensOf(platform_), pointer, padding);
    const auto placement = OverlayWindowGeometry::placeCard(pointer, {*width, *height}, bounds);
    card = placement.card;
    currentOverlayAnchor = placement.anchor;
  }

  const int64_t generation = ++overlayPresentationGeneration;
  currentOverlayCardFrame = card;
  currentOverlayShadowPadding = padding;
  const EncodableValue reply = toolkit::EncodableMap{{"anchor", toString(currentOverlayAnchor)}};
  if (panel) {
    panel->setCardPadding(padding);
    panel->setFrame(overlayWindowFrame(card, padding), true);
    panel->setAlphaValue(wasVisible ? 1 : 0);
    panel->orderFrontRegardless();
  }
  installOverlayMouseDownMonitors();
  if (panel && !wasVisible) scheduleOverlayFadeIn(generation);
  result.success(reply);
}

void AppDelegate::scheduleOverlayFadeIn(int64_t generation) {
  QPointer<AppDelegate> self(this);
  QPointer<TranslatePanelWindow> panel(overlayWindow);
  overlayFadeInTimer_ =
      platform_.timers->start(kOverlayFadeInDelay, false, [self, panel, generation] {
        if (!self || !panel || self->overlayWindow != panel || !panel->isVisible()) return;
        if (self->overlayPresentationGeneration != generation) return;
        panel->setAlphaValue(1);
      });
}

void AppDelegate::resizeOverlay(const EncodableValue& arguments, MethodResult result) {
  const auto height = number(arguments, "height");
  if (!height || !(*height > 0) || !std::isfinite(*height) ||
      !panelSideFits(*height, currentOverlayShadowPadding)) {
    result.error("bad_arguments", "resizeOverlay requires a positive height");
    return;
  }
  if (overlayWindow && overlayWindow->isVisible() && currentOverlayCardFrame) {
    const Rect card =
        overlayCardFrameResized(*currentOverlayCardFrame, *height, currentOverlayShadowPadding);
    currentOverlayCardFrame = card;
    overlayWindow->setFrame(overlayWindowFrame(card, currentOverlayShadowPadding), true);
  }
  result.success();
}

void AppDelegate::hideOverlayWindow() {
  ++overlayPresentationGeneration;
  removeOverlayMouseDownMonitors();
  currentOverlayCardFrame.reset();
  currentOverlayShadowPadding = 0;
  currentOverlayAnchor = OverlayAnchor::top;
  overlayDragSession.reset();
  if (overlayWindow) {
    overlayWindow->setAlphaValue(0);
    overlayWindow->orderOut();
    overlayWindow->setAlphaValue(1);
  }
}

}  // namespace zendra::host
