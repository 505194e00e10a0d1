// Keychain on the Secret Service (libsecret over D-Bus), the desktop's password store.
#pragma once

#include <chrono>

#include "platform/keychain.h"

namespace zendra::platform {

// Items use the generic schema with the attributes "service" and "account", so the desktop's
// own tools (`secret-tool lookup service S account A`) see the same item. New items go into
// the default collection with the service as label. A Secret Service that cannot be reached
// answers kKeychainNotAvailable; any other failure kKeychainFailure.
//
// A locked collection makes the store ask the user to unlock it, and a store that is started
// on demand may never answer: each call gives up after `callLimit` (dismissing a prompt that is
// still open) and answers kKeychainFailure, so no caller waits forever.
class SecretServiceKeychain : public Keychain {
 public:
  static constexpr std::chrono::milliseconds kDefaultCallLimit{30000};

  explicit SecretServiceKeychain(std::chrono::milliseconds callLimit = kDefaultCallLimit)
      : callLimit_(callLimit) {}

  Result<KeychainBytes, KeychainStatus> copyPassword(const KeychainItem& item) override;
  KeychainStatus updatePassword(const KeychainItem& item, const KeychainBytes& secret) override;
  KeychainStatus addPassword(const KeychainItem& item, const KeychainBytes& secret) override;
  KeychainStatus deletePassword(const KeychainItem& item) override;

 private:
  std::chrono::milliseconds callLimit_;
};

}  // namespace zendra::platform
