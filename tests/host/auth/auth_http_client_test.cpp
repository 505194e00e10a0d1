// The account session's HTTP client against a real server on 127.0.0.1: headers, replies of
// every status, transport failures, and what it logs.
#include "host/auth/auth_http_client.h"

#include <gtest/gtest.h>

#include "tests/host/auth/account_server.h"
#include "tests/support/coro.h"

namespace zendra::host {
namespace {

using testing::AccountServer;
using testing::logged;
using testing::runTask;

class AuthHTTPClientTest : public ::testing::Test {
 protected:
  // Runs postJSON to completion on the test's event loop and unwraps it. A task that never
  // finishes becomes an exception, so the test fails loudly instead of reading an empty optional.
  // The returned outcome can still be either a response or a failure.
  AuthHTTPOutcome post(URLSessionAuthHTTPClient& client, const std::string& endpoint,
                       nlohmann::json body, std::optional<std::string> bearer = std::nullopt) {
    auto outcome = runTask(client.postJSON(url(endpoint), std::move(body), std::move(bearer)));
    if (!outcome) throw std::runtime_error("the request did not finish");
    return std::move(*outcome);
  }
  // Appends "/v1/auth/<endpoint>" to whatever path the server's base URL already has, so requests
  // land below the base path rather than replacing it.
  QUrl url(const std::string& endpoint) const {
    QUrl url = server.baseURL();
    url.setPath(url.path() + "/v1/auth/" + QString::fromStdString(endpoint));
    return url;
  }
  // Returns the text of a transport failure. For a response, or for a failure of another kind, it
  // returns an empty string, so tests assert that a reason exists by checking for non-empty text.
  static std::string transportReason(const AuthHTTPOutcome& outcome) {
    const auto* error = std::get_if<AuthTransportError>(&outcome.error());
    return error ? error->localizedDescription : std::string();
  }

  AccountServer server;
  // A generous timeout for the shared client. Only the client built with 0.2 in the transport test
  // is expected to time out.
  URLSessionAuthHTTPClient client{10.0};
};

// Checks that the body is compact JSON with no spaces and both JSON headers are present.
// Authorization is absent without a bearer and is "Bearer <token>" with one. The request and its
// response are each logged with method or status and the full URL.
TEST_F(AuthHTTPClientTest, SendsCompactJSONWithTheTwoJSONHeaders) {
  auto outcome =
      post(client, "login", {{"email", "a-s3cr3t@example.com"}, {"password", "p-s3cr3t"}});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->statusCode, 200);
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.body, R"({"email":"a-s3cr3t@example.com","password":"p-s3cr3t"})");
  EXPECT_EQ(testing::header(request.headers, "Content-Type"), "application/json");
  EXPECT_EQ(testing::header(request.headers, "Accept"), "application/json");
  EXPECT_EQ(request.headers.count("Authorization"), 0u);
  EXPECT_TRUE(logged("Zendra auth request POST " + url("login").toString().toStdString()));
  EXPECT_TRUE(logged("Zendra auth response 200 " + url("login").toString().toStdString()));

  // The server records requests in arrival order, so the second request is at index 1.
  ASSERT_TRUE(post(client, "refresh", {{"refreshToken", "r-s3cr3t"}}, "bearer-s3cr3t"));
  EXPECT_EQ(testing::header(server.requests().at(1).headers, "Authorization"),
            "Bearer bearer-s3cr3t");
}

// The expected log line uses the plain login URL. It matches only if the user info "ada:pw-s3cr3t"
// is removed from the URL before it is written to the log.
TEST_F(AuthHTTPClientTest, CredentialsInTheURLAreNeverLogged) {
  QUrl withUser = url("login");
  withUser.setUserInfo("ada:pw-s3cr3t");
  auto outcome = runTask(client.postJSON(withUser, {{"k", "v"}}, std::nullopt));
  ASSERT_TRUE(outcome && *outcome);
  EXPECT_TRUE(logged("Zendra auth response 200 " + url("login").toString().toStdString()));
}

