// Account-session values: errors, snapshot maps, reply parsing and mapping, base URLs, storage
// names, and the two stores over in-memory platform parts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/auth/auth_session_coordinator.h"
#include "platform/fake/keychain_fake.h"
#include "platform/fake/settings_fake.h"

namespace zendra::host {
namespace {

using Case = AuthSessionError::Case;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

// Feeds a canned HTTP response straight into the coordinator's static reply mapping, with no
// network involved.
AuthTokenPairResult replied(int status, const std::string& body) {
  return AuthSessionCoordinator::tokenPairResult(
      AuthHTTPResponse{status, QByteArray::fromStdString(body)});
}

// Each factory has a default message and a channel code. When a factory is given text, that text
// replaces the message but the code stays the same, for example network("The request timed out.")
// still has the code "network_error".
TEST(AuthSessionErrorTest, MessagesAndCodes) {
  const struct {
    AuthSessionError error;
    const char* message;
    const char* code;
  } rows[] = {
      {AuthSessionError::invalidRequest(), "Invalid request.", "invalid_request"},
      {AuthSessionError::network(), "Network request failed.", "network_error"},
      {AuthSessionError::server(), "Server error.", "server_error"},
      {AuthSessionError::keychain(), "Keychain access failed.", "keychain_error"},
      {AuthSessionError::unauthenticated(), "Please sign in to continue.", "unauthenticated"},
      {AuthSessionError::emailAlreadyRegistered(), "Email is already registered.",
       "email_already_registered"},
      {AuthSessionError::invalidCredentials(), "Email or password is incorrect.",
       "invalid_credentials"},
      {AuthSessionError::invalidResponse(), "Invalid server response.", "invalid_response"},
      {AuthSessionError::network("The request timed out."), "The request timed out.",
       "network_error"},
      {AuthSessionError::keychain("status(-25291)"), "status(-25291)", "keychain_error"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.error.message(), row.message);
    EXPECT_EQ(row.error.channelCode(), row.code);
  }
  // Equality compares the message as well as the case: two server errors with different texts
  // differ, and so do two default errors of different cases.
  EXPECT_NE(AuthSessionError::server("a"), AuthSessionError::server("b"));
  EXPECT_NE(AuthSessionError::server(), AuthSessionError::network());
}

// The map always has "authenticated". A "user" map with "id" and "email" is added only when a user
// is present, so an authenticated snapshot without a user maps to the flag alone.
TEST(AuthSessionSnapshotTest, MapForm) {
  EXPECT_EQ(AuthSessionSnapshot{}.toMap(), (EncodableMap{{"authenticated", false}}));
  EXPECT_EQ((AuthSessionSnapshot{true, std::nullopt}.toMap()),
            (EncodableMap{{"authenticated", true}}));
  EXPECT_EQ((AuthSessionSnapshot{true, AuthUser{"u1", "a@b.c"}}.toMap()),
            (EncodableMap{{"authenticated", true},
                          {"user", EncodableMap{{"id", "u1"}, {"email", "a@b.c"}}}}));
}

// These bodies parse into a pair. expiresIn may be a float with an integral value (3600.0 becomes
// 3600) and may be negative, and unknown fields are ignored. The user is kept only when it is an
// object with a string id and a non-empty string email. Any other user value (numeric id, empty or
// missing email, a string, null) is dropped, but the pair still succeeds.
TEST(TokenPairTest, SuccessBodies) {
  const std::string tokens = R"("accessToken":"at","refreshToken":"rt")";
  const struct {
    std::string body;
    std::optional<AuthUser> user;
    int64_t expiresIn;
  } rows[] = {
      {"{" + tokens + R"(,"expiresIn":3600})", std::nullopt, 3600},
      {"{" + tokens + R"(,"expiresIn":3600.0,"extra":[1]})", std::nullopt, 3600},
      {"{" + tokens + R"(,"expiresIn":-5,"user":{"id":"u1","email":"a@b.c","x":1}})",
       AuthUser{"u1", "a@b.c"}, -5},
      {"{" + tokens + R"(,"expiresIn":1,"user":{"id":7,"email":"a@b.c"}})", std::nullopt, 1},
      {"{" + tokens + R"(,"expiresIn":1,"user":{"id":"u1","email":""}})", std::nullopt, 1},
      {"{" + tokens + R"(,"expiresIn":1,"user":{"id":"u1"}})", std::nullopt, 1},
      {"{" + tokens + R"(,"expiresIn":1,"user":"u1"})", std::nullopt, 1},
      {"{" + tokens + R"(,"expiresIn":1,"user":null})", std::nullopt, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.body);
    // Both ends of the 2xx range, 200 and 299, count as success, as does 201 in between.
    for (int status : {200, 201, 299}) {
      auto pair = replied(status, row.body);
      ASSERT_TRUE(pair);
      EXPECT_EQ(*pair, (AuthTokenPair{row.user, "at", "rt", row.expiresIn}));
    }
  }
}

// At status 200, each of these bodies maps to invalidResponse. The cases are: expiresIn as a
// string, a non-integral value, or a value beyond int64_t's range (1e30, and 18446744073709551615,
// which exceeds the int64_t maximum); a missing or empty token; a token of the wrong type; a
// top-level array; an empty body, null or non-JSON text; and invalid UTF-8.
TEST(TokenPairTest, BodiesThatAreNotAPair) {
  for (const std::string body : {
           R"({"accessToken":"at","refreshToken":"rt","expiresIn":"3600"})",
           R"({"accessToken":"at","refreshToken":"rt","expiresIn":3600.5})",
           R"({"accessToken":"at","refreshToken":"rt","expiresIn":1e30})",
           R"({"accessToken":"at","refreshToken":"rt","expiresIn":18446744073709551615})",
           R"({"accessToken":"at","refreshToken":"rt"})",
           R"({"accessToken":"at","expiresIn":1})",
           R"({"accessToken":"","refreshToken":"rt","expiresIn":1})",
           R"({"accessToken":"at","refreshToken":5,"expiresIn":1})",
           R"([{"accessToken":"at","refreshToken":"rt","expiresIn":1}])",
           "",
           "null",
           "not json",
           "{\"accessToken\":\"a\xff\"}",
       }) {
    SCOPED_TRACE(body);
    auto pair = replied(200, body);
    ASSERT_FALSE(pair);
    EXPECT_EQ(pair.error(), AuthSessionError::invalidResponse());
  }
}

// For 400, the message is the "detail" field when it is a string, the raw body when the body is
// not JSON, and the default otherwise. 401 and 409 ignore the body. Any other status becomes
// server(), filled with a string detail or with raw text that is not a JSON object. A body with
// invalid UTF-8 gives the default message. 199 and 300 fall outside 2xx, so even a valid pair body
// is a server error.
TEST(TokenPairTest, ErrorStatuses) {
  const struct {
    int status;
    std::string body;
    AuthSessionError expected;
  } rows[] = {
      {400, R"({"detail":"Email is malformed"})",
       AuthSessionError::invalidRequest("Email is malformed")},
      {400, "{}", AuthSessionError::invalidRequest()},
      {400, R"({"detail":42})", AuthSessionError::invalidRequest()},
      {400, "Bad input", AuthSessionError::invalidRequest("Bad input")},
      {401, R"({"detail":"ignored"})", AuthSessionError::invalidCredentials()},
      {409, "ignored", AuthSessionError::emailAlreadyRegistered()},
      {404, R"({"detail":"No such route"})", AuthSessionError::server("No such route")},
      {500, "", AuthSessionError::server()},
      {500, R"(["a"])", AuthSessionError::server(R"(["a"])")},
      {500, "42", AuthSessionError::server("42")},
      {500, "\xff\xfe", AuthSessionError::server()},
      {199, "", AuthSessionError::server()},
      {300, R"({"accessToken":"at","refreshToken":"rt","expiresIn":1})",
       AuthSessionError::server()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    auto pair = replied(row.status, row.body);
    ASSERT_FALSE(pair);
    EXPECT_EQ(pair.error(), row.expected);
  }
}

// A transport failure becomes a network error carrying the transport's reason. A failure that
// already holds a session error passes through unchanged.
TEST(TokenPairTest, TransportFailures) {
  const AuthHTTPOutcome refused =
      makeError(AuthHTTPFailure(AuthTransportError{"Connection refused"}));
  EXPECT_EQ(AuthSessionCoordinator::tokenPairResult(refused).error(),
            AuthSessionError::network("Connection refused"));
  const AuthHTTPOutcome notHTTP = makeError(AuthHTTPFailure(AuthSessionError::invalidResponse()));
  EXPECT_EQ(AuthSessionCoordinator::tokenPairResult(notHTTP).error(),
            AuthSessionError::invalidResponse());
}

// Besides dropping the trailing slash, this collapses repeated slashes, drops the query but keeps
// the fragment, and leaves an encoded %2F alone. A bare "/" path is removed entirely.
TEST(AuthBaseURLTest, StripTrailingSlash) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"https://api.example.com/zendra/", "https://api.example.com/zendra"},
      {"https://api.example.com/a//b/", "https://api.example.com/a/b"},
      {"https://api.example.com/", "https://api.example.com"},
      {"http://127.0.0.1:8787//zendra?x=1#frag", "http://127.0.0.1:8787/zendra#frag"},
      {"https://api.example.com/a%2Fb/", "https://api.example.com/a%2Fb"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(AuthSessionCoordinator::stripTrailingSlash(QUrl(row.in)).toString(), QString(row.out))
        << row.in;
}

// The variable's value is trimmed of surrounding whitespace before use. If it is unset or blank,
// uses a scheme other than http or https, has no scheme, or has no host, the default URL is used
// instead. Results are compared after stripTrailingSlash, as the coordinator uses them.
TEST(AuthBaseURLTest, EnvironmentVariableForms) {
  const QUrl fallback = AuthSessionCoordinator::defaultBaseURL();
  ASSERT_TRUE(fallback.isValid());
  EXPECT_EQ(fallback.path(), "/zendra");
  const struct {
    const char* value;  // nullptr: unset
    QUrl expected;
  } rows[] = {
      {nullptr, fallback},
      {"", fallback},
      {" \n\t ", fallback},
      {" https://accounts.example.com/zendra/ \n", QUrl("https://accounts.example.com/zendra")},
      {"http://127.0.0.1:9/z", QUrl("http://127.0.0.1:9/z")},
      {"ftp://accounts.example.com/zendra", fallback},
      {"accounts.example.com", fallback},
      {"http://", fallback},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value ? row.value : "(unset)");
    // The third argument 1 overwrites the previous row's value. The variable is removed after the
    // loop so later tests see the default.
    if (row.value)
      ::setenv("ZENDRA_API_BASE_URL", row.value, 1);
    else
      ::unsetenv("ZENDRA_API_BASE_URL");
    EXPECT_EQ(
        AuthSessionCoordinator::stripTrailingSlash(AuthSessionCoordinator::effectiveBaseURL()),
        row.expected);
  }
  ::unsetenv("ZENDRA_API_BASE_URL");
}

// The service name is the trimmed bundle identifier followed by ".auth.refreshToken". A missing or
// blank identifier falls back to "com.zendra.Zendra". The user store's two keys append ".user.id"
// and ".user.email" to that service name.
TEST(AuthStorageTest, ServiceNames) {
  EXPECT_EQ(AuthSessionCoordinator::serviceName(std::nullopt),
            "com.zendra.Zendra.auth.refreshToken");
  EXPECT_EQ(AuthSessionCoordinator::serviceName(" \n"), "com.zendra.Zendra.auth.refreshToken");
  EXPECT_EQ(AuthSessionCoordinator::serviceName(" org.example.App\n"),
            "org.example.App.auth.refreshToken");
  EXPECT_EQ(UserDefaultsAuthUserStore::idKey("com.zendra.Zendra.auth.refreshToken"),
            "com.zendra.Zendra.auth.refreshToken.user.id");
  EXPECT_EQ(UserDefaultsAuthUserStore::emailKey("com.zendra.Zendra.auth.refreshToken"),
            "com.zendra.Zendra.auth.refreshToken.user.email");
}

// The settings object is moved into the store, and the raw pointer is kept so the test can tamper
// with stored values directly. readUser returns a user only when both keys under that service hold
// non-empty strings.
TEST(AuthStorageTest, UserStoreReadsOnlyACompleteIdentity) {
  auto owned = std::make_unique<platform::FakeSettings>();
  auto* defaults = owned.get();
  UserDefaultsAuthUserStore store(std::move(owned));
  store.saveUser(AuthUser{"u1", "a@b.c"}, "svc");
  EXPECT_EQ(store.readUser("svc"), (AuthUser{"u1", "a@b.c"}));
  EXPECT_EQ(store.readUser("other"), std::nullopt);

  // Once the email is an empty string, and then a number, the identity is no longer complete, so
  // readUser returns nothing. Afterwards deleteUser removes both keys, leaving no values at all.
  defaults->setValue("svc.user.email", "");
  EXPECT_EQ(store.readUser("svc"), std::nullopt);
  defaults->setValue("svc.user.email", 5);
  EXPECT_EQ(store.readUser("svc"), std::nullopt);
  store.deleteUser("svc");
  EXPECT_TRUE(defaults->values().empty());
}

// Reading an absent item gives a successful empty result, and deleting an absent item also
// succeeds. The recorded calls are: Copy for the read, Delete for the delete, then Update followed
// by Add for the first save (there was nothing to update), and only Update for the second save.
TEST(AuthStorageTest, RefreshTokenStoreOverTheKeychain) {
  using Op = platform::FakeKeychain::Operation;
  auto keychain = std::make_shared<platform::FakeKeychain>();
  KeychainRefreshTokenStore store(keychain);
  const platform::KeychainItem item{"svc", "refreshToken"};

  EXPECT_EQ(*store.readRefreshToken("svc", "refreshToken"), std::nullopt);
  EXPECT_TRUE(store.deleteRefreshToken("svc", "refreshToken"));  // nothing to delete
  // Update first; add only when there was nothing to update.
  ASSERT_TRUE(store.saveRefreshToken("one", "svc", "refreshToken"));
  ASSERT_TRUE(store.saveRefreshToken("two", "svc", "refreshToken"));
  std::vector<Op> operations;
  for (const auto& call : keychain->calls()) operations.push_back(call.operation);
  EXPECT_EQ(operations, (std::vector<Op>{Op::Copy, Op::Delete, Op::Update, Op::Add, Op::Update}));
  EXPECT_EQ(keychain->itemCount(), 1u);
  EXPECT_EQ(*store.readRefreshToken("svc", "refreshToken"), "two");

  // A stored secret that is not valid UTF-8 reads as no token, not as an error.
  keychain->put(item, {'t', 0xff, 0xfe});
  EXPECT_EQ(*store.readRefreshToken("svc", "refreshToken"), std::nullopt);

  // With every operation failing, each store method returns an error carrying that status. Its
  // description is the text "status(<status>)".
  keychain->setFailureForAll(-25293);
  EXPECT_EQ(store.readRefreshToken("svc", "refreshToken").error().description(), "status(-25293)");
  EXPECT_EQ(store.saveRefreshToken("x", "svc", "refreshToken").error(),
            KeychainRefreshTokenStoreError{-25293});
  EXPECT_EQ(store.deleteRefreshToken("svc", "refreshToken").error().status, -25293);
}

}  // namespace
}  // namespace zendra::host
