// "zendra/auth" through both engines' messengers: argument checks, replies, error mapping and
// one session shared by the main window and the translate panel.
#include "host/auth/auth_channel.h"

#include <gtest/gtest.h>

#include "host/bundle_info.h"
#include "platform/fake/keychain_fake.h"
#include "platform/fake/settings_fake.h"
#include "tests/host/auth/account_server.h"
#include "tests/support/coro.h"

namespace zendra::host {
namespace {

using testing::AccountServer;
using toolkit::EncodableMap;
using toolkit::EncodableValue;
using toolkit::MessengerLink;
using toolkit::MethodChannel;
using toolkit::MethodResponse;

// The method and arguments are taken by value so they live in the coroutine frame. That matters
// while the call is suspended or the task has not started yet, as with the login held in
// CallsInFlightAnswerIndependently.
QCoro::Task<MethodResponse> callOn(MethodChannel& channel, std::string method,
                                   EncodableValue arguments) {
  co_return co_await channel.call(method, arguments);
}

// Both engines with the host's auth channel on each, leading to one lazily created coordinator.
class AuthChannelTest : public ::testing::Test {
 protected:
  AuthChannelTest() {
    // One host channel per engine. Both handlers reach the same coordinator() provider, so the two
    // engines share one session.
    for (auto* link : {&mainEngine, &panelEngine}) {
      hostChannels.push_back(std::make_unique<MethodChannel>(link->host(), kAuthChannelName));
      hostChannels.back()->setMethodCallHandler(
          [this](const toolkit::MethodCall& call, toolkit::MethodResult result) {
            handleAuthMethodCall(call, std::move(result), [this] { return coordinator(); });
          });
    }
  }

  AuthSessionCoordinator* coordinator() {
    // Mimics a destroyed delegate: the provider answers null, which the channel maps to
    // app_unavailable.
    if (delegateGone) return nullptr;
    if (!coordinator_) {
      // created counts constructions, so tests can check that the coordinator was built once, or
      // never.
      ++created;
      coordinator_ = std::make_unique<AuthSessionCoordinator>(
          server.baseURL(), std::make_shared<URLSessionAuthHTTPClient>(10.0),
          std::make_unique<KeychainRefreshTokenStore>(std::make_shared<platform::FakeKeychain>()),
          std::make_unique<UserDefaultsAuthUserStore>(std::make_unique<platform::FakeSettings>()),
          std::string(kBundleIdentifier), "refreshToken");
    }
    return coordinator_.get();
  }

  MethodResponse call(MethodChannel& channel, const std::string& method,
                      const EncodableValue& arguments = {}) {
    auto response = testing::runTask(callOn(channel, method, arguments));
    // Throwing makes the test fail instead of reading an empty reply.
    if (!response) throw std::runtime_error("no reply");
    return *response;
  }
  MethodResponse callMain(const std::string& method, const EncodableValue& arguments = {}) {
    return call(mainApp, method, arguments);
  }

  static EncodableMap credentials(const char* email, const char* password) {
    return {{"email", email}, {"password", password}};
  }

