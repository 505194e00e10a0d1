// AnalyticsClient: the App's usage-analytics client (one per engine).
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

namespace zendra::ui {

// Records usage events. With an endpoint (ZENDRA_ANALYTICS_URL, read by initialize()) each
// event is posted there as JSON in the background; without one the event is only logged.
// Never blocks or fails its caller: posting errors are logged and dropped.
//
//   AnalyticsClient analytics(root);
//   co_await analytics.initialize();
//   analytics.logEvent("translate_triggered");
class AnalyticsClient : public QObject {
  Q_OBJECT

 public:
  // `endpoint` overrides the environment (tests); an empty URL means "read the environment".
  explicit AnalyticsClient(QObject* parent = nullptr, QUrl endpoint = {});
  ~AnalyticsClient() override;

  // Reads the endpoint and prepares the client; completes at once (no network wait).
  QCoro::Task<void> initialize();

  // Records `name` with no parameters. Returns at once; safe before initialize() (the event
  // is then only logged).
  void logEvent(const QString& name);

  // How long one post may take before its event is dropped (default 5 s).
  void setPostTimeout(std::chrono::milliseconds timeout) { postTimeout_ = timeout; }

  // Events handed to logEvent so far (for diagnostics and tests).
  int loggedCount() const { return loggedCount_; }

 signals:
  // An event post finished; `ok` is false when the endpoint failed or did not answer in time.
  void eventPosted(const QString& name, bool ok);

 private:
  QUrl endpoint_;
  bool initialized_ = false;
  QString installationId_;  // random per engine run: groups one run's events, names no one
  QNetworkAccessManager* network_ = nullptr;
  int loggedCount_ = 0;
  std::chrono::milliseconds postTimeout_{5000};
};

}  // namespace zendra::ui
