// LookupApiClient: the App's client of the lookup service (streamed lookups, pronunciations).
#pragma once

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <string>

#include "ui/lookup/api_config.h"
#include "ui/lookup/lookup_records.h"
#include "ui/lookup/lookup_stream_event.h"
#include "ui/lookup/native_records.h"

class QNetworkAccessManager;

namespace zendra::ui {

class NativeAuthService;

// Uploads captures to <base>/v1/lookup/stream and reads the event-stream reply; fetches
// pronunciations from the pronunciation endpoint. One HTTP client serves every request (so
// connections are kept alive between lookups); several lookups may run at once.
// The auth service must outlive the client.
//
//   LookupApiClient client(auth);
//   auto events = client.lookupStream(capture);
//   QCORO_FOREACH(const LookupStreamEvent& event, events) { ... }
class LookupApiClient : public QObject {
 public:
  // The waits of one request; a negative limit means none.
  struct Limits {
    std::chrono::milliseconds token{12000};      // the access token from the host
    std::chrono::milliseconds send{12000};       // connecting and sending the request
    std::chrono::milliseconds head{12000};       // from sent to the response status and headers
    std::chrono::milliseconds errorBody{12000};  // reading the body of a failed response
    // Each wait for more of a lookup stream once it started, and for a pronunciation reply's
    // body: the product abandons slow streams itself, this only frees a dead connection.
    std::chrono::milliseconds streamIdle{60000};
  };

  explicit LookupApiClient(NativeAuthService& auth, ApiConfig config = ApiConfig::fromEnvironment(),
                           QObject* parent = nullptr);
  ~LookupApiClient() override;

  void setLimits(const Limits& limits) { limits_ = limits; }
  const Limits& limits() const { return limits_; }
  const QUrl& lookupStreamEndpoint() const { return lookupStreamEndpoint_; }
  const QUrl& pronunciationEndpoint() const { return pronunciationEndpoint_; }

  // The events of one lookup of `capture`, lazily: nothing is sent until the stream is
  // iterated. The first event is always a LookupStreamTiming. A 401 is retried once with a
  // forced token refresh. Failures end the stream with an exception: OcrException
  // ("unauthenticated", the auth error's code, "api_<status>:<body>", "invalid_stream_event"),
  // TimeoutException, NetworkException, Utf8DecodeError, JsonSyntaxError, RecordTypeError.
  // Destroying the generator aborts the request and releases its connection.
  QCoro::AsyncGenerator<LookupStreamEvent> lookupStream(NativeCapture capture);

  // The pronunciation of `lookupText`. Throws like lookupStream, plus OcrException
  // "invalid_api_response" for a reply that is not a JSON object.
  QCoro::Task<PronunciationResult> lookupPronunciation(std::string lookupText);

  // The hotspot as multipart text: the shortest text that reads back to the same double,
  // "240.0" for whole numbers, exponent form below 1e-6 and from 1e21, "NaN" for NaN.
  static std::string hotspotText(double value);
  // "----zendra-" + microseconds since the epoch + "-" + a secure random number below 2^32.
  static std::string multipartBoundary();
  // The multipart body of one lookup request, every line ending in CR LF.
  static QByteArray multipartBody(const std::string& boundary, const NativeCapture& capture);
  // The pronunciation endpoint with `lookupText` added (replacing one already there),
  // form-encoded ("look up" becomes "look+up").
  QUrl pronunciationUri(const std::string& lookupText) const;

 private:
  struct OpenedStream;

  // The host's access token; OcrException with the auth error's code or "unauthenticated".
  QCoro::Task<std::string> requireAccessToken(bool forceRefresh);
  // Sends one lookup request (and its one 401 retry); answers a 2xx reply with its stopwatch.
  QCoro::Task<OpenedStream> openLookupStream(NativeCapture capture, bool forceRefresh,
                                             bool retryAllowed);
  QCoro::Task<PronunciationResult> lookupPronunciationAttempt(std::string lookupText,
                                                              bool forceRefresh, bool retryAllowed);

  NativeAuthService& auth_;
  QNetworkAccessManager* network_;
  QUrl lookupStreamEndpoint_;
  QUrl pronunciationEndpoint_;
  Limits limits_;
};

}  // namespace zendra::ui
