// The account session against a real HTTP server on 127.0.0.1: sign-in, the shared refresh,
// the session generation's interleavings, failures and where the waiting happens.
#include "host/auth/auth_session_coordinator.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <atomic>
#include <nlohmann/json.hpp>

#include "host/bundle_info.h"
#include "platform/fake/keychain_fake.h"
#include "platform/fake/settings_fake.h"
#include "tests/host/auth/account_server.h"
#include "tests/support/coro.h"

namespace zendra::host {
namespace {

using platform::FakeKeychain;
using platform::FakeSettings;
using testing::AccountServer;
using testing::runTask;
using testing::waitUntil;

// These names must match what the coordinator derives from kBundleIdentifier and the
// "refreshToken" account passed in makeCoordinator. Otherwise the test would inspect items the
// coordinator never touches.
const platform::KeychainItem kItem{"com.zendra.Zendra.auth.refreshToken", "refreshToken"};
const std::string kUserIdKey = "com.zendra.Zendra.auth.refreshToken.user.id";
const std::string kUserEmailKey = "com.zendra.Zendra.auth.refreshToken.user.email";
const AuthSessionSnapshot kSignedOut{false, std::nullopt};
const AuthUser kAda{"user-7", "ada-s3cr3t@example.com"};

// Unwraps an operation's result, throwing when runTask reports that the task did not finish within
// its wait.
template <class T>
T run(QCoro::Task<T> task) {
  auto value = runTask(std::move(task));
  if (!value) throw std::runtime_error("the operation did not finish");
  return std::move(*value);
}

// The same as run, for tasks with no result.
void run(QCoro::Task<void> task) {
  if (!runTask(std::move(task))) throw std::runtime_error("the operation did not finish");
}

// Parses the recorded body so comparisons do not depend on key order or spacing.
nlohmann::json bodyOf(const AccountServer::Received& request) {
  return nlohmann::json::parse(request.body);
}

class AuthSessionCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override { coordinator = makeCoordinator(server.baseURL()); }

  // Each call creates new FakeSettings and repoints defaults at them, so after a rebuild defaults
  // refers to the newest coordinator's user store. The keychain is shared across rebuilds, and the
  // timeout goes to the HTTP client.
  std::unique_ptr<AuthSessionCoordinator> makeCoordinator(const QUrl& base, double timeout = 10.0) {
    auto settings = std::make_unique<FakeSettings>();
    defaults = settings.get();
    return std::make_unique<AuthSessionCoordinator>(
        base, std::make_shared<URLSessionAuthHTTPClient>(timeout),
        std::make_unique<KeychainRefreshTokenStore>(keychain),
        std::make_unique<UserDefaultsAuthUserStore>(std::move(settings)),
        std::string(kBundleIdentifier), "refreshToken");
  }

  // Writes straight into the fake keychain, bypassing the coordinator, as if a token had been
  // saved by an earlier run.
  void storeRefreshToken(const std::string& token) {
    keychain->put(kItem, platform::KeychainBytes(token.begin(), token.end()));
  }
  std::optional<std::string> storedRefreshToken() const {
    auto secret = keychain->secret(kItem);
    if (!secret) return std::nullopt;
    return std::string(secret->begin(), secret->end());
  }
  // True if either user key is still present, so a half-deleted user still counts as stored.
  bool userStored() const { return defaults->value(kUserIdKey) || defaults->value(kUserEmailKey); }
  // With the server's default reply, this yields the session seen in the first test:
  // "access-1-s3cr3t", "refresh-1-s3cr3t" and kAda.
  AuthSnapshotResult signIn() {
    return run(coordinator->login("ada-s3cr3t@example.com", "pw-s3cr3t"));
  }
  AuthAccessTokenResult token(bool force) { return run(coordinator->getAccessToken(force)); }

