// The App side of `zendra/updater` and `zendra/updater_events`.
#include "ui/main_window/native_updater_service.h"

#include <QDebug>

#include "ui/lookup/channel_exception.h"
#include "ui/lookup/record_fields.h"

namespace zendra::ui {

namespace {

// The message used when the host's error carries an empty message, and for every reply of the
// wrong shape, so the caller always has text to show.
const char* const kDefaultMessage = "Update failed.";

}  // namespace

NativeUpdaterService::NativeUpdaterService(toolkit::BinaryMessenger& messenger)
    : methods_(messenger, "zendra/updater"), events_(messenger, "zendra/updater_events") {}

// This is the shared path of all three method calls. `method` and `arguments` are taken by value,
// so the coroutine frame holds its own copies across the suspension.
QCoro::Task<toolkit::EncodableValue> NativeUpdaterService::invoke(
    std::string method, toolkit::EncodableValue arguments) {
  // Nothing of `this` is touched after the wait: the service may be gone by then.
  const toolkit::MethodResponse response = co_await methods_.call(method, arguments);
  try {
    // successValueOf reports an error reply as a ChannelException, which is rethrown below as an
    // UpdaterException. Anything else it throws passes through untouched.
    co_return successValueOf(response, "zendra/updater", method);
  } catch (const ChannelException& error) {
    // The host's error code is kept as it is; only an empty message is replaced.
    throw UpdaterException(error.code(),
                           error.message().empty() ? kDefaultMessage : error.message());
  }
}

QCoro::Task<AppVersionInfo> NativeUpdaterService::getCurrentVersion() {
  const toolkit::EncodableValue reply = co_await invoke("getCurrentVersion");
  // A null reply means the version is unknown, so it yields an empty version rather than an error.
  if (reply.isNull()) co_return AppVersionInfo{};
  const auto* map = reply.getIf<toolkit::EncodableMap>();
  // Any reply that is neither null nor a map, such as a bare string, is reported as
  // invalid_response.
  if (!map) throw UpdaterException("invalid_response", kDefaultMessage);
  try {
    fields::optionalText(*map, "build");  // must be text or null; not kept
    co_return AppVersionInfo{fields::text(*map, "version")};
  } catch (const RecordTypeError&) {
    // Reached when `version` or `build` holds something other than text.
    throw UpdaterException("invalid_response", kDefaultMessage);
  }
}

QCoro::Task<> NativeUpdaterService::checkForUpdates() {
  const toolkit::EncodableValue arguments(toolkit::EncodableMap{{"userInitiated", true}});
  co_await invoke("checkForUpdates", arguments);
}

QCoro::Task<> NativeUpdaterService::installAndRelaunch() {
  co_await invoke("installAndRelaunch");
}

toolkit::EventSubscription NativeUpdaterService::listenStates(
    std::function<void(const UpdaterState&)> onState) {
  return events_.listen(
      {},
      [onState = std::move(onState)](const toolkit::EncodableValue& event) {
        const auto* map = event.getIf<toolkit::EncodableMap>();
        // A non-map event returns here without a log line; only a map that fails to parse is
        // logged below.
        if (!map) return;
        UpdaterState state;
        try {
          // The map is parsed into a local first, so `onState` is never called with a half-read
          // state.
          state = UpdaterState::fromMap(*map);
        } catch (const RecordTypeError& error) {
          qInfo().noquote() << "Zendra updater event dropped:" << error.what();
          return;
        }
        onState(state);
      },
      [](const toolkit::MethodError& error) {
        // An error event is logged with its code only; no state is sent to `onState`.
        qInfo().noquote() << "Zendra updater events error:" << QString::fromStdString(error.code);
      });
}

}  // namespace zendra::ui
