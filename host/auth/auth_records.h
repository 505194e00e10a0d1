// Value records of the account session: identity, session snapshot, token pair, HTTP outcome
// and the subsystem's single error type.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "toolkit/encodable_value.h"
#include "toolkit/result.h"

namespace zendra::host {

// The signed-in account's identity, as the account service sends it.
struct AuthUser {
  std::string id;
  std::string email;

  bool operator==(const AuthUser&) const = default;
};

// What the App is told about the session after every account operation.
struct AuthSessionSnapshot {
  bool isAuthenticated = false;
  std::optional<AuthUser> user;  // may be absent even when authenticated

  // {"authenticated": bool} plus "user": {"id", "email"} only when a user is known.
  toolkit::EncodableMap toMap() const;

  bool operator==(const AuthSessionSnapshot&) const = default;
};

// One successful reply of the login, register or refresh endpoint. Both tokens are non-empty.
struct AuthTokenPair {
  std::optional<AuthUser> user;  // only when the reply carried a complete user object
  std::string accessToken;
  std::string refreshToken;
  int64_t expiresIn = 0;  // stated lifetime; required in the reply, unused afterwards

  bool operator==(const AuthTokenPair&) const = default;
};

// The outcome of one account-service request that reached the server: any status is a reply.
struct AuthHTTPResponse {
  int64_t statusCode = 0;
  QByteArray body;
};

// The single error of the account session. Payload cases carry a text (possibly empty) that
// becomes the message when non-empty; the channel code depends on the case only.
class AuthSessionError {
 public:
  // Declaration order is part of the contract.
  enum class Case {
    InvalidRequest,
    Network,
    Server,
    Keychain,
    Unauthenticated,
    EmailAlreadyRegistered,
    InvalidCredentials,
    InvalidResponse,
  };

  static AuthSessionError invalidRequest(std::string detail = {});
  static AuthSessionError network(std::string detail = {});
  static AuthSessionError server(std::string detail = {});
  static AuthSessionError keychain(std::string detail = {});
  static AuthSessionError unauthenticated();
  static AuthSessionError emailAlreadyRegistered();
  static AuthSessionError invalidCredentials();
  static AuthSessionError invalidResponse();

  Case errorCase() const { return case_; }
  // The payload text; always empty for cases without payload.
  const std::string& payload() const { return payload_; }
  // The user-facing message: the payload when non-empty, else the case's fixed text.
  std::string message() const;
  // The snake_case code sent on the auth channel, e.g. "network_error".
  std::string channelCode() const;

  bool operator==(const AuthSessionError&) const = default;

 private:
  AuthSessionError(Case errorCase, std::string payload)
      : case_(errorCase), payload_(std::move(payload)) {}

  Case case_;
  std::string payload_;
};

// A request that produced no HTTP reply (no connection, timeout, cancellation, TLS failure,
// a body that could not be encoded). The description is shown to the user.
struct AuthTransportError {
  std::string localizedDescription;
};

// What the HTTP client hands back when a request did not produce a reply: either an error the
// subsystem already understands (a non-HTTP reply is `invalidResponse`) or a transport error.
using AuthHTTPFailure = std::variant<AuthSessionError, AuthTransportError>;
using AuthHTTPOutcome = Result<AuthHTTPResponse, AuthHTTPFailure>;

using AuthSnapshotResult = Result<AuthSessionSnapshot, AuthSessionError>;
using AuthTokenPairResult = Result<AuthTokenPair, AuthSessionError>;
// An access token, or nothing when signed out.
using AuthAccessTokenResult = Result<std::optional<std::string>, AuthSessionError>;

}  // namespace zendra::host
