// AppDelegate's share of the account session: "zendra/auth" on each engine, all leading to one
// coordinator that is created on first use.
#include "host/auth/auth_channel.h"
#include "host/shell/app_delegate.h"

namespace zendra::host {

void AppDelegate::configureAuthChannel(toolkit::BinaryMessenger& messenger) {
  auto channel = std::make_unique<toolkit::MethodChannel>(messenger, kAuthChannelName);
  const QPointer<AppDelegate> self(this);
  channel->setMethodCallHandler(
      [self](const toolkit::MethodCall& call, toolkit::MethodResult result) {
        handleAuthMethodCall(call, std::move(result), [self]() -> AuthSessionCoordinator* {
          return self ? &self->authSessionCoordinator() : nullptr;
        });
      });
  authChannels.push_back(std::move(channel));
}

AuthSessionCoordinator& AppDelegate::authSessionCoordinator() {
  if (!authSessionCoordinator_) authSessionCoordinator_ = AuthSessionCoordinator::createDefault();
  return *authSessionCoordinator_;
}

}  // namespace zendra::host
