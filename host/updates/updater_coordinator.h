// UpdaterCoordinator: owns the update framework, its user driver and the update state; serves
// `zendra/updater` and `zendra/updater_events` and tells the menu item about every change.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/updates/updater_state.h"
#include "platform/timers.h"
#include "platform/updater.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

namespace zendra::host::updates {

class ZendraUpdaterUserDriver;

// The running copy as the updater sees it. A missing version is std::nullopt.
struct BundleVersions {
  QString path;                             // where the application runs from
  std::optional<std::string> shortVersion;  // "CFBundleShortVersionString"
  std::optional<std::string> build;         // "CFBundleVersion"
};

// Everything runs on the main thread. Lives for the whole process.
class UpdaterCoordinator : public QObject, public toolkit::StreamHandler {
 public:
  // Creates the framework's updater for the given user driver.
  using UpdaterFactory =
      std::function<std::unique_ptr<platform::Updater>(platform::UpdaterUserDriver& driver)>;

  UpdaterCoordinator(platform::Timers& timers, BundleVersions bundle, UpdaterFactory factory);
  ~UpdaterCoordinator() override;

  // Set by the application delegate: bring the main window forward; refresh the menu item.
  std::function<void()> onUpdateInFocus;
  std::function<void(const UpdaterState&)> onStateChanged;

  // Once, at launch: creates the user driver and starts the updater, or records why not
  // (`unsupported`/"translocated", `error`/"updater_start_failed"). Later calls do nothing.
  void start();
  // Creates both channels on the main-window engine's messenger (which must outlive them).
  void attachChannels(toolkit::BinaryMessenger& messenger);
  // Hands the staged update to the framework: false when none is staged.
  bool installAndRelaunch();
  // `error` with `code` and `message`, keeping version and build.
  void setError(const std::string& code, const std::string& message);
  // Replaces the state and publishes it: event sink, then onStateChanged, then the 6-second
  // return from `upToDate`. Every assignment publishes, equal or not.
  void setState(UpdaterState state);
  void scheduleUpToDateResetIfNeeded();
  // A user-initiated check when the framework allows one now; otherwise nothing.
  void checkForUpdatesIfPossible();

  const UpdaterState& state() const { return state_; }
  // The running application's short version, or "" when it has none.
  std::string currentShortVersion() const { return bundle_.shortVersion.value_or(""); }
  platform::Updater* updater() const { return updater_.get(); }
  ZendraUpdaterUserDriver* userDriver() const { return userDriver_.get(); }

  // StreamHandler of `zendra/updater_events`.
  std::optional<toolkit::MethodError> onListen(const toolkit::EncodableValue& arguments,
                                               std::unique_ptr<toolkit::EventSink> events) override;
  std::optional<toolkit::MethodError> onCancel(const toolkit::EncodableValue& arguments) override;

 private:
  void handleMethodCall(const toolkit::MethodCall& call, toolkit::MethodResult result);

  platform::Timers& timers_;
  BundleVersions bundle_;
  UpdaterFactory factory_;
  std::unique_ptr<ZendraUpdaterUserDriver> userDriver_;  // created by start()
  std::unique_ptr<platform::Updater> updater_;           // only after a successful start
  QPointer<toolkit::BinaryMessenger> messenger_;         // the main engine's; may die before us
  std::unique_ptr<toolkit::MethodChannel> methodChannel_;
  std::unique_ptr<toolkit::EventChannel> eventChannel_;
  std::unique_ptr<toolkit::EventSink> eventSink_;        // present while the UI listens
  std::unique_ptr<platform::Timer> upToDateResetTimer_;  // pending return to `idle`
  std::unique_ptr<platform::Timer> firedTimer_;          // the last one that fired
  UpdaterState state_;
};

}  // namespace zendra::host::updates
