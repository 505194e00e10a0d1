// The account session on a real Secret Service that is missing from the session bus or locked,
// against a local account service: every keychain wait ends, the session answers as a failed
// keychain read or save should, and once the keyring is usable again sign-in works.
// ctest runs this program inside purpose-made D-Bus sessions (keychain_fault_session.sh) that
// name the fault in ZENDRA_KEYCHAIN_FAULT; cases for another fault are skipped.
// libsecret (through GIO) comes before any Qt header: GIO's structs use the name `signals`.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <QProcess>
#include <cstdlib>

#include "host/auth/auth_session_coordinator.h"
#include "host/bundle_info.h"
#include "platform/fake/settings_fake.h"
#include "platform/x11/keychain_x11.h"
#include "tests/host/auth/account_server.h"
#include "tests/support/coro.h"

namespace zendra::host {
namespace {

using namespace std::chrono_literals;
using platform::SecretServiceKeychain;
using testing::AccountServer;
using testing::runTask;

const AuthSessionSnapshot kSignedOut{false, std::nullopt};
const platform::KeychainItem kItem{"com.zendra.Zendra.auth.refreshToken", "refreshToken"};

std::string fault() {
  const char* name = std::getenv("ZENDRA_KEYCHAIN_FAULT");
  return name ? name : "";
}

template <class T>
T run(QCoro::Task<T> task) {
  auto value = runTask(std::move(task));
  if (!value) throw std::runtime_error("the operation did not finish");
  return std::move(*value);
}

// Locks every collection of the Secret Service, as a screen lock or the user would.
void lockKeyring() {
  GError* error = nullptr;
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  ASSERT_EQ(error, nullptr) << error->message;
  GList* collections = secret_service_get_collections(service);
  const int locked = secret_service_lock_sync(service, collections, nullptr, nullptr, &error);
  g_list_free_full(collections, g_object_unref);
  g_object_unref(service);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_GT(locked, 0);
}

// Unlocks the login keyring with its password, as the user does at the desktop's prompt. The
// keyring daemon may have died meanwhile (it fails an assertion when a dismissed unlock prompt
// is followed by another), so a fresh one takes over the bus name.
void unlockKeyring() {
  QProcess daemon;
  daemon.start("gnome-keyring-daemon", {"--replace", "--unlock", "--components=secrets"});
  ASSERT_TRUE(daemon.waitForStarted());
  daemon.write(std::getenv("ZENDRA_KEYRING_PASSWORD"));
  daemon.closeWriteChannel();
  ASSERT_TRUE(daemon.waitForFinished(10000));
}

class KeychainFaultsTest : public ::testing::Test {
 protected:
  // The coordinator as the program builds it at start-up, on the session's keychain.
  std::unique_ptr<AuthSessionCoordinator> startSession(std::chrono::milliseconds keychainLimit) {
    return std::make_unique<AuthSessionCoordinator>(
        server.baseURL(), std::make_shared<URLSessionAuthHTTPClient>(10.0),
        std::make_unique<KeychainRefreshTokenStore>(
            std::make_shared<SecretServiceKeychain>(keychainLimit)),
        std::make_unique<UserDefaultsAuthUserStore>(std::make_unique<platform::FakeSettings>()),
        std::string(kBundleIdentifier), "refreshToken");
  }

  static void expectSignedOut(const AuthSnapshotResult& result) {
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(*result, kSignedOut);
  }
  // A keychain error carrying one of `statuses`.
  static void expectKeychainError(const AuthSnapshotResult& result,
                                  std::vector<std::string> statuses) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().errorCase(), AuthSessionError::Case::Keychain);
    EXPECT_EQ(result.error().channelCode(), "keychain_error");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), result.error().message()), statuses.end())
        << result.error().message();
  }

  AccountServer server;
};

TEST_F(KeychainFaultsTest, WithoutASecretServiceOnTheBusSignInFailsAndNothingWaits) {
  if (fault() != "no_provider") GTEST_SKIP() << "runs on a bus without a Secret Service";
  auto session = startSession(SecretServiceKeychain::kDefaultCallLimit);
  // At start-up: nothing can be read, so nobody is signed in.
  expectSignedOut(run(session->restoreSession()));
  EXPECT_FALSE(run(session->canAttemptAuthenticatedRequest()));
  // The service accepts the sign-in, but the session cannot be kept.
  expectKeychainError(run(session->login("ada-s3cr3t@example.com", "pw-s3cr3t")),
                      {"status(-25291)"});
  EXPECT_EQ(server.count("login"), 1);
  auto token = run(session->getAccessToken(false));
  ASSERT_TRUE(token);
  EXPECT_FALSE(token->has_value());
  EXPECT_EQ(server.count("refresh"), 0);
}

TEST_F(KeychainFaultsTest, ALockedKeyringNobodyUnlocksEndsEachWaitAndUnlockingRecovers) {
  if (fault() != "locked") GTEST_SKIP() << "runs on a keyring that the test locks";
  {
    auto session = startSession(1000ms);
    ASSERT_TRUE(run(session->login("ada-s3cr3t@example.com", "pw-s3cr3t")));
  }
  lockKeyring();

  // The next start: reading the stored token asks for the keyring's password, nobody answers;
  // the read gives up, and the session starts signed out with the token still stored.
  auto session = startSession(1000ms);
  expectSignedOut(run(session->restoreSession()));
  EXPECT_TRUE(testing::logged("Zendra keychain: the secret store did not answer within 1000 ms"));
  EXPECT_EQ(server.count("refresh"), 0);
  EXPECT_FALSE(run(session->canAttemptAuthenticatedRequest()));
  // Saving a new sign-in asks again and gives up the same way (or finds the store gone, when
  // the keyring daemon died of the dismissed prompts).
  expectKeychainError(run(session->login("ada-s3cr3t@example.com", "pw-s3cr3t")),
                      {"status(-25293)", "status(-25291)"});
  session.reset();  // ends without waiting on the store

  // Once the user unlocks the keyring, the stored session is found and lookups get a token.
  unlockKeyring();
  session = startSession(10000ms);
  auto restored = run(session->restoreSession());
  ASSERT_TRUE(restored) << restored.error().message();
  EXPECT_TRUE(restored->isAuthenticated);
  auto token = run(session->getAccessToken(false));
  ASSERT_TRUE(token);
  EXPECT_TRUE(token->has_value());
  EXPECT_EQ(server.count("refresh"), 1);
}

}  // namespace
}  // namespace zendra::host
