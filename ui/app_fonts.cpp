// Registers the App's bundled fonts with Qt, once per process.
#include "ui/app_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

namespace zendra::ui {

// Keyed by full file path in a process-wide set, so each file is registered at most once; the list
// holds only families from files registered by this call, so a repeated call returns an empty
// list.
QStringList loadAppFonts(const QString& assetsPath) {
  static QSet<QString> loaded;
  QStringList families;
  const QDir dir(assetsPath + "/fonts");
  for (const QString& file : dir.entryList({"*.ttf", "*.otf"}, QDir::Files)) {
    const QString path = dir.filePath(file);
    if (loaded.contains(path)) continue;
    const int id = QFontDatabase::addApplicationFont(path);
    // A failed registration is not remembered, so the next call tries that file again.
    if (id < 0) continue;
    loaded.insert(path);
    families << QFontDatabase::applicationFontFamilies(id);
  }
  families.removeDuplicates();
  return families;
}

QStringList appFontFamilies() {
  return {"Geist", "PingFang SC", "Noto Sans CJK SC"};
}

}  // namespace zendra::ui
