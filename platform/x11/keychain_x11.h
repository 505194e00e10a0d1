// Keychain on the Secret Service (libsecret over D-Bus), the desktop's password store.
#pragma once

#include "platform/keychain.h"

namespace zendra::platform {

// Items use the generic schema with the attributes "service" and "account", so the desktop's
// own tools (`secret-tool lookup service S account A`) see the same item. New items go into
// the default collection with the service as label. A Secret Service that cannot be reached
// answers kKeychainNotAvailable; any other failure kKeychainFailure.
class SecretServiceKeychain : public Keychain {
 public:
  Result<KeychainBytes, KeychainStatus> copyPassword(const KeychainItem& item) override;
  KeychainStatus updatePassword(const KeychainItem& item, const KeychainBytes& secret) override;
  KeychainStatus addPassword(const KeychainItem& item, const KeychainBytes& secret) override;
  KeychainStatus deletePassword(const KeychainItem& item) override;
};

}  // namespace zendra::platform
