// Appcast: the update feed (RSS items with an enclosure per release) and version comparison.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/updater.h"
#include "toolkit/result.h"

namespace zendra::platform {

// One release of the feed:
//   <item><title>1.2.0</title>
//     <enclosure url="https://…/zendra-1.2.0.tar.gz" length="123456"
//                sparkle:version="42" sparkle:shortVersionString="1.2.0"
//                sparkle:edSignature="base64 of the 64-byte ed25519 signature"/></item>
// An item with a <sparkle:informationalUpdate/> element or without an enclosure announces a
// release that is not installed.
struct AppcastItem {
  UpdateItem item;
  QUrl archiveUrl;       // absolute; empty for information-only items
  uint64_t length = 0;   // announced archive size in bytes; 0 when not announced
  QByteArray signature;  // raw ed25519 signature of the archive bytes
};

// The items of an appcast document, in feed order. Items without "sparkle:version" are
// skipped; a document that is not well-formed XML is an error (its description).
Result<std::vector<AppcastItem>, std::string> parseAppcast(const QByteArray& xml,
                                                           const QUrl& feedUrl);

// Compares dotted versions part by part: numbers numerically, other parts as text, missing
// parts as 0 ("1.2" == "1.2.0" < "1.10"). Negative, zero or positive like strcmp.
int compareVersions(const QString& a, const QString& b);

// The item with the highest version above `currentVersion`, if any.
std::optional<AppcastItem> bestUpdate(const std::vector<AppcastItem>& items,
                                      const QString& currentVersion);

}  // namespace zendra::platform
