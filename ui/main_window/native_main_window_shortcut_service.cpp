// The App side of the lookup-shortcut methods of `zendra/main_window`.
#include "ui/main_window/native_main_window_shortcut_service.h"

#include "ui/lookup/channel_exception.h"
#include "ui/lookup/record_fields.h"

namespace zendra::ui {

namespace {

// This message is used when the host's error carries an empty message or when the reply cannot be
// read as a binding.
const char* const kDefaultMessage = "Shortcut update failed.";

}  // namespace

NativeMainWindowShortcutService::NativeMainWindowShortcutService(
    toolkit::BinaryMessenger& messenger)
    : channel_(messenger, "zendra/main_window") {}

QCoro::Task<ShortcutBinding> NativeMainWindowShortcutService::getShortcutBinding() {
  return invokeBinding("getShortcutBinding");
}

QCoro::Task<ShortcutBinding> NativeMainWindowShortcutService::recordShortcut() {
  return invokeBinding("recordShortcut");
}

// `method` is taken by value, so the coroutine frame owns a copy of it that lives across the
// suspension, even after the caller's string is gone.
QCoro::Task<ShortcutBinding> NativeMainWindowShortcutService::invokeBinding(std::string method) {
  // Nothing of `this` is touched after the wait: the service may be gone by then.
  const toolkit::EncodableValue arguments(toolkit::EncodableMap{{"actionId", "lookupTrigger"}});
  const toolkit::MethodResponse response = co_await channel_.call(method, arguments);
  toolkit::EncodableValue value;
  try {
    value = successValueOf(response, "zendra/main_window", method);
  } catch (const ChannelException& error) {
    // A cancelled recording gets its own exception type, so callers can tell it apart from a
    // failure that carries a code and a message.
    if (error.code() == "cancelled") throw ShortcutRecordingCancelled();
    throw ShortcutException(error.code(),
                            error.message().empty() ? kDefaultMessage : error.message());
  }
  // A null reply means the host holds no binding, and the default binding is returned.
  if (value.isNull()) co_return ShortcutBinding::defaultBinding();
  const auto* map = value.getIf<toolkit::EncodableMap>();
  if (!map) throw ShortcutException("invalid_response", kDefaultMessage);
  try {
    co_return ShortcutBinding::fromMap(*map);
  } catch (const RecordTypeError&) {
    throw ShortcutException("invalid_response", kDefaultMessage);
  }
}

}  // namespace zendra::ui