  AccountServer server;
  std::shared_ptr<FakeKeychain> keychain = std::make_shared<FakeKeychain>();
  FakeSettings* defaults = nullptr;  // owned by the coordinator's user store
  std::unique_ptr<AuthSessionCoordinator> coordinator;
};

// Checks that login sends the credentials verbatim with no Authorization header, stores the
// refresh token in the keychain and the user in settings, and then serves the access token from
// memory.
TEST_F(AuthSessionCoordinatorTest, LoginStoresTheSessionAndServesTheTokenFromMemory) {
  // Credentials go out exactly as typed: no trimming, no case folding.
  auto session = run(coordinator->login(" Ada-s3cr3t@Example.com ", " pw s3cr3t "));
  ASSERT_TRUE(session);
  EXPECT_EQ(*session, (AuthSessionSnapshot{true, kAda}));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].endpoint, "login");
  EXPECT_EQ(bodyOf(requests[0]),
            (nlohmann::json{{"email", " Ada-s3cr3t@Example.com "}, {"password", " pw s3cr3t "}}));
  EXPECT_EQ(requests[0].headers.count("Authorization"), 0u);

  EXPECT_EQ(storedRefreshToken(), "refresh-1-s3cr3t");
  EXPECT_EQ(defaults->value(kUserIdKey), toolkit::EncodableValue("user-7"));
  EXPECT_EQ(defaults->value(kUserEmailKey), toolkit::EncodableValue("ada-s3cr3t@example.com"));

  // However old, the held token is used until a forced refresh: no further request.
  EXPECT_EQ(*token(false), "access-1-s3cr3t");
  // A held access token is enough to attempt an authenticated request, and checking it sends
  // nothing to the server.
  EXPECT_TRUE(run(coordinator->canAttemptAuthenticatedRequest()));
  EXPECT_EQ(server.requests().size(), 1u);
}

// Registration goes to the "register" endpoint and then stores the session the same way as login.
TEST_F(AuthSessionCoordinatorTest, RegisterSignsInWithTheNewAccount) {
  auto session = run(coordinator->registerAccount("new-s3cr3t@example.com", "pw-s3cr3t"));
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->isAuthenticated);
  EXPECT_EQ(server.count("register"), 1);
  EXPECT_EQ(storedRefreshToken(), "refresh-1-s3cr3t");
}

// Each refused or malformed sign-in returns its mapped error while the earlier session stays
// intact. The 200 row lacks a refresh token, so it is invalidResponse, not success.
TEST_F(AuthSessionCoordinatorTest, RefusedSignInKeepsTheExistingSession) {
  ASSERT_TRUE(signIn());
  const struct {
    int status;
    std::string body;
    AuthSessionError expected;
  } rows[] = {
      {401, R"({"detail":"bad s3cr3t"})", AuthSessionError::invalidCredentials()},
      {409, "", AuthSessionError::emailAlreadyRegistered()},
      {400, R"({"detail":"Email is malformed"})",
       AuthSessionError::invalidRequest("Email is malformed")},
      {400, "{}", AuthSessionError::invalidRequest()},
      {503, "upstream down", AuthSessionError::server("upstream down")},
      {200, R"({"accessToken":"a-s3cr3t","expiresIn":1})", AuthSessionError::invalidResponse()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    // Replaces the login reply for this row only; every row uses the same credentials.
    server.reply("login", row.status, row.body);
    auto session = run(coordinator->login("ada-s3cr3t@example.com", "wrong-s3cr3t"));
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error(), row.expected);
    EXPECT_EQ(*token(false), "access-1-s3cr3t");
    EXPECT_EQ(storedRefreshToken(), "refresh-1-s3cr3t");
  }
}

// The gate holds the refresh reply until both forced calls are pending. A single refresh request
// serves both, it sends the stored token, and the rotated token replaces it in the keychain.
TEST_F(AuthSessionCoordinatorTest, TwoForcedRefreshesShareOneRequest) {
  storeRefreshToken("refresh-0-s3cr3t");
  auto gate = server.gate();
  server.reply("refresh", 200, AccountServer::tokenPair("access-r-s3cr3t", "refresh-r-s3cr3t"),
               gate);
  auto first = coordinator->getAccessToken(true);
  auto second = coordinator->getAccessToken(true);
  ASSERT_TRUE(server.waitForRequests("refresh", 1));
  // Gives the second call time to join the refresh already in flight before its reply is released.
  testing::spin(std::chrono::milliseconds(100));  // the second call has joined by now
  gate->open();

  EXPECT_EQ(*run(std::move(first)), "access-r-s3cr3t");
  EXPECT_EQ(*run(std::move(second)), "access-r-s3cr3t");
  EXPECT_EQ(server.count("refresh"), 1);
  EXPECT_EQ(bodyOf(server.requests()[0]), (nlohmann::json{{"refreshToken", "refresh-0-s3cr3t"}}));
  EXPECT_EQ(storedRefreshToken(), "refresh-r-s3cr3t");
}

