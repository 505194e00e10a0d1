// Value records of the account session: snapshot map form and error messages and codes.
#include "host/auth/auth_records.h"

namespace zendra::host {

// The "authenticated" key is always present; a signed-out snapshot gives just {"authenticated":
// false}.
toolkit::EncodableMap AuthSessionSnapshot::toMap() const {
  toolkit::EncodableMap map{{"authenticated", isAuthenticated}};
  if (user) map.emplace("user", toolkit::EncodableMap{{"id", user->id}, {"email", user->email}});
  return map;
}

// Payload cases keep their detail text, which may be empty.
AuthSessionError AuthSessionError::invalidRequest(std::string detail) {
  return {Case::InvalidRequest, std::move(detail)};
}
AuthSessionError AuthSessionError::network(std::string detail) {
  return {Case::Network, std::move(detail)};
}
AuthSessionError AuthSessionError::server(std::string detail) {
  return {Case::Server, std::move(detail)};
}
AuthSessionError AuthSessionError::keychain(std::string detail) {
  return {Case::Keychain, std::move(detail)};
}
// This case and the three below always carry an empty payload, so their message is always the
// fixed text.
AuthSessionError AuthSessionError::unauthenticated() {
  return {Case::Unauthenticated, {}};
}
AuthSessionError AuthSessionError::emailAlreadyRegistered() {
  return {Case::EmailAlreadyRegistered, {}};
}
AuthSessionError AuthSessionError::invalidCredentials() {
  return {Case::InvalidCredentials, {}};
}
AuthSessionError AuthSessionError::invalidResponse() {
  return {Case::InvalidResponse, {}};
}

std::string AuthSessionError::message() const {
  // The payload wins: network("The request timed out.") reads that text, while network() reads
  // "Network request failed.".
  if (!payload_.empty()) return payload_;
  switch (case_) {
    case Case::InvalidRequest: return "Invalid request.";
    case Case::Network: return "Network request failed.";
    case Case::Server: return "Server error.";
    case Case::Keychain: return "Keychain access failed.";
    case Case::Unauthenticated: return "Please sign in to continue.";
    case Case::EmailAlreadyRegistered: return "Email is already registered.";
    case Case::InvalidCredentials: return "Email or password is incorrect.";
    case Case::InvalidResponse: return "Invalid server response.";
  }
  // Reached only for a value outside the enumeration.
  return {};
}

// Depends only on the case, so every payload of one case shares one code for the App to switch on.
std::string AuthSessionError::channelCode() const {
  switch (case_) {
    case Case::InvalidRequest: return "invalid_request";
    case Case::Network: return "network_error";
    case Case::Server: return "server_error";
    case Case::Keychain: return "keychain_error";
    case Case::Unauthenticated: return "unauthenticated";
    case Case::EmailAlreadyRegistered: return "email_already_registered";
    case Case::InvalidCredentials: return "invalid_credentials";
    case Case::InvalidResponse: return "invalid_response";
  }
  return {};
}

}  // namespace zendra::host
