// Checks of the sign-in form's fields, made before anything is sent to the host.
#include "ui/main_window/auth_validation.h"

#include <algorithm>

namespace zendra::ui {

namespace {

const QString kEmailRequired = QStringLiteral("Email is required.");
const QString kEmailInvalid = QStringLiteral("Email format is invalid.");

constexpr qsizetype kMinimumPasswordLength = 8;
constexpr qsizetype kMaximumPasswordLength = 128;

}  // namespace

std::optional<QString> validateAuthEmail(const QString& email) {
  // Only surrounding white space is dropped; any left inside the address still fails the next
  // check.
  const QString address = email.trimmed();
  if (address.isEmpty()) return kEmailRequired;
  if (std::any_of(address.begin(), address.end(), [](QChar c) { return c.isSpace(); }))
    return kEmailInvalid;

  const qsizetype at = address.indexOf(u'@');
  // indexOf answers -1 when there is no "@", so `at <= 0` rejects both a missing "@" and one in
  // first place; the second search, from just past it, rejects any further "@".
  if (at <= 0 || address.indexOf(u'@', at + 1) >= 0) return kEmailInvalid;

  const QString domain = address.mid(at + 1);
  const qsizetype dot = domain.lastIndexOf(u'.');
  // A domain without a dot gives -1 and one starting with a dot gives 0, so both fail;
  // "example.org" has its last dot at 7 of 11 and passes, while "example." has it at 7 of 8 and
  // fails.
  if (domain.isEmpty() || dot <= 0 || dot == domain.size() - 1) return kEmailInvalid;
  return std::nullopt;
}

std::optional<QString> validateAuthPassword(const QString& password) {
  // The size is taken untrimmed, so "1234567 " counts as eight units and passes.
  if (password.size() < kMinimumPasswordLength || password.size() > kMaximumPasswordLength)
    return QStringLiteral("Password must be 8-128 characters.");
  return std::nullopt;
}

std::optional<QString> validateAuthPasswordConfirmation(const QString& confirmation,
                                                        const QString& password) {
  if (confirmation.isEmpty()) return QStringLiteral("Confirm password is required.");
  if (confirmation != password) return QStringLiteral("Passwords do not match.");
  return std::nullopt;
}

}  // namespace zendra::ui
