// Registers the App's bundled fonts with Qt, once per process.
#pragma once

#include <QString>
#include <QStringList>

namespace zendra::ui {

// Loads every .ttf under assetsPath/fonts (idempotent); answers the families now available.
QStringList loadAppFonts(const QString& assetsPath);

// The card and main-window type: Geist first, then "PingFang SC", then Noto Sans CJK SC for
// Chinese on Linux.
QStringList appFontFamilies();

}  // namespace zendra::ui
