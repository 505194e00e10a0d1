// The update state, its publication over `zendra/updater_events`, the `zendra/updater` channel
// and the user driver's callbacks, driven by hand on a recording framework.
#include "host/updates/updater_coordinator.h"

#include <gtest/gtest.h>

#include "host/updates/zendra_updater_user_driver.h"
#include "platform/fake/timers_fake.h"
#include "platform/fake/updater_fake.h"
#include "tests/support/coro.h"
#include "toolkit/binary_messenger.h"

namespace zendra::host::updates {
namespace {

using platform::UpdateChoice;
using platform::UpdateItem;
using platform::UpdateItemStage;
using toolkit::EncodableMap;
using toolkit::EncodableValue;
using toolkit::MethodResponse;
using namespace std::chrono_literals;

// The coordinator runs on fake timers and is joined to an in-process messenger link. The host side
// carries the coordinator's channels, and the tests act as the client through the app side.
class UpdaterCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override { makeCoordinator("/opt/zendra/bin", "1.4.0", "14"); }

  // Rebuilds the coordinator. The old one is destroyed and framework_ cleared first, because
  // framework_ pointed at the old coordinator's fake.
  void makeCoordinator(QString path, std::optional<std::string> shortVersion,
                       std::optional<std::string> build) {
    coordinator_.reset();
    framework_ = nullptr;
    coordinator_ = std::make_unique<UpdaterCoordinator>(
        timers_, BundleVersions{std::move(path), std::move(shortVersion), std::move(build)},
        [this](platform::UpdaterUserDriver&) {
          // Counts how often start asked for a framework, so tests can show the factory runs once
          // per coordinator and never for an unsupported copy.
          ++factoryCalls_;
          auto fake = std::make_unique<platform::FakeUpdater>();
          framework_ = fake.get();
          // A non-empty startError_ makes the fake fail its start, which the coordinator turns
          // into an error state.
          if (!startError_.empty()) fake->setStartError(startError_);
          return fake;
        });
    // Channels are attached on every rebuild, so call and listen always reach the newest
    // coordinator.
    coordinator_->attachChannels(link_.host());
  }

  // Listens on the event channel; every event's stage name goes to stages_.
  void listen() {
    // The EventChannel itself is local, but the returned subscription is kept in subscription_, so
    // events keep arriving after this function returns.
    toolkit::EventChannel events(link_.app(), "zendra/updater_events");
    subscription_ = events.listen({}, [this](const EncodableValue& e) {
      // Each event is kept whole in events_ for field checks, and its stage name goes to stages_
      // for order checks.
      events_.push_back(*e.getIf<EncodableMap>());
      stages_.push_back(*e.find("stage")->getIf<std::string>());
    });
    // Spinning lets the current-state event sent on subscription arrive before the test continues.
    zendra::testing::spin(20ms);
  }

  // Invokes a method on zendra/updater as the app would and waits. A missing reply fails the wait
  // and returns notImplemented.
  MethodResponse call(const std::string& method, EncodableValue args = {}) {
    toolkit::MethodChannel channel(link_.app(), "zendra/updater");
    std::optional<MethodResponse> response;
    channel.invokeMethod(method, args, [&](const MethodResponse& r) { response = r; });
    EXPECT_TRUE(zendra::testing::waitUntil([&] { return response.has_value(); }));
    return response.value_or(MethodResponse::notImplemented());
  }

  ZendraUpdaterUserDriver& driver() { return *coordinator_->userDriver(); }
  // Returns the stages seen so far and empties the list, so each check sees only events since the
  // last take.
  std::vector<std::string> takeStages() { return std::exchange(stages_, {}); }

