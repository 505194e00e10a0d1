// TranslatePanelWindow: the card's floating panel, which never takes the keyboard focus.
#pragma once

#include <QWidget>

#include "platform/compositing.h"
#include "platform/geometry.h"
#include "platform/screens.h"

namespace zendra::host {

// A frameless, translucent, always-on-top tool window that is never focused nor activated,
// even when clicked. Its frame is set and read in global coordinates (points, origin at the
// bottom-left of the primary display, y up). Without a compositing manager translucent pixels
// show black, so the window is then masked to the card's rounded shape.
class TranslatePanelWindow : public QWidget {
  Q_OBJECT

 public:
  // The card's corner radius, which the mask follows.
  static constexpr double kCardCornerRadius = 22;

  // `screens` converts frames to the desktop; `compositing` says whether to mask. Both must
  // outlive the window; a null compositing counts as none running.
  TranslatePanelWindow(platform::Screens* screens, platform::Compositing* compositing,
                       QWidget* parent = nullptr);

  // Makes `content` (an engine's root widget) fill the panel; the panel takes ownership.
  void setContent(QWidget* content);

  // The frame last set (exact, unrounded); the desktop gets it rounded to whole pixels.
  platform::Rect frame() const { return frame_; }
  // Moves and sizes the panel; `display` repaints at once.
  void setFrame(const platform::Rect& frame, bool display);
  // The card lies inside the frame, `padding` from every edge; the mask (if any) follows it.
  void setCardPadding(double padding);

  double alphaValue() const { return windowOpacity(); }
  void setAlphaValue(double alpha) { setWindowOpacity(alpha); }
  // Shows the panel in front of other windows without activating the application.
  void orderFrontRegardless();
  // Hides the panel.
  void orderOut() { hide(); }
  // Whether the panel is masked to the card (no compositing manager).
  bool isMaskedToCard() const { return !mask().isEmpty(); }

 private:
  void updateMask();

  platform::Screens* screens_;
  platform::Compositing* compositing_;
  platform::Rect frame_;
  double cardPadding_ = 0;
};

}  // namespace zendra::host
