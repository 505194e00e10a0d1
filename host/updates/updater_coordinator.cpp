// UpdaterCoordinator: the update state, its publication and the updater channels.
#include "host/updates/updater_coordinator.h"

#include <QPointer>
#include <chrono>

#include "host/updates/zendra_updater_user_driver.h"

namespace zendra::host::updates {

using toolkit::EncodableMap;
using toolkit::EncodableValue;

namespace {
// How long `upToDate` stays published before the timer set in scheduleUpToDateResetIfNeeded
// returns the state to `idle`.
constexpr std::chrono::seconds kUpToDateDuration{6};
}  // namespace

UpdaterCoordinator::UpdaterCoordinator(platform::Timers& timers, BundleVersions bundle,
                                       UpdaterFactory factory)
    : timers_(timers), bundle_(std::move(bundle)), factory_(std::move(factory)) {}

UpdaterCoordinator::~UpdaterCoordinator() {
  // The channels go first so that no call reaches a half-destroyed coordinator. When the main
  // engine (and its messenger) ended first, as it does at exit, there is nothing to unregister
  // from and the channels must not touch it.
  if (messenger_) {
    // Clearing the stream handler before the channel is destroyed keeps the channel from calling
    // onCancel on a coordinator that is partly destroyed.
    if (eventChannel_) eventChannel_->setStreamHandler(nullptr);
    methodChannel_.reset();
    eventChannel_.reset();
  } else {
    (void)methodChannel_.release();
    (void)eventChannel_.release();
  }
  // The framework may still hold driver callbacks; it goes before the driver.
  updater_.reset();
  userDriver_.reset();
}

void UpdaterCoordinator::start() {
  // After a successful start updater_ is set and this returns at once. A failed start leaves
  // updater_ null, so a repeated call tries again with a new driver.
  if (updater_) return;
  if (bundle_.path.contains(QLatin1String("/AppTranslocation/"))) {
    setState(UpdaterState{UpdaterStage::unsupported, std::nullopt, std::nullopt, std::nullopt,
                          "translocated", std::nullopt});
    return;
  }
  // The driver must exist before the factory runs, because the factory takes it by reference. It
  // is kept even when no updater results.
  userDriver_ = std::make_unique<ZendraUpdaterUserDriver>(this);
  std::unique_ptr<platform::Updater> updater = factory_ ? factory_(*userDriver_) : nullptr;
  if (!updater) {
    setState(UpdaterState{UpdaterStage::error, std::nullopt, std::nullopt, std::nullopt,
                          "updater_start_failed", "The updater is unavailable"});
    return;
  }
  // The updater is adopted only when start() succeeds. Otherwise it is destroyed on return, and
  // the result's error text becomes errorMessage.
  const auto started = updater->start();
  if (!started) {
    setState(UpdaterState{UpdaterStage::error, std::nullopt, std::nullopt, std::nullopt,
                          "updater_start_failed", started.error()});
    return;
  }
  updater_ = std::move(updater);
}

void UpdaterCoordinator::attachChannels(toolkit::BinaryMessenger& messenger) {
  messenger_ = &messenger;
  methodChannel_ = std::make_unique<toolkit::MethodChannel>(messenger, "zendra/updater");
  QPointer<UpdaterCoordinator> weak(this);
  methodChannel_->setMethodCallHandler(
      [weak](const toolkit::MethodCall& call, toolkit::MethodResult result) {
        // Once the coordinator is gone the call is ignored (answered "not implemented").
        if (weak) weak->handleMethodCall(call, std::move(result));
      });
  eventChannel_ = std::make_unique<toolkit::EventChannel>(messenger, "zendra/updater_events");
  // The coordinator itself serves the event stream: onListen and onCancel install and drop the
  // sink that setState publishes to.
  eventChannel_->setStreamHandler(this);
}

void UpdaterCoordinator::handleMethodCall(const toolkit::MethodCall& call,
                                          toolkit::MethodResult result) {
  if (call.method == "getCurrentVersion") {
    // Missing versions are sent as empty strings, so both keys are always present.
    result.success(EncodableMap{{"version", bundle_.shortVersion.value_or("")},
                                {"build", bundle_.build.value_or("")}});
  } else if (call.method == "getState") {
    result.success(state_.toMap());
  } else if (call.method == "checkForUpdates") {
    // Absent, not a Boolean, or no map at all: user-initiated.
    bool userInitiated = true;
    if (const EncodableValue* flag = call.arguments.find("userInitiated"))
      if (const bool* b = flag->getIf<bool>()) userInitiated = *b;
    // Without an updater (never started, translocated or failed to start) the call still succeeds
    // and does nothing. A user-initiated check is silently skipped while canCheckForUpdates() is
    // false; background checks are not gated by it.
    if (updater_) {
      if (!userInitiated)
        updater_->checkForUpdatesInBackground();
      else if (updater_->canCheckForUpdates())
        updater_->checkForUpdates();
    }
    result.success();
  } else if (call.method == "installAndRelaunch") {
    // Fails only when no reply is stored by the driver, and the caller gets a `no_pending_update`
    // error.
    if (installAndRelaunch())
      result.success();
    else
      result.error("no_pending_update", "No update is staged for installation.");
  } else {
    result.notImplemented();
  }
}

bool UpdaterCoordinator::installAndRelaunch() {
  // Only a reply stored by updateFound (installing stage) or readyToInstall can be answered here.
  // The reply is taken out, so a second call returns false.
  if (!userDriver_ || !userDriver_->hasPendingInstallReply()) return false;
  platform::UpdaterUserDriver::Reply reply = userDriver_->takePendingInstallReply();
  // `installing` is published before the reply is invoked, so listeners see the stage before the
  // framework receives the choice.
  setState(state_.keepingVersion(UpdaterStage::installing));
  reply(platform::UpdateChoice::Install);
  return true;
}

void UpdaterCoordinator::setError(const std::string& code, const std::string& message) {
  // keepingVersion drops progress and any earlier error fields; only the new code and message are
  // filled in.
  UpdaterState next = state_.keepingVersion(UpdaterStage::error);
  next.errorCode = code;
  next.errorMessage = message;
  setState(std::move(next));
}

void UpdaterCoordinator::setState(UpdaterState state) {
  state_ = std::move(state);
  if (eventSink_) eventSink_->success(state_.toMap());
  if (onStateChanged) onStateChanged(state_);
  scheduleUpToDateResetIfNeeded();
}

void UpdaterCoordinator::scheduleUpToDateResetIfNeeded() {
  // The previous timer handle is released on every state change. The callback's own stage check
  // below covers a reset that still fires after the state moved on.
  upToDateResetTimer_.reset();
  if (state_.stage != UpdaterStage::upToDate) return;
  QPointer<UpdaterCoordinator> weak(this);
  // The callback captures a QPointer, so it does nothing once the coordinator is destroyed.
  upToDateResetTimer_ = timers_.start(kUpToDateDuration, false, [weak] {
    if (!weak) return;
    // The timer is running this callback: keep it alive until the next one fires.
    weak->firedTimer_ = std::move(weak->upToDateResetTimer_);
    // If another state was set meanwhile, that state stands. Otherwise the state returns to
    // `idle`, keeping version and build but dropping progress and error fields.
    if (weak->state_.stage != UpdaterStage::upToDate) return;
    weak->setState(UpdaterState{UpdaterStage::idle, weak->state_.version, weak->state_.build,
                                std::nullopt, std::nullopt, std::nullopt});
  });
}

void UpdaterCoordinator::checkForUpdatesIfPossible() {
  if (updater_ && updater_->canCheckForUpdates()) updater_->checkForUpdates();
}

std::optional<toolkit::MethodError> UpdaterCoordinator::onListen(
    const EncodableValue&, std::unique_ptr<toolkit::EventSink> events) {
  // A new listener replaces any earlier sink and is sent the current state at once, so a UI that
  // subscribes late still starts from the right stage.
  eventSink_ = std::move(events);
  eventSink_->success(state_.toMap());
  return std::nullopt;
}

std::optional<toolkit::MethodError> UpdaterCoordinator::onCancel(const EncodableValue&) {
  // After a cancel, setState publishes only through onStateChanged until the next listen.
  eventSink_.reset();
  return std::nullopt;
}

}  // namespace zendra::host::updates
