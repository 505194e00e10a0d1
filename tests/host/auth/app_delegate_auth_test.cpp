// "zendra/auth" as the delegate wires it at start-up: one session behind both engines, with the
// desktop keychain and settings of the test session, against a local account service.
#include <gtest/gtest.h>

#include "tests/host/auth/account_server.h"
#include "tests/host/shell/delegate_fixture.h"

namespace zendra::testing {
namespace {

using toolkit::EncodableMap;
using toolkit::EncodableValue;
using toolkit::MethodChannel;
using toolkit::MethodResponse;

MethodResponse callOn(MethodChannel& channel, const std::string& method,
                      const EncodableValue& arguments = {}) {
  auto response =
      runTask([](MethodChannel* c, std::string m, EncodableValue a) -> QCoro::Task<MethodResponse> {
        co_return co_await c->call(m, a);
      }(&channel, method, arguments));
  return response ? *response : MethodResponse::notImplemented();
}

class AppDelegateAuthTest : public DelegateFixture {};

TEST_F(AppDelegateAuthTest, BothEnginesReachOneSession) {
  AccountServer server;
  start();
  ASSERT_EQ(delegate->authChannels.size(), 2u);
  MethodChannel mainAuth(*TestEngines::main->messenger, "zendra/auth");
  MethodChannel panelAuth(*TestEngines::panel->messenger, "zendra/auth");

  const EncodableValue base = EncodableMap{{"baseUrl", server.baseURL().toString().toStdString()}};
  ASSERT_TRUE(callOn(mainAuth, "configureBaseUrl", base).isSuccess());
  ASSERT_TRUE(callOn(panelAuth, "configureBaseUrl", base).isSuccess());
  const auto session =
      callOn(mainAuth, "login",
             EncodableMap{{"email", "ada-s3cr3t@example.com"}, {"password", "pw-s3cr3t"}});
  ASSERT_TRUE(session.isSuccess()) << session.methodError().message;
  EXPECT_EQ(callOn(panelAuth, "getAccessToken").value(), EncodableValue("access-1-s3cr3t"));
  EXPECT_EQ(runTask(delegate->authSessionCoordinator().canAttemptAuthenticatedRequest()), true);

  // A logout from the main window leaves the panel without a token.
  EXPECT_EQ(callOn(mainAuth, "logout").value(),
            EncodableValue(EncodableMap{{"authenticated", false}}));
  const auto token = callOn(panelAuth, "getAccessToken");
  ASSERT_TRUE(token.isSuccess());
  EXPECT_TRUE(token.value().isNull());
  EXPECT_EQ(server.count("logout"), 1);
}

}  // namespace
}  // namespace zendra::testing
