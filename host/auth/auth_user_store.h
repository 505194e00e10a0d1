// User-identity storage: the AuthUserStoring contract and its settings implementation.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/auth/auth_records.h"
#include "platform/settings.h"

namespace zendra::host {

// Keeps the signed-in user's id and email. Synchronous; never fails.
class AuthUserStoring {
 public:
  virtual ~AuthUserStoring() = default;
  // The stored user; nothing unless both id and email are stored as non-empty strings.
  virtual std::optional<AuthUser> readUser(const std::string& service) = 0;
  virtual void saveUser(const AuthUser& user, const std::string& service) = 0;
  virtual void deleteUser(const std::string& service) = 0;
};

// The user under the keys `<service>.user.id` and `<service>.user.email` of the user defaults
// (platform::Settings). The settings object is used only from the thread that calls the store.
class UserDefaultsAuthUserStore : public AuthUserStoring {
 public:
  explicit UserDefaultsAuthUserStore(std::unique_ptr<platform::Settings> defaults);

  std::optional<AuthUser> readUser(const std::string& service) override;
  void saveUser(const AuthUser& user, const std::string& service) override;
  void deleteUser(const std::string& service) override;

  static std::string idKey(const std::string& service) { return service + ".user.id"; }
  static std::string emailKey(const std::string& service) { return service + ".user.email"; }

 private:
  std::unique_ptr<platform::Settings> defaults_;
};

}  // namespace zendra::host
