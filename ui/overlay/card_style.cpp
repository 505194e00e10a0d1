// Geometry, colours and type of the lookup card, shared by its widgets and layout rules.
#include "ui/overlay/card_style.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "ui/app_fonts.h"

namespace zendra::ui::cardstyle {
namespace {

QColor mix(const QColor& a, const QColor& b, double t) {
  // Every channel, alpha included, is interpolated in floating point; clamping t keeps a hover
  // value outside 0..1 between a and b.
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(
      a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
      a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

double logicalDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  // Falls back to 96 dots per inch when there is no primary screen or it reports a non-positive
  // value, which also keeps the division in fontFor finite.
  return dpi > 0 ? dpi : 96.0;
}

TextStyle style(double size, int weight, double lineHeight, int maxLines, bool elide,
                QColor colour) {
  return TextStyle{size, weight, lineHeight, maxLines, elide, colour};
}

}  // namespace

QColor surfaceColour() {
  return Qt::white;
}
QColor primaryTextColour() {
  return QColor(0x11, 0x18, 0x27);
}
QColor secondaryTextColour() {
  return QColor(0x6B, 0x72, 0x80);
}
QColor accentColour() {
  return QColor(0x1F, 0x7A, 0x8C);
}
QColor dividerColour() {
  return QColor(0xEC, 0xEE, 0xF1);
}
QColor selectionColour() {
  return QColor(0x25, 0x63, 0xEB, 0x3D);
}
QColor pronunciationIconColour() {
  return QColor(0x25, 0x63, 0xEB);
}
QColor pronunciationFill(double hover) {
  return mix(QColor(0xEE, 0xF4, 0xFF), QColor(0xD9, 0xE6, 0xFF), hover);
}
QColor closeIconColour(double hover) {
  return mix(QColor(0xA1, 0xA7, 0xB0), QColor(0x4B, 0x55, 0x63), hover);
}
QColor closeFill(double hover) {
  // Alpha is interpolated too, so hover 0.5 gives black at alpha about 8 over a fully clear rest
  // state.
  return mix(QColor(0, 0, 0, 0), QColor(0, 0, 0, 0x10), hover);
}

TextStyle headwordStyle() {
  return style(24, 600, 1.25, 1, true, primaryTextColour());
}
TextStyle phoneticStyle() {
  return style(14, 400, 1.2, 1, true, secondaryTextColour());
}
TextStyle partOfSpeechStyle() {
  return style(13, 500, 1.2, 1, true, accentColour());
}
TextStyle meaningStyle() {
  return style(15, 500, 1.5, 0, false, primaryTextColour());
}
TextStyle sentenceStyle() {
  return style(13.5, 400, 1.5, 0, false, QColor(0x4B, 0x55, 0x63));
}
TextStyle sentenceTranslationStyle() {
  return style(15, 500, 1.5, 0, false, QColor(0x1F, 0x29, 0x37));
}
TextStyle messageTitleStyle() {
  return style(15, 600, 1.25, 1, true, primaryTextColour());
}
TextStyle messageDetailStyle() {
  return style(13.5, 400, 1.5, 2, true, secondaryTextColour());
}

// At 96 dots per inch a 24-point style becomes 24 × 72 / 96 = 18 typographic points, at 144 it
// becomes 12; both come to 24 logical pixels.
QFont fontFor(const TextStyle& style) {
  QFont font;
  font.setFamilies(appFontFamilies());
  // Points of the card are logical pixels; Qt sizes fonts in typographic points.
  font.setPointSizeF(style.size * 72.0 / logicalDpi());
  // The CSS weight goes straight into QFont::Weight, whose enumerators use the same 100–900 scale,
  // so 600 is DemiBold.
  font.setWeight(static_cast<QFont::Weight>(style.weight));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// Example: 24 × 1.25 gives a 30-point line box; with ascent 22 and descent 6 the baseline sits 30
// × 22 / 28 ≈ 23.6 below the top. A font reporting no height puts the baseline at the box's
// bottom.
LineMetrics lineMetrics(const TextStyle& style) {
  const QFontMetricsF metrics(fontFor(style));
  const double ascent = metrics.ascent();
  const double descent = metrics.descent();
  const double lineBox = style.size * style.lineHeight;
  const double natural = ascent + descent;
  const double baseline = natural > 0 ? lineBox * ascent / natural : lineBox;
  return LineMetrics{lineBox, baseline};
}

}  // namespace zendra::ui::cardstyle
