// The sign-in form's field rules: email, password length and registration confirmation.
#include "ui/main_window/auth_validation.h"

#include <gtest/gtest.h>

namespace zendra::ui {
namespace {

// kRequired is expected for input that is empty after trimming; kInvalid is expected for any other
// malformed address.
const QString kRequired = QStringLiteral("Email is required.");
const QString kInvalid = QStringLiteral("Email format is invalid.");

// name labels the case in failure output and, once sanitized, becomes the generated test name.
// expected is nullopt when the email is accepted.
struct EmailCase {
  const char* name;
  QString email;
  std::optional<QString> expected;
};

class EmailRule : public ::testing::TestWithParam<EmailCase> {};

TEST_P(EmailRule, AnswersTheExpectedError) {
  EXPECT_EQ(validateAuthEmail(GetParam().email), GetParam().expected) << GetParam().name;
}

// The table shows that trimming happens before the checks: surrounding spaces and a tab are
// accepted, and spaces alone count as empty. Whitespace inside the address, a second @, an empty
// local part, an empty domain, or a domain without a dot between other characters is invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, EmailRule,
    ::testing::Values(EmailCase{"valid", "ada@example.org", std::nullopt},
                      EmailCase{"surrounding spaces trimmed", "  ada@example.org \t", std::nullopt},
                      EmailCase{"subdomain", "a.b@mail.example.co", std::nullopt},
                      EmailCase{"empty", "", kRequired}, EmailCase{"only spaces", "   ", kRequired},
                      EmailCase{"no at sign", "ada.example.org", kInvalid},
                      EmailCase{"at sign first", "@example.org", kInvalid},
                      EmailCase{"two at signs", "ada@lovelace@example.org", kInvalid},
                      EmailCase{"domain without dot", "ada@example", kInvalid},
                      EmailCase{"dot right after at", "ada@.org", kInvalid},
                      EmailCase{"dot last", "ada@example.", kInvalid},
                      EmailCase{"space inside", "ada lovelace@example.org", kInvalid},
                      EmailCase{"tab inside", "ada@exa\tmple.org", kInvalid},
                      EmailCase{"empty domain", "ada@", kInvalid}),
    [](const auto& info) {
      // gtest test names may contain only letters, digits and underscores, so "two at signs"
      // becomes "two_at_signs".
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The limits are inclusive, 8 to 128, and whitespace is counted without trimming. Seven spaces
// fail on length alone, not for being blank.
TEST(PasswordRule, CountsEveryCharacterIncludingSpaces) {
  const QString error = QStringLiteral("Password must be 8-128 characters.");
  EXPECT_EQ(validateAuthPassword(QStringLiteral("abcdefg")), error);
  EXPECT_EQ(validateAuthPassword(QStringLiteral(" abcdef ")), std::nullopt);  // 8 with spaces
  EXPECT_EQ(validateAuthPassword(QString(128, u'x')), std::nullopt);
  EXPECT_EQ(validateAuthPassword(QString(129, u'x')), error);
  EXPECT_EQ(validateAuthPassword(QStringLiteral("       ")), error);  // 7 spaces
  EXPECT_EQ(validateAuthPassword(QString()), error);
}

// No trimming is applied here either, so "password1 " is a mismatch. An empty confirmation reports
// "required" rather than a mismatch.
TEST(ConfirmationRule, RequiresAnExactMatch) {
  EXPECT_EQ(validateAuthPasswordConfirmation("", "password1"),
            QStringLiteral("Confirm password is required."));
  EXPECT_EQ(validateAuthPasswordConfirmation("password2", "password1"),
            QStringLiteral("Passwords do not match."));
  EXPECT_EQ(validateAuthPasswordConfirmation("password1 ", "password1"),
            QStringLiteral("Passwords do not match."));
  EXPECT_EQ(validateAuthPasswordConfirmation("password1", "password1"), std::nullopt);
}

}  // namespace
}  // namespace zendra::ui
