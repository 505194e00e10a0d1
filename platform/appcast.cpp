// Appcast parsing and version comparison.
#include "platform/appcast.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace zendra::platform {
namespace {

// Attributes are matched by their qualified name: feeds declare the prefix's namespace in
// different ways, but the prefix itself is fixed by the format.
QString attribute(const QXmlStreamAttributes& attributes, const char* qualifiedName) {
  // The first attribute whose qualified name matches wins. An absent attribute gives an empty
  // string.
  for (const QXmlStreamAttribute& a : attributes)
    if (a.qualifiedName() == QLatin1String(qualifiedName)) return a.value().toString();
  return {};
}

}  // namespace

Result<std::vector<AppcastItem>, std::string> parseAppcast(const QByteArray& xml,
                                                           const QUrl& feedUrl) {
  // `current` is engaged only between an item's start and end tags, so enclosures and version
  // elements outside an item are ignored.
  std::vector<AppcastItem> items;
  QXmlStreamReader reader(xml);
  std::optional<AppcastItem> current;
  QString shortVersionElement, versionElement;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const QStringView name = reader.qualifiedName();
      if (name == QLatin1String("item")) {
        // A new item start discards any unfinished item and the element versions collected for it.
        current = AppcastItem{};
        shortVersionElement.clear();
        versionElement.clear();
      } else if (current && name == QLatin1String("enclosure")) {
        const QXmlStreamAttributes a = reader.attributes();
        // A relative enclosure url is resolved against the feed address, so feeds can name
        // archives beside themselves.
        current->archiveUrl = feedUrl.resolved(QUrl(attribute(a, "url")));
        // A missing or non-numeric length becomes 0, the "not announced" value.
        current->length = attribute(a, "length").toULongLong();
        current->signature = QByteArray::fromBase64(attribute(a, "sparkle:edSignature").toLatin1());
        current->item.versionString = attribute(a, "sparkle:version").toStdString();
        current->item.displayVersionString =
            attribute(a, "sparkle:shortVersionString").toStdString();
      } else if (current && name == QLatin1String("sparkle:informationalUpdate")) {
        current->item.informationOnly = true;
      } else if (current && name == QLatin1String("sparkle:version")) {
        // readElementText reads through the element's end tag, so the version text is collected
        // whole and trimmed.
        versionElement = reader.readElementText().trimmed();
      } else if (current && name == QLatin1String("sparkle:shortVersionString")) {
        shortVersionElement = reader.readElementText().trimmed();
      }
    } else if (reader.isEndElement() && reader.qualifiedName() == QLatin1String("item") &&
               current) {
      // Versions may also be given as elements of the item.
      if (current->item.versionString.empty())
        current->item.versionString = versionElement.toStdString();
      if (current->item.displayVersionString.empty())
        current->item.displayVersionString = shortVersionElement.toStdString();
      // An item without an enclosure has no archive URL and is marked information-only.
      if (current->archiveUrl.isEmpty()) current->item.informationOnly = true;
      // Enclosure attributes take precedence over element versions. An item still without a build
      // version is dropped.
      if (!current->item.versionString.empty()) items.push_back(std::move(*current));
      current.reset();
    }
  }
  // A parse error anywhere discards every item collected so far and returns the reader's error
  // text.
  if (reader.hasError())
    return makeError("The update feed is not valid: " + reader.errorString().toStdString());
  return items;
}

int compareVersions(const QString& a, const QString& b) {
  // Example: "1.2" against "1.10". The first parts are 1 and 1; then 2 is below 10 numerically,
  // giving -1, where text order would have put "2" after "10".
  const QStringList pa = a.trimmed().split(u'.');
  const QStringList pb = b.trimmed().split(u'.');
  for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    // Missing and empty parts count as 0.
    const QString x = i < pa.size() && !pa[i].isEmpty() ? pa[i] : QStringLiteral("0");
    const QString y = i < pb.size() && !pb[i].isEmpty() ? pb[i] : QStringLiteral("0");
    bool xNumber = false, yNumber = false;
    const qulonglong xv = x.toULongLong(&xNumber);
    const qulonglong yv = y.toULongLong(&yNumber);
    // When either part is not a plain number, both are compared as case-sensitive text. For "1.2a"
    // against "1.2b", "2a" precedes "2b", giving -1.
    if (xNumber && yNumber) {
      if (xv != yv) return xv < yv ? -1 : 1;
    } else if (const int c = x.compare(y); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  return 0;
}

std::optional<AppcastItem> bestUpdate(const std::vector<AppcastItem>& items,
                                      const QString& currentVersion) {
  std::optional<AppcastItem> best;
  for (const AppcastItem& item : items) {
    const QString v = QString::fromStdString(item.item.versionString);
    // Items at or below the current version are skipped. Among the rest the first highest version
    // wins, so a later item of equal version does not replace it, and information-only items also
    // compete.
    if (compareVersions(v, currentVersion) <= 0) continue;
    if (!best || compareVersions(v, QString::fromStdString(best->item.versionString)) > 0)
      best = item;
  }
  return best;
}

}  // namespace zendra::platform
