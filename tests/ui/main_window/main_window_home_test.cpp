// The sign-in form and account view driven like a user against a scripted host on
// `zendra/auth` and `zendra/main_window`.
#include <QPushButton>

#include "tests/ui/main_window/main_window_fixture.h"

namespace zendra::testing {
namespace {

// Adds two helpers to the window fixture. One fills and submits the form the way a user would. The
// other reads one string argument out of a call the host recorded.
class MainWindowHomeTest : public MainWindowFixture {
 protected:
  // Fills the form and submits it with the button.
  void submitForm(const QString& mail, const QString& secret, const QString& confirm = {}) {
    // The fixture's type selects all before typing, so each call replaces what a field held. Tests
    // that call submitForm once per table row rely on this to start each row clean.
    type(email(), mail);
    type(password(), secret);
    // The confirmation is filled only when it is visible, which means registration mode. In
    // sign-in mode its text is left alone, and one test uses that to show a hidden leftover value
    // is never checked.
    if (confirmation()->isVisibleTo(app.get())) type(confirmation(), confirm);
    click("main-window-submit-button");
    // Lets the queued channel deliveries run, so the host's call list and the error lines reflect
    // this submit before the caller asserts anything.
    settle();
  }
  // Gives "<missing>" both when the key is absent and when its value is not a string. A wrong type
  // then fails the comparison with a readable value instead of dereferencing null.
  std::string argument(const MethodCall& call, const char* key) {
    const EncodableValue* value = call.arguments.find(key);
    return value && value->getIf<std::string>() ? *value->getIf<std::string>() : "<missing>";
  }
};

// The restore reply is held, so the spinner stays up and can be inspected. start(false) is needed
// because waiting for the restore to end would never return while the reply is held.
TEST_F(MainWindowHomeTest, ConfiguresTheBaseUrlThenRestoresBehindASpinner) {
  host.hold("zendra/auth", "restoreSession");
  start(false);
  // Once the restore call is pending, the window has already sent everything it sends before the
  // restore. That makes the order check below meaningful.
  ASSERT_TRUE(waitUntil([&] { return host.pendingCount("zendra/auth", "restoreSession") == 1; }));
  EXPECT_TRUE(isShown("main-window-restore-loading"));
  EXPECT_FALSE(isShown("main-window-auth-form"));
  EXPECT_FALSE(isShown("main-window-footer"));
  const auto configure = host.calls("zendra/auth", "configureBaseUrl");
  ASSERT_EQ(configure.size(), 1u);
  // rfind(prefix, 0) == 0 is a starts-with test, so "https" URLs pass as well as "http" ones.
  EXPECT_EQ(argument(configure[0], "baseUrl").rfind("http", 0), 0u);
  std::vector<std::string> authCalls;
  // Log entries read "channel method", so the prefix filter drops calls on other channels. The
  // expected vector then pins the auth order: configure first, restore second, nothing else.
  for (const std::string& entry : host.log())
    if (entry.rfind("zendra/auth", 0) == 0) authCalls.push_back(entry);
  EXPECT_EQ(authCalls, (std::vector<std::string>{"zendra/auth configureBaseUrl",
                                                 "zendra/auth restoreSession"}));

  // Answering the held call lets the window leave the spinner; the view swap is awaited because
  // the reply is delivered asynchronously.
  host.answerPending("zendra/auth", "restoreSession", ScriptedHost::session("ada@example.org"));
  ASSERT_TRUE(waitUntil([&] { return isShown("main-window-account-view"); }));
  EXPECT_FALSE(isShown("main-window-restore-loading"));
  EXPECT_EQ(shownText("main-window-account-email"), "ada@example.org");
  EXPECT_TRUE(isShown("main-window-footer"));
}

TEST_F(MainWindowHomeTest, RestoreFailureShowsTheFormWithTheHostMessage) {
  // The scripted failure's message reaches the auth error line verbatim.
  host.fail("zendra/auth", "restoreSession", "network_error", "Network request failed.");
  start();
  EXPECT_TRUE(isShown("main-window-auth-form"));
  EXPECT_EQ(shownText("main-window-auth-error"), "Network request failed.");
}

TEST_F(MainWindowHomeTest, SignedInWithoutEmailShowsAccountActive) {
  // The user map has an id but no email, so the account line falls back to "Account active".
  host.reply("zendra/auth", "restoreSession",
             EncodableMap{{"authenticated", true}, {"user", EncodableMap{{"id", "u-1"}}}});
  start();
  EXPECT_EQ(shownText("main-window-account-email"), "Account active");
}

TEST_F(MainWindowHomeTest, InvalidEmailsShowTheirErrorAndReachNoHost) {
  start();
  // Each row pairs an email with the error it must produce. The spaces-only row gets the same
  // "required" error as the empty row.
  const std::vector<std::pair<QString, QString>> table = {
      {"", "Email is required."},
      {"   ", "Email is required."},
      {"ada.example.org", "Email format is invalid."},
      {"@example.org", "Email format is invalid."},
      {"ada@lovelace@example.org", "Email format is invalid."},
      {"ada@example", "Email format is invalid."},
      {"ada@.org", "Email format is invalid."},
      {"ada@example.", "Email format is invalid."},
      {"ada love@example.org", "Email format is invalid."},
  };
  for (const auto& [mail, error] : table) {
    // "correct horse" is 13 characters, a valid password, so the only error any row can raise is
    // the email one. The next line checks that.
    submitForm(mail, "correct horse");
    EXPECT_EQ(fieldError("main-window-email-field"), error) << mail.toStdString();
    EXPECT_EQ(fieldError("main-window-password-field"), "");
  }
  // Every row failed local validation, so not one login reached the host.
  EXPECT_TRUE(host.calls("zendra/auth", "login").empty());

  // Typing in the email field clears its error.
  QTest::keyClicks(email(), "x");
  // keyClicks without select-all appends an "x". Any edit is enough to clear the field's error,
  // whatever the text becomes.
  EXPECT_EQ(fieldError("main-window-email-field"), "");
}

TEST_F(MainWindowHomeTest, SendsTheEmailTrimmedAndPasswordsOfEightToOneTwentyEightAsTyped) {
  // Login is scripted to fail, so each accepted row leaves the form on screen for the next row.
  host.fail("zendra/auth", "login", "invalid_credentials", "Email or password is incorrect.");
  start();
  // tooLong is 129 characters. longest is 126 'p's with one space at each end, 128 in all, so
  // spaces count toward the limit.
  const QString tooLong = QString(129, u'p');
  const QString longest = QStringLiteral(" ") + QString(126, u'p') + QStringLiteral(" ");
  // These rows probe both bounds: 7 is rejected, 8 and 128 are accepted, 129 is rejected.
  const std::vector<std::pair<QString, bool>> table = {
      {" abcde ", false},  // 7 with the spaces
      {" abcdef ", true},  // 8 with the spaces
      {longest, true},     // 128
      {tooLong, false},    // 129
  };
  // Counts the logins the host has received. A rejected row must leave this count unchanged; an
  // accepted row must add exactly one.
  size_t sent = 0;
  for (const auto& [secret, accepted] : table) {
    submitForm("  ada@example.org  ", secret);
    if (!accepted) {
      EXPECT_EQ(fieldError("main-window-password-field"), "Password must be 8-128 characters.");
      EXPECT_EQ(host.calls("zendra/auth", "login").size(), sent);
      continue;
    }
    ASSERT_TRUE(waitUntil([&] { return host.calls("zendra/auth", "login").size() == sent + 1; }));
    // Reads the call at index sent, then advances sent, so the next accepted row checks the next
    // login.
    const MethodCall call = host.calls("zendra/auth", "login")[sent++];
    EXPECT_EQ(argument(call, "email"), "ada@example.org");
    // The password is sent exactly as typed, edge spaces included, unlike the email.
    EXPECT_EQ(argument(call, "password"), secret.toStdString());
    EXPECT_EQ(fieldError("main-window-password-field"), "");
  }
}

TEST_F(MainWindowHomeTest, RegistrationChecksTheConfirmationAndSignInNeverDoes) {
  host.fail("zendra/auth", "register", "email_already_registered", "Email is already registered.");
  host.fail("zendra/auth", "login", "invalid_credentials", "Email or password is incorrect.");
  start();
  EXPECT_FALSE(confirmation()->isVisibleTo(app.get()));
  // setText sends no key events and the field is hidden in sign-in mode. Its mismatching content
  // must not block the login.
  confirmation()->setText("left over");  // hidden in sign-in mode: never checked
  submitForm("ada@example.org", "password1");
  EXPECT_EQ(host.calls("zendra/auth", "login").size(), 1u);

  click("main-window-toggle-mode-button");
  EXPECT_TRUE(confirmation()->isVisibleTo(app.get()));
  EXPECT_EQ(button("main-window-submit-button")->text(), "Create account");
  // An empty confirm makes type send Backspace over the selection, which empties the field.
  submitForm("ada@example.org", "password1", "");
  EXPECT_EQ(fieldError("main-window-confirm-password-field"), "Confirm password is required.");
  submitForm("ada@example.org", "password1", "password2");
  EXPECT_EQ(fieldError("main-window-confirm-password-field"), "Passwords do not match.");
  // Neither the missing nor the mismatched confirmation reached the host's register.
  EXPECT_TRUE(host.calls("zendra/auth", "register").empty());

  // Typing in the password field clears the password and confirmation errors.
  QTest::keyClicks(password(), "x");
  // The edit was made in the password field, yet it also cleared the confirmation's error.
  EXPECT_EQ(fieldError("main-window-confirm-password-field"), "");

  submitForm("ada@example.org", "password1", "password1");
  ASSERT_TRUE(waitUntil([&] { return host.calls("zendra/auth", "register").size() == 1; }));
  // The register call is logged before its failure is delivered, so the error line needs its own
  // wait.
  ASSERT_TRUE(waitUntil([&] { return !shownText("main-window-auth-error").isEmpty(); }));
  EXPECT_EQ(shownText("main-window-auth-error"), "Email is already registered.");
}

TEST_F(MainWindowHomeTest, SwitchingModesClearsEveryErrorAndKeepsTheTexts) {
  start();
  click("main-window-toggle-mode-button");
  // Makes all three fields invalid at once: "not-an-email" has no @, "short" is 5 characters, and
  // "other" does not match.
  submitForm("not-an-email", "short", "other");
  EXPECT_FALSE(fieldError("main-window-email-field").isEmpty());
  EXPECT_FALSE(fieldError("main-window-password-field").isEmpty());
  EXPECT_FALSE(fieldError("main-window-confirm-password-field").isEmpty());

  click("main-window-toggle-mode-button");
  EXPECT_EQ(fieldError("main-window-email-field"), "");
  EXPECT_EQ(fieldError("main-window-password-field"), "");
  EXPECT_EQ(email()->text(), "not-an-email");
  EXPECT_EQ(password()->text(), "short");
  EXPECT_EQ(button("main-window-submit-button")->text(), "Sign in");
  EXPECT_EQ(button("main-window-toggle-mode-button")->text(), "Need an account? Create one");
  // Switches back to registration to check that the confirmation's error was cleared too and its
  // text kept.
  click("main-window-toggle-mode-button");
  EXPECT_EQ(fieldError("main-window-confirm-password-field"), "");
  EXPECT_EQ(confirmation()->text(), "other");
}

TEST_F(MainWindowHomeTest, FailedSignInKeepsAllTextsAndSuccessEmptiesThePasswords) {
  start();
  click("main-window-toggle-mode-button");
  // An empty host message falls back to "Authentication failed." on the error line.
  host.fail("zendra/auth", "register", "network_error", "");
  submitForm("ada@example.org", "password1", "password1");
  ASSERT_TRUE(waitUntil([&] { return !shownText("main-window-auth-error").isEmpty(); }));
  EXPECT_EQ(shownText("main-window-auth-error"), "Authentication failed.");
  EXPECT_EQ(email()->text(), "ada@example.org");
  EXPECT_EQ(password()->text(), "password1");
  EXPECT_EQ(confirmation()->text(), "password1");

  // Rescripts register to succeed. The form still holds the same texts, so clicking submit resends
  // them.
  host.reply("zendra/auth", "register", ScriptedHost::session("ada@example.org"));
  click("main-window-submit-button");
  ASSERT_TRUE(waitUntil([&] { return isShown("main-window-account-view"); }));
  EXPECT_EQ(shownText("main-window-account-email"), "ada@example.org");
  EXPECT_FALSE(isShown("main-window-auth-error"));
  EXPECT_EQ(email()->text(), "ada@example.org");
  // A success empties the password and confirmation but keeps the email. The sign-out tests depend
  // on that kept email.
  EXPECT_EQ(password()->text(), "");
  EXPECT_EQ(confirmation()->text(), "");
}

TEST_F(MainWindowHomeTest, WhileBusyTheFormIsDisabledAndEnterDoesNotSubmit) {
  // Holding login keeps the window busy, so its disabled state can be checked.
  host.hold("zendra/auth", "login");
  start();
  type(email(), "ada@example.org");
  type(password(), "password1");
  // In sign-in mode the password is the last field, so Enter here submits.
  pressEnter(password());
  ASSERT_TRUE(waitUntil([&] { return host.pendingCount("zendra/auth", "login") == 1; }));
  EXPECT_EQ(button("main-window-submit-button")->text(), "Signing in...");
  EXPECT_FALSE(button("main-window-submit-button")->isEnabled());
  EXPECT_FALSE(button("main-window-toggle-mode-button")->isEnabled());
  // A second Enter while busy. settle gives any queued call time to arrive before the count is
  // checked.
  pressEnter(password());
  settle();
  EXPECT_EQ(host.calls("zendra/auth", "login").size(), 1u);

  // Failing the held call ends the busy state; the reply is asynchronous, hence the wait for the
  // button to re-enable.
  host.failPending("zendra/auth", "login", "invalid_credentials",
                   "Email or password is incorrect.");
  ASSERT_TRUE(waitUntil([&] { return button("main-window-submit-button")->isEnabled(); }));
  EXPECT_EQ(button("main-window-submit-button")->text(), "Sign in");
  EXPECT_EQ(shownText("main-window-auth-error"), "Email or password is incorrect.");
}

TEST_F(MainWindowHomeTest, EnterMovesThroughTheFieldsAndSubmitsFromTheLastOne) {
  // Register is scripted to fail, so the window stays on the form.
  host.fail("zendra/auth", "register", "server_error", "Server error.");
  start();
  click("main-window-toggle-mode-button");
  type(email(), "ada@example.org");
  // Enter in a field that is not the last one moves focus to the next field instead of submitting.
  pressEnter(email());
  EXPECT_TRUE(password()->hasFocus());
  type(password(), "password1");
  pressEnter(password());
  EXPECT_TRUE(confirmation()->hasFocus());
  // Lets any queued register call arrive before asserting that none was sent.
  settle();
  EXPECT_TRUE(host.calls("zendra/auth", "register").empty());
  type(confirmation(), "password1");
  pressEnter(confirmation());
  ASSERT_TRUE(waitUntil([&] { return host.calls("zendra/auth", "register").size() == 1; }));
}

TEST_F(MainWindowHomeTest, SigningOutWithAnEmailTypedFocusesThePassword) {
  host.reply("zendra/auth", "login", ScriptedHost::session("ada@example.org"));
  start();
  submitForm("ada@example.org", "password1");
  ASSERT_TRUE(waitUntil([&] { return isShown("main-window-account-view"); }));
  // Typing into the fields reported true. The switch to the account view took focus out of them
  // and reported false.
  ASSERT_TRUE(waitUntil([&] { return host.focusReports().size() >= 2; }));
  settle();
  // Settles before the exact comparison so that no extra report is still in flight.
  EXPECT_EQ(host.focusReports(), (std::vector<bool>{true, false}));

  host.hold("zendra/auth", "logout");
  click("main-window-logout-button");
  ASSERT_TRUE(waitUntil([&] { return host.pendingCount("zendra/auth", "logout") == 1; }));
  EXPECT_EQ(button("main-window-logout-button")->text(), "Signing out...");
  EXPECT_FALSE(button("main-window-logout-button")->isEnabled());
  // The email typed at sign-in is still in its field, so after sign-out focus goes to the
  // password.
  host.answerPending("zendra/auth", "logout", EncodableMap{{"authenticated", false}});
  ASSERT_TRUE(waitUntil([&] { return password()->hasFocus(); }));
  EXPECT_TRUE(isShown("main-window-auth-form"));
  // Focus re-entering the fields adds a third report, true.
  ASSERT_TRUE(waitUntil([&] { return host.focusReports().size() == 3; }));
  EXPECT_EQ(host.focusReports().back(), true);
}

TEST_F(MainWindowHomeTest, SigningOutWithoutAnEmailFocusesTheEmailAndFailureKeepsTheAccount) {
  // The session comes from restore, so the email field was never filled. After sign-out focus
  // therefore goes to the email field.
  host.reply("zendra/auth", "restoreSession", ScriptedHost::session("ada@example.org"));
  // The first logout fails. The account view must stay up with the host's message shown and the
  // button enabled again.
  host.fail("zendra/auth", "logout", "keychain_error", "Keychain access failed.");
  start();
  click("main-window-logout-button");
  ASSERT_TRUE(waitUntil([&] { return !shownText("main-window-auth-error").isEmpty(); }));
  EXPECT_EQ(shownText("main-window-auth-error"), "Keychain access failed.");
  EXPECT_TRUE(isShown("main-window-account-view"));
  EXPECT_TRUE(button("main-window-logout-button")->isEnabled());

  host.reply("zendra/auth", "logout", EncodableMap{{"authenticated", false}});
  click("main-window-logout-button");
  ASSERT_TRUE(waitUntil([&] { return email()->hasFocus(); }));
}

// Only focus entering or leaving the text fields is reported; moves inside either group are not.
TEST_F(MainWindowHomeTest, FocusIsReportedOnlyWhenItEntersOrLeavesTheFields) {
  start();
  settle();
  // Nothing is reported right after start, because focus starts outside the fields.
  EXPECT_TRUE(host.focusReports().empty());
  email()->setFocus(Qt::MouseFocusReason);
  // Tab moves from email to password, a move within the fields. The report is produced by focus
  // entering the email field, and only one is ever expected.
  QTest::keyClick(email(), Qt::Key_Tab);
  EXPECT_TRUE(password()->hasFocus());
  ASSERT_TRUE(waitUntil([&] { return !host.focusReports().empty(); }));
  settle();
  EXPECT_EQ(host.focusReports(), (std::vector<bool>{true}));
  button("main-window-submit-button")->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return host.focusReports().size() >= 2; }));
  settle();
  EXPECT_EQ(host.focusReports(), (std::vector<bool>{true, false}));
  // Moving from one button to another stays outside the fields, so the list is unchanged.
  button("main-window-toggle-mode-button")->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(host.focusReports(), (std::vector<bool>{true, false}));
}

