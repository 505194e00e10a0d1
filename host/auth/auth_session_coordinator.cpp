// AuthSessionCoordinator: session state, generations, the shared refresh and the operations.
#include "host/auth/auth_session_coordinator.h"

#include <QDebug>

#include "host/bundle_info.h"
#include "platform/keychain.h"

namespace zendra::host {
namespace {

// Starts the one refresh request that waiters share. Runs on the executor's event loop but
// touches no coordinator state: it holds only the client, the URL and the token.
QCoro::Task<void> runRefresh(std::shared_ptr<SharedValue<AuthTokenPairResult>> task,
                             std::shared_ptr<AuthHTTPClient> client, QUrl url, std::string token,
                             std::shared_ptr<AuthRequestCancellation> cancellation) {
  // The refresh request carries the token in the body and no bearer header.
  nlohmann::json body = nlohmann::json::object();
  body["refreshToken"] = token;
  const AuthHTTPOutcome outcome =
      co_await client->postJSON(std::move(url), std::move(body), std::nullopt, cancellation);
  // The result is set even after a cancel, as a network error, so every waiter resumes.
  task->set(AuthSessionCoordinator::tokenPairResult(outcome));
}

// The path segments of an account endpoint below the base URL: v1/auth/<endpoint>.
QStringList authPath(const char* endpoint) {
  // E.g. "login" gives v1/auth/login, which apiURL appends to the base URL's own path.
  return {QStringLiteral("v1"), QStringLiteral("auth"), QString::fromLatin1(endpoint)};
}

}  // namespace

// The base URL is stored without trailing slash or query, and the storage service name derives
// from the bundle identifier.
AuthSessionCoordinator::AuthSessionCoordinator(
    const QUrl& baseURL, std::shared_ptr<AuthHTTPClient> httpClient,
    std::unique_ptr<RefreshTokenStoring> refreshTokenStore,
    std::unique_ptr<AuthUserStoring> userStore, const std::optional<std::string>& bundleIdentifier,
    std::string account)
    : executor_(QStringLiteral("Zendra auth")),
      baseURL_(stripTrailingSlash(baseURL)),
      httpClient_(std::move(httpClient)),
      refreshTokenStore_(std::move(refreshTokenStore)),
      userStore_(std::move(userStore)),
      service_(serviceName(bundleIdentifier)),
      account_(std::move(account)) {}

// Default wiring: the environment override or the build's base URL, a 10-second transfer timeout
// and the account name "refreshToken".
std::unique_ptr<AuthSessionCoordinator> AuthSessionCoordinator::createDefault() {
  return std::make_unique<AuthSessionCoordinator>(
      effectiveBaseURL(), std::make_shared<URLSessionAuthHTTPClient>(10.0),
      std::make_unique<KeychainRefreshTokenStore>(platform::createKeychain()),
      std::make_unique<UserDefaultsAuthUserStore>(platform::createSettings()),
      std::string(kBundleIdentifier), "refreshToken");
}

AuthSessionCoordinator::~AuthSessionCoordinator() {
  // The client's network manager and the stores belong to the executor thread, and nothing may
  // run there once members start to go.
  executor_.stop([this] {
    // The shared refresh is aborted before the client and stores are released on the executor
    // thread.
    if (inFlightRefresh_) inFlightRefresh_->cancellation->cancel();
    inFlightRefresh_.reset();
    httpClient_.reset();
    refreshTokenStore_.reset();
    userStore_.reset();
  });
}

// Public operations: hop onto the executor, run, hop back to the GUI thread.

QCoro::Task<void> AuthSessionCoordinator::configureBaseURL(QUrl url) {
  co_await executor_.schedule();
  const QUrl normalised = stripTrailingSlash(url);
  // Only a real change, compared after normalisation, drops the access token and advances the
  // generation so in-flight results against the old URL are discarded; the stored refresh token
  // stays.
  if (normalised != baseURL_) {
    accessToken_.reset();
    advanceSessionGeneration();
  }
  baseURL_ = normalised;
  qInfo().noquote() << QStringLiteral("Zendra auth base URL configured ") + loggableURL(baseURL_);
  co_await resumeOnMainThread();
}

template <class T>
QCoro::Task<T> AuthSessionCoordinator::isolated(std::function<QCoro::Task<T>()> operation) {
  // Every operation body runs on the executor thread, where all session state lives, and its
  // result is handed back on the GUI thread.
  co_await executor_.schedule();
  T result = co_await operation();
  co_await resumeOnMainThread();
  co_return result;
}

QCoro::Task<AuthSnapshotResult> AuthSessionCoordinator::restoreSession() {
  return isolated<AuthSnapshotResult>([this]() -> QCoro::Task<AuthSnapshotResult> {
    // A stored refresh token is exchanged for a new pair; without one the snapshot is signed out
    // and no request is sent.
    if (auto token = storedRefreshToken()) co_return co_await refreshAccessToken(*token);
    co_return AuthSessionSnapshot{false, std::nullopt};
  });
}

QCoro::Task<AuthSnapshotResult> AuthSessionCoordinator::registerAccount(std::string email,
                                                                        std::string password) {
  // Email and password are copied into the lambda because it runs later, on the executor.
  return isolated<AuthSnapshotResult>(
      [this, email, password] { return sendEmailPassword(authPath("register"), email, password); });
}

QCoro::Task<AuthSnapshotResult> AuthSessionCoordinator::login(std::string email,
                                                              std::string password) {
  return isolated<AuthSnapshotResult>(
      [this, email, password] { return sendEmailPassword(authPath("login"), email, password); });
}

QCoro::Task<AuthSnapshotResult> AuthSessionCoordinator::logout() {
  return isolated<AuthSnapshotResult>([this] { return signOut(); });
}

QCoro::Task<AuthAccessTokenResult> AuthSessionCoordinator::getAccessToken(bool forceRefresh) {
  return isolated<AuthAccessTokenResult>(
      [this, forceRefresh] { return accessToken(forceRefresh); });
}

QCoro::Task<bool> AuthSessionCoordinator::canAttemptAuthenticatedRequest() {
  return isolated<bool>([this]() -> QCoro::Task<bool> {
    // No request is made: an in-memory access token or a stored refresh token is enough.
    co_return accessToken_.has_value() || storedRefreshToken().has_value();
  });
}

QCoro::Task<QUrl> AuthSessionCoordinator::currentBaseURL() {
  return isolated<QUrl>([this]() -> QCoro::Task<QUrl> { co_return QUrl(baseURL_); });
}

// Executor side.

QCoro::Task<AuthSnapshotResult> AuthSessionCoordinator::sendEmailPassword(QStringList pathSegments,
                                                                          std::string email,
                                                                          std::string password) {
  // Captured before the request; if a sign-out, base-URL change or another save advances the
  // generation meanwhile, this reply is ignored and the current state reported.
  const int64_t generation = sessionGeneration_;
  nlohmann::json body = nlohmann::json::object();
  body["email"] = std::move(email);
  body["password"] = std::move(password);
  const AuthHTTPOutcome outcome =
      co_await httpClient_->postJSON(apiURL(pathSegments), std::move(body), std::nullopt);
  if (generation != sessionGeneration_) co_return currentSnapshot();

  auto pair = tokenPairResult(outcome);
  // A refused sign-in leaves an existing session alone.
  if (!pair) co_return makeError(pair.error());
  // A pair that cannot be saved surfaces as a keychain error.
  if (auto saved = saveSession(*pair); !saved) co_return makeError(saved.error());
  co_return AuthSessionSnapshot{true, pair->user};
}

QCoro::Task<AuthSnapshotResult> AuthSessionCoordinator::refreshAccessToken(
    std::string refreshToken) {
  const int64_t generation = sessionGeneration_;
  auto pair = co_await refreshTokenPair(std::move(refreshToken));
  if (generation != sessionGeneration_) co_return currentSnapshot();
  if (auto adopted = adoptRefreshedPair(pair); !adopted) co_return makeError(adopted.error());
  // The reply's user is preferred; without one the stored user is read, which may be absent.
  co_return AuthSessionSnapshot{true, pair->user ? pair->user : userStore_->readUser(service_)};
}

QCoro::Task<AuthTokenPairResult> AuthSessionCoordinator::refreshTokenPair(
    std::string refreshToken) {
  // Joiners wait for the running request; their own token is not used.
  if (inFlightRefresh_) co_return co_await inFlightRefresh_->task->wait();

  // Each refresh gets a fresh id, so the clean-up below can tell whether the tracked refresh is
  // still this one.
  const int64_t id = ++nextRefreshID_;
  auto task = std::make_shared<SharedValue<AuthTokenPairResult>>(executor_.context());
  auto cancellation = std::make_shared<AuthRequestCancellation>();
  // Tracked before the request starts, so any caller arriving during it joins the same result.
  inFlightRefresh_ = InFlightRefresh{id, task, cancellation};
  // Started at once; it sets task when the reply arrives.
  auto detached = runRefresh(task, httpClient_, apiURL(authPath("refresh")),
                             std::move(refreshToken), cancellation);
  auto result = co_await task->wait();
  // A newer refresh started after a generation change is left alone.
  if (inFlightRefresh_ && inFlightRefresh_->id == id) inFlightRefresh_.reset();
  co_return result;
}

QCoro::Task<AuthAccessTokenResult> AuthSessionCoordinator::accessToken(bool forceRefresh) {
  // Copies are explicit: QCoro moves from an lvalue handed to co_return.
  if (!forceRefresh && accessToken_) co_return AuthAccessTokenResult(accessToken_);
  const auto refreshToken = storedRefreshToken();
  // Without a stored token the local state is cleared and a null token returned, which is a
  // signed-out answer, not an error.
  if (!refreshToken) {
    clearLocalSession();
    co_return std::optional<std::string>();
  }
  const int64_t generation = sessionGeneration_;
  auto pair = co_await refreshTokenPair(*refreshToken);
  // The generation moved during the refresh, so its pair is dropped and whatever access token is
  // current, possibly none, is returned.
  if (generation != sessionGeneration_) co_return AuthAccessTokenResult(accessToken_);
  if (auto adopted = adoptRefreshedPair(pair); !adopted) co_return makeError(adopted.error());
  co_return std::optional<std::string>(pair->accessToken);
}

QCoro::Task<AuthSnapshotResult> AuthSessionCoordinator::signOut() {
  // Read before clearing, since clearing deletes it.
  const auto refreshToken = storedRefreshToken();
  // Local state goes first, so a sign-out holds even when the service is unreachable.
  clearLocalSession();
  if (refreshToken) {
    nlohmann::json body = nlohmann::json::object();
    body["refreshToken"] = *refreshToken;
    // The service's reply is not inspected; the result is signed out whatever it says.
    co_await httpClient_->postJSON(apiURL(authPath("logout")), std::move(body), std::nullopt);
  }
  co_return AuthSessionSnapshot{false, std::nullopt};
}

Result<Unit, AuthSessionError> AuthSessionCoordinator::saveSession(const AuthTokenPair& pair) {
  // The refresh token is saved first; if that fails, the in-memory token is dropped too and the
  // generation still advances.
  if (auto saved = refreshTokenStore_->saveRefreshToken(pair.refreshToken, service_, account_);
      !saved) {
    accessToken_.reset();
    advanceSessionGeneration();
    return makeError(AuthSessionError::keychain(saved.error().description()));
  }
  accessToken_ = pair.accessToken;
  // A reply without a user leaves any previously stored user in place.
  if (pair.user) userStore_->saveUser(*pair.user, service_);
  // Advancing on success as well discards other operations still in flight and cancels any shared
  // refresh.
  advanceSessionGeneration();
  return Unit{};
}

// Clears memory and both stores and advances the generation, so any operation awaiting a reply
// discards it.
void AuthSessionCoordinator::clearLocalSession() {
  accessToken_.reset();
  (void)refreshTokenStore_->deleteRefreshToken(service_, account_);  // a failure is ignored
  userStore_->deleteUser(service_);
  advanceSessionGeneration();
}

void AuthSessionCoordinator::advanceSessionGeneration() {
  ++sessionGeneration_;
  // Cancelling aborts the shared request; its waiters still resume with the resulting error, which
  // their generation check then discards.
  if (inFlightRefresh_) inFlightRefresh_->cancellation->cancel();
  inFlightRefresh_.reset();
}

std::optional<std::string> AuthSessionCoordinator::storedRefreshToken() {
  auto token = refreshTokenStore_->readRefreshToken(service_, account_);
  // A read failure, no entry and an empty entry all count as no stored token.
  if (!token || !*token || (*token)->empty()) return std::nullopt;
  return **token;
}

AuthSessionSnapshot AuthSessionCoordinator::currentSnapshot() {
  // Authenticated is judged by the in-memory access token alone; the user comes from storage and
  // may be absent.
  if (!accessToken_) return AuthSessionSnapshot{false, std::nullopt};
  return AuthSessionSnapshot{true, userStore_->readUser(service_)};
}

Result<Unit, AuthSessionError> AuthSessionCoordinator::adoptRefreshedPair(
    const AuthTokenPairResult& pair) {
  if (!pair) {
    using Case = AuthSessionError::Case;
    const auto refused = pair.error().errorCase();
    // A 400 or 401 from the refresh endpoint, or an unauthenticated error, ends the session;
    // network, server, storage and response errors only drop the access token.
    if (refused == Case::InvalidRequest || refused == Case::InvalidCredentials ||
        refused == Case::Unauthenticated)
      clearLocalSession();  // the service no longer accepts the refresh token
    else
      accessToken_.reset();  // transient: the stored token stays for a later attempt
    return makeError(pair.error());
  }
  if (auto saved = saveSession(*pair); !saved) {
    // A pair that cannot be saved clears the whole local session, not just the access token.
    clearLocalSession();
    return makeError(saved.error());
  }
  return Unit{};
}

}  // namespace zendra::host
