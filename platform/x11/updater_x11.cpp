// The appcast updater: feed, download, verification, extraction, install and relaunch.
#include "platform/x11/updater_x11.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QThreadPool>
#include <memory>

#include "platform/backend.h"
#include "platform/fake/updater_fake.h"
#include "platform/update_archive.h"

namespace zendra::platform {
namespace {

// The feed is a small XML document; anything larger is not a feed.
constexpr qint64 kMaxFeedBytes = 4 * 1024 * 1024;

// One reply handed to the driver. Its copies share this state; when the last copy goes away
// unanswered (the driver dropped the question), the answer is Dismiss, so the update never
// waits forever.
class ChoiceState {
 public:
  ChoiceState() { promise_.start(); }
  ~ChoiceState() { answer(UpdateChoice::Dismiss); }
  void answer(UpdateChoice choice) {
    if (answered_) return;
    answered_ = true;
    promise_.addResult(choice);
    promise_.finish();
  }
  QFuture<UpdateChoice> future() { return promise_.future(); }

 private:
  QPromise<UpdateChoice> promise_;
  bool answered_ = false;
};

// Runs `work` on the global pool; the future finishes on the caller's thread's event loop.
template <class T, class F>
QFuture<T> inBackground(F work) {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> future = promise->future();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
    promise->addResult(work());
    promise->finish();
  });
  return future;
}

bool defaultRelaunch(const QString& program, const QStringList& arguments) {
  const bool started = QProcess::startDetached(program, arguments);
  // Quit after the callbacks of this step have run.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  return started;
}

// A directory this copy may replace as a whole: its own folder, never a shared prefix.
bool isReplaceable(const QString& directory) {
  if (directory.isEmpty() || QDir::isRelativePath(directory)) return false;
  const QString clean = QDir::cleanPath(directory);
  for (const char* shared : {"/", "/usr", "/usr/local", "/opt", "/bin", "/home"})
    if (clean == QLatin1String(shared)) return false;
  if (clean == QDir::cleanPath(QDir::homePath())) return false;
  return QFileInfo(QFileInfo(clean).absolutePath()).isWritable();
}

}  // namespace

AppcastUpdater::AppcastUpdater(UpdaterConfig config, UpdaterUserDriver& driver)
    : config_(std::move(config)), driver_(driver) {
  if (!config_.relaunch) config_.relaunch = defaultRelaunch;
  workDirectory_ = QDir::cleanPath(config_.installDirectory) + QStringLiteral(".update");
}

AppcastUpdater::~AppcastUpdater() = default;

