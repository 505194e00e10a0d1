// The account view's lookup-shortcut row ("Press", the chip, "to translate under cursor.") and
// the status slot under it.
#include "ui/main_window/lookup_shortcut_row.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/main_window/main_window_style.h"

namespace zendra::ui {

namespace {

// Gap between row items and between wrapped rows; fixed status slot height; status offset below
// the row.
constexpr int kRowSpacing = 8;
constexpr int kStatusHeight = 56;
constexpr int kStatusTop = 12;
constexpr qreal kChipRadius = 8;

// Lays its items out in rows that wrap, each row centred, items centred on the row's middle.
class CenteredFlowLayout : public QLayout {
 public:
  // The one spacing value is used both between items on a row and between rows.
  CenteredFlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
  }
  // The layout owns its items and deletes them here; the widgets they wrap stay children of the
  // parent widget.
  ~CenteredFlowLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }

  void addItem(QLayoutItem* item) override { items_.append(item); }
  int count() const override { return int(items_.size()); }
  // QList::value answers nullptr past the end, which QLayout uses to stop iterating.
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
  }
  // Never asks for spare space, so the row keeps the height its wrapped items need.
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // A dry run of arrange with `apply` off only measures the height for this width.
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    arrange(rect, true);
  }
  QSize sizeHint() const override {
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : items_) {
      // The one-line width: the gap is added only once some width is counted, so not before the
      // first item.
      width += item->sizeHint().width() + (width ? gap_ : 0);
      height = qMax(height, item->sizeHint().height());
    }
    return {width, height};
  }
  QSize minimumSize() const override {
    QSize size;
    // The minimum is the largest single item, since wrapping can put each item on a row of its
    // own.
    for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
  }

 private:
  // Places the items (when `apply`) and answers the height used.
  int arrange(const QRect& rect, bool apply) const {
    int top = rect.y();
    int index = 0;
    while (index < items_.size()) {
      int rowWidth = 0;
      int rowHeight = 0;
      int end = index;
      // Items are taken greedily until the next one would overflow; with gap 2 and width 300,
      // items of 50, 80 and 180 fill 50+2+80=132, then 314 would overflow, so the third wraps.
      while (end < items_.size()) {
        const QSize hint = items_[end]->sizeHint();
        const int grown = rowWidth + (end > index ? gap_ : 0) + hint.width();
        // The first item of a row is always taken even when wider than the rect, so each pass
        // advances and the loop ends.
        if (end > index && grown > rect.width()) break;
        rowWidth = grown;
        rowHeight = qMax(rowHeight, hint.height());
        ++end;
      }
      if (apply) {
        // The row is centred; qMax keeps a row wider than the rect flush with the left edge
        // instead of starting before it.
        int x = rect.x() + qMax(0, (rect.width() - rowWidth) / 2);
        for (int i = index; i < end; ++i) {
          const QSize hint = items_[i]->sizeHint();
          items_[i]->setGeometry(
              QRect(QPoint(x, top + (rowHeight - hint.height()) / 2), hint.boundedTo(rect.size())));
          x += hint.width() + gap_;
        }
      }
      top += rowHeight + gap_;
      index = end;
    }
    // Every row added a trailing gap, so one is taken back: two rows of 20 with gap 2 give 44 - 2
    // = 42; no items give 0.
    return top - rect.y() - (items_.isEmpty() ? 0 : gap_);
  }

  QList<QLayoutItem*> items_;
  int gap_;
};

}  // namespace

LookupShortcutChip::LookupShortcutChip(QWidget* parent) : KeyboardButton(parent) {
  setObjectName(QStringLiteral("main-window-lookup-shortcut-button"));
  setFont(style::font(14, QFont::DemiBold));
  // The chip starts loading, inert, until the first render hands it a state.
  setChipState(ShortcutChipState::loading);
}

