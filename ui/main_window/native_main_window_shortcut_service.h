// The App side of the lookup-shortcut methods of `zendra/main_window`.
#pragma once

#include <QCoroTask>
#include <string>

#include "toolkit/binary_messenger.h"
#include "toolkit/method_channel.h"
#include "ui/main_window/shortcut_binding.h"

namespace zendra::ui {

// Reads the lookup trigger binding from the host and asks the host to record a new one. Both
// calls carry {"actionId": "lookupTrigger"}. A null reply is the default binding; a channel
// error "cancelled" throws ShortcutRecordingCancelled; any other channel error or a reply that
// is not a binding map (code "invalid_response") throws ShortcutException, with "Shortcut
// update failed." when the host gave no message. A host without the method throws
// MissingChannelMethod. The messenger must outlive the service; calls in flight may outlive it.
//
//   ShortcutBinding binding = co_await service.getShortcutBinding();
class NativeMainWindowShortcutService {
 public:
  explicit NativeMainWindowShortcutService(toolkit::BinaryMessenger& messenger);

  // The binding in force.
  QCoro::Task<ShortcutBinding> getShortcutBinding();
  // Lets the host record the user's next key action; answers the saved binding when the
  // recording ends.
  QCoro::Task<ShortcutBinding> recordShortcut();

 private:
  QCoro::Task<ShortcutBinding> invokeBinding(std::string method);

  toolkit::MethodChannel channel_;
};

}  // namespace zendra::ui
