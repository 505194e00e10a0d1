// Keychain on the Secret Service (libsecret over D-Bus).
// libsecret (through GIO) comes before any Qt header: GIO's structs use the name `signals`.
#include "platform/x11/keychain_x11.h"

#include <libsecret/secret.h>

#include <QDebug>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/fake/keychain_fake.h"

namespace zendra::platform {
namespace {

// The schema the desktop's `secret-tool` uses: any attributes, matched without the schema name.
const SecretSchema* itemSchema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.freedesktop.Secret.Generic";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// How long a call that passed its limit may take to end once it is cancelled (libsecret
// dismisses an open prompt and answers at once, unless the store stopped answering).
constexpr std::chrono::milliseconds kCancelGrace{1000};

// Runs `call` with a cancellable on a thread of its own and waits at most `limit` for its
// answer. An unlock prompt that nobody answers, or a store that never starts, must not hold the
// caller (the account session's executor) forever: past the limit the call is cancelled, which
// dismisses its prompt, and the caller gets `timedOut`. A call that ignores the cancellation
// (seen when the store's daemon dies under a dismissed prompt) is left to end on its own thread.
template <class R>
R callWithin(std::chrono::milliseconds limit, R timedOut, std::function<R(GCancellable*)> call) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<R> answer;  // guarded by mutex
    GCancellable* cancellable = g_cancellable_new();
    ~Shared() { g_object_unref(cancellable); }
  };
  auto shared = std::make_shared<Shared>();
  std::thread worker([shared, call = std::move(call)] {
    R answer = call(shared->cancellable);
    std::lock_guard lock(shared->mutex);
    shared->answer = std::move(answer);
    shared->answered.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  if (shared->answered.wait_for(lock, limit, [&] { return shared->answer.has_value(); })) {
    R answer = std::move(*shared->answer);
    lock.unlock();
    worker.join();
    return answer;
  }
  g_cancellable_cancel(shared->cancellable);
  const bool ended =
      shared->answered.wait_for(lock, kCancelGrace, [&] { return shared->answer.has_value(); });
  lock.unlock();
  if (ended)
    worker.join();
  else
    worker.detach();  // holds its own share of the state
  qInfo().noquote() << "Zendra keychain: the secret store did not answer within" << limit.count()
                    << "ms";
  return timedOut;
}

// Failures of the bus itself (no session bus, no Secret Service on it) mean the store is not
// available; everything else (a refused unlock, a store error) is a plain failure.
KeychainStatus statusOf(GError* error) {
  const bool unavailable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                           error->domain == G_SPAWN_ERROR;
  g_error_free(error);
  if (!unavailable) return kKeychainFailure;
  // libsecret keeps one connection to the store, with a session made by the store process of
  // that time; once that process is gone (it crashed, or was replaced) every later call fails
  // on the stale session. Dropping the connection makes the next call start afresh.
  secret_service_disconnect();
  return kKeychainNotAvailable;
}

bool isUnavailable(KeychainStatus status) {
  return status == kKeychainNotAvailable;
}
template <class T>
bool isUnavailable(const Result<T, KeychainStatus>& result) {
  return !result && result.error() == kKeychainNotAvailable;
}

// Runs `operation` a second time when the store could not be reached: the first failure drops
// a connection to a store process that is gone, and a store that was started anew answers then.
template <class Operation>
auto onLiveConnection(Operation operation) {
  auto answer = operation();
  if (isUnavailable(answer)) answer = operation();
  return answer;
}

// The secret of the item, nothing when absent, or a failure status.
Result<std::optional<KeychainBytes>, KeychainStatus> lookup(const KeychainItem& item,
                                                            GCancellable* cancellable) {
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(
      itemSchema(), cancellable, &error, "service", item.service.c_str(), "account",
      item.account.c_str(), static_cast<char*>(nullptr));
  if (error) return makeError(statusOf(error));
  if (!value) return std::optional<KeychainBytes>();
  gsize length = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(secret_value_get(value, &length));
  KeychainBytes secret(bytes, bytes + length);
  secret_value_unref(value);
  return std::optional<KeychainBytes>(std::move(secret));
}

// Creates the item or replaces its secret (the store replaces an item with equal attributes).
KeychainStatus store(const KeychainItem& item, const KeychainBytes& secret,
                     GCancellable* cancellable) {
  SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                        static_cast<gssize>(secret.size()), "text/plain");
  GError* error = nullptr;
  const gboolean stored = secret_password_store_binary_sync(
      itemSchema(), SECRET_COLLECTION_DEFAULT, item.service.c_str(), value, cancellable, &error,
      "service", item.service.c_str(), "account", item.account.c_str(),
      static_cast<char*>(nullptr));
  secret_value_unref(value);
  if (error) return statusOf(error);
  return stored ? kKeychainSuccess : kKeychainFailure;
}

}  // namespace

Result<KeychainBytes, KeychainStatus> SecretServiceKeychain::copyPassword(
    const KeychainItem& item) {
  using Answer = Result<KeychainBytes, KeychainStatus>;
  return callWithin<Answer>(callLimit_, makeError(kKeychainFailure),
                            [item](GCancellable* cancellable) {
                              return onLiveConnection([&]() -> Answer {
                                auto found = lookup(item, cancellable);
                                if (!found) return makeError(found.error());
                                if (!*found) return makeError(kKeychainItemNotFound);
                                return std::move(**found);
                              });
                            });
}

KeychainStatus SecretServiceKeychain::updatePassword(const KeychainItem& item,
                                                     const KeychainBytes& secret) {
  return callWithin<KeychainStatus>(callLimit_, kKeychainFailure,
                                    [item, secret](GCancellable* cancellable) {
                                      auto found = lookup(item, cancellable);
                                      if (!found) return found.error();
                                      if (!*found) return kKeychainItemNotFound;
                                      return store(item, secret, cancellable);
                                    });
}

KeychainStatus SecretServiceKeychain::addPassword(const KeychainItem& item,
                                                  const KeychainBytes& secret) {
  return callWithin<KeychainStatus>(callLimit_, kKeychainFailure,
                                    [item, secret](GCancellable* cancellable) {
                                      auto found = lookup(item, cancellable);
                                      if (!found) return found.error();
                                      if (*found) return kKeychainDuplicateItem;
                                      return store(item, secret, cancellable);
                                    });
}

KeychainStatus SecretServiceKeychain::deletePassword(const KeychainItem& item) {
  return callWithin<KeychainStatus>(
      callLimit_, kKeychainFailure, [item](GCancellable* cancellable) {
        return onLiveConnection([&] {
          GError* error = nullptr;
          const gboolean removed = secret_password_clear_sync(
              itemSchema(), cancellable, &error, "service", item.service.c_str(), "account",
              item.account.c_str(), static_cast<char*>(nullptr));
          if (error) return statusOf(error);
          return removed ? kKeychainSuccess : kKeychainItemNotFound;
        });
      });
}

std::unique_ptr<Keychain> createKeychain() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeKeychain>();
  return std::make_unique<SecretServiceKeychain>();
}

}  // namespace zendra::platform
