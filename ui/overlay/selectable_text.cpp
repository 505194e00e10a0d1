// A card text: laid out with the card's line-height rule, cut with an ellipsis where its style
// says, and selectable with the mouse (no context menu).
#include "ui/overlay/selectable_text.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zendra::ui {
namespace {

using cardstyle::TextStyle;

// Lays `text` out in `width` by `style`: one unwrapped line for single-line styles, wrapped
// lines otherwise, the last allowed line ending in an ellipsis when the text is cut.
std::unique_ptr<QTextLayout> layOut(const QString& text, const TextStyle& style, const QFont& font,
                                    double width) {
  // Metrics of the card's own font measure and elide the text, and `line` gives the fixed line box
  // and baseline that every line is placed on.
  const QFontMetricsF metrics(font);
  const cardstyle::LineMetrics line = cardstyle::lineMetrics(style);
  QString shown = text;
  // A single-line style turns newlines into spaces so the text stays on one line. It is elided
  // only when its full advance is wider than `width`.
  if (style.maxLines == 1) {
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (style.elide && metrics.horizontalAdvance(shown) > width)
      shown = metrics.elidedText(shown, Qt::ElideRight, width);
  } else {
    // Multi-line styles keep their breaks as QChar::LineSeparator, which QTextLayout breaks on
    // inside one paragraph. It is one character like '\n', so offsets into the displayed text
    // still match the source, and selectedText turns it back into '\n'.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  }
  QTextOption option;
  option.setWrapMode(style.maxLines == 1 ? QTextOption::NoWrap
                                         : QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(Qt::LeftToRight);

  auto build = [&](const QString& body) {
    auto layout = std::make_unique<QTextLayout>(body, font);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (int i = 0;; ++i) {
      QTextLine next = layout->createLine();
      if (!next.isValid()) break;
      next.setLineWidth(width);
      next.setPosition(QPointF(0, i * line.lineBox + line.baseline - next.ascent()));
    }
    layout->endLayout();
    return layout;
  };

  auto layout = build(shown);
  if (style.maxLines > 1 && layout->lineCount() > style.maxLines && style.elide) {
    const int cut = layout->lineAt(style.maxLines - 1).textStart();
    QString rest = shown.mid(cut);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    shown = shown.left(cut) + metrics.elidedText(rest, Qt::ElideRight, width);
    layout = build(shown);
  }
  return layout;
}

int shownLines(const QTextLayout& layout, const TextStyle& style) {
  // An empty layout still counts as one line, so an empty text keeps one line box of height. A
  // maxLines of zero or less means no limit.
  const int lines = std::max(1, layout.lineCount());
  return style.maxLines > 0 ? std::min(lines, style.maxLines) : lines;
}

}  // namespace

SelectableText::SelectableText(const TextStyle& style, QWidget* parent)
    : QWidget(parent), style_(style), font_(cardstyle::fontFor(style)) {
  setFont(font_);
  setCursor(Qt::IBeamCursor);
  // Click focus lets the copy and select-all keys reach keyPressEvent once the text has been
  // clicked.
  setFocusPolicy(Qt::ClickFocus);
  // Selecting text offers no context menu, and the press must not reach the card behind.
  setContextMenuPolicy(Qt::PreventContextMenu);
  // The height is fixed vertically: it comes from heightForWidth, not from stretching.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

SelectableText::~SelectableText() = default;

void SelectableText::setText(const QString& text) {
  // Setting the same text keeps the current selection.
  if (text == text_) return;
  text_ = text;
  // The selection ends are offsets into the old displayed text, so they are reset.
  anchor_ = cursor_ = 0;
  relayout();
  updateGeometry();
}

QString SelectableText::displayedText() const {
  return ensureLayout().text();
}

QString SelectableText::selectedText() const {
  const QString shown = displayedText();
  // Both ends are clamped because a resize can re-elide the text shorter than the stored offsets.
  const int from = std::clamp(std::min(anchor_, cursor_), 0, int(shown.size()));
  const int to = std::clamp(std::max(anchor_, cursor_), 0, int(shown.size()));
  QString selected = shown.mid(from, to - from);
  selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return selected;
}

void SelectableText::selectAll() {
  anchor_ = 0;
  cursor_ = int(displayedText().size());
  update();
}

int SelectableText::lineCount() const {
  return shownLines(ensureLayout(), style_);
}

// Lays the text out afresh at `width` without touching the cached layout, so a parent layout can
// ask about any width.
double SelectableText::heightForWidthF(double width) const {
  const auto layout = layOut(text_, style_, font_, width);
  return shownLines(*layout, style_) * cardstyle::lineMetrics(style_).lineBox;
}

double SelectableText::naturalWidth() const {
  // Newlines become spaces and the line gets an effectively unlimited width (1e6), so
  // naturalTextWidth is the width of the whole text on one line.
  QTextLayout layout(QString(text_).replace(QLatin1Char('\n'), QLatin1Char(' ')), font_);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  return line.naturalTextWidth();
}

int SelectableText::heightForWidth(int width) const {
  return int(std::ceil(heightForWidthF(width)));
}

QSize SelectableText::sizeHint() const {
  const double width = std::ceil(naturalWidth());
  // One spare pixel over the rounded-up natural width keeps the text from wrapping at the hinted
  // width.
  return QSize(int(width), int(std::ceil(heightForWidthF(width + 1))));
}

void SelectableText::relayout() {
  // Real layout widths are at least 1, so -1 forces ensureLayout to rebuild on its next call.
  layoutWidth_ = -1;
  update();
}

const QTextLayout& SelectableText::ensureLayout() const {
  // A widget that has not been sized yet (width 0) is laid out at width 1.
  const int width = std::max(1, this->width());
  if (!layout_ || layoutWidth_ != width) {
    layout_ = layOut(text_, style_, font_, width);
    layoutWidth_ = width;
  }
  return *layout_;
}

void SelectableText::resizeEvent(QResizeEvent*) {
  relayout();
}

void SelectableText::paintEvent(QPaintEvent*) {
  const QTextLayout& layout = ensureLayout();
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(style_.colour);
  QList<QTextLayout::FormatRange> selections;
  if (anchor_ != cursor_) {
    QTextLayout::FormatRange range;
    range.start = std::min(anchor_, cursor_);
    range.length = std::abs(cursor_ - anchor_);
    range.format.setBackground(cardstyle::selectionColour());
    selections << range;
  }
  // Lines past the style's limit are never drawn (the last allowed one carries the ellipsis).
  const int lines = shownLines(layout, style_);
  if (lines < layout.lineCount())
    painter.setClipRect(QRectF(0, 0, width(), lines * cardstyle::lineMetrics(style_).lineBox));
  layout.draw(&painter, QPointF(0, 0), selections);
}

int SelectableText::cursorAt(const QPointF& position) const {
  const QTextLayout& layout = ensureLayout();
  if (layout.lineCount() == 0) return 0;
  const double lineBox = cardstyle::lineMetrics(style_).lineBox;
  // The row is the y position divided by the line box, clamped to the shown lines. With lineBox
  // 20, y = 45 gives row 2, a negative y gives row 0, and a y below the last shown line gives that
  // line.
  const int index =
      std::clamp(int(std::floor(position.y() / lineBox)), 0, shownLines(layout, style_) - 1);
  return layout.lineAt(index).xToCursor(position.x());
}

void SelectableText::mousePressEvent(QMouseEvent* event) {
  // Every press on the text is ours: it selects (primary button) or does nothing, and it never
  // starts a drag of the card.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  // A press collapses the selection to the pressed position, and later moves extend it from this
  // anchor.
  anchor_ = cursor_ = cursorAt(event->position());
  selecting_ = true;
  update();
}

void SelectableText::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!selecting_) return;
  cursor_ = cursorAt(event->position());
  update();
}

void SelectableText::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !selecting_) return;
  selecting_ = false;
  // A non-empty drag selection goes to the primary selection, as on X11.
  if (anchor_ != cursor_) copySelection(true);
}

