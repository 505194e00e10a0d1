// Tells the host over `zendra/main_window` whether a main-window text field has the focus.
#pragma once

#include <QCoroTask>
#include <string>

#include "toolkit/binary_messenger.h"
#include "toolkit/method_channel.h"

namespace zendra::ui {

// Sends "setTextInputFocused" with {"focused": bool}; the host suspends the lookup trigger
// while a field has the focus. The messenger must outlive the reporter.
class NativeMainWindowTextInputFocusReporter {
 public:
  explicit NativeMainWindowTextInputFocusReporter(toolkit::BinaryMessenger& messenger);

  // Completes when the host answers. Throws ChannelException for an error reply and
  // MissingChannelMethod when the host does not implement it.
  QCoro::Task<void> setTextInputFocused(bool focused);

 private:
  toolkit::MethodChannel channel_;
};

}  // namespace zendra::ui
