// The account service's base URL (default, environment override, normalisation), its endpoint
// URLs and the storage service name.
#include <QString>

#include "host/auth/auth_session_coordinator.h"
#include "host/bundle_info.h"

namespace zendra::host {
namespace {

// The path's non-empty pieces, still percent-encoded (an encoded "/" stays inside its piece).
QStringList pathPieces(const QUrl& url) {
  return url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString joinedPath(const QStringList& pieces) {
  return pieces.isEmpty() ? QString() : QLatin1Char('/') + pieces.join(QLatin1Char('/'));
}

bool isServiceURL(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

}  // namespace

QUrl AuthSessionCoordinator::defaultBaseURL() {
  // The build's service base URL, the same the App is built with.
  return QUrl(QStringLiteral(ZENDRA_DEFAULT_API_BASE_URL));
}

QUrl AuthSessionCoordinator::effectiveBaseURL() {
  const QString value = qEnvironmentVariable("ZENDRA_API_BASE_URL").trimmed();
  if (!value.isEmpty()) {
    const QUrl url(value, QUrl::StrictMode);
    if (isServiceURL(url)) return url;
  }
  return defaultBaseURL();
}

QUrl AuthSessionCoordinator::stripTrailingSlash(const QUrl& url) {
  if (!url.isValid()) return url;
  QUrl stripped = url;
  stripped.setPath(joinedPath(pathPieces(url)), QUrl::TolerantMode);
  stripped.setQuery(QString());
  return stripped.isValid() ? stripped : url;
}

QUrl AuthSessionCoordinator::apiURL(const QStringList& pathSegments) const {
  QUrl url = baseURL_;
  url.setPath(joinedPath(pathPieces(baseURL_) + pathSegments), QUrl::TolerantMode);
  url.setQuery(QString());
  return url;
}

std::string AuthSessionCoordinator::serviceName(
    const std::optional<std::string>& bundleIdentifier) {
  QString identifier =
      bundleIdentifier ? QString::fromStdString(*bundleIdentifier).trimmed() : QString();
  if (identifier.isEmpty()) identifier = QString::fromLatin1(kBundleIdentifier);
  return identifier.toStdString() + ".auth.refreshToken";
}

}  // namespace zendra::host
