// Geometry, colours and type of the lookup card, shared by its widgets and layout rules.
#pragma once

#include <QColor>
#include <QFont>

namespace zendra::ui::cardstyle {

// Card geometry in points (logical pixels).
inline constexpr double kCardWidth = 404;
inline constexpr double kCardMinHeight = 139;
inline constexpr double kCardMaxHeight = 500;
inline constexpr double kShadowPadding = 40;  // room for the shadow on every side of the card
inline constexpr double kCornerRadius = 22;
inline constexpr double kInsetLeft = 24;
inline constexpr double kInsetTop = 22;
inline constexpr double kInsetRight = 24;
inline constexpr double kInsetBottom = 24;
inline constexpr double kContentWidth = kCardWidth - kInsetLeft - kInsetRight;  // 356
inline constexpr double kTitleClearance = 40;  // kept free right of titles for the close button
inline constexpr double kHeaderWidth = kContentWidth - kTitleClearance;  // 316
inline constexpr double kCloseButtonSize = 28;
inline constexpr double kCloseButtonMargin = 16;
inline constexpr double kPronunciationButtonSize = 26;

// Header spacing.
inline constexpr double kHeadwordPhoneticGap = 11;
inline constexpr double kPhoneticButtonGap = 8;
inline constexpr double kStackedRowGap = 6;
inline constexpr double kPhoneticRowDrop = 2;  // the row's parts are drawn this much lower

// Shadow: black at alpha 0x12, offset 0 by 4, blur 14.
inline constexpr int kShadowAlpha = 0x12;
inline constexpr double kShadowOffsetY = 4;
inline constexpr double kShadowBlur = 14;

// Scroll fade at the body's lower edge.
inline constexpr double kFadeHeight = 54;
inline constexpr int kFadeDurationMs = 250;

// Colours the card chooses itself (text greys, button blues, selection).
QColor surfaceColour();
QColor primaryTextColour();
QColor secondaryTextColour();
QColor accentColour();  // the seed colour 0xFF1F7A8C
QColor dividerColour();
QColor selectionColour();
QColor pronunciationIconColour();
QColor pronunciationFill(double hover);  // hover 0 (rest) .. 1 (pointer over)
QColor closeIconColour(double hover);
QColor closeFill(double hover);

// One text style: size in points, CSS weight, line-height factor and the number of lines
// (0 = unlimited); `elide` ends a cut text with an ellipsis.
struct TextStyle {
  double size = 14;
  int weight = 400;
  double lineHeight = 1.2;
  int maxLines = 0;
  bool elide = false;
  QColor colour;
};

TextStyle headwordStyle();
TextStyle phoneticStyle();
TextStyle partOfSpeechStyle();
TextStyle meaningStyle();
TextStyle sentenceStyle();
TextStyle sentenceTranslationStyle();
TextStyle messageTitleStyle();
TextStyle messageDetailStyle();

// The style's font: Geist, then "PingFang SC", then Noto Sans CJK SC, at the style's size in
// logical pixels whatever the screen's dots per inch.
QFont fontFor(const TextStyle& style);

// Vertical metrics of one line of `style`: the line box is size x line height, and the extra
// room is shared above and below in proportion to the font's ascent and descent.
struct LineMetrics {
  double lineBox = 0;   // height of one line
  double baseline = 0;  // from the top of the line box to the baseline
};
LineMetrics lineMetrics(const TextStyle& style);

}  // namespace zendra::ui::cardstyle
