// The appcast updater: feed, download, verification, extraction, install and relaunch.
#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>

#include "platform/appcast.h"
#include "platform/updater.h"

namespace zendra::platform {

// Drives one update at a time through the user driver, on the main thread; extraction runs
// on a worker thread. An archive whose length or signature does not match its feed entry is
// never extracted or installed: the update ends in the driver's error callback.
class AppcastUpdater : public QObject, public Updater {
 public:
  AppcastUpdater(UpdaterConfig config, UpdaterUserDriver& driver);
  ~AppcastUpdater() override;

  Result<Unit, std::string> start() override;
  bool canCheckForUpdates() const override { return started_ && !busy_; }
  void checkForUpdates() override;
  void checkForUpdatesInBackground() override;

 private:
  QCoro::Task<void> runCheck(bool userInitiated);
  QCoro::Task<Result<QByteArray, std::string>> fetchFeed();
  QCoro::Task<Result<QString, std::string>> download(const AppcastItem& item);
  QCoro::Task<Result<QString, std::string>> extract(const QString& archivePath);
  void install(const QString& stagedDirectory);
  void checkFailed(bool userInitiated, const std::string& message);
  void fail(const std::string& message);

  UpdaterConfig config_;
  UpdaterUserDriver& driver_;
  QNetworkAccessManager network_;
  bool started_ = false;
  bool busy_ = false;       // a check, download or install is under way
  QTimer automaticChecks_;  // background checks while a feed is configured
  QString workDirectory_;   // beside the install directory; holds downloads and staged copies
};

}  // namespace zendra::platform
