// NativeAppConfiguration: "configureBaseUrl" on "zendra/auth".
#include "ui/lookup/native_app_configuration.h"

#include "ui/lookup/channel_exception.h"

namespace zendra::ui {

NativeAppConfiguration::NativeAppConfiguration(toolkit::BinaryMessenger& messenger)
    : channel_(messenger, "zendra/auth") {}

QCoro::Task<void> NativeAppConfiguration::configure(ApiConfig config) {
  // The base URL goes to the host as text under "baseUrl".
  toolkit::EncodableMap arguments{{"baseUrl", config.baseUrlText().toStdString()}};
  toolkit::MethodResponse response = co_await channel_.call("configureBaseUrl", arguments);
  // The success value is discarded; the call is here so an error reply raises instead of
  // completing quietly.
  successValueOf(response, "zendra/auth", "configureBaseUrl");
}

}  // namespace zendra::ui