Result<Unit, std::string> AppcastUpdater::start() {
  if (!config_.feedUrl.isEmpty()) {
    const QUrl feed(config_.feedUrl);
    const QString scheme = feed.scheme().toLower();
    if (!feed.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
      return makeError(std::string("The update feed address is not a valid http or https URL"));
    if (config_.publicKey.size() != 32)
      return makeError(std::string("No update signing key is configured"));
    if (!isReplaceable(config_.installDirectory))
      return makeError(
          std::string("This copy of Zendra is installed where it cannot update itself"));
  }
  started_ = true;
  // The driver answers at once: automatic checks on (no system profile is ever sent).
  auto automatic = std::make_shared<bool>(false);
  driver_.permissionRequested([automatic](bool checks, bool) { *automatic = checks; });
  if (*automatic && !config_.feedUrl.isEmpty()) {
    automaticChecks_.setSingleShot(false);
    automaticChecks_.setInterval(config_.firstAutomaticCheckMs);
    QObject::connect(&automaticChecks_, &QTimer::timeout, this, [this] {
      automaticChecks_.setInterval(config_.automaticCheckIntervalMs);
      checkForUpdatesInBackground();
    });
    automaticChecks_.start();
  }
  return Unit{};
}

void AppcastUpdater::checkForUpdates() {
  if (canCheckForUpdates()) runCheck(true);
}

void AppcastUpdater::checkForUpdatesInBackground() {
  if (canCheckForUpdates()) runCheck(false);
}

void AppcastUpdater::checkFailed(bool userInitiated, const std::string& message) {
  // A check nobody asked for fails quietly; the next one tries again.
  if (userInitiated) return fail(message);
  qInfo().noquote() << "Zendra updater: background check failed:"
                    << QString::fromStdString(message);
  busy_ = false;
}

void AppcastUpdater::fail(const std::string& message) {
  QDir(workDirectory_).removeRecursively();
  busy_ = false;
  driver_.updaterError(message, [] {});
}

QCoro::Task<void> AppcastUpdater::runCheck(bool userInitiated) {
  QPointer<AppcastUpdater> self(this);
  busy_ = true;
  if (userInitiated) driver_.userCheckStarted([] {});
  if (config_.feedUrl.isEmpty()) {
    busy_ = false;
    if (userInitiated) driver_.noUpdateFound("No update feed is configured", [] {});
    co_return;
  }

  // Awaited operations are named first: GCC 12 destroys some temporaries of a co_await
  // operand twice.
  QCoro::Task<Result<QByteArray, std::string>> fetching = fetchFeed();
  Result<QByteArray, std::string> feed = co_await std::move(fetching);
  if (!self) co_return;
  if (!feed) {
    checkFailed(userInitiated, feed.error());
    co_return;
  }
  Result<std::vector<AppcastItem>, std::string> items = parseAppcast(*feed, QUrl(config_.feedUrl));
  if (!items) {
    checkFailed(userInitiated, items.error());
    co_return;
  }
  const std::optional<AppcastItem> update = bestUpdate(*items, config_.currentVersion);
  if (!update) {
    busy_ = false;
    if (userInitiated) driver_.noUpdateFound("You're up to date", [] {});
    co_return;
  }

  auto found = std::make_shared<ChoiceState>();
  QFuture<UpdateChoice> foundChoice = found->future();
  driver_.updateFound(update->item, UpdateItemStage::NotDownloaded,
                      [found](UpdateChoice c) { found->answer(c); });
  found.reset();
  const UpdateChoice choice = co_await std::move(foundChoice);
  if (!self) co_return;
  if (choice != UpdateChoice::Install || update->item.informationOnly) {
    busy_ = false;
    co_return;
  }

  QCoro::Task<Result<QString, std::string>> downloading = download(*update);
  Result<QString, std::string> archive = co_await std::move(downloading);
  if (!self) co_return;
  if (!archive) {
    fail(archive.error());
    co_return;
  }
  QCoro::Task<Result<QString, std::string>> extracting = extract(*archive);
  Result<QString, std::string> staged = co_await std::move(extracting);
  if (!self) co_return;
  if (!staged) {
    fail(staged.error());
    co_return;
  }

  auto ready = std::make_shared<ChoiceState>();
  QFuture<UpdateChoice> installChoice = ready->future();
  driver_.readyToInstall([ready](UpdateChoice c) { ready->answer(c); });
  ready.reset();
  const UpdateChoice install = co_await std::move(installChoice);
  if (!self) co_return;
  if (install != UpdateChoice::Install) {
    // Dismissed: the staged copy is dropped; a later check downloads it again.
    QDir(workDirectory_).removeRecursively();
    busy_ = false;
    co_return;
  }
  this->install(*staged);
}

QCoro::Task<Result<QByteArray, std::string>> AppcastUpdater::fetchFeed() {
  QNetworkRequest request{QUrl(config_.feedUrl)};
  request.setTransferTimeout(config_.timeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QPointer<QNetworkReply> reply = network_.get(request);
  auto finished = qCoro(reply.data(), &QNetworkReply::finished);
  co_await std::move(finished);
  if (!reply) co_return makeError(std::string("The update check was interrupted"));
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError || status != 200)
    co_return makeError("The update feed could not be loaded: " +
                        reply->errorString().toStdString());
  if (reply->bytesAvailable() > kMaxFeedBytes)
    co_return makeError(std::string("The update feed is too large"));
  co_return reply->readAll();
}

QCoro::Task<Result<QString, std::string>> AppcastUpdater::download(const AppcastItem& item) {
  QDir(workDirectory_).removeRecursively();
  if (!QDir().mkpath(workDirectory_))
    co_return makeError(std::string("The update could not be stored for installation"));
  auto file = std::make_shared<QFile>(workDirectory_ + QStringLiteral("/update.archive"));
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
    co_return makeError(std::string("The update could not be stored for installation"));

  driver_.downloadStarted([] {});
  QNetworkRequest request{item.archiveUrl};
  request.setTransferTimeout(config_.timeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QPointer<QNetworkReply> reply = network_.get(request);
  auto overflow = std::make_shared<bool>(false);
  auto announced = std::make_shared<bool>(false);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, item, announced] {
    if (*announced) return;
    *announced = true;
    const qint64 header = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const uint64_t size = header > 0 ? uint64_t(header) : item.length;
    if (size > 0) driver_.expectedDownloadSize(size);
  });
  QObject::connect(reply, &QNetworkReply::readyRead, this, [this, reply, file, item, overflow] {
    const QByteArray chunk = reply->readAll();
    // More than announced can only be a wrong archive: stop instead of filling the disk.
    if (item.length > 0 && uint64_t(file->size() + chunk.size()) > item.length) {
      *overflow = true;
      reply->abort();
      return;
    }
    file->write(chunk);
    driver_.downloadDataReceived(uint64_t(chunk.size()));
  });
  auto finished = qCoro(reply.data(), &QNetworkReply::finished);
  co_await std::move(finished);
  file->close();
  if (!reply) co_return makeError(std::string("The update download was interrupted"));
  reply->deleteLater();
  if (*overflow)
    co_return makeError("The update archive is longer than the " + std::to_string(item.length) +
                        " bytes the feed announced");
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError || status != 200)
    co_return makeError("The update could not be downloaded: " +
                        reply->errorString().toStdString());

  // Nothing is unpacked before the bytes are proven to be the announced, signed archive.
  const QString path = file->fileName();
  const QByteArray signature = item.signature, key = config_.publicKey;
  const uint64_t length = item.length;
  QFuture<ArchiveResult> verifying = inBackground<ArchiveResult>(
      [path, length, signature, key] { return verifyArchive(path, length, signature, key); });
  ArchiveResult verified = co_await std::move(verifying);
  if (!verified) co_return makeError(verified.error());
  co_return path;
}

