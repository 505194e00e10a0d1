// ApiConfig: the service base URL and the endpoints derived from it.
#include "ui/lookup/api_config.h"

#ifndef ZENDRA_API_BASE_URL
#error "ZENDRA_API_BASE_URL must be defined by the build"
#endif
#ifndef ZENDRA_PRONUNCIATION_ENDPOINT
#define ZENDRA_PRONUNCIATION_ENDPOINT ""
#endif

namespace zendra::ui {

namespace {

// The non-empty segments of the URL's path, still percent-encoded, so that an encoded "/"
// inside a segment stays inside it.
QStringList nonEmptySegments(const QUrl& url) {
  return url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
}

QUrl withSegments(QUrl url, const QStringList& segments) {
  url.setPath(segments.isEmpty() ? QString() : u'/' + segments.join(u'/'), QUrl::TolerantMode);
  return url;
}

}  // namespace

ApiConfig::ApiConfig(const QUrl& baseUrl, const QString& pronunciationEndpoint)
    : baseUrl_(stripTrailingSlash(baseUrl)), pronunciationSetting_(pronunciationEndpoint) {}

ApiConfig ApiConfig::fromEnvironment() {
  return ApiConfig(effectiveApiBaseUrl());
}

QUrl ApiConfig::effectiveApiBaseUrl() {
  return stripTrailingSlash(QUrl(QString::fromUtf8(ZENDRA_API_BASE_URL)));
}

QString ApiConfig::buildPronunciationEndpoint() {
  return QString::fromUtf8(ZENDRA_PRONUNCIATION_ENDPOINT);
}

QUrl ApiConfig::stripTrailingSlash(const QUrl& url) {
  return withSegments(url, nonEmptySegments(url));
}

QUrl ApiConfig::apiEndpoint(const QUrl& base, const QStringList& segments) {
  return withSegments(base, nonEmptySegments(base) + segments);
}

QUrl ApiConfig::lookupStreamEndpoint() const {
  return apiEndpoint(baseUrl_, {"v1", "lookup", "stream"});
}

QUrl ApiConfig::pronunciationEndpoint() const {
  QString setting = pronunciationSetting_.trimmed();
  if (!setting.isEmpty()) return QUrl(setting);
  return apiEndpoint(baseUrl_, {"v1", "pronunciation"});
}

}  // namespace zendra::ui