// The logout handler records whether the keychain item still existed when the logout request
// arrived. Logout sends the stored refresh token in its body, and the pending refresh ends with no
// token rather than an error.
TEST_F(AuthSessionCoordinatorTest, LogoutDuringARefreshCancelsIt) {
  storeRefreshToken("refresh-0-s3cr3t");
  auto gate = server.gate();
  server.reply("refresh", 200, AccountServer::tokenPair("access-r-s3cr3t", "refresh-r-s3cr3t"),
               gate);
  std::atomic<bool> storedAtLogout{true};
  // The handler runs on the server's thread, which is why the flag it writes is atomic.
  server.on("logout", [&](const httplib::Request&, httplib::Response& response) {
    storedAtLogout = keychain->secret(kItem).has_value();
    response.status = 204;
  });

  auto pending = coordinator->getAccessToken(true);
  ASSERT_TRUE(server.waitForRequests("refresh", 1));
  EXPECT_EQ(*run(coordinator->logout()), kSignedOut);
  // The waiter answers now, with no token, while the service still holds the refresh reply.
  auto waited = run(std::move(pending));
  ASSERT_TRUE(waited);
  EXPECT_EQ(*waited, std::nullopt);
  EXPECT_FALSE(storedAtLogout) << "the token must be deleted before the logout request";
  EXPECT_EQ(bodyOf(server.requests().back()),
            (nlohmann::json{{"refreshToken", "refresh-0-s3cr3t"}}));
  // The cancelled refresh's failure line, ending in its path and ": ", is written asynchronously,
  // so the test polls for it.
  EXPECT_TRUE(waitUntil([] { return testing::logged("/zendra/v1/auth/refresh: "); }));

  // The late reply changes nothing.
  gate->open();
  testing::spin(std::chrono::milliseconds(100));
  EXPECT_EQ(*token(false), std::nullopt);
  EXPECT_EQ(storedRefreshToken(), std::nullopt);
}

// When a login finishes after logout has started a new session generation, it returns the
// signed-out snapshot and stores neither token nor user. Logout found nothing stored, so it sent
// no request.
TEST_F(AuthSessionCoordinatorTest, LoginFinishingAfterLogoutStoresNothing) {
  auto gate = server.gate();
  server.reply("login", 200,
               AccountServer::tokenPair("access-l-s3cr3t", "refresh-l-s3cr3t", "user-7",
                                        "ada-s3cr3t@example.com"),
               gate);
  auto pending = coordinator->login("ada-s3cr3t@example.com", "pw-s3cr3t");
  ASSERT_TRUE(server.waitForRequests("login", 1));
  EXPECT_EQ(*run(coordinator->logout()), kSignedOut);
  gate->open();

  EXPECT_EQ(*run(std::move(pending)), kSignedOut);
  EXPECT_EQ(storedRefreshToken(), std::nullopt);
  EXPECT_FALSE(userStored());
  EXPECT_EQ(*token(false), std::nullopt);
  EXPECT_EQ(server.count("logout"), 0);  // nothing was stored to sign out of
}

