// The application's identity: identifier, versions and install folder.
#include "host/bundle_info.h"

#include <QCoreApplication>

namespace zendra::host {

QString bundleShortVersion() {
  return QStringLiteral(ZENDRA_VERSION);
}
QString bundleVersion() {
  return QStringLiteral(ZENDRA_BUILD_NUMBER);
}
QString bundlePath() {
  return QCoreApplication::applicationDirPath();
}

}  // namespace zendra::host
