// LookupApiClient: multipart lookup uploads with streamed event replies, and pronunciations.
#include "ui/lookup/lookup_api_client.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

#include "ui/lookup/deadline.h"
#include "ui/lookup/json_value.h"
#include "ui/lookup/lookup_stream_parser.h"
#include "ui/lookup/native_auth_service.h"
#include "ui/lookup/ocr_exception.h"
#include "ui/lookup/record_fields.h"
#include "ui/lookup/reply_reader.h"
#include "ui/lookup/strict_utf8.h"

namespace zendra::ui {

using toolkit::EncodableMap;
using toolkit::EncodableValue;

namespace {

constexpr const char* kTargetLanguage = "zh-CN";

// Used after an await when the QPointer to the client has gone null, so no member of a destroyed
// client is touched.
[[noreturn]] void failClosed() {
  throw NetworkException("The lookup client was closed");
}

// Status 404 with body "not found" gives "api_404:not found"; the body passes through
// StrictUtf8Decoder::decodeAll first.
std::string apiErrorCode(int status, const QByteArray& body) {
  return "api_" + std::to_string(status) + ":" +
         StrictUtf8Decoder::decodeAll(std::string_view(body.constData(), body.size()));
}

bool isSuccess(int status) {
  return status >= 200 && status <= 299;
}

// Form encoding of one query key or value: unreserved characters stay, a space becomes "+",
// every other UTF-8 byte is percent-encoded.
QByteArray formEncode(const QString& text) {
  QByteArray out;
  // Works on UTF-8 bytes, so "a b/é" becomes "a+b%2F%C3%A9".
  for (char c : text.toUtf8()) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || std::strchr("-_.!~*'()", c) != nullptr) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// A request to the service with its accepted type and the bearer token.
QNetworkRequest authorizedRequest(const QUrl& url, const char* accept, const std::string& token) {
  // Both the lookup POST and the pronunciation GET start here, so the accept type, bearer token
  // and manual redirect policy apply to each.
  QNetworkRequest request(url);
  request.setRawHeader("accept", accept);
  request.setRawHeader("authorization", QByteArray("Bearer ") + token.c_str());
  // A redirect must not carry the bearer token elsewhere: a 3xx is an ordinary failure.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  return request;
}

// Every line of the multipart body, blank separators and the image bytes included, ends in CRLF.
void writeLine(QByteArray& body, QByteArrayView line) {
  body += line;
  body += "\r\n";
}

// One text field of the form.
void writeField(QByteArray& body, const std::string& boundary, const char* name,
                const std::string& value) {
  writeLine(body, QByteArray("--") + boundary.c_str());
  writeLine(body, QByteArray("Content-Disposition: form-data; name=\"") + name + "\"");
  writeLine(body, "");
  writeLine(body, QByteArray::fromStdString(value));
}

// The PNG part of the form.
void writeFile(QByteArray& body, const std::string& boundary, const toolkit::EncodableBytes& png) {
  writeLine(body, QByteArray("--") + boundary.c_str());
  writeLine(body, "Content-Disposition: form-data; name=\"image\"; filename=\"capture.png\"");
  writeLine(body, "Content-Type: image/png");
  writeLine(body, "");
  // The PNG bytes are copied unchanged; the CRLF after them precedes the closing delimiter.
  writeLine(body, QByteArrayView(reinterpret_cast<const char*>(png.data()),
                                 static_cast<qsizetype>(png.size())));
}

}  // namespace

// Carries the reply and its stopwatch from openLookupStream to lookupStream, which reports the
// stopwatch time at the first event.
struct LookupApiClient::OpenedStream {
  ReplyHandle reply;
  QElapsedTimer stopwatch;  // restarted when the request was sent
};

// Both endpoints are derived once here from `config`; the network manager is a child of this
// client.
LookupApiClient::LookupApiClient(NativeAuthService& auth, ApiConfig config, QObject* parent)
    : QObject(parent),
      auth_(auth),
      network_(new QNetworkAccessManager(this)),
      lookupStreamEndpoint_(config.lookupStreamEndpoint()),
      pronunciationEndpoint_(config.pronunciationEndpoint()) {}

LookupApiClient::~LookupApiClient() = default;

// Shortest round-trip digits; whole numbers below 1e21 get ".0", values from 1e-6 get leading
// zeros, others exponent form.
std::string LookupApiClient::hotspotText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  // The shortest round-trip digits d1..dk and the decimal exponent n (value = 0.d1..dk * 10^n).
  char buffer[64];
  // For 1234.5 this gives "1.2345e+03"; the next lines take digits "12345" and n = 3 + 1 = 4.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  (void)error;
  std::string scientific(buffer, end);
  size_t e = scientific.find('e');
  std::string digits =
      scientific.substr(0, 1) + (e > 2 ? scientific.substr(2, e - 2) : std::string());
  int n = std::stoi(scientific.substr(e + 1)) + 1;
  int k = static_cast<int>(digits.size());
  std::string text = value < 0 ? "-" : "";
  // 100 gives digits "1", n = 3, k = 1, so "1" + "00" + ".0" = "100.0".
  if (k <= n && n <= 21) {
    text += digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
  } else if (0 < n && n <= 21) {
    text += digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    text += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  } else {
    text += digits.substr(0, 1);
    if (k > 1) text += "." + digits.substr(1);
    text += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
  }
  return text;
}

