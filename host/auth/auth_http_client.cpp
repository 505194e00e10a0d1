// The account session's HTTP client on QNetworkAccessManager.
#include "host/auth/auth_http_client.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace zendra::host {

// Repeated calls do nothing; the handler is taken out before it runs, so it runs at most once even
// if it calls back in.
void AuthRequestCancellation::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  if (auto abort = std::exchange(abort_, {})) abort();
}

// A cancel that came before the handler existed runs it at once, aborting the request right after
// it starts; otherwise the handler replaces any earlier one, and an empty function clears it.
void AuthRequestCancellation::setAbortHandler(std::function<void()> abort) {
  if (cancelled_) {
    if (abort) abort();
    return;
  }
  abort_ = std::move(abort);
}

QString loggableURL(const QUrl& url) {
  return url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
}

URLSessionAuthHTTPClient::URLSessionAuthHTTPClient(double timeoutInterval)
    : timeoutInterval_(timeoutInterval) {}

URLSessionAuthHTTPClient::~URLSessionAuthHTTPClient() = default;

QCoro::Task<AuthHTTPOutcome> URLSessionAuthHTTPClient::postJSON(
    QUrl url, nlohmann::json body, std::optional<std::string> bearerToken,
    std::shared_ptr<AuthRequestCancellation> cancellation) {
  QByteArray payload;
  try {
    payload = QByteArray::fromStdString(body.dump());
  } catch (const nlohmann::json::exception&) {
    // Only text that is not UTF-8 fails here; nothing is sent or logged.
    co_return makeError(
        AuthHTTPFailure(AuthTransportError{"The request body could not be encoded as JSON."}));
  }

  QNetworkRequest request(url);
  // Seconds become milliseconds: 10.0 gives a 10000 ms transfer timeout, which fires after that
  // long without data.
  request.setTransferTimeout(static_cast<int>(timeoutInterval_ * 1000));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setRawHeader("Accept", "application/json");
  if (bearerToken)
    request.setRawHeader("Authorization", QByteArray::fromStdString("Bearer " + *bearerToken));

  const QString absoluteURL = loggableURL(url);
  qInfo().noquote() << QStringLiteral("Zendra auth request POST ") + absoluteURL;

  // Created lazily, so it belongs to the thread of the first request.
  if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
  QPointer<QNetworkReply> reply = manager_->post(request, payload);
  // The QPointer in the handler turns null once the reply is destroyed, so a late cancel does
  // nothing.
  if (cancellation)
    cancellation->setAbortHandler([reply] {
      if (reply) reply->abort();
    });
  co_await qCoro(reply.data()).waitForFinished();
  // Cleared after the reply finishes, so a later cancel cannot abort a finished reply.
  if (cancellation) cancellation->setAbortHandler({});
  // Every co_return below releases the reply with deleteLater.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
      reply.data(), [](QNetworkReply* r) { r->deleteLater(); });

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means no HTTP reply; with no error either, the reply was not HTTP, hence
  // invalidResponse.
  if (!status.isValid()) {
    if (reply->error() == QNetworkReply::NoError)
      co_return makeError(AuthHTTPFailure(AuthSessionError::invalidResponse()));
    // Qt reports a transfer timeout as a cancelled operation, so a cancel the caller did not
    // request is named a timeout.
    const QString reason = reply->error() == QNetworkReply::OperationCanceledError &&
                                   !(cancellation && cancellation->isCancelled())
                               ? QStringLiteral("The request timed out.")
                               : reply->errorString();
    qInfo().noquote() << QStringLiteral("Zendra auth request failed ") + absoluteURL +
                             QStringLiteral(": ") + reason;
    co_return makeError(AuthHTTPFailure(AuthTransportError{reason.toStdString()}));
  }

  const int statusCode = status.toInt();
  qInfo().noquote()
      << QStringLiteral("Zendra auth response %1 %2").arg(statusCode).arg(absoluteURL);
  // Any status, 4xx and 5xx included, is a response carrying the whole body.
  co_return AuthHTTPResponse{statusCode, reply->readAll()};
}

}  // namespace zendra::host
