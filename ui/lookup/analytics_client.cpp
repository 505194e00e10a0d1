// AnalyticsClient: posts usage events to the analytics endpoint, or logs them.
#include "ui/lookup/analytics_client.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace zendra::ui {

// An endpoint given here wins over the environment; an empty one leaves the choice to
// initialize().
AnalyticsClient::AnalyticsClient(QObject* parent, QUrl endpoint)
    : QObject(parent), endpoint_(std::move(endpoint)) {}

AnalyticsClient::~AnalyticsClient() = default;

QCoro::Task<void> AnalyticsClient::initialize() {
  // initialized_ is set before any work, so later calls return at once and the endpoint, id and
  // network manager are set up once.
  if (initialized_) co_return;
  initialized_ = true;
  if (endpoint_.isEmpty()) {
    QString fromEnvironment = qEnvironmentVariable("ZENDRA_ANALYTICS_URL").trimmed();
    if (!fromEnvironment.isEmpty()) endpoint_ = QUrl(fromEnvironment);
  }
  // An unparsable URL is dropped instead of posted to, so events fall back to logging.
  if (!endpoint_.isEmpty() && !endpoint_.isValid()) {
    qDebug().noquote() << "Zendra analytics: ignoring an invalid endpoint";
    endpoint_ = QUrl();
  }
  // A fresh random id for each client, sent as "session" with every posted event.
  installationId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // The manager exists only with a usable endpoint; logEvent decides between posting and logging
  // by its presence.
  if (!endpoint_.isEmpty()) network_ = new QNetworkAccessManager(this);
  co_return;
}

void AnalyticsClient::logEvent(const QString& name) {
  // Counted whether the event is posted or only logged.
  ++loggedCount_;
  if (network_ == nullptr) {
    qDebug().noquote() << "Zendra analytics: event" << name;
    return;
  }
  QJsonObject body{{"event", name},
                   {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                   {"session", installationId_}};
  QNetworkRequest request(endpoint_);
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  // A post that runs past postTimeout_ ends with a network error and so reports ok false.
  request.setTransferTimeout(static_cast<int>(postTimeout_.count()));
  QNetworkReply* reply =
      network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
  // `this` is the context object, so the handler does not run after the client is destroyed.
  connect(reply, &QNetworkReply::finished, this, [this, reply, name] {
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Delivered means no network error and a 2xx status; without a network error the failing
    // status is logged instead.
    bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (!ok)
      qDebug().noquote() << "Zendra analytics: event" << name << "not delivered:"
                         << (reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                      : QString::number(status));
    reply->deleteLater();
    emit eventPosted(name, ok);
  });
}

}  // namespace zendra::ui
