// The card's soft shadow (black at alpha 0x12, offset 0 by 4, blur 14), painted by the screen
// into the margin around the card.
#pragma once

#include <QPainter>
#include <QRectF>

namespace zendra::ui {

// Paints the shadow of a card occupying `card` (the shadow reaches up to 40 points beyond it).
// The blur is computed once and stretched to the card's height.
void paintCardShadow(QPainter& painter, const QRectF& card);

}  // namespace zendra::ui
