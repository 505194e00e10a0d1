// Tells the host over `zendra/main_window` whether a main-window text field has the focus.
#include "ui/main_window/native_main_window_text_input_focus_reporter.h"

namespace zendra::ui {

NativeMainWindowTextInputFocusReporter::NativeMainWindowTextInputFocusReporter(
    toolkit::BinaryMessenger& messenger)
    : channel_(messenger, "zendra/main_window") {}

QCoro::Task<Result<Unit, std::string>> NativeMainWindowTextInputFocusReporter::setTextInputFocused(
    bool focused) {
  const toolkit::EncodableValue arguments(toolkit::EncodableMap{{"focused", focused}});
  const toolkit::MethodResponse response = co_await channel_.call("setTextInputFocused", arguments);
  if (response.isNotImplemented())
    co_return makeError(std::string("setTextInputFocused is not implemented"));
  if (response.isError()) {
    const toolkit::MethodError& error = response.methodError();
    co_return makeError(error.code + ": " + error.message);
  }
  co_return Unit{};
}

}  // namespace zendra::ui