  // Declared first, so it is built before the coordinator and destroyed after it. The app channels
  // come after the links they use.
  AccountServer server;
  std::unique_ptr<AuthSessionCoordinator> coordinator_;
  int created = 0;
  bool delegateGone = false;
  MessengerLink mainEngine;
  MessengerLink panelEngine;
  std::vector<std::unique_ptr<MethodChannel>> hostChannels;
  MethodChannel mainApp{mainEngine.app(), kAuthChannelName};
  MethodChannel panelApp{panelEngine.app(), kAuthChannelName};
};

TEST_F(AuthChannelTest, MalformedArgumentsAreRefusedBeforeTheSessionIsTouched) {
  const std::string badURL = "configureBaseUrl requires a valid http or https baseUrl";
  const struct {
    const char* method;
    EncodableValue arguments;
    std::string message;
  } rows[] = {
      {"configureBaseUrl", EncodableMap{{"baseUrl", "ftp://example.com/zendra"}}, badURL},
      {"configureBaseUrl", EncodableMap{{"baseUrl", "http:///zendra"}}, badURL},
      {"configureBaseUrl", EncodableMap{{"baseUrl", "/zendra"}}, badURL},
      {"configureBaseUrl", EncodableMap{{"baseUrl", "http://exa mple.com"}}, badURL},
      {"configureBaseUrl", EncodableMap{{"baseUrl", 42}}, badURL},
      {"configureBaseUrl", EncodableValue(), badURL},
      {"configureBaseUrl", EncodableValue("http://example.com"), badURL},
      {"login", EncodableMap{{"email", "a@example.com"}}, "login requires email and password"},
      {"login", EncodableMap{{"email", "a@example.com"}, {"password", 7}},
       "login requires email and password"},
      {"register", EncodableValue(), "register requires email and password"},
  };
  // SCOPED_TRACE labels a failing row with its method and arguments.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method + (" " + row.arguments.debugString()));
    const auto response = callMain(row.method, row.arguments);
    ASSERT_TRUE(response.isError());
    EXPECT_EQ(response.methodError(), (toolkit::MethodError{"bad_arguments", row.message, {}}));
  }
  // No coordinator and no request shows the arguments were refused before the session was touched.
  EXPECT_EQ(created, 0);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AuthChannelTest, ConfigureBaseUrlAcceptsAnUpperCaseScheme) {
  QUrl base = server.baseURL();
  base.setScheme("HTTP");
  const auto response =
      callMain("configureBaseUrl", EncodableMap{{"baseUrl", base.toString().toStdString() + "/"}});
  ASSERT_TRUE(response.isSuccess());
  EXPECT_TRUE(response.value().isNull());
  // Empty credentials are the service's to judge.
  EXPECT_TRUE(callMain("login", credentials("", "")).isSuccess());
  EXPECT_EQ(server.count("login"), 1);
}

TEST_F(AuthChannelTest, RepliesAndErrors) {
  // Signed out: no token is a null reply, not an error; logout answers the signed-out map.
  EXPECT_TRUE(callMain("getAccessToken").isSuccess());
  EXPECT_TRUE(callMain("getAccessToken").value().isNull());
  EXPECT_EQ(callMain("restoreSession").value(),
            EncodableValue(EncodableMap{{"authenticated", false}}));
  EXPECT_TRUE(callMain("unknownMethod").isNotImplemented());

  auto session = callMain("login", credentials("ada-s3cr3t@example.com", "pw-s3cr3t"));
  ASSERT_TRUE(session.isSuccess());
  EXPECT_EQ(session.value(),
            EncodableValue(EncodableMap{
                {"authenticated", true},
                {"user", EncodableMap{{"id", "user-7"}, {"email", "ada-s3cr3t@example.com"}}}}));
  // "yes" is not a boolean, so no refresh happens and the first token comes back. true sends
  // refresh request 2, which gives access-2-s3cr3t.
  EXPECT_EQ(callMain("getAccessToken", EncodableMap{{"forceRefresh", "yes"}}).value(),
            EncodableValue("access-1-s3cr3t"));
  EXPECT_EQ(callMain("getAccessToken", EncodableMap{{"forceRefresh", true}}).value(),
            EncodableValue("access-2-s3cr3t"));

  // This replaces login's default handler for the rest of the test.
  server.reply("login", 401, "{}");
  auto refused = callMain("login", credentials("ada-s3cr3t@example.com", "wrong-s3cr3t"));
  EXPECT_EQ(refused.methodError(),
            (toolkit::MethodError{"invalid_credentials", "Email or password is incorrect.", {}}));
  server.reply("register", 400, R"({"detail":"Password is too short"})");
  auto invalid = callMain("register", credentials("bo-s3cr3t@example.com", "s3cr3t"));
  EXPECT_EQ(invalid.methodError(),
            (toolkit::MethodError{"invalid_request", "Password is too short", {}}));
  // A 502 with an empty body maps to server_error.
  server.reply("refresh", 502, "");
  auto failed = callMain("getAccessToken", EncodableMap{{"forceRefresh", true}});
  EXPECT_EQ(failed.methodError(), (toolkit::MethodError{"server_error", "Server error.", {}}));

  EXPECT_EQ(callMain("logout").value(), EncodableValue(EncodableMap{{"authenticated", false}}));
  // Every call went through a single coordinator.
  EXPECT_EQ(created, 1);
}

TEST_F(AuthChannelTest, BothEnginesShareOneSession) {
  ASSERT_TRUE(callMain("login", credentials("ada-s3cr3t@example.com", "pw-s3cr3t")).isSuccess());
  EXPECT_EQ(call(panelApp, "getAccessToken").value(), EncodableValue("access-1-s3cr3t"));
  ASSERT_TRUE(callMain("logout").isSuccess());
  const auto afterLogout = call(panelApp, "getAccessToken");
  ASSERT_TRUE(afterLogout.isSuccess());
  EXPECT_TRUE(afterLogout.value().isNull());
  EXPECT_EQ(created, 1);
}

TEST_F(AuthChannelTest, CallsInFlightAnswerIndependently) {
  auto gate = server.gate();
  server.reply("login", 200, AccountServer::tokenPair("a-s3cr3t", "r-s3cr3t"), gate);
  // The task is created here but finishes later. The gate holds the service's reply until it
  // opens.
  auto login = callOn(mainApp, "login", credentials("ada-s3cr3t@example.com", "pw-s3cr3t"));
  // Waiting for the login to arrive makes sure the panel call and the logout happen while it is in
  // flight.
  ASSERT_TRUE(server.waitForRequests("login", 1));
  // While the login waits on the service, the panel is answered.
  EXPECT_TRUE(call(panelApp, "getAccessToken").value().isNull());
  ASSERT_TRUE(callMain("logout").isSuccess());
  gate->open();
  // The login finishing after the logout answers the session as it is then.
  EXPECT_EQ(testing::runTask(std::move(login))->value(),
            EncodableValue(EncodableMap{{"authenticated", false}}));
}

TEST_F(AuthChannelTest, AGoneDelegateAnswersAppUnavailable) {
  delegateGone = true;
  EXPECT_EQ(callMain("logout").methodError(),
            (toolkit::MethodError{"app_unavailable", "Application delegate is unavailable", {}}));
}

}  // namespace
}  // namespace zendra::host
