// Accounts and sessions: registration rules, sign-in, refresh rotation and reuse, sign-out,
// expiry, and that no token or password is stored in clear.
#include "service/account_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zendra::service {
namespace {

// Each test opens a fresh store in its own temporary directory, with the cheapest password cost so
// hashing stays fast and a fake clock read from now_.
class AccountStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name together keep concurrent runs and separate tests from sharing a
    // database.
    dir_ = std::filesystem::temp_directory_path() /
           ("zendra-accounts-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    AccountStore::Options options;
    options.path = (dir_ / "accounts.sqlite").string();
    options.cost = PasswordCost::minimum();
    // The clock reads now_ on every call, so a test moves time forward just by adding to now_.
    options.now = [this] { return now_; };
    auto store = AccountStore::open(options);
    ASSERT_TRUE(store) << store.error();
    store_ = std::move(*store);
  }
  void TearDown() override {
    // The store is closed before its directory is removed.
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::string databaseBytes() {
    store_.reset();  // closes the database, folding the write-ahead log into the file
    std::ifstream in(dir_ / "accounts.sqlite", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path dir_;
  // Start time in seconds; the tests only add offsets to it.
  std::int64_t now_ = 1'700'000'000;
  std::unique_ptr<AccountStore> store_;
};

TEST_F(AccountStoreTest, RegisterSignsInAndTheAccessTokenAuthenticates) {
  auto pair = store_->registerAccount("Ada@Example.org", "correct horse");
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->user.email, "Ada@Example.org");
  EXPECT_EQ(pair->accessToken.size(), 43u);
  EXPECT_NE(pair->accessToken, pair->refreshToken);
  EXPECT_EQ(pair->expiresIn, 3600);
  auto account = store_->authenticate(pair->accessToken);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->id, pair->user.id);
  EXPECT_FALSE(store_->authenticate(pair->refreshToken)) << "a refresh token is no access token";
  EXPECT_FALSE(store_->authenticate(""));
}

TEST_F(AccountStoreTest, RegistrationRulesGiveTheDetailTexts) {
  // Registers the address that the two emailTaken cases collide with.
  ASSERT_TRUE(store_->registerAccount("taken@example.org", "password1"));
  // Each case pairs an input with the expected failure kind and the exact detail text shown to the
  // user.
  const struct {
    const char* email;
    std::string password;
    AuthFailure kind;
    const char* detail;
  } cases[] = {
      {"no-at-sign", "password1", AuthFailure::invalidRequest, "Enter a valid email address."},
      {"a@nodot", "password1", AuthFailure::invalidRequest, "Enter a valid email address."},
      {"two@@example.org", "password1", AuthFailure::invalidRequest,
       "Enter a valid email address."},
      {"", "password1", AuthFailure::invalidRequest, "Enter a valid email address."},
      {"ok@example.org", "short", AuthFailure::invalidRequest,
       "Password must be at least 8 characters."},
      {"ok@example.org", std::string(1025, 'x'), AuthFailure::invalidRequest,
       "Password must be at most 1024 characters."},
      {"TAKEN@example.org", "password1", AuthFailure::emailTaken, "Email is already registered."},
      {"  taken@example.org ", "password1", AuthFailure::emailTaken,
       "Email is already registered."},
  };
  // The upper-cased and space-padded "taken" entries must both hit emailTaken, so the duplicate
  // check ignores case and surrounding spaces.
  for (const auto& c : cases) {
    auto result = store_->registerAccount(c.email, c.password);
    ASSERT_FALSE(result) << c.email;
    EXPECT_EQ(result.error().kind, c.kind) << c.email;
    EXPECT_EQ(result.error().detail, c.detail) << c.email;
  }
}

TEST_F(AccountStoreTest, LoginAcceptsTheRightPasswordOnly) {
  ASSERT_TRUE(store_->registerAccount("ada@example.org", "password1"));
  // Login finds the account although the email's case differs from registration.
  EXPECT_TRUE(store_->login("ADA@example.org", "password1"));
  for (auto [email, password] :
       {std::pair{"ada@example.org", "password2"}, std::pair{"nobody@example.org", "password1"}}) {
    // A wrong password and an unknown email give the same kind and text, so the answer does not
    // tell which was wrong.
    auto result = store_->login(email, password);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, AuthFailure::invalidCredentials);
    EXPECT_EQ(result.error().detail, "Email or password is incorrect.");
  }
  // Empty input is a malformed request, not wrong credentials.
  auto empty = store_->login("", "");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, AuthFailure::invalidRequest);
}

