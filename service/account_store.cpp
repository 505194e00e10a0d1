// AccountStore: accounts and sessions in SQLite (argon2id password hashes, hashed opaque
// tokens, refresh-token rotation with reuse detection).
#include "service/account_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "service/text_trim.h"

namespace zendra::service {
namespace {

constexpr size_t kMinPasswordBytes = 8;
constexpr size_t kMaxPasswordBytes = 1024;
constexpr size_t kMaxEmailBytes = 254;

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  digest TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
  account_id TEXT NOT NULL REFERENCES accounts(id),
  family TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  exchanged INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tokens_family ON tokens(family);
)sql";

// A prepared statement; every value reaches SQLite through a bound parameter.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return stmt_ != nullptr; }
  Statement& bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return valid() ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::string text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string emailKey(std::string_view email) {
  std::string key(trimmed(email));
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

// A deliberately plain check: one "@", something before it, a dot inside the domain, no
// white space or control characters. Whether the mailbox exists is not ours to know.
bool plausibleEmail(std::string_view email) {
  if (email.empty() || email.size() > kMaxEmailBytes) return false;
  if (std::any_of(email.begin(), email.end(),
                  [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
    return false;
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos)
    return false;
  const auto domain = email.substr(at + 1);
  const auto dot = domain.find('.');
  return dot != std::string_view::npos && dot > 0 && domain.back() != '.';
}

AuthError fail(AuthFailure kind, std::string detail) {
  return AuthError{kind, std::move(detail)};
}

}  // namespace

struct AccountStore::State {
  sqlite3* db = nullptr;
  Options options;
  std::mutex mutex;       // one statement at a time on the connection
  std::string dummyHash;  // verified against for unknown emails, so timing tells nothing
  ~State() { sqlite3_close(db); }
};

AccountStore::AccountStore(std::unique_ptr<State> state) : state_(std::move(state)) {}
AccountStore::~AccountStore() = default;

Result<std::unique_ptr<AccountStore>, std::string> AccountStore::open(Options options) {
  if (!initialiseCrypto()) return makeError(std::string("libsodium failed to initialise"));
  if (!options.now) {
    options.now = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  auto state = std::make_unique<State>();
  state->options = options;
  if (sqlite3_open_v2(options.path.c_str(), &state->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    return makeError("cannot open " + options.path + ": " +
                     (state->db ? sqlite3_errmsg(state->db) : "out of memory"));
  }
  if (options.path != ":memory:") ::chmod(options.path.c_str(), 0600);
  sqlite3_busy_timeout(state->db, 5000);
  char* message = nullptr;
  if (sqlite3_exec(state->db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr,
                   nullptr) != SQLITE_OK ||
      sqlite3_exec(state->db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string reason = message ? message : sqlite3_errmsg(state->db);
    sqlite3_free(message);
    return makeError("cannot prepare " + options.path + ": " + reason);
  }
  auto dummy = hashPassword("zendra-unknown-account", options.cost);
  if (!dummy) return makeError(std::string("cannot compute a password hash"));
  state->dummyHash = *dummy;
  return std::unique_ptr<AccountStore>(new AccountStore(std::move(state)));
}

Result<TokenPair, AuthError> AccountStore::registerAccount(std::string_view email,
                                                           std::string_view password) {
  const auto address = trimmed(email);
  if (!plausibleEmail(address))
    return makeError(fail(AuthFailure::invalidRequest, "Enter a valid email address."));
  if (password.size() < kMinPasswordBytes)
    return makeError(fail(AuthFailure::invalidRequest, "Password must be at least 8 characters."));
  if (password.size() > kMaxPasswordBytes)
    return makeError(
        fail(AuthFailure::invalidRequest, "Password must be at most 1024 characters."));
  // Hashing takes a noticeable time and much memory: never while holding the lock.
  auto hash = hashPassword(password, state_->options.cost);
  if (!hash) return makeError(fail(AuthFailure::internal, "Password hashing failed."));

  Account account{newIdentifier(), std::string(address)};
  {
    std::lock_guard lock(state_->mutex);
    Statement insert(state_->db,
                     "INSERT INTO accounts (id, email, email_key, password_hash, created_at) "
                     "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, account.id)
        .bind(2, account.email)
        .bind(3, emailKey(address))
        .bind(4, *hash)
        .bind(5, state_->options.now());
    const int rc = insert.step();
    if (rc == SQLITE_CONSTRAINT)
      return makeError(fail(AuthFailure::emailTaken, "Email is already registered."));
    if (rc != SQLITE_DONE) return makeError(fail(AuthFailure::internal, "Account storage failed."));
  }
  return issuePair(account, newIdentifier());
}

Result<TokenPair, AuthError> AccountStore::login(std::string_view email,
                                                 std::string_view password) {
  if (trimmed(email).empty() || password.empty())
    return makeError(fail(AuthFailure::invalidRequest, "Email and password are required."));
  std::optional<Account> account;
  std::string hash;
  {
    std::lock_guard lock(state_->mutex);
    Statement select(state_->db,
                     "SELECT id, email, password_hash FROM accounts WHERE email_key = ?1");
    select.bind(1, emailKey(email));
    if (select.step() == SQLITE_ROW) {
      account = Account{select.text(0), select.text(1)};
      hash = select.text(2);
    }
  }
  const bool matches = verifyPassword(password, account ? hash : state_->dummyHash);
  if (!account || !matches)
    return makeError(fail(AuthFailure::invalidCredentials, "Email or password is incorrect."));
  return issuePair(*account, newIdentifier());
}

Result<TokenPair, AuthError> AccountStore::refresh(std::string_view refreshToken) {
  if (refreshToken.empty())
    return makeError(fail(AuthFailure::invalidRequest, "A refresh token is required."));
  const auto refused =
      fail(AuthFailure::invalidCredentials, "Refresh token is invalid or expired.");
  Account account;
  std::string family;
  {
    std::lock_guard lock(state_->mutex);
    Statement select(state_->db,
                     "SELECT t.account_id, a.email, t.family, t.expires_at, t.exchanged "
                     "FROM tokens t JOIN accounts a ON a.id = t.account_id "
                     "WHERE t.digest = ?1 AND t.kind = 'refresh'");
    select.bind(1, tokenDigest(refreshToken));
    if (select.step() != SQLITE_ROW) return makeError(refused);
    account = Account{select.text(0), select.text(1)};
    family = select.text(2);
    const bool expired = select.integer(3) <= state_->options.now();
    const bool exchanged = select.integer(4) != 0;
    if (exchanged) {
      // A token that was already exchanged came back: someone holds a copy. End the sign-in.
      Statement revoke(state_->db, "DELETE FROM tokens WHERE family = ?1");
      revoke.bind(1, family).step();
      return makeError(refused);
    }
    if (expired) return makeError(refused);
    Statement mark(state_->db, "UPDATE tokens SET exchanged = 1 WHERE digest = ?1");
    if (mark.bind(1, tokenDigest(refreshToken)).step() != SQLITE_DONE)
      return makeError(fail(AuthFailure::internal, "Session storage failed."));
  }
  return issuePair(account, family);
}

void AccountStore::logout(std::string_view refreshToken) {
  std::lock_guard lock(state_->mutex);
  Statement revoke(state_->db,
                   "DELETE FROM tokens WHERE family = "
                   "(SELECT family FROM tokens WHERE digest = ?1 AND kind = 'refresh')");
  revoke.bind(1, tokenDigest(refreshToken)).step();
}

std::optional<Account> AccountStore::authenticate(std::string_view accessToken) {
  if (accessToken.empty()) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  Statement select(state_->db,
                   "SELECT a.id, a.email FROM tokens t JOIN accounts a ON a.id = t.account_id "
                   "WHERE t.digest = ?1 AND t.kind = 'access' AND t.expires_at > ?2");
  select.bind(1, tokenDigest(accessToken)).bind(2, state_->options.now());
  if (select.step() != SQLITE_ROW) return std::nullopt;
  return Account{select.text(0), select.text(1)};
}

Result<TokenPair, AuthError> AccountStore::issuePair(const Account& account,
                                                     const std::string& family) {
  TokenPair pair{account, newOpaqueToken(), newOpaqueToken(),
                 state_->options.accessLifetime.count()};
  const auto now = state_->options.now();
  std::lock_guard lock(state_->mutex);
  // Expired rows are of no use to anyone; dropping them here keeps the table small.
  Statement sweep(state_->db, "DELETE FROM tokens WHERE expires_at <= ?1");
  sweep.bind(1, now).step();
  for (const auto& [token, kind, lifetime] :
       {std::tuple{pair.accessToken, "access", state_->options.accessLifetime},
        std::tuple{pair.refreshToken, "refresh", state_->options.refreshLifetime}}) {
    Statement insert(state_->db,
                     "INSERT INTO tokens (digest, kind, account_id, family, expires_at) "
                     "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, tokenDigest(token))
        .bind(2, std::string_view(kind))
        .bind(3, account.id)
        .bind(4, family)
        .bind(5, now + lifetime.count());
    if (insert.step() != SQLITE_DONE)
      return makeError(fail(AuthFailure::internal, "Session storage failed."));
  }
  return pair;
}

std::string defaultDatabasePath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  const auto dir = base / "zendra";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  ::chmod(dir.c_str(), 0700);
  return (dir / "accounts.sqlite").string();
}

}  // namespace zendra::service
