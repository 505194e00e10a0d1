// The main window's look: the light colour scheme grown from the accent blue, type and sheets.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace zendra::ui::style {

// Colours of the light scheme. The accent and the background are the product's own; the rest
// are neutral greys and the scheme's error red.
inline const QColor kAccent{0x3B, 0x82, 0xF6};         // links, focus, recording, progress
inline const QColor kAccentHover{0x25, 0x63, 0xEB};    // primary button under the pointer
inline const QColor kAccentPressed{0x1D, 0x4E, 0xD8};  // primary button held down
inline const QColor kAccentSoft{0xBF, 0xDB, 0xFE};     // selection, disabled primary button
inline const QColor kBackground{0xFA, 0xFA, 0xFA};
inline const QColor kSurface{0xFF, 0xFF, 0xFF};  // fields and the shortcut chip
inline const QColor kText{0x18, 0x18, 0x1B};
inline const QColor kTextMuted{0x71, 0x71, 0x7A};  // subtitles, the version, update lines
inline const QColor kTextFaint{0xA1, 0xA1, 0xAA};  // the footer, placeholders
inline const QColor kBorder{0xE4, 0xE4, 0xE7};
inline const QColor kBorderHover{0xA1, 0xA1, 0xAA};
inline const QColor kError{0xBA, 0x1A, 0x1A};

// The App's type (Geist, then the CJK fallbacks) at `pixelSize` logical pixels.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// The footer's small monospaced type with wide letter spacing.
QFont monospaceFont(int pixelSize);

// The palette of the main window: light scheme, accent highlight, background 0xFFFAFAFA.
QPalette palette();
// The style sheet of the main window's fields and buttons (hover, focus and disabled states).
QString styleSheet();

// `color` as "#rrggbb" or "rgba(...)" for style sheets.
QString css(const QColor& color);

}  // namespace zendra::ui::style
