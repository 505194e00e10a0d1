// AccountStore: accounts and sessions in SQLite (argon2id password hashes, hashed opaque
// tokens, refresh-token rotation with reuse detection).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "service/credentials.h"
#include "toolkit/result.h"

namespace zendra::service {

struct Account {
  std::string id;
  std::string email;
};

// One successful register, login or refresh.
struct TokenPair {
  Account user;
  std::string accessToken;     // opaque, never stored in clear
  std::string refreshToken;    // opaque, single use: a refresh replaces it
  std::int64_t expiresIn = 0;  // seconds the access token stays valid
};

// Why an account operation failed; the HTTP layer maps the kind to a status code and sends
// `detail` as the reply's "detail" text.
enum class AuthFailure {
  invalidRequest,      // 400: malformed or unacceptable input
  invalidCredentials,  // 401: unknown account, wrong password, unusable refresh token
  emailTaken,          // 409: registration of an email that already has an account
  internal,            // 500: storage or hashing failed
};

struct AuthError {
  AuthFailure kind;
  std::string detail;
};

class AccountStore {
 public:
  struct Options {
    std::string path;  // the SQLite file; ":memory:" for a private in-memory database
    PasswordCost cost = PasswordCost::interactive();
    std::chrono::seconds accessLifetime{std::chrono::hours(1)};
    std::chrono::seconds refreshLifetime{std::chrono::hours(24 * 30)};
    // Seconds since the epoch; replaced by tests that need tokens to expire.
    std::function<std::int64_t()> now;
  };

  // Opens (creating when needed) the database at options.path and its tables. The folder
  // must exist. Fails with a message naming the file and SQLite's reason.
  static Result<std::unique_ptr<AccountStore>, std::string> open(Options options);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  // Creates an account and signs it in. invalidRequest for an unusable email or a password
  // outside 8..1024 bytes, emailTaken when the email (compared without case) exists.
  Result<TokenPair, AuthError> registerAccount(std::string_view email, std::string_view password);
  // Signs in. invalidCredentials for an unknown email or a wrong password (indistinguishable
  // to the caller, and taking the same time).
  Result<TokenPair, AuthError> login(std::string_view email, std::string_view password);
  // Exchanges a refresh token for a new pair; the old refresh token stops working. Presenting
  // an already exchanged token again revokes every token descended from the same sign-in.
  Result<TokenPair, AuthError> refresh(std::string_view refreshToken);
  // Revokes the sign-in the refresh token belongs to (its access tokens too). Unknown tokens
  // are ignored: signing out always succeeds.
  void logout(std::string_view refreshToken);
  // The account an access token belongs to while the token is valid.
  std::optional<Account> authenticate(std::string_view accessToken);

 private:
  struct State;
  explicit AccountStore(std::unique_ptr<State> state);
  Result<TokenPair, AuthError> issuePair(const Account& account, const std::string& family);
  std::unique_ptr<State> state_;
};

// The default database path: $XDG_DATA_HOME/zendra/accounts.sqlite, or
// ~/.local/share/zendra/accounts.sqlite; its folder is created (mode 0700).
std::string defaultDatabasePath();

}  // namespace zendra::service
