// The host's side of the "zendra/auth" channel: argument checks, dispatch to the account
// session and replies on the GUI thread.
#pragma once

#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "host/auth/auth_session_coordinator.h"
#include "toolkit/method_channel.h"

namespace zendra::host {

inline constexpr const char* kAuthChannelName = "zendra/auth";

// The coordinator to serve a call with, created on first use; nullptr once its owner is gone.
using AuthCoordinatorProvider = std::function<AuthSessionCoordinator*()>;

// Answers one call of "zendra/auth" (GUI thread). Malformed arguments are answered at once with
// "bad_arguments"; a valid call runs on the coordinator without blocking the caller, and its
// reply (a snapshot map, an access token or null, or the AuthSessionError's code and message)
// comes later, on the GUI thread. Unknown methods get the not-implemented reply.
//
//   channel.setMethodCallHandler([provider](const MethodCall& call, MethodResult result) {
//     handleAuthMethodCall(call, std::move(result), provider);
//   });
void handleAuthMethodCall(const toolkit::MethodCall& call, toolkit::MethodResult result,
                          const AuthCoordinatorProvider& coordinator);

// {"baseUrl": an http or https URL with a host (scheme in any case)}; nothing otherwise.
std::optional<QUrl> authBaseURLArgument(const toolkit::EncodableValue& arguments);

struct EmailPassword {
  std::string email;
  std::string password;
};
// {"email": string, "password": string}, empty strings included; nothing otherwise.
std::optional<EmailPassword> emailPasswordArguments(const toolkit::EncodableValue& arguments);

// "forceRefresh" when it is a boolean in an argument map; false otherwise.
bool forceRefreshArgument(const toolkit::EncodableValue& arguments);

}  // namespace zendra::host