// The handler holds each login on its own gate, choosing by whether the body contains "first". The
// second login is released first and its session is stored. The first login's late reply answers
// with the current, second session and does not overwrite the stored token.
TEST_F(AuthSessionCoordinatorTest, OverlappingLoginsKeepTheFirstToFinish) {
  auto firstGate = server.gate();
  auto secondGate = server.gate();
  server.on("login", [&](const httplib::Request& request, httplib::Response& response) {
    const bool first = request.body.find("first") != std::string::npos;
    (first ? firstGate : secondGate)->wait();
    const std::string tag = first ? "first" : "second";
    response.set_content(
        AccountServer::tokenPair("access-" + tag + "-s3cr3t", "refresh-" + tag + "-s3cr3t",
                                 "id-" + tag, tag + "-s3cr3t@example.com"),
        "application/json");
  });
  auto first = coordinator->login("first-s3cr3t@example.com", "pw-s3cr3t");
  ASSERT_TRUE(server.waitForRequests("login", 1));
  auto second = coordinator->login("second-s3cr3t@example.com", "pw-s3cr3t");
  ASSERT_TRUE(server.waitForRequests("login", 2));

  secondGate->open();
  const AuthSessionSnapshot secondUser{true, AuthUser{"id-second", "second-s3cr3t@example.com"}};
  EXPECT_EQ(*run(std::move(second)), secondUser);
  firstGate->open();
  // The first reply arrives after the generation moved: it answers the current session.
  EXPECT_EQ(*run(std::move(first)), secondUser);
  EXPECT_EQ(storedRefreshToken(), "refresh-second-s3cr3t");
  EXPECT_EQ(*token(false), "access-second-s3cr3t");
}

// A 401 or 400 on refresh returns the mapped error and deletes both the refresh token and the
// user. The later non-forced call returns no token without contacting the server again, as the
// unchanged request count shows.
TEST_F(AuthSessionCoordinatorTest, RefreshRefusedByTheServiceSignsOut) {
  const struct {
    int status;
    AuthSessionError expected;
  } rows[] = {{401, AuthSessionError::invalidCredentials()},
              {400, AuthSessionError::invalidRequest("refresh token revoked")}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    // Clears the previous row's refresh reply so the default answers the sign-in and its session.
    server.on("refresh", {});
    ASSERT_TRUE(signIn());
    server.reply("refresh", row.status, R"({"detail":"refresh token revoked"})");
    auto refreshed = token(true);
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error(), row.expected);
    EXPECT_EQ(storedRefreshToken(), std::nullopt);
    EXPECT_FALSE(userStored());
    const int refreshes = server.count("refresh");
    EXPECT_EQ(*token(false), std::nullopt);
    EXPECT_EQ(server.count("refresh"), refreshes);
  }
}

// A server error or a time-out on refresh is reported with a message but keeps the stored token
// and user. Only the access token is dropped, so the next non-forced call refreshes again and,
// with the default reply restored, succeeds.
TEST_F(AuthSessionCoordinatorTest, TransientRefreshFailureKeepsTheStoredToken) {
  // The short timeout turns the never-opened gate below into a quick time-out.
  coordinator = makeCoordinator(server.baseURL(), 0.3);
  auto neverAnswered = server.gate();
  const struct {
    const char* name;
    std::function<void()> stage;
    AuthSessionError::Case expected;
  } rows[] = {
      {"500", [&] { server.reply("refresh", 500, "{}"); }, AuthSessionError::Case::Server},
      {"time-out",
       [&] {
         server.reply("refresh", 200, AccountServer::tokenPair("a-s3cr3t", "r-s3cr3t"),
                      neverAnswered);
       },
       AuthSessionError::Case::Network},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.on("refresh", {});
    ASSERT_TRUE(signIn());
    const auto stored = storedRefreshToken();
    row.stage();
    auto refreshed = token(true);
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error().errorCase(), row.expected);
    EXPECT_FALSE(refreshed.error().message().empty());
    EXPECT_EQ(storedRefreshToken(), stored);
    EXPECT_TRUE(userStored());

    // Only the access token went: the next call refreshes again, and succeeds.
    server.on("refresh", {});
    const int refreshes = server.count("refresh");
    auto again = token(false);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->has_value());
    EXPECT_EQ(server.count("refresh"), refreshes + 1);
  }
  // The time-out's reason text also appears in the log.
  EXPECT_TRUE(testing::logged("The request timed out."));
}

