// NativeAuthService: the App's side of the "zendra/auth" channel (tokens and the session).
#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <string>

#include "toolkit/binary_messenger.h"
#include "toolkit/encodable_value.h"
#include "toolkit/method_channel.h"
#include "ui/lookup/coded_exception.h"

namespace zendra::ui {

// The signed-in user as the host reports it.
struct AuthUser {
  std::string email;  // empty when missing

  // Reads `email` (text) and validates `id` (text or null); throws RecordTypeError otherwise.
  static AuthUser fromMap(const toolkit::EncodableMap& map);
  bool operator==(const AuthUser&) const = default;
};

// A session snapshot: {"authenticated", "user": {"id", "email"}}.
struct AuthSession {
  bool authenticated = false;
  std::optional<AuthUser> user;

  static AuthSession signedOut() { return {}; }
  // `authenticated` only for the boolean true; `user` only when its value is a map.
  static AuthSession fromMap(const toolkit::EncodableMap& map);
  bool operator==(const AuthSession&) const = default;
};

// A failed account operation, built from the host's channel error.
// Printed form (what()): "AuthException(" + code + ", " + message + ")".
class AuthException : public CodedException {
 public:
  AuthException(std::string code, std::string message)
      : CodedException("AuthException", std::move(code), std::move(message)) {}
};

// Calls the host's account operations. One per engine; the messenger must outlive it.
// Every operation turns a channel error into AuthException (message "Authentication failed."
// when the host gave none); other failures (a host without the channel) pass through.
//
//   NativeAuthService auth(*context->messenger);
//   AuthSession session = co_await auth.login(email, password);
class NativeAuthService {
 public:
  explicit NativeAuthService(toolkit::BinaryMessenger& messenger);

  // The host's access token, or none when it has none (a reply that is not text counts as
  // none). `forceRefresh` asks the host to refresh it first.
  QCoro::Task<std::optional<std::string>> getAccessToken(bool forceRefresh);

  QCoro::Task<AuthSession> restoreSession();
  QCoro::Task<AuthSession> login(std::string email, std::string password);
  // The account service's "register" operation ("register" is reserved in C++).
  QCoro::Task<AuthSession> registerAccount(std::string email, std::string password);
  QCoro::Task<AuthSession> logout();

 private:
  // Null reply: signed out; map reply: AuthSession::fromMap; any other reply: AuthException
  // "invalid_response".
  QCoro::Task<AuthSession> invokeSession(std::string method, toolkit::EncodableValue arguments);
  // The success value of one call, or AuthException.
  QCoro::Task<toolkit::EncodableValue> invoke(std::string method,
                                              toolkit::EncodableValue arguments);

  toolkit::MethodChannel channel_;
};

}  // namespace zendra::ui
