// Credentials: argon2id password hashes, opaque random tokens and their stored digests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zendra::service {

// Cost of the argon2id password hash. The service uses the interactive limits; tests may use
// the minimum so that a registration does not take a quarter of a second.
struct PasswordCost {
  unsigned long long opsLimit;
  size_t memLimit;
  static PasswordCost interactive();
  static PasswordCost minimum();
};

// Initialises libsodium; safe to call from several threads and more than once. False when the
// library cannot start (then nothing here may be used).
bool initialiseCrypto();

// The argon2id hash of `password` in libsodium's self-describing text form, or nothing when
// the hash cannot be computed (out of memory).
std::optional<std::string> hashPassword(std::string_view password, PasswordCost cost);

// True when `password` matches `storedHash` (a text from hashPassword). Runs the full hash
// whatever the outcome, so the time taken says nothing about the password.
bool verifyPassword(std::string_view password, const std::string& storedHash);

// A fresh opaque token: 32 random bytes in URL-safe base64 without padding (43 characters).
std::string newOpaqueToken();

// The digest a token is stored under: BLAKE2b-256 of the token, hex-encoded. Tokens are never
// stored in clear, so a copy of the database grants no session.
std::string tokenDigest(std::string_view token);

// A fresh random identifier (16 random bytes, hex) for accounts and token families.
std::string newIdentifier();

}  // namespace zendra::service