  platform::FakeTimers timers_;
  toolkit::MessengerLink link_;
  std::unique_ptr<UpdaterCoordinator> coordinator_;
  platform::FakeUpdater* framework_ = nullptr;
  int factoryCalls_ = 0;
  std::string startError_;
  toolkit::EventSubscription subscription_;
  std::vector<EncodableMap> events_;
  std::vector<std::string> stages_;
};

// toMap always writes stage but writes the other keys only for fields that are set, so a default
// state maps to stage idle alone.
TEST(UpdaterState, MapHoldsOnlyPresentFields) {
  UpdaterState downloading{UpdaterStage::downloading, "2.0", std::nullopt, 0.5, {}, {}};
  EXPECT_EQ(downloading.toMap(),
            (EncodableMap{{"stage", "downloading"}, {"progress", 0.5}, {"version", "2.0"}}));
  EXPECT_EQ(UpdaterState{}.toMap(), (EncodableMap{{"stage", "idle"}}));
  UpdaterState failed{UpdaterStage::error, "2.0", "20", std::nullopt, "updater_error", "boom"};
  EXPECT_EQ(failed.toMap(), (EncodableMap{{"stage", "error"},
                                          {"version", "2.0"},
                                          {"build", "20"},
                                          {"errorCode", "updater_error"},
                                          {"errorMessage", "boom"}}));
}

TEST_F(UpdaterCoordinatorTest, ListeningSendsTheCurrentStateAtOnce) {
  listen();
  EXPECT_EQ(takeStages(), std::vector<std::string>{"idle"});
}

// upToDate holds for exactly 6000 ms: at 5999 ms it is still upToDate, and one more millisecond
// returns it to idle. The spin lets that last event through.
TEST_F(UpdaterCoordinatorTest, UserCheckWithNothingNewReturnsToIdleAfterSixSeconds) {
  coordinator_->start();
  listen();
  driver().userCheckStarted([] {});
  bool acknowledged = false;
  driver().noUpdateFound("nothing", [&] { acknowledged = true; });
  EXPECT_TRUE(acknowledged);
  timers_.advance(5999ms);
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::upToDate);
  timers_.advance(1ms);
  zendra::testing::spin(20ms);
  // Trace: idle from subscribing, checking from userCheckStarted, upToDate from noUpdateFound,
  // then idle from the timer.
  EXPECT_EQ(takeStages(), (std::vector<std::string>{"idle", "checking", "upToDate", "idle"}));
}

TEST_F(UpdaterCoordinatorTest, UpdateFoundDownloadedExtractedInstalledOnRequest) {
  coordinator_->start();
  listen();
  driver().userCheckStarted([] {});
  std::optional<UpdateChoice> found;
  driver().updateFound(UpdateItem{"2.0.0", "20", false}, UpdateItemStage::NotDownloaded,
                       [&](UpdateChoice c) { found = c; });
  // A found update that is not information-only is answered with Install at once, which starts the
  // download.
  EXPECT_EQ(found, UpdateChoice::Install);  // downloads start without asking
  driver().downloadStarted([] {});
  // Announcing the size publishes nothing. The three downloading events come from downloadStarted
  // and the two receipts: progress 0, then 250/1000 = 0.25, then 500/1000 = 0.5.
  driver().expectedDownloadSize(1000);
  driver().downloadDataReceived(250);
  driver().downloadDataReceived(250);
  driver().extractionStarted();
  // extractionStarted publishes events_[6], and this call publishes events_[7] with progress 0.5.
  driver().extractionProgress(0.5);
  std::optional<UpdateChoice> install;
  driver().readyToInstall([&](UpdateChoice c) { install = c; });
  // readyToInstall holds its reply instead of answering.
  EXPECT_FALSE(install.has_value());  // held until the user asks
  EXPECT_EQ(coordinator_->state(),
            (UpdaterState{UpdaterStage::readyToInstall, "2.0.0", "20", {}, {}, {}}));

  // installAndRelaunch answers the held reply with Install and moves to installing, publishing
  // events_[9]. The reply is used up, so the second call finds nothing staged.
  EXPECT_TRUE(call("installAndRelaunch").isSuccess());
  EXPECT_EQ(install, UpdateChoice::Install);
  const MethodResponse second = call("installAndRelaunch");
  ASSERT_TRUE(second.isError());
  EXPECT_EQ(second.methodError().code, "no_pending_update");
  EXPECT_EQ(second.methodError().message, "No update is staged for installation.");

  // installing from the driver publishes a second installing event. events_[9] carries the version
  // but no progress.
  driver().installing(false, [] {});
  zendra::testing::spin(20ms);
  EXPECT_EQ(takeStages(),
            (std::vector<std::string>{"idle", "checking", "updateAvailable", "downloading",
                                      "downloading", "downloading", "extracting", "extracting",
                                      "readyToInstall", "installing", "installing"}));
  // Progress: 0 at the start, then 250 / 1000 and 500 / 1000.
  EXPECT_EQ(events_[3].at("progress"), EncodableValue(0.0));
  EXPECT_EQ(events_[4].at("progress"), EncodableValue(0.25));
  EXPECT_EQ(events_[5].at("progress"), EncodableValue(0.5));
  EXPECT_EQ(events_[7].at("progress"), EncodableValue(0.5));
  EXPECT_EQ(events_[9].at("version"), EncodableValue("2.0.0"));
  EXPECT_EQ(events_[9].count("progress"), 0u);
}