QCoro::Task<Result<QString, std::string>> AppcastUpdater::extract(const QString& archivePath) {
  QPointer<AppcastUpdater> self(this);
  driver_.extractionStarted();
  const QString staged = workDirectory_ + QStringLiteral("/staged");
  QDir(staged).removeRecursively();
  if (!QDir().mkpath(staged))
    co_return makeError(std::string("The update could not be stored for installation"));
  QFuture<ArchiveResult> extracting = inBackground<ArchiveResult>([self, archivePath, staged] {
    return extractArchive(archivePath, staged, [self](double fraction) {
      QMetaObject::invokeMethod(
          self.data(),
          [self, fraction] {
            if (self) self->driver_.extractionProgress(fraction);
          },
          Qt::QueuedConnection);
    });
  });
  ArchiveResult extracted = co_await std::move(extracting);
  if (!extracted) co_return makeError(extracted.error());
  QFile::remove(archivePath);
  co_return staged;
}

void AppcastUpdater::install(const QString& stagedDirectory) {
  const ArchiveResult replaced = replaceDirectory(config_.installDirectory, stagedDirectory);
  if (!replaced) return fail(replaced.error());
  QDir(workDirectory_).removeRecursively();
  // Shared with the retry handler, which a driver may keep past this call.
  struct Relaunch {
    bool asked = false;
    bool started = false;
  };
  auto relaunch = std::make_shared<Relaunch>();
  const QString program = QDir(config_.installDirectory).absoluteFilePath(config_.relaunchProgram);
  driver_.installing(
      false, [relaunch, program, issue = config_.relaunch, arguments = config_.relaunchArguments] {
        // Terminating this copy means starting the new one and quitting; done at most once.
        if (relaunch->asked) return;
        relaunch->asked = true;
        relaunch->started = issue(program, arguments);
      });
  const bool relaunched = relaunch->started;
  busy_ = false;
  driver_.installedAndRelaunched(relaunched, [] {});
}

std::unique_ptr<Updater> createUpdater(UpdaterConfig config, UpdaterUserDriver& driver) {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeUpdater>();
  return std::make_unique<AppcastUpdater>(std::move(config), driver);
}

}  // namespace zendra::platform