TEST_F(MainWindowHomeTest, AFailedFocusReportIsLoggedAndNotRepeated) {
  host.fail("zendra/main_window", "setTextInputFocused", "bad_arguments",
            "setTextInputFocused requires a focused boolean");
  start();
  // It is static because the handler below is a captureless lambda converted to a function
  // pointer, so it can only reach storage with static duration.
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        // Keeps only the window's own messages, so unrelated Qt output cannot make the wait
        // succeed.
        if (message.startsWith("Zendra main window")) logged << message;
      });
  email()->setFocus();
  // The second move stays inside the fields, so it produces no new report and the log holds
  // exactly one failure.
  password()->setFocus();
  ASSERT_TRUE(waitUntil([&] { return !logged.isEmpty(); }));
  // Restores the previous handler before asserting, so output after this point goes where it went
  // before.
  qInstallMessageHandler(previous);
  EXPECT_EQ(logged, QStringList{"Zendra main window focus update failed: ChannelException("
                                "bad_arguments, setTextInputFocused requires a focused boolean)"});
  // The failed report is recorded once and not retried.
  EXPECT_EQ(host.focusReports(), (std::vector<bool>{true}));
}

TEST_F(MainWindowHomeTest, RemovingTheScreenReportsFalse) {
  start();
  email()->setFocus();
  ASSERT_TRUE(waitUntil([&] { return host.focusReports().size() == 1; }));
  // Destroying the window while focus is in a field must report false.
  app.reset();
  ASSERT_TRUE(waitUntil([&] { return host.focusReports().size() == 2; }));
  EXPECT_EQ(host.focusReports(), (std::vector<bool>{true, false}));
}

TEST_F(MainWindowHomeTest, AnswersArrivingAfterTheScreenIsGoneAreDropped) {
  host.hold("zendra/auth", "login");
  start();
  submitForm("ada@example.org", "password1");
  ASSERT_TRUE(waitUntil([&] { return host.pendingCount("zendra/auth", "login") == 1; }));
  app.reset();
  host.answerPending("zendra/auth", "login", ScriptedHost::session("ada@example.org"));
  // Lets the reply's delivery run after the window is gone.
  settle();  // nothing to update; must not crash
  SUCCEED();
}

}  // namespace
}  // namespace zendra::testing