void LookupShortcutChip::setChipState(ShortcutChipState state) {
  state_ = state;
  // Disabled while loading, so no click reaches chipClicked before the binding is known.
  setEnabled(state != ShortcutChipState::loading);
  setCursor(state == ShortcutChipState::ready ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

QSize LookupShortcutChip::sizeHint() const {
  const QFontMetrics metrics(font());
  // 14 points of padding and a 1-point border on each side, then the glow margin on each side of
  // that.
  const int width = metrics.horizontalAdvance(text()) + 2 * 14 + 2;
  const int height = metrics.height() + 2 * 6 + 2;
  return {width + 2 * kGlowMargin, height + 2 * kGlowMargin};
}

void LookupShortcutChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The chip body sits inside the glow margin so the recording rings fit within the widget.
  const QRectF chip = QRectF(rect()).adjusted(kGlowMargin, kGlowMargin, -kGlowMargin, -kGlowMargin);

  QColor border = style::kBorder;
  QColor label = style::kText;
  qreal borderWidth = 1;
  switch (state_) {
    case ShortcutChipState::loading: label = style::kTextFaint; break;
    case ShortcutChipState::ready:
      if (underMouse() || isDown()) border = style::kBorderHover;
      break;
    case ShortcutChipState::recording: {
      label = style::kAccent;
      border = style::kAccent;
      borderWidth = 1.5;
      // The glow: rings of thinning accent around the chip.
      for (int ring = kGlowMargin; ring >= 1; --ring) {
        QColor glow = style::kAccent;
        // Alpha rises inwards: the outermost ring (6) gets 6, the innermost (1) gets 31; each
        // filled ring overlaps the next, so the glow thickens towards the chip.
        glow.setAlpha(6 + (kGlowMargin - ring) * 5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        // The radius grows with the ring so the corners stay concentric with the chip.
        painter.drawRoundedRect(chip.adjusted(-ring, -ring, ring, ring), kChipRadius + ring,
                                kChipRadius + ring);
      }
      break;
    }
  }
  if (state_ != ShortcutChipState::recording) {
    // A faint drop shadow lifts the white chip off the grey window.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 10));
    painter.drawRoundedRect(chip.translated(0, 1), kChipRadius, kChipRadius);
  }
  // The rectangle is inset by half the pen width so the whole stroke stays inside the chip: 0.75
  // for the 1.5-point recording border.
  const qreal half = borderWidth / 2;
  painter.setPen(QPen(border, borderWidth));
  // The opaque surface fill covers the shadow or glow beneath the chip body.
  painter.setBrush(style::kSurface);
  painter.drawRoundedRect(chip.adjusted(half, half, -half, -half), kChipRadius, kChipRadius);
  if (hasFocus() && state_ == ShortcutChipState::ready)
    paintFocusRing(painter, chip.adjusted(-3, -3, 3, 3), kChipRadius + 3);

  painter.setPen(label);
  painter.setFont(font());
  painter.drawText(chip, Qt::AlignCenter, text());
}

LookupShortcutRow::LookupShortcutRow(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* row = new QWidget(this);
  // The chip carries its glow margin on both sides, which counts towards the 8-point gaps.
  auto* flow = new CenteredFlowLayout(row, kRowSpacing - LookupShortcutChip::kGlowMargin);
  auto* press = makeLabel(QStringLiteral("Press"), style::font(14), style::kTextMuted, row);
  chip_ = new LookupShortcutChip(row);
  auto* rest = makeLabel(QStringLiteral("to translate under cursor."), style::font(14),
                         style::kTextMuted, row);
  flow->addWidget(press);
  flow->addWidget(chip_);
  flow->addWidget(rest);
  column->addWidget(row);

  auto* status = new QWidget(this);
  status->setFixedHeight(kStatusHeight);
  auto* statusColumn = new QVBoxLayout(status);
  // The chip's glow margin already adds 6 points below the row, so only 12 - 6 = 6 is added here.
  statusColumn->setContentsMargins(0, kStatusTop - LookupShortcutChip::kGlowMargin, 0, 0);
  statusColumn->setSpacing(0);
  error_ = new ElidedLabel(status);
  error_->setObjectName(QStringLiteral("main-window-lookup-shortcut-error"));
  error_->setFont(style::font(12));
  error_->setColor(style::kError);
  error_->setAlignment(Qt::AlignHCenter);
  hint_ = new ElidedLabel(status);
  hint_->setObjectName(QStringLiteral("main-window-lookup-shortcut-hint"));
  hint_->setFont(style::font(12));
  hint_->setColor(style::kAccent);
  hint_->setAlignment(Qt::AlignHCenter);
  hint_->setText(QStringLiteral("Press any key combo · Esc to cancel"));
  statusColumn->addWidget(error_);
  statusColumn->addWidget(hint_);
  // The stretch keeps the visible label at the top of the fixed-height slot.
  statusColumn->addStretch(1);
  column->addWidget(status);

  // Clicks are forwarded as the row's own signal; none arrive while the chip is disabled.
  connect(chip_, &QAbstractButton::clicked, this, &LookupShortcutRow::chipClicked);
}

void LookupShortcutRow::render(const QString& label, ShortcutChipState state,
                               const std::optional<QString>& error) {
  chip_->setText(label);
  chip_->setAccessibleName(label);
  chip_->setChipState(state);
  // A new label changes the chip's sizeHint, so the flow layout must measure and wrap again.
  chip_->updateGeometry();
  error_->setText(error.value_or(QString()));
  error_->setVisible(error.has_value());
  // The hint shows only while recording and no error is shown, so the two never appear together.
  hint_->setVisible(!error && state == ShortcutChipState::recording);
}

}  // namespace zendra::ui
