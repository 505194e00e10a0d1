// Keychain: generic-password items keyed by (service, account) in the user's secret store,
// with the desktop keychain's status codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/result.h"

namespace zendra::platform {

// Status codes of keychain calls. Success is 0; every failure is a negative code.
using KeychainStatus = int32_t;
inline constexpr KeychainStatus kKeychainSuccess = 0;
inline constexpr KeychainStatus kKeychainItemNotFound = -25300;
inline constexpr KeychainStatus kKeychainDuplicateItem = -25299;
inline constexpr KeychainStatus kKeychainNotAvailable = -25291;  // no secret store reachable
inline constexpr KeychainStatus kKeychainFailure = -25293;       // any other failure

// The identity of one generic-password item.
struct KeychainItem {
  std::string service;
  std::string account;
};

using KeychainBytes = std::vector<uint8_t>;

// Every call blocks until the secret store answers, which can take long (an unlock prompt, a
// store that is starting): call them off the GUI thread. Calls are thread-safe.
class Keychain {
 public:
  virtual ~Keychain() = default;
  // The item's secret bytes, or kKeychainItemNotFound, or another failure.
  virtual Result<KeychainBytes, KeychainStatus> copyPassword(const KeychainItem& item) = 0;
  // Replaces the secret of an existing item; kKeychainItemNotFound when there is none.
  virtual KeychainStatus updatePassword(const KeychainItem& item, const KeychainBytes& secret) = 0;
  // Creates the item; kKeychainDuplicateItem when it exists already.
  virtual KeychainStatus addPassword(const KeychainItem& item, const KeychainBytes& secret) = 0;
  // Removes the item; kKeychainItemNotFound when there is none.
  virtual KeychainStatus deletePassword(const KeychainItem& item) = 0;
};

// The Secret Service keychain, or the in-memory fake for Backend::Fake.
std::unique_ptr<Keychain> createKeychain();

}  // namespace zendra::platform
