// A card text: laid out with the card's line-height rule, cut with an ellipsis where its style
// says, and selectable with the mouse (no context menu).
#pragma once

#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <memory>

#include "ui/overlay/card_style.h"

namespace zendra::ui {

class SelectableText : public QWidget {
  Q_OBJECT
 public:
  explicit SelectableText(const cardstyle::TextStyle& style, QWidget* parent = nullptr);
  ~SelectableText() override;

  void setText(const QString& text);
  const QString& text() const { return text_; }
  // The text as drawn at the current width (after any ellipsis).
  QString displayedText() const;
  QString selectedText() const;
  void selectAll();
  int lineCount() const;

  // Height of the text laid out in `width`: its lines (at least one, at most the style's
  // limit) times the style's line box.
  double heightForWidthF(double width) const;
  // Width of the text on one line, without wrapping or ellipsis.
  double naturalWidth() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void relayout();
  // Lays the text out again when the width changed since the last layout (a hidden widget
  // gets its resize event only when shown).
  const QTextLayout& ensureLayout() const;
  int cursorAt(const QPointF& position) const;
  void copySelection(bool toPrimarySelection) const;

  cardstyle::TextStyle style_;
  QFont font_;
  QString text_;
  mutable std::unique_ptr<QTextLayout> layout_;  // laid out at layoutWidth_
  mutable int layoutWidth_ = -1;
  int anchor_ = 0;  // selection ends, positions in the displayed text
  int cursor_ = 0;
  bool selecting_ = false;
};

}  // namespace zendra::ui
