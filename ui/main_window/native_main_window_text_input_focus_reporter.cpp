// Tells the host over `zendra/main_window` whether a main-window text field has the focus.
#include "ui/main_window/native_main_window_text_input_focus_reporter.h"

#include "ui/lookup/channel_exception.h"

namespace zendra::ui {

NativeMainWindowTextInputFocusReporter::NativeMainWindowTextInputFocusReporter(
    toolkit::BinaryMessenger& messenger)
    : channel_(messenger, "zendra/main_window") {}

QCoro::Task<void> NativeMainWindowTextInputFocusReporter::setTextInputFocused(bool focused) {
  const toolkit::EncodableValue arguments(toolkit::EncodableMap{{"focused", focused}});
  const toolkit::MethodResponse response = co_await channel_.call("setTextInputFocused", arguments);
  successValueOf(response, "zendra/main_window", "setTextInputFocused");
}

}  // namespace zendra::ui