void SelectableText::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QTextLayout& layout = ensureLayout();
  const int at = cursorAt(event->position());
  // Starting one past the pressed position makes previousCursorPosition return the start of the
  // word under the pointer, even when its first letter was hit. The next word position after it
  // can lie past the following spaces, which the loop trims off.
  anchor_ = layout.previousCursorPosition(std::min(at + 1, int(displayedText().size())),
                                          QTextLayout::SkipWords);
  cursor_ = layout.nextCursorPosition(anchor_, QTextLayout::SkipWords);
  while (cursor_ > anchor_ && displayedText().at(cursor_ - 1).isSpace()) --cursor_;
  selecting_ = false;
  update();
  copySelection(true);
}

void SelectableText::keyPressEvent(QKeyEvent* event) {
  // Copy keys put a non-empty selection on the regular clipboard, not on the primary selection.
  if (event == QKeySequence::Copy && anchor_ != cursor_) {
    copySelection(false);
    event->accept();
  } else if (event == QKeySequence::SelectAll) {
    selectAll();
    event->accept();
  } else {
    event->ignore();  // Escape and the rest belong to the card
  }
}

void SelectableText::focusOutEvent(QFocusEvent*) {
  if (anchor_ == cursor_) return;
  // Losing focus drops a non-empty selection.
  anchor_ = cursor_ = 0;
  update();
}

void SelectableText::copySelection(bool toPrimarySelection) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  const auto mode = toPrimarySelection ? QClipboard::Selection : QClipboard::Clipboard;
  // Where the platform has no primary selection, the copy is skipped instead of falling back to
  // the clipboard.
  if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return;
  clipboard->setText(selectedText(), mode);
}

}  // namespace zendra::ui
