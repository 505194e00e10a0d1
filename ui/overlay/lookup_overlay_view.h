// The card screen of the translate panel: a transparent surface that shows the lookup card
// (with its shadow) at the top or the bottom of the panel, and turns Escape, the close button,
// the pronunciation button and presses on the card into requests.
#pragma once

#include <QWidget>

#include "ui/overlay/card_content.h"

namespace zendra::ui {

class LookupCard;
class OverlayDragExclusionController;

class LookupOverlayView : public QWidget {
  Q_OBJECT
 public:
  explicit LookupOverlayView(QWidget* parent = nullptr);
  ~LookupOverlayView() override;

  // Draws `content`; the Idle face hides the card and leaves an empty transparent surface.
  // Any other face asks for the keyboard focus (for Escape).
  void setContent(const CardContent& content, bool resetScrollPosition = true);
  const CardContent& content() const;

  // The card sits 40 points from the top edge (card below the pointer) or from the bottom edge
  // (card above the pointer), centred horizontally.
  void setAnchoredAtBottom(bool bottom);
  bool isAnchoredAtBottom() const { return anchoredAtBottom_; }

  // The drawn card's height in points, without the shadow margin; NaN while no card is drawn.
  double measureCardHeight() const;

  LookupCard* card() const { return card_; }
  OverlayDragExclusionController* dragExclusion() const { return registry_; }

 signals:
  void closeRequested();   // the close button
  void escapeRequested();  // Escape pressed while a card is drawn
  void pronunciationRequested(const QString& url);
  void dragRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void placeCard();

  OverlayDragExclusionController* registry_;
  LookupCard* card_;
  bool anchoredAtBottom_ = false;
};

}  // namespace zendra::ui
