// ZendraUpdaterUserDriver: answers the update framework for the user and turns its callbacks
// into update states; only the install-and-relaunch of a staged update waits for the user.
#pragma once

#include <QPointer>
#include <cstdint>
#include <optional>

#include "platform/updater.h"

namespace zendra::host::updates {

class UpdaterCoordinator;

// Shows nothing. Every callback runs on the main thread; when the coordinator is gone, state
// changes are skipped but replies and acknowledgements are still given.
class ZendraUpdaterUserDriver : public platform::UpdaterUserDriver {
 public:
  explicit ZendraUpdaterUserDriver(UpdaterCoordinator* coordinator);

  void permissionRequested(std::function<void(bool, bool)> reply) override;
  void userCheckStarted(std::function<void()> cancellation) override;
  void updateFound(const platform::UpdateItem& item, platform::UpdateItemStage stage,
                   Reply reply) override;
  void releaseNotesAvailable(const QByteArray& notes) override;
  void releaseNotesFailed(const std::string& error) override;
  void noUpdateFound(const std::string& error, Acknowledgement acknowledgement) override;
  void updaterError(const std::string& error, Acknowledgement acknowledgement) override;
  void downloadStarted(std::function<void()> cancellation) override;
  void expectedDownloadSize(uint64_t bytes) override;
  void downloadDataReceived(uint64_t bytes) override;
  void extractionStarted() override;
  void extractionProgress(double fraction) override;
  void readyToInstall(Reply reply) override;
  void installing(bool applicationTerminated, std::function<void()> retryTerminating) override;
  void installedAndRelaunched(bool relaunched, Acknowledgement acknowledgement) override;
  void updateInFocus() override;
  void dismissInstallation() override;

  bool hasPendingInstallReply() const { return pendingInstallReply_.has_value(); }
  // The stored install question, taken out (it is used once). Call only when one is pending.
  Reply takePendingInstallReply();
  uint64_t expectedContentLength() const { return expectedContentLength_; }
  uint64_t receivedContentLength() const { return receivedContentLength_; }

 private:
  QPointer<UpdaterCoordinator> coordinator_;
  std::optional<Reply> pendingInstallReply_;  // used at most once
  uint64_t expectedContentLength_ = 0;        // bytes announced; 0 when not announced
  uint64_t receivedContentLength_ = 0;        // bytes received so far
};

}  // namespace zendra::host::updates
