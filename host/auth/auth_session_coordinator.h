// AuthSessionCoordinator: the one owner of the account session (sign-in, registration, token
// refresh, sign-out), an actor whose state lives on an executor thread of its own.
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/auth/auth_http_client.h"
#include "host/auth/auth_records.h"
#include "host/auth/auth_user_store.h"
#include "host/auth/refresh_token_store.h"
#include "host/auth/serial_executor.h"

namespace zendra::host {

// Keeps the access token in memory and the refresh token and user in storage. Every public
// operation is called from the GUI thread, runs on the coordinator's executor (network and
// keychain waits never block the GUI thread) and resumes its caller on the GUI thread.
// Operations may interleave while one waits for the network; the session generation makes an
// outcome that arrives after a sign-out, a stored sign-in or refresh, or a base-URL change end
// without effect. Concurrent requests for a fresh token share one refresh request.
//
//   auto session = co_await coordinator.login("a@b.c", "secret");
//   if (session) show(session->toMap()); else fail(session.error().channelCode());
class AuthSessionCoordinator {
 public:
  // The stores and the client are used and destroyed on the executor thread only.
  AuthSessionCoordinator(const QUrl& baseURL, std::shared_ptr<AuthHTTPClient> httpClient,
                         std::unique_ptr<RefreshTokenStoring> refreshTokenStore,
                         std::unique_ptr<AuthUserStoring> userStore,
                         const std::optional<std::string>& bundleIdentifier, std::string account);
  // The application's coordinator: effectiveBaseURL(), a 10-second HTTP client, the keychain,
  // the user defaults, the application identifier and the account "refreshToken".
  static std::unique_ptr<AuthSessionCoordinator> createDefault();
  // Waits for the executor's current step; operations still waiting never resume.
  ~AuthSessionCoordinator();
  AuthSessionCoordinator(const AuthSessionCoordinator&) = delete;
  AuthSessionCoordinator& operator=(const AuthSessionCoordinator&) = delete;

  // Sets the account service's base URL (normalised). A different URL drops the access token
  // and invalidates pending outcomes; the stored refresh token and user stay.
  QCoro::Task<void> configureBaseURL(QUrl url);
  // Refreshes a stored session; not authenticated when no refresh token is stored.
  QCoro::Task<AuthSnapshotResult> restoreSession();
  // Creates an account and signs in with it (the endpoint "register").
  QCoro::Task<AuthSnapshotResult> registerAccount(std::string email, std::string password);
  QCoro::Task<AuthSnapshotResult> login(std::string email, std::string password);
  // Clears the local session at once, then tells the service. Always not authenticated.
  QCoro::Task<AuthSnapshotResult> logout();
  // The held access token, or a fresh one (always fresh with `forceRefresh`); nothing when
  // signed out.
  QCoro::Task<AuthAccessTokenResult> getAccessToken(bool forceRefresh);
  // True when a token is held or a refresh token is stored. No network traffic.
  QCoro::Task<bool> canAttemptAuthenticatedRequest();

  // The base URL now in use (for diagnostics and tests).
  QCoro::Task<QUrl> currentBaseURL();

  // A token-pair reply body, or the reason it is not one. Pure.
  static AuthTokenPairResult parseTokenPair(const QByteArray& data);
  // The service's human-readable reason in an error reply (possibly empty). Pure.
  static std::string responseDetail(const QByteArray& data);
  // A request's outcome as a token pair or the error it means. Pure.
  static AuthTokenPairResult tokenPairResult(const AuthHTTPOutcome& outcome);

  // ZENDRA_API_BASE_URL when it holds an http(s) URL with a host, else the default base.
  static QUrl effectiveBaseURL();
  static QUrl defaultBaseURL();
  // Drops empty path pieces (so doubled and trailing slashes) and the query.
  static QUrl stripTrailingSlash(const QUrl& url);
  // "<identifier>.auth.refreshToken"; the built-in identifier when absent or blank.
  static std::string serviceName(const std::optional<std::string>& bundleIdentifier);

 private:
  struct InFlightRefresh {
    int64_t id = 0;
    std::shared_ptr<SharedValue<AuthTokenPairResult>> task;
    std::shared_ptr<AuthRequestCancellation> cancellation;
  };

  // Runs `operation` on the executor and resumes the caller on the GUI thread with its value.
  template <class T>
  QCoro::Task<T> isolated(std::function<QCoro::Task<T>()> operation);

  // All below run on the executor.
  QUrl apiURL(const QStringList& pathSegments) const;
  QCoro::Task<AuthSnapshotResult> sendEmailPassword(QStringList pathSegments, std::string email,
                                                    std::string password);
  QCoro::Task<AuthSnapshotResult> refreshAccessToken(std::string refreshToken);
  QCoro::Task<AuthTokenPairResult> refreshTokenPair(std::string refreshToken);
  QCoro::Task<AuthAccessTokenResult> accessToken(bool forceRefresh);
  QCoro::Task<AuthSnapshotResult> signOut();
  Result<Unit, AuthSessionError> saveSession(const AuthTokenPair& pair);
  void clearLocalSession();
  void advanceSessionGeneration();
  std::optional<std::string> storedRefreshToken();
  AuthSessionSnapshot currentSnapshot();
  // A refresh outcome whose generation is still current: a refusal signs out, any other
  // failure drops only the access token, a pair is saved (a failed save signs out).
  Result<Unit, AuthSessionError> adoptRefreshedPair(const AuthTokenPairResult& pair);

  SerialExecutor executor_;
  QUrl baseURL_;
  std::shared_ptr<AuthHTTPClient> httpClient_;
  std::unique_ptr<RefreshTokenStoring> refreshTokenStore_;
  std::unique_ptr<AuthUserStoring> userStore_;
  const std::string service_;
  const std::string account_;
  std::optional<std::string> accessToken_;  // memory only
  int64_t sessionGeneration_ = 0;           // only ever increases
  std::optional<InFlightRefresh> inFlightRefresh_;
  int64_t nextRefreshID_ = 0;  // last refresh id handed out
};

}  // namespace zendra::host