// Progress exists only once an expected size is known. Announced sizes add up, downloadStarted
// resets both counts, and the ratio is capped.
TEST_F(UpdaterCoordinatorTest, DownloadProgressRules) {
  coordinator_->start();
  driver().downloadStarted([] {});
  driver().downloadDataReceived(300);
  EXPECT_FALSE(coordinator_->state().progress.has_value());  // no size announced

  driver().downloadStarted([] {});  // resets both counters
  driver().expectedDownloadSize(600);
  driver().expectedDownloadSize(400);  // adds up to 1000
  driver().downloadDataReceived(250);
  EXPECT_EQ(coordinator_->state().progress, 0.25);
  // 250 + 950 = 1200 bytes against 1000 expected would be 1.2, so progress is held at 1.0 and the
  // stage stays downloading.
  driver().downloadDataReceived(950);  // 1200 of 1000
  EXPECT_EQ(coordinator_->state().progress, 1.0);
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::downloading);
}

// When the framework reports the item already installing, there is no download: the state goes
// straight to readyToInstall and the reply waits for installAndRelaunch.
TEST_F(UpdaterCoordinatorTest, FoundWhileAlreadyInstallingIsReadyAtOnce) {
  coordinator_->start();
  std::optional<UpdateChoice> reply;
  driver().updateFound(UpdateItem{"3.1", "31", false}, UpdateItemStage::Installing,
                       [&](UpdateChoice c) { reply = c; });
  EXPECT_FALSE(reply.has_value());
  EXPECT_EQ(coordinator_->state(),
            (UpdaterState{UpdaterStage::readyToInstall, "3.1", "31", {}, {}, {}}));
  EXPECT_TRUE(coordinator_->installAndRelaunch());
  EXPECT_EQ(reply, UpdateChoice::Install);
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::installing);
}

// An information-only item is dismissed at once. The stage returns to idle but keeps the previous
// version and build, not the found item's.
TEST_F(UpdaterCoordinatorTest, InformationOnlyUpdateIsDismissedAndIdle) {
  coordinator_->start();
  coordinator_->setState(UpdaterState{UpdaterStage::checking, "1.0", "10", {}, {}, {}});
  std::optional<UpdateChoice> reply;
  driver().updateFound(UpdateItem{"9.9", "99", true}, UpdateItemStage::NotDownloaded,
                       [&](UpdateChoice c) { reply = c; });
  EXPECT_EQ(reply, UpdateChoice::Dismiss);
  // The found item's versions are not shown.
  EXPECT_EQ(coordinator_->state(), (UpdaterState{UpdaterStage::idle, "1.0", "10", {}, {}, {}}));
}

