// NativeAuthService: account operations and access tokens over "zendra/auth".
#include "ui/lookup/native_auth_service.h"

#include "ui/lookup/channel_exception.h"
#include "ui/lookup/record_fields.h"

namespace zendra::ui {

using toolkit::EncodableMap;
using toolkit::EncodableValue;

namespace {
// One channel name serves the method channel and the diagnostics passed to successValueOf.
constexpr const char* kChannel = "zendra/auth";
// Used when the host's error has an empty message and for replies that cannot be read.
constexpr const char* kDefaultMessage = "Authentication failed.";
}  // namespace

AuthUser AuthUser::fromMap(const EncodableMap& map) {
  // id is validated (text or null) and dropped; email is empty when missing or null.
  fields::optionalText(map, "id");
  return {fields::text(map, "email")};
}

AuthSession AuthSession::fromMap(const EncodableMap& map) {
  AuthSession session;
  const EncodableValue* authenticated = fields::find(map, "authenticated");
  // Only the boolean true counts as signed in: a missing key, the text "true" or the number 1 all
  // give false.
  session.authenticated =
      authenticated && authenticated->is<bool>() && *authenticated->getIf<bool>();
  // A user value that is not a map is ignored, leaving user empty.
  if (const EncodableValue* user = fields::find(map, "user"))
    if (const auto* userMap = user->getIf<EncodableMap>())
      session.user = AuthUser::fromMap(*userMap);
  return session;
}

NativeAuthService::NativeAuthService(toolkit::BinaryMessenger& messenger)
    : channel_(messenger, kChannel) {}

QCoro::Task<EncodableValue> NativeAuthService::invoke(std::string method,
                                                      EncodableValue arguments) {
  toolkit::MethodResponse response = co_await channel_.call(method, arguments);
  // A channel error keeps the host's code, so callers can branch on it; only the message is
  // defaulted.
  if (response.isError()) {
    const toolkit::MethodError& error = response.methodError();
    throw AuthException(error.code, error.message.empty() ? kDefaultMessage : error.message);
  }
  // Outcomes other than a channel error are left to successValueOf.
  co_return successValueOf(response, kChannel, method);
}

QCoro::Task<std::optional<std::string>> NativeAuthService::getAccessToken(bool forceRefresh) {
  // Arguments are built before the co_await: GCC 12 mis-compiles string literals inside
  // braced initialisers of an awaited expression.
  EncodableValue arguments = EncodableMap{{"forceRefresh", forceRefresh}};
  EncodableValue reply = co_await invoke(std::string("getAccessToken"), std::move(arguments));
  // A null or non-text reply gives none instead of throwing.
  if (const auto* token = reply.getIf<std::string>()) co_return *token;
  co_return std::nullopt;
}

QCoro::Task<AuthSession> NativeAuthService::invokeSession(std::string method,
                                                          EncodableValue arguments) {
  EncodableValue reply = co_await invoke(method, std::move(arguments));
  // A null reply means signed out without further reading.
  if (reply.isNull()) co_return AuthSession::signedOut();
  const auto* map = reply.getIf<EncodableMap>();
  if (map == nullptr) throw AuthException("invalid_response", kDefaultMessage);
  // Conversion to AuthException keeps callers to one exception type for an unreadable reply.
  try {
    co_return AuthSession::fromMap(*map);
  } catch (const RecordTypeError&) {
    // A user map with a wrongly typed field is as unreadable as a reply of the wrong kind.
    throw AuthException("invalid_response", kDefaultMessage);
  }
}

QCoro::Task<AuthSession> NativeAuthService::restoreSession() {
  // restoreSession and logout send empty arguments; every session method shares invokeSession's
  // reply handling.
  return invokeSession("restoreSession", {});
}

QCoro::Task<AuthSession> NativeAuthService::login(std::string email, std::string password) {
  return invokeSession(
      "login", EncodableMap{{"email", std::move(email)}, {"password", std::move(password)}});
}

QCoro::Task<AuthSession> NativeAuthService::registerAccount(std::string email,
                                                            std::string password) {
  // The host's method is "register", not the C++ name.
  return invokeSession(
      "register", EncodableMap{{"email", std::move(email)}, {"password", std::move(password)}});
}

QCoro::Task<AuthSession> NativeAuthService::logout() {
  return invokeSession("logout", {});
}

}  // namespace zendra::ui
