// Feeds arbitrary bytes to the update feed reader as a downloaded appcast, then picks the best
// update from what it read. Every item read must carry a version, an item without an archive
// must be information-only, and version comparison must be antisymmetric.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/appcast.h"

using namespace zendra::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto items = parseAppcast(xml, QUrl(QStringLiteral("https://updates.example/appcast.xml")));
  if (!items.ok()) return 0;
  for (const AppcastItem& item : *items) {
    if (item.item.versionString.empty()) std::abort();
    if (item.archiveUrl.isEmpty() && !item.item.informationOnly) std::abort();
  }
  const auto best = bestUpdate(*items, QStringLiteral("1.0.0"));
  if (best && compareVersions(QString::fromStdString(best->item.versionString),
                              QStringLiteral("1.0.0")) <= 0)
    std::abort();
  for (size_t i = 0; i + 1 < items->size(); ++i) {
    const QString a = QString::fromStdString((*items)[i].item.versionString);
    const QString b = QString::fromStdString((*items)[i + 1].item.versionString);
    if (compareVersions(a, b) != -compareVersions(b, a)) std::abort();
  }
  return 0;
}
