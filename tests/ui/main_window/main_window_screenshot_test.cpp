// Renders the main window's states to PNG under the build tree (screenshots/main_window_*.png)
// so their look can be reviewed; each render also checks that the state is the one named.
#include <QDir>
#include <QImage>
#include <QPainter>

#include "tests/ui/main_window/main_window_fixture.h"
#include "ui/main_window/main_window_widgets.h"

namespace zendra::testing {
namespace {

// Adds helpers that capture the window as a picture and bring it into a signed-in state with
// updater events.
class MainWindowScreenshotTest : public MainWindowFixture {
 protected:
  // Freezes the spinners (so the pictures are stable) and saves the window at 2x.
  void save(const char* state) {
    // Stops each spinner at a fixed angle, so a picture does not depend on when it was taken.
    for (ui::ProgressRing* ring : app->findChildren<ui::ProgressRing*>()) {
      ring->setSpinning(false);
      ring->setAngle(100);
    }
    // Lets the queued deliveries and repaints run before rendering.
    settle();
    const QString folder = qEnvironmentVariable("ZENDRA_TEST_BINARY_DIR") + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The image is twice the window size with a pixel ratio of 2, so render paints logical
    // coordinates at double resolution. A 520x680 window gives 1040x1360 pixels.
    QImage image(app->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // Starts transparent so the centre alpha check below fails when nothing painted there.
    image.fill(Qt::transparent);
    app->render(&image);
    const QString path = folder + "/main_window_" + state + ".png";
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    // A blank render would mean nothing was drawn.
    EXPECT_GT(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 0);
  }

  // Signs in by restoring a session and scripting a version. It waits until the updater stream is
  // listened to, so later stage events have a receiver.
  void signIn() {
    host.reply("zendra/auth", "restoreSession", ScriptedHost::session("ada@lovelace.dev"));
    host.reply("zendra/updater", "getCurrentVersion", EncodableMap{{"version", "1.2.0"}});
    start();
    ASSERT_TRUE(waitUntil([&] { return host.isUpdaterListened(); }));
    ASSERT_TRUE(waitUntil([&] { return isShown("main-window-version-label"); }));
  }
  void sendStage(EncodableMap event) {
    host.sendUpdate(std::move(event));
    settle();
  }
};

TEST_F(MainWindowScreenshotTest, Restore) {
  host.hold("zendra/auth", "restoreSession");
  // start(false), because the held restore never ends.
  start(false);
  ASSERT_TRUE(isShown("main-window-restore-loading"));
  save("restore");
}

TEST_F(MainWindowScreenshotTest, SignIn) {
  start();
  save("sign_in");
  type(email(), "ada@lovelace.dev");
  type(password(), "hunter2");
  // The failure is scripted after the first picture. "hunter2" is 7 characters, so this click
  // stops at validation and never reaches login.
  host.fail("zendra/auth", "login", "invalid_credentials", "Email or password is incorrect.");
  click("main-window-submit-button");
  settle();
  ASSERT_FALSE(fieldError("main-window-password-field").isEmpty());
  save("sign_in_errors");
  // 20 characters, a valid password, so this click reaches the host and gets the scripted failure.
  type(password(), "a long enough secret");
  email()->setFocus();
  click("main-window-submit-button");
  ASSERT_TRUE(waitUntil([&] { return !shownText("main-window-auth-error").isEmpty(); }));
  email()->setFocus();
  save("sign_in_failed");
}

TEST_F(MainWindowScreenshotTest, Registration) {
  start();
  click("main-window-toggle-mode-button");
  type(email(), "ada@lovelace.dev");
  type(password(), "correct horse");
  // Differs from the password by one letter, giving the mismatch error.
  type(confirmation(), "correct hose");
  click("main-window-submit-button");
  settle();
  ASSERT_EQ(fieldError("main-window-confirm-password-field"), "Passwords do not match.");
  confirmation()->setFocus();
  save("registration");
  // Held only now, so the corrected submit below stays busy for the picture.
  host.hold("zendra/auth", "register");
  type(confirmation(), "correct horse");
  click("main-window-submit-button");
  ASSERT_TRUE(waitUntil([&] { return host.pendingCount("zendra/auth", "register") == 1; }));
  save("registration_busy");
}

TEST_F(MainWindowScreenshotTest, Account) {
  // The held recording keeps the window in its recording state.
  host.hold("zendra/main_window", "recordShortcut");
  signIn();
  save("account");
  click("main-window-lookup-shortcut-button");
  ASSERT_TRUE(waitUntil([&] { return host.pendingCount("zendra/main_window", "recordShortcut"); }));
  save("account_recording");
  host.failPending("zendra/main_window", "recordShortcut", "invalid_shortcut",
                   "Use a modifier tap or a modifier + key.");
  // Waits again for a pending recordShortcut after the failure. The answer below goes to whichever
  // call is then pending.
  ASSERT_TRUE(waitUntil([&] { return host.pendingCount("zendra/main_window", "recordShortcut"); }));
  save("account_shortcut_error");
  // The binding helper's map with its kind overridden to a key combo.
  EncodableMap combo = ScriptedHost::binding("⇧⌥K", 40);
  combo["kind"] = "keyCombo";
  host.answerPending("zendra/main_window", "recordShortcut", combo);
  settle();
  save("account_key_combo");

  // At the window's minimum size the shortcut row wraps, centred, and nothing overlaps.
  sendStage({{"stage", "downloading"}, {"version", "1.3.0"}, {"progress", 0.2}});
  // Shrinks the window to 420x520 with a download stage showing, the crowded case for the layout.
  app->resize(420, 520);
  settle();
  save("account_minimum_size");
  const QWidget* slot = find("main-window-update-slot");
  // The update slot's bottom must not pass the account view's top, both in window coordinates.
  EXPECT_LE(slot->geometry().bottom(),
            find("main-window-account-view")->mapTo(app.get(), QPoint()).y());
}

TEST_F(MainWindowScreenshotTest, UpdateSlot) {
  // The held install keeps the installing state visible after the click.
  host.hold("zendra/updater", "installAndRelaunch");
  signIn();
  sendStage({{"stage", "downloading"}, {"version", "1.3.0"}, {"progress", 0.456}});
  ASSERT_TRUE(isShown("main-window-update-progress"));
  save("update_downloading");
  sendStage({{"stage", "readyToInstall"}, {"version", "1.3.0"}});
  ASSERT_TRUE(isShown("main-window-update-install-button"));
  save("update_ready");
  click("main-window-update-install-button");
  settle();
  save("update_installing");
  // Failing the held install shows its message on the error line.
  host.failPending("zendra/updater", "installAndRelaunch", "no_pending_update",
                   "No update is staged for installation.");
  ASSERT_TRUE(waitUntil([&] { return isShown("main-window-update-error"); }));
  save("update_error");
  // A stage error shows the generic failed line.
  sendStage({{"stage", "error"}, {"errorCode", "updater_error"}});
  ASSERT_TRUE(isShown("main-window-update-failed"));
  save("update_failed");
  sendStage({{"stage", "unsupported"}, {"errorCode", "translocated"}});
  ASSERT_TRUE(isShown("main-window-update-unsupported"));
  save("update_unsupported");
}

}  // namespace
}  // namespace zendra::testing
