// The App's side of "zendra/auth" against a scripted host on a real messenger link.
#include "ui/lookup/native_auth_service.h"

#include <gtest/gtest.h>

#include "tests/support/coro.h"
#include "toolkit/method_channel.h"
#include "ui/lookup/channel_exception.h"
#include "ui/lookup/native_app_configuration.h"

namespace zendra::ui {
namespace {

using namespace zendra::toolkit;
using zendra::testing::runTask;

// A host that answers every auth call with the scripted reply and records the calls.
class AuthChannelTest : public ::testing::Test {
 protected:
  // Both ends share one MessengerLink: host_ is the host side of "zendra/auth" and auth_ is the
  // App-side service under test, so every call auth_ makes reaches host_'s handler.
  AuthChannelTest() : host_(link_.host(), "zendra/auth"), auth_(link_.app()) {
    // Each call is recorded before the reply runs, so tests can check what was sent even when the
    // reply is an error. reply_ is read at call time, so reassigning it between calls changes only
    // the next answer.
    host_.setMethodCallHandler([this](const MethodCall& call, MethodResult result) {
      calls_.push_back(call);
      reply_(std::move(result));
    });
  }

  // failureOf turns a task's exception into its what() text so that expected failures can be
  // compared as strings. A task that completes gives "no failure" instead.
  template <class T>
  QCoro::Task<std::string> failureOf(QCoro::Task<T> task) {
    try {
      co_await std::move(task);
    } catch (const std::exception& error) {
      co_return std::string(error.what());
    }
    co_return std::string("no failure");
  }

  MessengerLink link_;
  MethodChannel host_;
  NativeAuthService auth_;
  std::vector<MethodCall> calls_;
  // The default reply succeeds with no value; operationsSendTheirMethodsAndArguments relies on it
  // for every call.
  std::function<void(MethodResult)> reply_ = [](MethodResult r) { r.success(); };
};

TEST_F(AuthChannelTest, getAccessTokenPassesForceRefreshAndReadsTheToken) {
  // The leading and trailing spaces show that the token is handed back as sent, without trimming.
  reply_ = [](MethodResult r) { r.success(" token "); };
  EXPECT_EQ(runTask(auth_.getAccessToken(true)).value(), std::optional<std::string>(" token "));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].method, "getAccessToken");
  EXPECT_EQ(calls_[0].arguments, EncodableValue(EncodableMap{{"forceRefresh", true}}));

  reply_ = [](MethodResult r) { r.success(); };
  // A null reply yields nullopt rather than an error.
  EXPECT_EQ(runTask(auth_.getAccessToken(false)).value(), std::nullopt);
  EXPECT_EQ(calls_[1].arguments, EncodableValue(EncodableMap{{"forceRefresh", false}}));
  reply_ = [](MethodResult r) { r.success(5); };
  // A reply that is not a string, here the integer 5, also yields nullopt instead of failing.
  EXPECT_EQ(runTask(auth_.getAccessToken(false)).value(), std::nullopt);
}

TEST_F(AuthChannelTest, channelErrorsBecomeAuthExceptions) {
  reply_ = [](MethodResult r) { r.error("invalid_credentials", "Wrong email or password."); };
  EXPECT_EQ(runTask(failureOf(auth_.login("a@b.c", "pw"))).value(),
            "AuthException(invalid_credentials, Wrong email or password.)");
  // An empty host message is replaced by the generic "Authentication failed." text.
  reply_ = [](MethodResult r) { r.error("network", ""); };
  EXPECT_EQ(runTask(failureOf(auth_.getAccessToken(false))).value(),
            "AuthException(network, Authentication failed.)");
  // notImplemented is not wrapped in AuthException; the channel's own message passes through
  // unchanged.
  reply_ = [](MethodResult r) { r.notImplemented(); };
  EXPECT_EQ(runTask(failureOf(auth_.logout())).value(),
            "No implementation found for method logout on channel zendra/auth");
}

TEST_F(AuthChannelTest, sessionRepliesFollowTheSnapshotRules) {
  // Each case pairs a host reply with the session restoreSession should give. Only a boolean true
  // counts as authenticated: integer 1 and the string "true" both sign out. A user that is not a
  // map gives no user, and a user map without a string email gives an empty email.
  struct Case {
    EncodableValue reply;
    AuthSession expected;
  } cases[] = {
      {nullptr, AuthSession::signedOut()},
      {EncodableMap{{"authenticated", int64_t{1}}}, AuthSession::signedOut()},
      {EncodableMap{{"authenticated", "true"}}, AuthSession::signedOut()},
      {EncodableMap{{"authenticated", true}, {"user", "a@b.c"}}, AuthSession{true, std::nullopt}},
      {EncodableMap{{"authenticated", true},
                    {"user", EncodableMap{{"id", "u1"}, {"email", "a@b.c"}}}},
       AuthSession{true, AuthUser{"a@b.c"}}},
      {EncodableMap{{"authenticated", false}, {"user", EncodableMap{{"id", nullptr}}}},
       AuthSession{false, AuthUser{""}}},
  };
  for (const Case& c : cases) {
    // The reply's debugString is attached to each expectation so a failing case can be identified.
    reply_ = [&](MethodResult r) { r.success(c.reply); };
    EXPECT_EQ(runTask(auth_.restoreSession()).value(), c.expected) << c.reply.debugString();
  }
  // A reply that is neither null nor a map is a protocol error, reported as invalid_response with
  // the generic message.
  reply_ = [](MethodResult r) { r.success("signed in"); };
  EXPECT_EQ(runTask(failureOf(auth_.restoreSession())).value(),
            "AuthException(invalid_response, Authentication failed.)");
}

// Every operation gets the default empty success reply. The four calls must arrive in this order,
// and logout sends null arguments.
TEST_F(AuthChannelTest, operationsSendTheirMethodsAndArguments) {
  runTask(auth_.login("a@b.c", "secret"));
  runTask(auth_.registerAccount("n@b.c", "pw2"));
  runTask(auth_.logout());
  runTask(auth_.restoreSession());
  ASSERT_EQ(calls_.size(), 4u);
  EXPECT_EQ(calls_[0].method, "login");
  EXPECT_EQ(calls_[0].arguments,
            EncodableValue(EncodableMap{{"email", "a@b.c"}, {"password", "secret"}}));
  EXPECT_EQ(calls_[1].method, "register");
  EXPECT_EQ(calls_[1].arguments,
            EncodableValue(EncodableMap{{"email", "n@b.c"}, {"password", "pw2"}}));
  EXPECT_EQ(calls_[2].method, "logout");
  EXPECT_TRUE(calls_[2].arguments.isNull());
  EXPECT_EQ(calls_[3].method, "restoreSession");
}

TEST_F(AuthChannelTest, configureSendsTheBaseUrlAndPassesErrorsOn) {
  NativeAppConfiguration configuration(link_.app());
  EXPECT_TRUE(runTask(configuration.configure(ApiConfig(QUrl("http://127.0.0.1:1/z/"), ""))));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].method, "configureBaseUrl");
  EXPECT_EQ(calls_[0].arguments, EncodableValue(EncodableMap{{"baseUrl", "http://127.0.0.1:1/z"}}));

  // Failures from configure surface as ChannelException rather than AuthException, keeping the
  // host's code and message unchanged.
  reply_ = [](MethodResult r) { r.error("bad_arguments", "Missing baseUrl"); };
  EXPECT_EQ(runTask(failureOf(configuration.configure(ApiConfig::fromEnvironment()))).value(),
            "ChannelException(bad_arguments, Missing baseUrl)");
}

}  // namespace
}  // namespace zendra::ui
