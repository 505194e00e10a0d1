// Keychain on the Secret Service (libsecret over D-Bus).
// libsecret (through GIO) comes before any Qt header: GIO's structs use the name `signals`.
#include "platform/x11/keychain_x11.h"

#include <libsecret/secret.h>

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

// Failures of the bus itself (no session bus, no Secret Service on it) mean the store is not
// available; everything else (a refused unlock, a store error) is a plain failure.
KeychainStatus statusOf(GError* error) {
  const bool unavailable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                           error->domain == G_SPAWN_ERROR;
  g_error_free(error);
  return unavailable ? kKeychainNotAvailable : kKeychainFailure;
}

// The secret of the item, nothing when absent, or a failure status.
Result<std::optional<KeychainBytes>, KeychainStatus> lookup(const KeychainItem& item) {
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(
      itemSchema(), nullptr, &error, "service", item.service.c_str(), "account",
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
KeychainStatus store(const KeychainItem& item, const KeychainBytes& secret) {
  SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                        static_cast<gssize>(secret.size()), "text/plain");
  GError* error = nullptr;
  const gboolean stored = secret_password_store_binary_sync(
      itemSchema(), SECRET_COLLECTION_DEFAULT, item.service.c_str(), value, nullptr, &error,
      "service", item.service.c_str(), "account", item.account.c_str(),
      static_cast<char*>(nullptr));
  secret_value_unref(value);
  if (error) return statusOf(error);
  return stored ? kKeychainSuccess : kKeychainFailure;
}

}  // namespace

Result<KeychainBytes, KeychainStatus> SecretServiceKeychain::copyPassword(
    const KeychainItem& item) {
  auto found = lookup(item);
  if (!found) return makeError(found.error());
  if (!*found) return makeError(kKeychainItemNotFound);
  return std::move(**found);
}

KeychainStatus SecretServiceKeychain::updatePassword(const KeychainItem& item,
                                                     const KeychainBytes& secret) {
  auto found = lookup(item);
  if (!found) return found.error();
  if (!*found) return kKeychainItemNotFound;
  return store(item, secret);
}

KeychainStatus SecretServiceKeychain::addPassword(const KeychainItem& item,
                                                  const KeychainBytes& secret) {
  auto found = lookup(item);
  if (!found) return found.error();
  if (*found) return kKeychainDuplicateItem;
  return store(item, secret);
}

KeychainStatus SecretServiceKeychain::deletePassword(const KeychainItem& item) {
  GError* error = nullptr;
  const gboolean removed =
      secret_password_clear_sync(itemSchema(), nullptr, &error, "service", item.service.c_str(),
                                 "account", item.account.c_str(), static_cast<char*>(nullptr));
  if (error) return statusOf(error);
  return removed ? kKeychainSuccess : kKeychainItemNotFound;
}

std::unique_ptr<Keychain> createKeychain() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeKeychain>();
  return std::make_unique<SecretServiceKeychain>();
}

}  // namespace zendra::platform
