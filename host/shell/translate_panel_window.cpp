// TranslatePanelWindow: the card's floating panel, which never takes the keyboard focus.
#include "host/shell/translate_panel_window.h"

#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <cmath>

#include "platform/coordinates.h"

namespace zendra::host {

// A Tool, frameless, always-on-top window that refuses focus, so clicking the card does not take
// focus from the window the user works in.
TranslatePanelWindow::TranslatePanelWindow(platform::Screens* screens,
                                           platform::Compositing* compositing, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      screens_(screens),
      compositing_(compositing) {
  // Showing the window must not activate it either.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::NoFocus);
  // Pointer movement reaches the card whichever window has the focus.
  setMouseTracking(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  resize(960, 220);
  // The initial frame matches the initial size, so frame() agrees with the widget before the first
  // setFrame.
  frame_ = platform::Rect{0, 0, 960, 220};
}

void TranslatePanelWindow::setContent(QWidget* content) {
  // Reparenting into the panel and adding the content to the zero-margin layout makes it fill the
  // panel.
  content->setParent(this);
  content->setAttribute(Qt::WA_TranslucentBackground);
  content->setMouseTracking(true);
  layout()->addWidget(content);
}

void TranslatePanelWindow::setFrame(const platform::Rect& frame, bool display) {
  frame_ = frame;
  const platform::PrimaryDisplay primary =
      screens_ ? screens_->primaryDisplay() : platform::PrimaryDisplay{};
  const platform::Rect desktop = platform::globalToDesktop(frame, primary);
  // lround rounds halves away from zero, so an x of 10.5 becomes 11 on the desktop while frame_
  // keeps 10.5.
  setGeometry(int(std::lround(desktop.x)), int(std::lround(desktop.y)),
              int(std::lround(desktop.width)), int(std::lround(desktop.height)));
  // The mask is recomputed because the size may have changed.
  updateMask();
  if (display) repaint();
}

void TranslatePanelWindow::setCardPadding(double padding) {
  cardPadding_ = padding;
  updateMask();
}

void TranslatePanelWindow::orderFrontRegardless() {
  updateMask();
  show();
  raise();
}

void TranslatePanelWindow::updateMask() {
  // With a compositing manager, translucent pixels blend correctly, so no mask is needed.
  if (compositing_ && compositing_->isCompositingManagerRunning()) {
    clearMask();
    return;
  }
  const QRectF card =
      QRectF(rect()).adjusted(cardPadding_, cardPadding_, -cardPadding_, -cardPadding_);
  // Padding can leave no card: a 960x220 frame with padding 120 gives a negative height, and the
  // mask is then cleared.
  if (card.isEmpty()) {
    clearMask();
    return;
  }
  QPainterPath path;
  path.addRoundedRect(card, kCardCornerRadius, kCardCornerRadius);
  // The rounded rectangle is flattened to an integer polygon, so the masked corners follow
  // kCardCornerRadius only approximately.
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace zendra::host