// A base URL that differs only by a trailing slash is normalised to the same URL: it is logged,
// but the held token stays and no refresh happens. A different server keeps the stored refresh
// token but drops the access token, so the next call refreshes against the new server only.
TEST_F(AuthSessionCoordinatorTest, BaseURLChangeDropsOnlyTheAccessToken) {
  ASSERT_TRUE(signIn());
  const QString base = server.baseURL().toString();
  // The same URL with a trailing slash changes nothing but is logged.
  run(coordinator->configureBaseURL(QUrl(base + "/")));
  EXPECT_TRUE(testing::logged("Zendra auth base URL configured " + base.toStdString()));
  EXPECT_EQ(run(coordinator->currentBaseURL()), server.baseURL());
  EXPECT_EQ(*token(false), "access-1-s3cr3t");
  EXPECT_EQ(server.count("refresh"), 0);

  AccountServer other;
  run(coordinator->configureBaseURL(other.baseURL()));
  EXPECT_EQ(storedRefreshToken(), "refresh-1-s3cr3t");
  auto refreshed = token(false);
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(*refreshed, "access-1-s3cr3t") << "the other service numbers its own tokens";
  EXPECT_EQ(other.count("refresh"), 1);
  EXPECT_EQ(server.count("refresh"), 0);
}

// Doubled slashes are collapsed and the query is dropped, leaving the server's own base URL.
// Sign-in then succeeds only if endpoints are built below that path.
TEST_F(AuthSessionCoordinatorTest, BaseURLIsNormalisedAndEndpointsGoBelowIt) {
  QUrl doubled = server.baseURL();
  doubled.setPath("//zendra//");
  doubled.setQuery("dropped=1");
  coordinator = makeCoordinator(doubled);
  EXPECT_EQ(run(coordinator->currentBaseURL()), server.baseURL());
  EXPECT_TRUE(signIn());  // the server only answers below /zendra/v1/auth/
}

// With no stored token, restore returns signed out without any request and leaves the stored user
// untouched. With a token, it refreshes and uses the stored user when the reply has none; a user
// in the reply replaces it.
TEST_F(AuthSessionCoordinatorTest, RestoreSession) {
  // Without a stored token: signed out, and the stored user is left alone.
  defaults->setValue(kUserIdKey, "user-7");
  defaults->setValue(kUserEmailKey, "ada-s3cr3t@example.com");
  EXPECT_EQ(*run(coordinator->restoreSession()), kSignedOut);
  EXPECT_TRUE(userStored());
  EXPECT_EQ(server.requests().size(), 0u);

  // A refresh reply without a user reports the user stored from the earlier sign-in.
  storeRefreshToken("refresh-0-s3cr3t");
  EXPECT_EQ(*run(coordinator->restoreSession()), (AuthSessionSnapshot{true, kAda}));
  // Restore holds the access token from its refresh, so this call is served from memory.
  EXPECT_EQ(*token(false), "access-1-s3cr3t");

  // A reply with a user reports that one.
  server.reply("refresh", 200,
               AccountServer::tokenPair("a-s3cr3t", "r-s3cr3t", "user-8", "bo-s3cr3t@example.com"));
  EXPECT_EQ(*run(coordinator->restoreSession()),
            (AuthSessionSnapshot{true, AuthUser{"user-8", "bo-s3cr3t@example.com"}}));
}

// An absent refresh token is a normal signed-out state: the call succeeds with no token and makes
// no request.
TEST_F(AuthSessionCoordinatorTest, NoStoredTokenMeansNoTokenAndNoError) {
  auto result = token(false);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_FALSE(run(coordinator->canAttemptAuthenticatedRequest()));
  EXPECT_EQ(server.requests().size(), 0u);
}

