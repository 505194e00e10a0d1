// NativeAppConfiguration: hands the App's service base URL to the host at start-up.
#pragma once

#include <QCoroTask>

#include "toolkit/binary_messenger.h"
#include "toolkit/method_channel.h"
#include "ui/lookup/api_config.h"

namespace zendra::ui {

// Sends "configureBaseUrl" on "zendra/auth". Each engine calls configure once.
//
//   co_await NativeAppConfiguration(*context->messenger).configure(ApiConfig::fromEnvironment());
class NativeAppConfiguration {
 public:
  explicit NativeAppConfiguration(toolkit::BinaryMessenger& messenger);

  // Invokes "configureBaseUrl" with {"baseUrl": the base URL as text}; completes when the host
  // answers. Errors are not caught: a channel error throws ChannelException, a host without
  // the method MissingChannelMethod.
  QCoro::Task<void> configure(ApiConfig config);

 private:
  toolkit::MethodChannel channel_;
};

}  // namespace zendra::ui
