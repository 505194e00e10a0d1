// The account session's HTTP client: one JSON POST to the account service, raw outcome back.
#pragma once

#include <QCoroTask>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/auth/auth_records.h"

class QNetworkAccessManager;

namespace zendra::host {

// Lets whoever started a request abort it. Single-threaded: used on the thread that runs the
// request (the account session's executor).
class AuthRequestCancellation {
 public:
  // Aborts the request once; later calls do nothing.
  void cancel();
  bool isCancelled() const { return cancelled_; }
  // Set by the client while the request runs; runs at once when already cancelled.
  void setAbortHandler(std::function<void()> abort);

 private:
  bool cancelled_ = false;
  std::function<void()> abort_;
};

// The absolute URL as log lines show it: percent-encoded, without any user name or password.
QString loggableURL(const QUrl& url);

class AuthHTTPClient {
 public:
  virtual ~AuthHTTPClient() = default;
  // POSTs `body` (a JSON object) to `url`. Every HTTP status is a response; a failure carries
  // the reason no reply came. Never throws. Logs only method, URL and status, never a header
  // or body. Runs on, and resumes on, the calling thread.
  virtual QCoro::Task<AuthHTTPOutcome> postJSON(
      QUrl url, nlohmann::json body, std::optional<std::string> bearerToken,
      std::shared_ptr<AuthRequestCancellation> cancellation = nullptr) = 0;
};

// The client on QNetworkAccessManager (standing in for the platform's shared URL session).
// Its network manager is created on the thread of the first request, and the client must be
// used and destroyed on that thread.
class URLSessionAuthHTTPClient : public AuthHTTPClient {
 public:
  // `timeoutInterval`: seconds without progress before a request fails.
  explicit URLSessionAuthHTTPClient(double timeoutInterval);
  ~URLSessionAuthHTTPClient() override;

  QCoro::Task<AuthHTTPOutcome> postJSON(
      QUrl url, nlohmann::json body, std::optional<std::string> bearerToken,
      std::shared_ptr<AuthRequestCancellation> cancellation = nullptr) override;

  double timeoutInterval() const { return timeoutInterval_; }

 private:
  double timeoutInterval_;
  std::unique_ptr<QNetworkAccessManager> manager_;
};

}  // namespace zendra::host
