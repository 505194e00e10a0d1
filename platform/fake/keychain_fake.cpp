// In-memory keychain for tests and headless runs.
#include "platform/fake/keychain_fake.h"

namespace zendra::platform {

std::optional<KeychainStatus> FakeKeychain::enter(std::unique_lock<std::mutex>& lock,
                                                  Operation operation, const KeychainItem& item) {
  calls_.push_back({operation, item, QThread::currentThread()});
  ++waiting_;
  released_.wait(lock, [this] { return !held_; });
  --waiting_;
  auto failure = failures_.find(operation);
  if (failure != failures_.end()) return failure->second;
  return std::nullopt;
}

Result<KeychainBytes, KeychainStatus> FakeKeychain::copyPassword(const KeychainItem& item) {
  std::unique_lock lock(mutex_);
  if (auto failure = enter(lock, Operation::Copy, item)) return makeError(*failure);
  auto it = items_.find({item.service, item.account});
  if (it == items_.end()) return makeError(kKeychainItemNotFound);
  return it->second;
}

KeychainStatus FakeKeychain::updatePassword(const KeychainItem& item, const KeychainBytes& secret) {
  std::unique_lock lock(mutex_);
  if (auto failure = enter(lock, Operation::Update, item)) return *failure;
  auto it = items_.find({item.service, item.account});
  if (it == items_.end()) return kKeychainItemNotFound;
  it->second = secret;
  return kKeychainSuccess;
}

KeychainStatus FakeKeychain::addPassword(const KeychainItem& item, const KeychainBytes& secret) {
  std::unique_lock lock(mutex_);
  if (auto failure = enter(lock, Operation::Add, item)) return *failure;
  return items_.emplace(Key{item.service, item.account}, secret).second ? kKeychainSuccess
                                                                        : kKeychainDuplicateItem;
}

KeychainStatus FakeKeychain::deletePassword(const KeychainItem& item) {
  std::unique_lock lock(mutex_);
  if (auto failure = enter(lock, Operation::Delete, item)) return *failure;
  return items_.erase({item.service, item.account}) ? kKeychainSuccess : kKeychainItemNotFound;
}

void FakeKeychain::setFailure(Operation operation, std::optional<KeychainStatus> status) {
  std::lock_guard lock(mutex_);
  if (status)
    failures_[operation] = *status;
  else
    failures_.erase(operation);
}

void FakeKeychain::setFailureForAll(std::optional<KeychainStatus> status) {
  for (auto operation : {Operation::Copy, Operation::Update, Operation::Add, Operation::Delete})
    setFailure(operation, status);
}

void FakeKeychain::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void FakeKeychain::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

void FakeKeychain::put(const KeychainItem& item, KeychainBytes secret) {
  std::lock_guard lock(mutex_);
  items_[{item.service, item.account}] = std::move(secret);
}

std::optional<KeychainBytes> FakeKeychain::secret(const KeychainItem& item) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find({item.service, item.account});
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

std::size_t FakeKeychain::itemCount() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

std::vector<FakeKeychain::Call> FakeKeychain::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int FakeKeychain::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace zendra::platform
