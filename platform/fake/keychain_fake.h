// In-memory keychain for tests and headless runs, with settable failures and a gate that holds
// calls to stand for a keychain waiting on an unlock prompt.
#pragma once

#include <QThread>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/keychain.h"

namespace zendra::platform {

class FakeKeychain : public Keychain {
 public:
  enum class Operation { Copy, Update, Add, Delete };

  // One call as the keychain saw it.
  struct Call {
    Operation operation;
    KeychainItem item;
    QThread* thread;  // the thread that made the call
  };

  Result<KeychainBytes, KeychainStatus> copyPassword(const KeychainItem& item) override;
  KeychainStatus updatePassword(const KeychainItem& item, const KeychainBytes& secret) override;
  KeychainStatus addPassword(const KeychainItem& item, const KeychainBytes& secret) override;
  KeychainStatus deletePassword(const KeychainItem& item) override;

  // Test control. Every call of `operation` fails with `status` (nothing: calls work again).
  void setFailure(Operation operation, std::optional<KeychainStatus> status);
  // Every call fails with `status` (nothing: calls work again).
  void setFailureForAll(std::optional<KeychainStatus> status);
  // While held, calls wait inside the keychain until released.
  void hold();
  void release();
  // Stores a secret directly, bypassing failures and the gate.
  void put(const KeychainItem& item, KeychainBytes secret);

  std::optional<KeychainBytes> secret(const KeychainItem& item) const;
  std::size_t itemCount() const;
  std::vector<Call> calls() const;
  // How many calls are waiting at the gate now.
  int waiting() const;

 private:
  using Key = std::pair<std::string, std::string>;
  // Records the call, waits at the gate, answers the set failure (or nothing).
  std::optional<KeychainStatus> enter(std::unique_lock<std::mutex>& lock, Operation operation,
                                      const KeychainItem& item);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::map<Key, KeychainBytes> items_;
  std::map<Operation, KeychainStatus> failures_;
  std::vector<Call> calls_;
  bool held_ = false;
  int waiting_ = 0;
};

}  // namespace zendra::platform