std::string LookupApiClient::multipartBoundary() {
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  quint32 random = QRandomGenerator::system()->generate();  // the OS's secure source
  // Microseconds since the epoch plus a 32-bit random value, as "----zendra-<micros>-<random>".
  return "----zendra-" + std::to_string(micros) + "-" + std::to_string(random);
}

QByteArray LookupApiClient::multipartBody(const std::string& boundary,
                                          const NativeCapture& capture) {
  QByteArray body;
  // The image size plus 512 bytes for the three text fields and all part headers.
  body.reserve(static_cast<qsizetype>(capture.imageBytes.size()) + 512);
  // Parts go in a fixed order: hotspotX, hotspotY, targetLang, then the image.
  writeField(body, boundary, "hotspotX", hotspotText(capture.hotspotX));
  writeField(body, boundary, "hotspotY", hotspotText(capture.hotspotY));
  writeField(body, boundary, "targetLang", kTargetLanguage);
  writeFile(body, boundary, capture.imageBytes);
  // The closing delimiter ends with "--" after the boundary.
  writeLine(body, QByteArray("--") + boundary.c_str() + "--");
  return body;
}

QUrl LookupApiClient::pronunciationUri(const std::string& lookupText) const {
  QUrl uri = pronunciationEndpoint_;
  QByteArray query;
  // Existing query items are kept and re-encoded with formEncode, and any lookupText among them is
  // dropped: "?voice=en&lookupText=x" with "hi" gives "voice=en&lookupText=hi".
  for (const auto& [key, value] : QUrlQuery(uri).queryItems(QUrl::FullyDecoded)) {
    if (key == "lookupText") continue;
    query += formEncode(key) + '=' + formEncode(value) + '&';
  }
  query += "lookupText=" + formEncode(QString::fromStdString(lookupText));
  uri.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  return uri;
}

QCoro::Task<std::string> LookupApiClient::requireAccessToken(bool forceRefresh) {
  std::optional<std::string> token;
  try {
    token =
        co_await withTimeout(auth_.getAccessToken(forceRefresh), limits_.token, "the access token");
  } catch (const AuthException& error) {
    throw OcrException(error.code());
  }
  // A missing token, or one fields::isBlank calls blank, counts as signed out.
  if (!token || fields::isBlank(*token)) throw OcrException("unauthenticated");
  co_return *token;
}

QCoro::Task<LookupApiClient::OpenedStream> LookupApiClient::openLookupStream(NativeCapture capture,
                                                                             bool forceRefresh,
                                                                             bool retryAllowed) {
  // The client may be destroyed while this coroutine is suspended; after each await a null
  // QPointer ends in failClosed().
  QPointer<LookupApiClient> self(this);
  std::string token = co_await requireAccessToken(forceRefresh);
  if (!self) failClosed();
  // Copied after the token wait, so the waits below use the limits current when the request is
  // built.
  Limits limits = limits_;
  std::string boundary = multipartBoundary();
  QNetworkRequest request = authorizedRequest(lookupStreamEndpoint_, "text/event-stream", token);
  request.setRawHeader("content-type",
                       QByteArray("multipart/form-data; boundary=") + boundary.c_str());
  // Qt's HTTP stack sends the request head and the body in separate socket writes and offers no
  // TCP_NODELAY. On a kept-alive connection the body then waits for the server's delayed ACK
  // (about 40 ms, measured by lookup_latency_bench) before it leaves; on a new connection the
  // peer still acknowledges at once. So each lookup upload asks for a connection of its own.
  request.setRawHeader("connection", "close");
  OpenedStream opened;
  // Started just before the post; waitForResponseHead gets it, and lookupStream reports it at the
  // first event.
  opened.stopwatch.start();
  // The whole body goes to the socket in one piece, so it never waits behind the headers for
  // an acknowledgement (Nagle) on a kept-alive connection.
  opened.reply.reset(network_->post(request, multipartBody(boundary, capture)));
  co_await waitForResponseHead(opened.reply.get(), limits.send, limits.head, &opened.stopwatch);
  int status = httpStatus(opened.reply.get());
  // A 401 drains the error body, releases the reply and retries once with a forced refresh and
  // retryAllowed false, so at most two uploads are sent.
  if (status == 401 && retryAllowed) {
    co_await readWholeBody(opened.reply.get(), limits.errorBody);
    opened.reply.reset();
    if (!self) failClosed();
    co_return co_await openLookupStream(std::move(capture), true, false);
  }
  // Any other non-2xx status reads the body within limits.errorBody and throws its api_ code.
  if (!isSuccess(status)) {
    QByteArray body = co_await readWholeBody(opened.reply.get(), limits.errorBody);
    throw OcrException(apiErrorCode(status, body));
  }
  co_return std::move(opened);
}

