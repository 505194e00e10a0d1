// User-identity storage in the user defaults.
#include "host/auth/auth_user_store.h"

namespace zendra::host {

UserDefaultsAuthUserStore::UserDefaultsAuthUserStore(std::unique_ptr<platform::Settings> defaults)
    : defaults_(std::move(defaults)) {}

std::optional<AuthUser> UserDefaultsAuthUserStore::readUser(const std::string& service) {
  // Each field reads as an empty string when its key is missing or holds something other than a
  // string, so an unset field and a value of another type are treated alike.
  auto text = [this](const std::string& key) -> std::string {
    const auto value = defaults_->value(key);
    const auto* string = value ? value->getIf<std::string>() : nullptr;
    return string ? *string : std::string();
  };
  AuthUser user{text(idKey(service)), text(emailKey(service))};
  // Both fields must be non-empty: a half-written user, such as a stored id with no email, reads
  // as no user at all.
  if (user.id.empty() || user.email.empty()) return std::nullopt;
  return user;
}

void UserDefaultsAuthUserStore::saveUser(const AuthUser& user, const std::string& service) {
  defaults_->setValue(idKey(service), user.id);
  defaults_->setValue(emailKey(service), user.email);
}

// Each key is removed on its own, so the call also clears a half-written user.
void UserDefaultsAuthUserStore::deleteUser(const std::string& service) {
  defaults_->remove(idKey(service));
  defaults_->remove(emailKey(service));
}

}  // namespace zendra::host
