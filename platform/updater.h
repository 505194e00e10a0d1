// Updater: the software-update framework. It checks an appcast feed, downloads, verifies and
// extracts an update, installs it over the installed directory and relaunches, reporting every
// step to a user driver that answers for the user.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/result.h"

namespace zendra::platform {

// The update an appcast item offers.
struct UpdateItem {
  std::string displayVersionString;  // "sparkle:shortVersionString", shown to the user
  std::string versionString;         // "sparkle:version", the build compared with ours
  bool informationOnly = false;      // an announcement without an archive to install
};

// How far the framework already is with the found update.
enum class UpdateItemStage { NotDownloaded, Downloaded, Installing };

// The user driver's answer to a found update or to the install question.
enum class UpdateChoice { Install, Dismiss };

// The user driver: one callback per role, all on the main thread. Replies and
// acknowledgements may be called at once or (the install question) much later, at most once.
class UpdaterUserDriver {
 public:
  virtual ~UpdaterUserDriver() = default;
  using Reply = std::function<void(UpdateChoice)>;
  using Acknowledgement = std::function<void()>;

  // Whether to check automatically and to send a system profile.
  virtual void permissionRequested(std::function<void(bool automaticChecks, bool sendProfile)>) = 0;
  virtual void userCheckStarted(std::function<void()> cancellation) = 0;
  virtual void updateFound(const UpdateItem& item, UpdateItemStage stage, Reply reply) = 0;
  virtual void releaseNotesAvailable(const QByteArray& notes) = 0;
  virtual void releaseNotesFailed(const std::string& error) = 0;
  virtual void noUpdateFound(const std::string& error, Acknowledgement acknowledgement) = 0;
  virtual void updaterError(const std::string& error, Acknowledgement acknowledgement) = 0;
  virtual void downloadStarted(std::function<void()> cancellation) = 0;
  virtual void expectedDownloadSize(uint64_t bytes) = 0;
  virtual void downloadDataReceived(uint64_t bytes) = 0;
  virtual void extractionStarted() = 0;
  virtual void extractionProgress(double fraction) = 0;
  // The update is staged; `reply` with Install installs and relaunches.
  virtual void readyToInstall(Reply reply) = 0;
  virtual void installing(bool applicationTerminated, std::function<void()> retryTerminating) = 0;
  virtual void installedAndRelaunched(bool relaunched, Acknowledgement acknowledgement) = 0;
  virtual void updateInFocus() = 0;
  virtual void dismissInstallation() = 0;
};

// Where updates come from and go to.
struct UpdaterConfig {
  QString feedUrl;           // empty: no feed, checks find nothing
  QByteArray publicKey;      // ed25519 public key (32 bytes) that signs every archive
  QString currentVersion;    // our build ("sparkle:version" of the running copy)
  QString installDirectory;  // replaced as a whole by an update
  // Issues the relaunch (program and arguments) and ends this process; answers whether the
  // new process was started.
  std::function<bool(const QString& program, const QStringList& arguments)> relaunch;
  QString relaunchProgram;  // relative to installDirectory
  QStringList relaunchArguments;
  int timeoutMs = 60000;  // deadline of the feed request and of each download stall
  // Automatic background checks: the first this long after start, then at this interval.
  int firstAutomaticCheckMs = 60 * 1000;
  int automaticCheckIntervalMs = 24 * 60 * 60 * 1000;
};

class Updater {
 public:
  virtual ~Updater() = default;
  // Starts the framework; an error (its localized description) leaves it unusable.
  virtual Result<Unit, std::string> start() = 0;
  // False while a check, download or installation is under way.
  virtual bool canCheckForUpdates() const = 0;
  // A check the user asked for (reports "nothing found"), or a background one (silent unless
  // an update is found).
  virtual void checkForUpdates() = 0;
  virtual void checkForUpdatesInBackground() = 0;
};

// The appcast updater for `driver` (not owned; it must outlive the updater), or the fake for
// Backend::Fake.
std::unique_ptr<Updater> createUpdater(UpdaterConfig config, UpdaterUserDriver& driver);

}  // namespace zendra::platform