// A save fails only when both Update and Add fail, which matches the store's update-then-add
// order. A failed save at login leaves no session. A failed save after a refresh signs out and
// deletes the stored token. A failing Copy reads as no token. A failing Delete still lets logout
// send its request.
TEST_F(AuthSessionCoordinatorTest, KeychainFailures) {
  using Op = FakeKeychain::Operation;
  // A failed save of a new sign-in: a keychain error with the status text, no session.
  keychain->setFailure(Op::Update, -25293);
  keychain->setFailure(Op::Add, -25293);
  auto session = signIn();
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error(), AuthSessionError::keychain("status(-25293)"));
  EXPECT_EQ(session.error().channelCode(), "keychain_error");
  EXPECT_EQ(*token(false), std::nullopt);

  // A failed save of a refreshed session signs out.
  storeRefreshToken("refresh-0-s3cr3t");
  auto refreshed = token(true);
  ASSERT_FALSE(refreshed);
  EXPECT_EQ(refreshed.error(), AuthSessionError::keychain("status(-25293)"));
  EXPECT_EQ(storedRefreshToken(), std::nullopt);
  // Clears every injected failure before the next scenario.
  keychain->setFailureForAll(std::nullopt);

  // A failing read counts as no stored token; a failing delete does not stop a sign-out.
  storeRefreshToken("refresh-0-s3cr3t");
  keychain->setFailure(Op::Copy, -25291);
  EXPECT_FALSE(run(coordinator->canAttemptAuthenticatedRequest()));
  EXPECT_EQ(*run(coordinator->restoreSession()), kSignedOut);
  keychain->setFailure(Op::Copy, std::nullopt);
  ASSERT_TRUE(signIn());
  keychain->setFailure(Op::Delete, -25293);
  const int logouts = server.count("logout");
  EXPECT_EQ(*run(coordinator->logout()), kSignedOut);
  EXPECT_EQ(server.count("logout"), logouts + 1);
}

// The fake parks keychain calls until release. While one is parked, a 10 ms timer must still fire
// on the test's thread. Every recorded keychain call, including those from sign-in and logout,
// must have run on another thread.
TEST_F(AuthSessionCoordinatorTest, KeychainWaitsNeverBlockTheGUIThread) {
  storeRefreshToken("refresh-0-s3cr3t");
  keychain->hold();  // as a locked keyring waiting on its unlock prompt
  auto pending = coordinator->canAttemptAuthenticatedRequest();
  // Waits until the keychain call is actually parked before measuring the timer.
  ASSERT_TRUE(waitUntil([&] { return keychain->waiting() == 1; }));
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  testing::spin(std::chrono::milliseconds(200));
  // About 20 ticks are possible in 200 ms; requiring 5 leaves slack for a loaded machine.
  EXPECT_GE(ticks, 5) << "the GUI thread must keep serving events";
  keychain->release();
  EXPECT_TRUE(run(std::move(pending)));

  ASSERT_TRUE(signIn());
  run(coordinator->logout());
  const auto calls = keychain->calls();
  ASSERT_FALSE(calls.empty());
  for (const auto& call : calls) EXPECT_NE(call.thread, QThread::currentThread());
}

// After awaiting login, the coroutine must continue on the thread that started it, even though
// keychain work runs elsewhere.
TEST_F(AuthSessionCoordinatorTest, OperationsResumeTheirCallerOnTheGUIThread) {
  QThread* resumedOn = nullptr;
  runTask([&]() -> QCoro::Task<void> {
    co_await coordinator->login("ada-s3cr3t@example.com", "pw-s3cr3t");
    resumedOn = QThread::currentThread();
  }());
  EXPECT_EQ(resumedOn, QThread::currentThread());
}

// Login and forced refresh both wait on one gate, and the coordinator is destroyed before the gate
// opens. The spin lets the late replies arrive; the test passes if they do not crash the process.
TEST_F(AuthSessionCoordinatorTest, DestroyingWhileARequestWaitsIsSafe) {
  auto gate = server.gate();
  server.reply("login", 200, AccountServer::tokenPair("a-s3cr3t", "r-s3cr3t"), gate);
  storeRefreshToken("refresh-0-s3cr3t");
  server.reply("refresh", 200, AccountServer::tokenPair("a-s3cr3t", "r-s3cr3t"), gate);
  auto login = coordinator->login("ada-s3cr3t@example.com", "pw-s3cr3t");
  auto refresh = coordinator->getAccessToken(true);
  ASSERT_TRUE(server.waitForRequests("login", 1));
  ASSERT_TRUE(server.waitForRequests("refresh", 1));
  coordinator.reset();
  gate->open();
  testing::spin(std::chrono::milliseconds(100));
}

}  // namespace
}  // namespace zendra::host
