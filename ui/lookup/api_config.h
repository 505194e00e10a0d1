// ApiConfig: the lookup service's base URL (a build-time setting of the App) and its endpoints.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace zendra::ui {

// The service base URL, already passed through stripTrailingSlash.
//
//   ApiConfig config = ApiConfig::fromEnvironment();
//   QUrl stream = config.lookupStreamEndpoint();  // <base>/v1/lookup/stream
class ApiConfig {
 public:
  // `pronunciationEndpoint` is the optional full pronunciation URL (blank: derived from base).
  explicit ApiConfig(const QUrl& baseUrl,
                     const QString& pronunciationEndpoint = buildPronunciationEndpoint());

  // The configuration holding effectiveApiBaseUrl().
  static ApiConfig fromEnvironment();
  // The build-time base URL (ZENDRA_API_BASE_URL), parsed and without empty path segments.
  static QUrl effectiveApiBaseUrl();
  // The build-time pronunciation endpoint setting (ZENDRA_PRONUNCIATION_ENDPOINT), maybe empty.
  static QString buildPronunciationEndpoint();

  // `url` with every empty path segment removed (a trailing slash, doubled slashes inside the
  // path); scheme, authority, query and fragment unchanged.
  static QUrl stripTrailingSlash(const QUrl& url);

  const QUrl& baseUrl() const { return baseUrl_; }
  // The base URL as text, as sent to the host with "configureBaseUrl".
  QString baseUrlText() const { return baseUrl_.toString(QUrl::FullyEncoded); }

  // <base>/v1/lookup/stream.
  QUrl lookupStreamEndpoint() const;
  // The pronunciation endpoint setting when it is not blank, else <base>/v1/pronunciation.
  QUrl pronunciationEndpoint() const;

 private:
  // `base` with its non-empty path segments followed by `segments`; query and fragment kept.
  static QUrl apiEndpoint(const QUrl& base, const QStringList& segments);

  QUrl baseUrl_;
  QString pronunciationSetting_;
};

}  // namespace zendra::ui
