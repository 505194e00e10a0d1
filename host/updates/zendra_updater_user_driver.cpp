// ZendraUpdaterUserDriver: the framework's callbacks as update states.
#include "host/updates/zendra_updater_user_driver.h"

#include <algorithm>

#include "host/updates/updater_coordinator.h"

namespace zendra::host::updates {

using platform::UpdateChoice;

ZendraUpdaterUserDriver::ZendraUpdaterUserDriver(UpdaterCoordinator* coordinator)
    : coordinator_(coordinator) {}

namespace {

// Stage `s` with the coordinator's current version and build.
void setStage(UpdaterCoordinator* c, UpdaterStage s, std::optional<double> progress = {}) {
  // With the coordinator gone, the stage change is dropped, and callers still give their replies
  // afterwards.
  if (c) c->setState(c->state().keepingVersion(s, progress));
}

}  // namespace

void ZendraUpdaterUserDriver::permissionRequested(std::function<void(bool, bool)> reply) {
  // Automatic checks on, system profile off.
  if (reply) reply(true, false);
}

void ZendraUpdaterUserDriver::userCheckStarted(std::function<void()>) {
  // The cancellation callback is not kept. The stage becomes `checking` with the previous version
  // and build.
  setStage(coordinator_, UpdaterStage::checking);
}

void ZendraUpdaterUserDriver::updateFound(const platform::UpdateItem& item,
                                          platform::UpdateItemStage stage, Reply reply) {
  // An information-only release is dismissed at once, and the state returns to `idle` without
  // taking the item's versions.
  if (item.informationOnly) {
    setStage(coordinator_, UpdaterStage::idle);
    if (reply) reply(UpdateChoice::Dismiss);
    return;
  }
  // An update already staged for installation: the reply is stored, not answered, so it waits for
  // installAndRelaunch(). The state takes the item's display and build versions.
  if (stage == platform::UpdateItemStage::Installing) {
    pendingInstallReply_ = std::move(reply);
    if (coordinator_)
      coordinator_->setState(UpdaterState{UpdaterStage::readyToInstall, item.displayVersionString,
                                          item.versionString, std::nullopt, std::nullopt,
                                          std::nullopt});
    return;
  }
  // Any other update is accepted at once with Install. The state is published first, so later
  // download and extraction stages keep these versions through keepingVersion.
  if (coordinator_)
    coordinator_->setState(UpdaterState{UpdaterStage::updateAvailable, item.displayVersionString,
                                        item.versionString, std::nullopt, std::nullopt,
                                        std::nullopt});
  if (reply) reply(UpdateChoice::Install);
}

void ZendraUpdaterUserDriver::releaseNotesAvailable(const QByteArray&) {}

void ZendraUpdaterUserDriver::releaseNotesFailed(const std::string&) {}

void ZendraUpdaterUserDriver::noUpdateFound(const std::string&, Acknowledgement acknowledgement) {
  setStage(coordinator_, UpdaterStage::upToDate);
  if (acknowledgement) acknowledgement();
}

void ZendraUpdaterUserDriver::updaterError(const std::string& error,
                                           Acknowledgement acknowledgement) {
  // An error drops any stored install reply, so installAndRelaunch() then reports that no update
  // is pending.
  pendingInstallReply_.reset();
  if (coordinator_) coordinator_->setError("updater_error", error);
  if (acknowledgement) acknowledgement();
}

void ZendraUpdaterUserDriver::downloadStarted(std::function<void()>) {
  // Both counters restart for each download, and progress starts at 0.
  expectedContentLength_ = 0;
  receivedContentLength_ = 0;
  setStage(coordinator_, UpdaterStage::downloading, 0.0);
}

void ZendraUpdaterUserDriver::expectedDownloadSize(uint64_t bytes) {
  // Adds to the announced size rather than replacing it.
  expectedContentLength_ += bytes;
}

void ZendraUpdaterUserDriver::downloadDataReceived(uint64_t bytes) {
  receivedContentLength_ += bytes;
  std::optional<double> progress;
  // Without an announced size, progress is absent. Example: with 200 bytes expected, receiving 50
  // and then 150 gives 0.25 and then 1.0. Bytes beyond the announced size are capped at 1.
  if (expectedContentLength_ > 0)
    progress = std::min(1.0, double(receivedContentLength_) / double(expectedContentLength_));
  setStage(coordinator_, UpdaterStage::downloading, progress);
}

void ZendraUpdaterUserDriver::extractionStarted() {
  setStage(coordinator_, UpdaterStage::extracting, 0.0);
}

void ZendraUpdaterUserDriver::extractionProgress(double fraction) {
  // The fraction is published as given, without clamping.
  setStage(coordinator_, UpdaterStage::extracting, fraction);
}

void ZendraUpdaterUserDriver::readyToInstall(Reply reply) {
  // Replaces any earlier stored reply. The stage becomes readyToInstall, keeping the versions
  // published by updateFound.
  pendingInstallReply_ = std::move(reply);
  setStage(coordinator_, UpdaterStage::readyToInstall);
}

void ZendraUpdaterUserDriver::installing(bool applicationTerminated,
                                         std::function<void()> retryTerminating) {
  setStage(coordinator_, UpdaterStage::installing);
  // When the application has not terminated yet, retryTerminating is called right away.
  if (!applicationTerminated && retryTerminating) retryTerminating();
}

void ZendraUpdaterUserDriver::installedAndRelaunched(bool, Acknowledgement acknowledgement) {
  if (acknowledgement) acknowledgement();
}

void ZendraUpdaterUserDriver::updateInFocus() {
  if (coordinator_ && coordinator_->onUpdateInFocus) coordinator_->onUpdateInFocus();
}

void ZendraUpdaterUserDriver::dismissInstallation() {
  pendingInstallReply_.reset();
  if (!coordinator_) return;
  const UpdaterStage stage = coordinator_->state().stage;
  // `installing` and `upToDate` are left as they are; any other stage returns to `idle`.
  if (stage != UpdaterStage::installing && stage != UpdaterStage::upToDate)
    setStage(coordinator_, UpdaterStage::idle);
}

ZendraUpdaterUserDriver::Reply ZendraUpdaterUserDriver::takePendingInstallReply() {
  // Resetting after the move is what makes hasPendingInstallReply() false; a moved-from function
  // alone would leave the optional engaged.
  Reply reply = std::move(*pendingInstallReply_);
  pendingInstallReply_.reset();
  return reply;
}

}  // namespace zendra::host::updates
