// Refresh-token storage: the RefreshTokenStoring contract and its keychain implementation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/keychain.h"
#include "toolkit/result.h"

namespace zendra::host {

// The failure of a keychain call: the keychain's status code.
struct KeychainRefreshTokenStoreError {
  int32_t status = 0;
  // "status(<code>)", e.g. "status(-25291)"; shown as the message of a keychain error.
  std::string description() const { return "status(" + std::to_string(status) + ")"; }

  bool operator==(const KeychainRefreshTokenStoreError&) const = default;
};

template <class T>
using RefreshTokenStoreResult = Result<T, KeychainRefreshTokenStoreError>;

// Keeps the refresh token. All calls are synchronous and may block; the account session calls
// them only from its own executor, never from the GUI thread.
class RefreshTokenStoring {
 public:
  virtual ~RefreshTokenStoring() = default;
  // The stored token; nothing when absent or not valid UTF-8. May return an empty string.
  virtual RefreshTokenStoreResult<std::optional<std::string>> readRefreshToken(
      const std::string& service, const std::string& account) = 0;
  // Replaces the stored token, or stores it when there is none.
  virtual RefreshTokenStoreResult<Unit> saveRefreshToken(const std::string& token,
                                                         const std::string& service,
                                                         const std::string& account) = 0;
  // Removes the stored token; succeeds when there is none.
  virtual RefreshTokenStoreResult<Unit> deleteRefreshToken(const std::string& service,
                                                           const std::string& account) = 0;
};

// The refresh token as a generic-password item (service, account) in the user's keychain,
// which on this desktop is the Secret Service (platform::Keychain).
class KeychainRefreshTokenStore : public RefreshTokenStoring {
 public:
  explicit KeychainRefreshTokenStore(std::shared_ptr<platform::Keychain> keychain);

  RefreshTokenStoreResult<std::optional<std::string>> readRefreshToken(
      const std::string& service, const std::string& account) override;
  RefreshTokenStoreResult<Unit> saveRefreshToken(const std::string& token,
                                                 const std::string& service,
                                                 const std::string& account) override;
  RefreshTokenStoreResult<Unit> deleteRefreshToken(const std::string& service,
                                                   const std::string& account) override;

 private:
  std::shared_ptr<platform::Keychain> keychain_;
};

}  // namespace zendra::host