QCoro::AsyncGenerator<LookupStreamEvent> LookupApiClient::lookupStream(NativeCapture capture) {
  // `capture` is copied, not moved, because mouseX and mouseY are needed for each event below.
  OpenedStream opened = co_await openLookupStream(capture, false, true);
  const LookupStreamParser& parser = LookupStreamParser::shared();
  auto events = parser.parseSse(decodedBody(std::move(opened.reply), limits_.streamIdle));
  bool first = true;
  auto event = co_await events.begin();
  while (event != events.end()) {
    // One LookupStreamTiming, with the milliseconds since the post, is yielded before the first
    // event's lookup result.
    if (first) {
      first = false;
      LookupStreamEvent timing = LookupStreamTiming{opened.stopwatch.elapsed()};
      co_yield std::move(timing);
    }
    // SSE events that lookupEventFromSse maps to nothing are skipped.
    if (auto lookupEvent = parser.lookupEventFromSse(*event, capture.mouseX, capture.mouseY))
      co_yield std::move(*lookupEvent);
    co_await ++event;
  }
}

QCoro::Task<PronunciationResult> LookupApiClient::lookupPronunciation(std::string lookupText) {
  // Not a coroutine: it returns the first attempt's task, which itself may retry once on a 401.
  return lookupPronunciationAttempt(std::move(lookupText), false, true);
}

QCoro::Task<PronunciationResult> LookupApiClient::lookupPronunciationAttempt(std::string lookupText,
                                                                             bool forceRefresh,
                                                                             bool retryAllowed) {
  QPointer<LookupApiClient> self(this);
  std::string token = co_await requireAccessToken(forceRefresh);
  if (!self) failClosed();
  Limits limits = limits_;
  QNetworkRequest request =
      authorizedRequest(pronunciationUri(lookupText), "application/json", token);
  ReplyHandle reply(network_->get(request));
  co_await waitForResponseHead(reply.get(), limits.send, limits.head, nullptr);
  int status = httpStatus(reply.get());
  // Same single retry as in openLookupStream: drain, release, then a forced token refresh with no
  // further retry.
  if (status == 401 && retryAllowed) {
    co_await readWholeBody(reply.get(), limits.errorBody);
    reply.reset();
    if (!self) failClosed();
    co_return co_await lookupPronunciationAttempt(std::move(lookupText), true, false);
  }
  // Read within limits.streamIdle on every non-401 path, so a failing status still carries its
  // body in the error code.
  QByteArray body = co_await readWholeBody(reply.get(), limits.streamIdle);
  // The status is checked before the transport error, so any non-2xx answer becomes an api_ code,
  // not a NetworkException.
  if (!isSuccess(status)) throw OcrException(apiErrorCode(status, body));
  if (reply->error() != QNetworkReply::NoError)
    throw NetworkException(reply->errorString().toStdString());
  // decodeJson throws JsonSyntaxError for invalid or over-deep JSON before the shape is checked.
  EncodableValue decoded =
      decodeJson(StrictUtf8Decoder::decodeAll(std::string_view(body.constData(), body.size())));
  const auto* map = decoded.getIf<EncodableMap>();
  // Only a top-level JSON object reaches PronunciationResult::fromMap; arrays, strings and numbers
  // are refused.
  if (map == nullptr) throw OcrException("invalid_api_response");
  co_return PronunciationResult::fromMap(*map);
}

}  // namespace zendra::ui
