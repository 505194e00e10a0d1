// The card screen of the translate panel: a transparent surface that shows the lookup card
// (with its shadow) at the top or the bottom of the panel, and turns Escape, the close button,
// the pronunciation button and presses on the card into requests.
#include "ui/overlay/lookup_overlay_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <cmath>
#include <limits>

#include "ui/overlay/card_shadow.h"
#include "ui/overlay/card_style.h"
#include "ui/overlay/lookup_card.h"
#include "ui/overlay/overlay_drag_exclusion.h"

namespace zendra::ui {

using namespace cardstyle;

LookupOverlayView::LookupOverlayView(QWidget* parent)
    : QWidget(parent),
      registry_(new OverlayDragExclusionController(this)),
      card_(new LookupCard(registry_, this)) {
  setObjectName(QStringLiteral("lookup-overlay"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(int(kCardWidth + 2 * kShadowPadding), int(kCardMinHeight + 2 * kShadowPadding));
  card_->hide();
  connect(card_, &LookupCard::closeRequested, this, &LookupOverlayView::closeRequested);
  connect(card_, &LookupCard::pronunciationRequested, this,
          &LookupOverlayView::pronunciationRequested);
  connect(card_, &LookupCard::dragRequested, this, &LookupOverlayView::dragRequested);
}

LookupOverlayView::~LookupOverlayView() {
  // The screen's regions go with it, before its children are torn down.
  registry_->clear();
}

void LookupOverlayView::setContent(const CardContent& content, bool resetScrollPosition) {
  card_->setContent(content, resetScrollPosition);
  card_->setVisible(content.face != CardFace::Idle);
  placeCard();
  if (content.face != CardFace::Idle) {
    QWidget* focused = focusWidget();
    if (!focused || !isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
  }
  update();
}

const CardContent& LookupOverlayView::content() const {
  return card_->content();
}

void LookupOverlayView::setAnchoredAtBottom(bool bottom) {
  if (bottom == anchoredAtBottom_) return;
  anchoredAtBottom_ = bottom;
  placeCard();
  update();
}

double LookupOverlayView::measureCardHeight() const {
  if (card_->isHidden()) return std::numeric_limits<double>::quiet_NaN();
  return card_->height();
}

void LookupOverlayView::placeCard() {
  const int x = int(std::lround((width() - kCardWidth) / 2));
  const int y =
      anchoredAtBottom_ ? height() - int(kShadowPadding) - card_->height() : int(kShadowPadding);
  card_->move(x, y);
}

void LookupOverlayView::resizeEvent(QResizeEvent*) {
  placeCard();
}

void LookupOverlayView::paintEvent(QPaintEvent*) {
  if (card_->isHidden()) return;
  QPainter painter(this);
  paintCardShadow(painter, QRectF(card_->geometry()));
}

void LookupOverlayView::keyPressEvent(QKeyEvent* event) {
  // Only a fresh Escape press closes; key repeats and every other key are left alone.
  if (card_->isVisible() && event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
    event->accept();
    emit escapeRequested();
    return;
  }
  event->ignore();
}

}  // namespace zendra::ui
