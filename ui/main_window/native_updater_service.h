// The App side of `zendra/updater` and `zendra/updater_events`.
#pragma once

#include <QCoroTask>
#include <functional>
#include <string>

#include "toolkit/binary_messenger.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "ui/main_window/updater_state.h"

namespace zendra::ui {

// Asks the host for the running version, a user-initiated update check and the install of a
// staged update, and follows the host's update state. Every call throws UpdaterException for a
// channel error (with "Update failed." when the host gave no message) and for a reply of the
// wrong shape (code "invalid_response"); a host without the method throws MissingChannelMethod.
// The messenger must outlive the service and its subscriptions; calls in flight may outlive
// the service.
class NativeUpdaterService {
 public:
  explicit NativeUpdaterService(toolkit::BinaryMessenger& messenger);

  // "getCurrentVersion": the reply map's version; a null reply is an empty version.
  QCoro::Task<AppVersionInfo> getCurrentVersion();
  // "checkForUpdates" with {"userInitiated": true}.
  QCoro::Task<> checkForUpdates();
  // "installAndRelaunch": hands the staged update to the host, which quits and relaunches.
  QCoro::Task<> installAndRelaunch();

  // Listens to the host's update states; `onState` gets each event that is a map. Other values,
  // maps that are not states (a text key holding a number) and error events are dropped with
  // a log line. Destroying the subscription stops listening.
  toolkit::EventSubscription listenStates(std::function<void(const UpdaterState&)> onState);

 private:
  QCoro::Task<toolkit::EncodableValue> invoke(std::string method,
                                              toolkit::EncodableValue arguments = {});

  toolkit::MethodChannel methods_;
  toolkit::EventChannel events_;
};

}  // namespace zendra::ui