// An error stores code updater_error with the driver's message and drops the held install reply,
// so installAndRelaunch fails afterwards.
TEST_F(UpdaterCoordinatorTest, ErrorDropsTheStagedUpdateAndDismissalReturnsToIdle) {
  coordinator_->start();
  driver().readyToInstall([](UpdateChoice) {});
  bool acknowledged = false;
  driver().updaterError("The feed is unreachable", [&] { acknowledged = true; });
  EXPECT_TRUE(acknowledged);
  EXPECT_EQ(coordinator_->state().errorCode, "updater_error");
  EXPECT_EQ(coordinator_->state().errorMessage, "The feed is unreachable");
  EXPECT_FALSE(coordinator_->installAndRelaunch());
  // Dismissing from the error state clears the error fields and returns to idle.
  driver().dismissInstallation();
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::idle);
  EXPECT_FALSE(coordinator_->state().errorCode.has_value());
}

// Dismissal leaves upToDate and installing alone. From readyToInstall it returns to idle and
// discards the held reply.
TEST_F(UpdaterCoordinatorTest, DismissalKeepsUpToDateAndInstalling) {
  coordinator_->start();
  driver().noUpdateFound("", [] {});
  driver().dismissInstallation();
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::upToDate);
  timers_.advance(6s);  // the return to idle still happens
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::idle);

  driver().readyToInstall([](UpdateChoice) {});
  driver().dismissInstallation();
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::idle);
  EXPECT_FALSE(coordinator_->installAndRelaunch());  // the dismissal dropped the reply

  driver().readyToInstall([](UpdateChoice) {});
  ASSERT_TRUE(coordinator_->installAndRelaunch());
  driver().dismissInstallation();
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::installing);
}

// Any setState cancels a pending upToDate timer, and re-entering upToDate restarts the six
// seconds. After 4 s plus 4 s it still holds; 2 s later, 6 s after the second entry, it is idle
// with version and build kept.
TEST_F(UpdaterCoordinatorTest, UpToDateTimerIsCancelledOrRestartedByNewStates) {
  coordinator_->setState(UpdaterState{UpdaterStage::upToDate, "1.0", "10", {}, {}, {}});
  timers_.advance(3s);
  coordinator_->setState(UpdaterState{UpdaterStage::checking, "1.0", "10", {}, {}, {}});
  timers_.advance(10s);
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::checking);

  coordinator_->setState(UpdaterState{UpdaterStage::upToDate, "1.0", "10", {}, {}, {}});
  timers_.advance(4s);
  coordinator_->setState(UpdaterState{UpdaterStage::upToDate, "1.0", "10", {}, {}, {}});
  timers_.advance(4s);  // 8 s after the first, 4 s after the second
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::upToDate);
  timers_.advance(2s);
  EXPECT_EQ(coordinator_->state(), (UpdaterState{UpdaterStage::idle, "1.0", "10", {}, {}, {}}));
}

// installing with the application terminated does not call the retry callback; without termination
// it calls it once. updateInFocus forwards to onUpdateInFocus, and a permission request is
// answered with automatic checks on and the profile off.
TEST_F(UpdaterCoordinatorTest, InstallingWithTheApplicationTerminatedDoesNotRetry) {
  coordinator_->start();
  int retries = 0;
  driver().installing(true, [&] { ++retries; });
  EXPECT_EQ(retries, 0);
  driver().installing(false, [&] { ++retries; });
  EXPECT_EQ(retries, 1);
  int focus = 0;
  coordinator_->onUpdateInFocus = [&] { ++focus; };
  driver().updateInFocus();
  EXPECT_EQ(focus, 1);
  bool answered = false;
  driver().permissionRequested(
      [&](bool automatic, bool profile) { answered = automatic && !profile; });
  EXPECT_TRUE(answered);
}

// No arguments and a non-boolean userInitiated both count as user checks; only a boolean false
// makes a background check. When the framework cannot check, a user check still succeeds but does
// nothing.
TEST_F(UpdaterCoordinatorTest, CheckForUpdatesArgumentsChooseTheKindOfCheck) {
  coordinator_->start();
  ASSERT_NE(framework_, nullptr);
  EXPECT_EQ(framework_->starts(), 1);
  EXPECT_TRUE(call("checkForUpdates").isSuccess());
  EXPECT_TRUE(call("checkForUpdates", EncodableMap{{"userInitiated", "no"}}).isSuccess());
  EXPECT_EQ(framework_->userChecks(), 2);
  EXPECT_TRUE(call("checkForUpdates", EncodableMap{{"userInitiated", false}}).isSuccess());
  EXPECT_EQ(framework_->backgroundChecks(), 1);
  framework_->setCanCheck(false);
  EXPECT_TRUE(call("checkForUpdates", EncodableMap{{"userInitiated", true}}).isSuccess());
  EXPECT_EQ(framework_->userChecks(), 2);
  EXPECT_TRUE(call("somethingElse").isNotImplemented());
  // A second start neither calls the factory again nor starts the framework again.
  coordinator_->start();  // already started: nothing
  EXPECT_EQ(factoryCalls_, 1);
}