// An HTTP error status still yields a successful outcome carrying the status and body; mapping
// statuses to session errors happens in the coordinator. The "request failed" log line is reserved
// for transport failures and must not appear.
TEST_F(AuthHTTPClientTest, AnErrorStatusIsAResponseNotAFailure) {
  server.reply("login", 500, R"({"detail":"broken s3cr3t"})");
  auto outcome = post(client, "login", {{"email", "a-s3cr3t"}});
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->statusCode, 500);
  EXPECT_EQ(outcome->body, QByteArray(R"({"detail":"broken s3cr3t"})"));
  EXPECT_TRUE(logged("Zendra auth response 500 " + url("login").toString().toStdString()));
  EXPECT_FALSE(logged("Zendra auth request failed " + url("login").toString().toStdString()));
}

TEST_F(AuthHTTPClientTest, TransportFailuresCarryTheirReasonAndAreLogged) {
  // No server: the connection is refused.
  QUrl closed;
  {
    // The server is destroyed at the end of this block, so the kept URL points at a port where
    // nothing listens any more.
    AccountServer gone;
    closed = gone.baseURL();
  }
  closed.setPath("/zendra/v1/auth/login");
  auto refused = runTask(client.postJSON(closed, {{"k", "v"}}, std::nullopt));
  ASSERT_TRUE(refused);
  ASSERT_FALSE(*refused);
  EXPECT_FALSE(transportReason(*refused).empty());
  // A failure is logged as "request failed <url>: <reason>", where the reason is the same text
  // carried in the outcome.
  EXPECT_TRUE(logged("Zendra auth request failed " + closed.toString().toStdString() + ": " +
                     transportReason(*refused)));

  // A server that never answers: the request times out.
  URLSessionAuthHTTPClient impatient(0.2);
  // The gate is never opened in this test, so the reply is withheld. The 0.2 client gives up with
  // exactly the message "The request timed out.".
  server.reply("refresh", 200, "{}", server.gate());
  auto timedOut = post(impatient, "refresh", {{"refreshToken", "r-s3cr3t"}});
  ASSERT_FALSE(timedOut);
  EXPECT_EQ(transportReason(timedOut), "The request timed out.");

  // A cancelled request ends as a failure at once.
  server.reply("logout", 204, "", server.gate());
  // The cancellation object is shared between the test and the pending request, so the test can
  // cancel it from outside.
  auto cancellation = std::make_shared<AuthRequestCancellation>();
  auto pending =
      client.postJSON(url("logout"), {{"refreshToken", "r-s3cr3t"}}, std::nullopt, cancellation);
  // Waiting until the server has the request ensures the cancel hits a request that is already in
  // flight. The requests are under way before runTask is called.
  ASSERT_TRUE(server.waitForRequests("logout", 1));
  cancellation->cancel();
  // The gate stays shut, so only the cancellation can end this request. The two-second bound
  // checks that the failure arrives promptly instead of waiting for the client's ten-second
  // timeout.
  auto cancelled = runTask(std::move(pending), std::chrono::seconds(2));
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(*cancelled);
  EXPECT_FALSE(transportReason(*cancelled).empty());
}

// The password contains bytes 0xff and 0xfe, which are never valid UTF-8, so the body cannot be
// serialised as JSON. The client reports a transport failure before anything is sent, and no log
// line mentions the URL.
TEST_F(AuthHTTPClientTest, ABodyThatIsNotJSONIsNeitherSentNorLogged) {
  const std::string notUTF8 = "p\xff\xfe-s3cr3t";
  auto outcome = post(client, "register", {{"password", notUTF8}});
  ASSERT_FALSE(outcome);
  EXPECT_FALSE(transportReason(outcome).empty());
  EXPECT_EQ(server.requests().size(), 0u);
  EXPECT_FALSE(logged(url("register").toString().toStdString()));
}

}  // namespace
}  // namespace zendra::host
