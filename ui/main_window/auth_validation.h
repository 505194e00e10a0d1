// Checks of the sign-in form's fields, made before anything is sent to the host.
#pragma once

#include <QString>
#include <optional>

namespace zendra::ui {

// The email rule of the sign-in form. `email` is checked trimmed of surrounding white space.
// Answers "Email is required." for an empty address, "Email format is invalid." for one with
// white space inside, no "@" or more than one, nothing before the "@", or a domain without a
// dot between two non-empty parts; std::nullopt when the address is acceptable.
//   validateAuthEmail(" ada@example.org ")  -> nullopt
//   validateAuthEmail("ada@example.")       -> "Email format is invalid."
std::optional<QString> validateAuthEmail(const QString& email);

// The password rule: 8 to 128 characters (UTF-16 code units), counted as typed, spaces
// included. Answers "Password must be 8-128 characters." or std::nullopt.
std::optional<QString> validateAuthPassword(const QString& password);

// The registration confirmation rule: "Confirm password is required." when `confirmation` is
// empty, "Passwords do not match." when it differs from `password` in any way, else nullopt.
std::optional<QString> validateAuthPasswordConfirmation(const QString& confirmation,
                                                        const QString& password);

}  // namespace zendra::ui
