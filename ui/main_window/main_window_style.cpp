// The main window's look: the light colour scheme grown from the accent blue, type and sheets.
#include "ui/main_window/main_window_style.h"

#include "ui/app_fonts.h"

namespace zendra::ui::style {

// Sizes are set in pixels rather than points, and hinting is turned off so that glyphs keep their
// drawn shapes instead of snapping to the pixel grid. The families come from `appFontFamilies()`
// and are tried in that order.
QFont font(int pixelSize, QFont::Weight weight) {
  QFont result;
  result.setFamilies(appFontFamilies());
  result.setPixelSize(pixelSize);
  result.setWeight(weight);
  result.setHintingPreference(QFont::PreferNoHinting);
  return result;
}

// The families are tried in the listed order, ending at the generic "monospace". The Monospace
// style hint lets the font matcher still choose a fixed-pitch face if none of the named ones is
// installed. Every character gets an extra 1.6 pixels of absolute spacing.
QFont monospaceFont(int pixelSize) {
  QFont result;
  result.setFamilies({"Geist Mono", "DejaVu Sans Mono", "Noto Sans Mono", "monospace"});
  result.setStyleHint(QFont::Monospace);
  result.setPixelSize(pixelSize);
  result.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
  return result;
}

// Tool tips reverse the scheme, with dark text colour as their background and white surface as
// their text. The Disabled group only overrides the three text roles, fading them to the faint
// grey; every other disabled role keeps the default palette's value.
QPalette palette() {
  QPalette p;
  p.setColor(QPalette::Window, kBackground);
  p.setColor(QPalette::WindowText, kText);
  p.setColor(QPalette::Base, kSurface);
  p.setColor(QPalette::AlternateBase, kBackground);
  p.setColor(QPalette::Text, kText);
  p.setColor(QPalette::PlaceholderText, kTextFaint);
  p.setColor(QPalette::Button, kSurface);
  p.setColor(QPalette::ButtonText, kText);
  p.setColor(QPalette::Highlight, kAccentSoft);
  p.setColor(QPalette::HighlightedText, kText);
  p.setColor(QPalette::Link, kAccent);
  p.setColor(QPalette::ToolTipBase, kText);
  p.setColor(QPalette::ToolTipText, kSurface);
  p.setColor(QPalette::Disabled, QPalette::Text, kTextFaint);
  p.setColor(QPalette::Disabled, QPalette::WindowText, kTextFaint);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, kTextFaint);
  return p;
}

// Opaque colours come out as "#rrggbb". Any other colour is written with its alpha as a 0–255
// integer; for example, kAccent with alpha 40 gives "rgba(59, 130, 246, 40)".
QString css(const QColor& color) {
  if (color.alpha() == 255) return color.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

// The first `arg` call fills %1 to %9, and the second fills the lowest markers still left: %10
// becomes the light blue of the disabled submit button and %11 the window background. %7 appears
// in both invalid rules, so a field with an error keeps its red border while focused, drawn 2
// points wide.
QString styleSheet() {
  // Fields: white, hairline border that darkens under the pointer, a 2-point accent border with
  // focus and a red one while the field shows an error. Padding shrinks by the border's growth
  // so the text does not move.
  return QStringLiteral(R"(
QWidget#main-window-app, QWidget#main-window-home { background: %11; }
QLineEdit {
  background: %1; color: %2; border: 1px solid %3; border-radius: 8px;
  padding: 0 12px; min-height: 38px; selection-background-color: %4;
  lineedit-password-character: 8226;
}
QLineEdit:hover { border-color: %5; }
QLineEdit:focus { border: 2px solid %6; padding: 0 11px; }
QLineEdit[invalid="true"] { border-color: %7; }
QLineEdit[invalid="true"]:focus { border: 2px solid %7; padding: 0 11px; }
QPushButton#main-window-submit-button {
  background: %6; color: white; border: none; border-radius: 8px; min-height: 40px;
  padding: 0 16px;
}
QPushButton#main-window-submit-button:hover { background: %8; }
QPushButton#main-window-submit-button:pressed { background: %9; }
QPushButton#main-window-submit-button:focus { border: 2px solid %9; }
QPushButton#main-window-submit-button:disabled { background: %10; color: white; }
)")
      .arg(css(kSurface), css(kText), css(kBorder), css(kAccentSoft), css(kBorderHover),
           css(kAccent), css(kError), css(kAccentHover), css(kAccentPressed))
      .arg(css(QColor(0x93, 0xC5, 0xFD)), css(kBackground));
}

}  // namespace zendra::ui::style
