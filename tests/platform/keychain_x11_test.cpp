// The keychain contract against a real Secret Service (the test command runs an unlocked
// gnome-keyring) and against the in-memory fake; and, in a run without any session bus, the
// clear "not available" answer of the desktop keychain and of the refresh-token store on it.
#include "platform/x11/keychain_x11.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <QProcess>
#include <algorithm>
#include <cstdlib>

#include "host/auth/refresh_token_store.h"
#include "platform/fake/keychain_fake.h"

namespace zendra::platform {
namespace {

// How many items the Secret Service holds for (service, account), whatever their schema.
int storedItemCount(const KeychainItem& item) {
  SecretSchema schema{};
  schema.name = "org.freedesktop.Secret.Generic";
  schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
  schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
  GError* error = nullptr;
  GList* items = secret_password_search_sync(
      &schema, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), nullptr,
      &error, "service", item.service.c_str(), "account", item.account.c_str(),
      static_cast<char*>(nullptr));
  if (error) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return -1;
  }
  const int count = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  return count;
}

bool expectsNoSecretService() {
  return std::getenv("ZENDRA_EXPECT_NO_SECRET_SERVICE") != nullptr;
}

KeychainBytes bytes(const std::string& text) {
  return KeychainBytes(text.begin(), text.end());
}

// One table of behaviour, run against each implementation.
class KeychainContractTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (expectsNoSecretService()) GTEST_SKIP() << "this run has no Secret Service";
    if (std::string(GetParam()) == "secret_service")
      keychain = std::make_shared<SecretServiceKeychain>();
    else
      keychain = std::make_shared<FakeKeychain>();
    // A fresh item per test, so runs never see each other's items.
    item = {"com.zendra.test." +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()),
            "refreshToken"};
    item.service.erase(std::remove(item.service.begin(), item.service.end(), '/'),
                       item.service.end());
    keychain->deletePassword(item);
  }
  void TearDown() override {
    if (keychain) keychain->deletePassword(item);
  }

  std::shared_ptr<Keychain> keychain;
  KeychainItem item;
};

TEST_P(KeychainContractTest, AddReplaceAndDelete) {
  EXPECT_EQ(keychain->copyPassword(item).error(), kKeychainItemNotFound);
  EXPECT_EQ(keychain->updatePassword(item, bytes("one")), kKeychainItemNotFound);
  EXPECT_EQ(keychain->addPassword(item, bytes("one")), kKeychainSuccess);
  EXPECT_EQ(*keychain->copyPassword(item), bytes("one"));
  EXPECT_EQ(keychain->addPassword(item, bytes("two")), kKeychainDuplicateItem);
  EXPECT_EQ(keychain->updatePassword(item, bytes("two")), kKeychainSuccess);
  EXPECT_EQ(*keychain->copyPassword(item), bytes("two"));
  // Another account of the same service is another item.
  EXPECT_EQ(keychain->copyPassword({item.service, "other"}).error(), kKeychainItemNotFound);
  EXPECT_EQ(keychain->deletePassword(item), kKeychainSuccess);
  EXPECT_EQ(keychain->deletePassword(item), kKeychainItemNotFound);
  EXPECT_EQ(keychain->copyPassword(item).error(), kKeychainItemNotFound);
}

TEST_P(KeychainContractTest, RefreshTokenStoreOnIt) {
  host::KeychainRefreshTokenStore store(keychain);
  EXPECT_EQ(*store.readRefreshToken(item.service, item.account), std::nullopt);
  EXPECT_TRUE(store.deleteRefreshToken(item.service, item.account));  // absent: still success
  ASSERT_TRUE(store.saveRefreshToken("first-token", item.service, item.account));
  ASSERT_TRUE(store.saveRefreshToken("second-token", item.service, item.account));
  EXPECT_EQ(*store.readRefreshToken(item.service, item.account), "second-token");
  if (std::string(GetParam()) == "secret_service") {
    EXPECT_EQ(storedItemCount(item), 1);
  }

  // Bytes that are not UTF-8 read as no token.
  ASSERT_EQ(keychain->updatePassword(item, {'r', 0xff, 0xfe, 0x80}), kKeychainSuccess);
  EXPECT_EQ(*store.readRefreshToken(item.service, item.account), std::nullopt);
  EXPECT_TRUE(store.deleteRefreshToken(item.service, item.account));
  EXPECT_EQ(keychain->copyPassword(item).error(), kKeychainItemNotFound);
}

INSTANTIATE_TEST_SUITE_P(Implementations, KeychainContractTest,
                         ::testing::Values("secret_service", "fake"));

TEST(SecretServiceKeychainTest, ItemsAreTheDesktopToolsItems) {
  if (expectsNoSecretService()) GTEST_SKIP() << "this run has no Secret Service";
  SecretServiceKeychain keychain;
  const KeychainItem item{"com.zendra.test.desktop-tools", "refreshToken"};
  ASSERT_EQ(keychain.addPassword(item, bytes("visible-token")), kKeychainSuccess);
  QProcess tool;
  tool.start("secret-tool", {"lookup", "service", QString::fromStdString(item.service), "account",
                             "refreshToken"});
  ASSERT_TRUE(tool.waitForFinished(10000));
  EXPECT_EQ(tool.readAllStandardOutput(), QByteArray("visible-token"));
  EXPECT_EQ(keychain.deletePassword(item), kKeychainSuccess);
}

// Runs only with the session bus pointed at nothing (a separate test entry).
TEST(SecretServiceUnavailableTest, EveryCallAnswersNotAvailable) {
  if (!expectsNoSecretService()) GTEST_SKIP() << "this run has a Secret Service";
  SecretServiceKeychain keychain;
  const KeychainItem item{"com.zendra.test.unavailable", "refreshToken"};
  EXPECT_EQ(keychain.copyPassword(item).error(), kKeychainNotAvailable);
  EXPECT_EQ(keychain.addPassword(item, bytes("t")), kKeychainNotAvailable);
  EXPECT_EQ(keychain.updatePassword(item, bytes("t")), kKeychainNotAvailable);
  EXPECT_EQ(keychain.deletePassword(item), kKeychainNotAvailable);

  host::KeychainRefreshTokenStore store(std::make_shared<SecretServiceKeychain>());
  auto read = store.readRefreshToken(item.service, item.account);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().description(), "status(-25291)");
  auto saved = store.saveRefreshToken("t", item.service, item.account);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().description(), "status(-25291)");
}

}  // namespace
}  // namespace zendra::platform
