// Refresh-token storage in the user's keychain.
#include "host/auth/refresh_token_store.h"

#include <QUtf8StringView>

namespace zendra::host {

using platform::KeychainBytes;
using platform::KeychainItem;
using platform::kKeychainItemNotFound;
using platform::kKeychainSuccess;

KeychainRefreshTokenStore::KeychainRefreshTokenStore(std::shared_ptr<platform::Keychain> keychain)
    : keychain_(std::move(keychain)) {}

RefreshTokenStoreResult<std::optional<std::string>> KeychainRefreshTokenStore::readRefreshToken(
    const std::string& service, const std::string& account) {
  auto secret = keychain_->copyPassword(KeychainItem{service, account});
  if (!secret) {
    // A missing item is not a failure: it yields an empty optional, which callers read as no
    // stored session. Any other failing status comes back as a KeychainRefreshTokenStoreError
    // carrying that code.
    if (secret.error() == kKeychainItemNotFound) return std::optional<std::string>();
    return makeError(KeychainRefreshTokenStoreError{secret.error()});
  }
  std::string text(secret->begin(), secret->end());
  // Bytes that are not valid UTF-8 also read as no token rather than as an error, so a corrupt
  // item looks like an absent one.
  if (!QUtf8StringView(text).isValidUtf8()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(text));
}

RefreshTokenStoreResult<Unit> KeychainRefreshTokenStore::saveRefreshToken(
    const std::string& token, const std::string& service, const std::string& account) {
  const KeychainBytes bytes(token.begin(), token.end());
  const KeychainItem item{service, account};
  auto status = keychain_->updatePassword(item, bytes);
  // The item is updated first and added only when the update finds none, so an existing token is
  // replaced in place. A non-success status from either call becomes the error.
  if (status == kKeychainItemNotFound) status = keychain_->addPassword(item, bytes);
  if (status != kKeychainSuccess) return makeError(KeychainRefreshTokenStoreError{status});
  return Unit{};
}

RefreshTokenStoreResult<Unit> KeychainRefreshTokenStore::deleteRefreshToken(
    const std::string& service, const std::string& account) {
  const auto status = keychain_->deletePassword(KeychainItem{service, account});
  // A missing item counts as success, so deleting twice, or with nothing stored, still succeeds.
  if (status != kKeychainSuccess && status != kKeychainItemNotFound)
    return makeError(KeychainRefreshTokenStoreError{status});
  return Unit{};
}

}  // namespace zendra::host