TEST_F(AccountStoreTest, RefreshRotatesAndAReusedTokenEndsTheSignIn) {
  auto first = store_->registerAccount("ada@example.org", "password1");
  ASSERT_TRUE(first);
  auto second = store_->refresh(first->refreshToken);
  ASSERT_TRUE(second);
  EXPECT_NE(second->refreshToken, first->refreshToken);
  EXPECT_TRUE(store_->authenticate(second->accessToken));

  // The exchanged token comes back (a stolen copy): refused, and the whole sign-in ends.
  auto reused = store_->refresh(first->refreshToken);
  // Reusing an exchanged refresh token fails, and it also revokes the tokens from the rotation
  // that followed it.
  ASSERT_FALSE(reused);
  EXPECT_EQ(reused.error().kind, AuthFailure::invalidCredentials);
  EXPECT_FALSE(store_->authenticate(second->accessToken));
  EXPECT_FALSE(store_->refresh(second->refreshToken));

  // Another sign-in of the same account is untouched by that.
  auto other = store_->login("ada@example.org", "password1");
  ASSERT_TRUE(other);
  EXPECT_TRUE(store_->refresh(other->refreshToken));
  // An unknown token is refused, while an empty one is a malformed request rather than wrong
  // credentials.
  EXPECT_FALSE(store_->refresh("unknown-token"));
  EXPECT_EQ(store_->refresh("").error().kind, AuthFailure::invalidRequest);
}

TEST_F(AccountStoreTest, LogoutRevokesTheSignInAndIgnoresUnknownTokens) {
  auto pair = store_->registerAccount("ada@example.org", "password1");
  ASSERT_TRUE(pair);
  // An unknown token is ignored and leaves the existing sign-in working.
  store_->logout("not-a-token");
  EXPECT_TRUE(store_->authenticate(pair->accessToken));
  store_->logout(pair->refreshToken);
  EXPECT_FALSE(store_->authenticate(pair->accessToken));
  EXPECT_FALSE(store_->refresh(pair->refreshToken));
}

TEST_F(AccountStoreTest, TokensExpire) {
  auto pair = store_->registerAccount("ada@example.org", "password1");
  ASSERT_TRUE(pair);
  // Issued at t, the access token still works at t + 3599 and is refused at t + 3600, so expiresIn
  // 3600 ends validity exactly at that second.
  now_ += 3599;
  EXPECT_TRUE(store_->authenticate(pair->accessToken));
  now_ += 1;
  EXPECT_FALSE(store_->authenticate(pair->accessToken));
  EXPECT_TRUE(store_->refresh(pair->refreshToken)) << "refresh tokens live longer";
  // A fresh login after the clock moved, so its refresh token is issued at the new now_.
  auto late = store_->login("ada@example.org", "password1");
  ASSERT_TRUE(late);
  // Moving 31 days past that login (2,678,400 s) must make its refresh token unusable.
  now_ += 31 * 24 * 3600;
  EXPECT_FALSE(store_->refresh(late->refreshToken));
}

TEST_F(AccountStoreTest, NothingSecretIsStoredInClear) {
  auto pair = store_->registerAccount("ada@example.org", "plain-password");
  ASSERT_TRUE(pair);
  auto again = store_->refresh(pair->refreshToken);
  ASSERT_TRUE(again);
  // databaseBytes closes the store, so store_ is not used after this.
  const std::string bytes = databaseBytes();
  // The plain email must be in the file, which shows the search really covers the stored rows.
  ASSERT_NE(bytes.find("ada@example.org"), std::string::npos);
  // The password is stored as an encoded argon2id hash.
  EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
  // Neither the password nor any of the four tokens appears anywhere in the database bytes.
  for (const auto& secret : {std::string("plain-password"), pair->accessToken, pair->refreshToken,
                             again->accessToken, again->refreshToken})
    EXPECT_EQ(bytes.find(secret), std::string::npos);
}

TEST_F(AccountStoreTest, AccountsSurviveReopening) {
  ASSERT_TRUE(store_->registerAccount("ada@example.org", "password1"));
  auto pair = store_->login("ada@example.org", "password1");
  // Closes the database and reopens the same file with the same options; the earlier session and
  // the password must still work.
  store_.reset();
  AccountStore::Options options;
  options.path = (dir_ / "accounts.sqlite").string();
  options.cost = PasswordCost::minimum();
  options.now = [this] { return now_; };
  auto reopened = AccountStore::open(options);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE((*reopened)->authenticate(pair->accessToken));
  EXPECT_TRUE((*reopened)->login("ada@example.org", "password1"));
}

// The folder does not exist, so opening fails, and the error text must contain the full path.
TEST(AccountStoreOpen, FailsWithTheFileNamed) {
  AccountStore::Options options;
  options.path = "/nonexistent-folder/accounts.sqlite";
  options.cost = PasswordCost::minimum();
  auto store = AccountStore::open(options);
  ASSERT_FALSE(store);
  EXPECT_NE(store.error().find("/nonexistent-folder/accounts.sqlite"), std::string::npos);
}

}  // namespace
}  // namespace zendra::service