TEST_F(UpdaterCoordinatorTest, TranslocatedCopyIsUnsupportedAndNeverStarts) {
  // A path under AppTranslocation makes start publish unsupported with errorCode translocated,
  // without calling the factory.
  makeCoordinator("/private/var/folders/x/AppTranslocation/ABC/d/Zendra.app", "1.0", "1");
  listen();
  coordinator_->start();
  EXPECT_EQ(factoryCalls_, 0);
  EXPECT_EQ(coordinator_->state(),
            (UpdaterState{UpdaterStage::unsupported, {}, {}, {}, "translocated", {}}));
  // A check still succeeds over the channel but does nothing, and install reports
  // no_pending_update.
  EXPECT_TRUE(call("checkForUpdates").isSuccess());  // nothing happens
  EXPECT_EQ(call("installAndRelaunch").methodError().code, "no_pending_update");
  EXPECT_EQ(takeStages(), (std::vector<std::string>{"idle", "unsupported"}));
}

// If the framework fails to start, updater() stays null and the state becomes error, with code
// updater_start_failed and the failure text as message.
TEST_F(UpdaterCoordinatorTest, FailedStartIsAnErrorState) {
  startError_ = "The feed address is not valid";
  makeCoordinator("/opt/zendra/bin", "1.0", "1");
  coordinator_->start();
  EXPECT_EQ(coordinator_->updater(), nullptr);
  EXPECT_EQ(coordinator_->state(), (UpdaterState{UpdaterStage::error,
                                                 {},
                                                 {},
                                                 {},
                                                 "updater_start_failed",
                                                 "The feed address is not valid"}));
}

// getCurrentVersion reports a missing key as an empty string rather than leaving it out.
TEST_F(UpdaterCoordinatorTest, CurrentVersionWithMissingKeysIsEmpty) {
  EXPECT_EQ(call("getCurrentVersion").value(),
            EncodableValue(EncodableMap{{"version", "1.4.0"}, {"build", "14"}}));
  makeCoordinator("/opt/zendra/bin", "1.4.0", std::nullopt);
  EXPECT_EQ(call("getCurrentVersion").value(),
            EncodableValue(EncodableMap{{"version", "1.4.0"}, {"build", ""}}));
  EXPECT_EQ(call("getState").value(), EncodableValue(EncodableMap{{"stage", "idle"}}));
}

// Each state change reaches both the event sink and onStateChanged, even when it equals the
// current state.
TEST_F(UpdaterCoordinatorTest, StateChangesReachTheSinkThenTheMenuCallback) {
  listen();
  std::vector<std::string> order;
  coordinator_->onStateChanged = [&](const UpdaterState& s) {
    order.push_back(stageName(s.stage));
  };
  coordinator_->setError("updater_error", "x");
  coordinator_->setError("updater_error", "x");  // equal states publish too
  zendra::testing::spin(20ms);
  EXPECT_EQ(order, (std::vector<std::string>{"error", "error"}));
  EXPECT_EQ(takeStages(), (std::vector<std::string>{"idle", "error", "error"}));
  // Once the subscription is cancelled, later states no longer reach this listener.
  subscription_.cancel();
  zendra::testing::spin(20ms);
  coordinator_->setState(UpdaterState{});
  zendra::testing::spin(20ms);
  EXPECT_TRUE(takeStages().empty());
}

}  // namespace
}  // namespace zendra::host::updates
