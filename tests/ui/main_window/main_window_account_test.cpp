// The account view's lookup-shortcut row and the window's update slot and version label,
// driven against a scripted host on `zendra/main_window`, `zendra/updater` and its events.
#include "tests/ui/main_window/main_window_fixture.h"

namespace zendra::testing {
namespace {

class MainWindowAccountTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    host.reply("zendra/auth", "restoreSession", ScriptedHost::session("ada@example.org"));
  }
  // chip is the shortcut button. recordCalls counts the recordShortcut requests the host has
  // received, which measures how many times recording asked again.
  QAbstractButton* chip() const { return button("main-window-lookup-shortcut-button"); }
  size_t recordCalls() const { return host.calls("zendra/main_window", "recordShortcut").size(); }
  // Starts the window and waits until it follows the update state.
  void startListening() {
    start();
    ASSERT_TRUE(waitUntil([&] { return host.isUpdaterListened(); }));
  }
  // Settling after each send lets the widget changes land before the next check.
  void sendStage(EncodableMap event) {
    host.sendUpdate(std::move(event));
    settle();
  }
};

// Holding getShortcutBinding keeps the load pending so the state before loading can be checked:
// default label, disabled button, arrow cursor, and clicks that send nothing.
TEST_F(MainWindowAccountTest, ChipShowsTheBindingOnceLoadedWithTheModifierSign) {
  host.hold("zendra/main_window", "getShortcutBinding");
  start();
  EXPECT_EQ(chip()->text(), "Left Option ⌥");  // the default until the host answers
  EXPECT_FALSE(chip()->isEnabled());
  EXPECT_EQ(chip()->cursor().shape(), Qt::ArrowCursor);
  click("main-window-lookup-shortcut-button");
  settle();
  EXPECT_EQ(recordCalls(), 0u);

  // Once the binding arrives, the chip shows the host's label with the control sign appended:
  // "Right Control" becomes "Right Control ⌃".
  host.answerPending("zendra/main_window", "getShortcutBinding",
                     ScriptedHost::binding("Right Control", 62));
  ASSERT_TRUE(waitUntil([&] { return chip()->isEnabled(); }));
  EXPECT_EQ(chip()->text(), "Right Control ⌃");
  EXPECT_EQ(chip()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(isShown("main-window-auth-error") == false);
}

// A failed load still enables the chip and keeps the default label, and the host's message is
// shown as the shortcut error.
TEST_F(MainWindowAccountTest, ALoadFailureShowsTheMessageAndKeepsTheDefault) {
  host.fail("zendra/main_window", "getShortcutBinding", "app_unavailable",
            "Application delegate is unavailable");
  start();
  ASSERT_TRUE(waitUntil([&] { return chip()->isEnabled(); }));
  EXPECT_EQ(chip()->text(), "Left Option ⌥");
  EXPECT_EQ(shownText("main-window-lookup-shortcut-error"), "Application delegate is unavailable");
}

// Recording loops. Each invalid_shortcut or hotkey_unavailable failure shows its message and
// immediately sends another recordShortcut, so recordCalls rises to 2 and then 3. A successful
// answer ends the loop.
TEST_F(MainWindowAccountTest, RecordingGoesOnAfterInvalidKeysUntilABindingIsSaved) {
  host.hold("zendra/main_window", "recordShortcut");
  start();
  ASSERT_TRUE(waitUntil([&] { return chip()->isEnabled(); }));
  click("main-window-lookup-shortcut-button");
  ASSERT_TRUE(waitUntil([&] { return recordCalls() == 1; }));
  EXPECT_EQ(chip()->text(), "Press keys...");
  EXPECT_EQ(shownText("main-window-lookup-shortcut-hint"), "Press any key combo · Esc to cancel");
  // While a recording request is in flight, another tap does not start a second one.
  click("main-window-lookup-shortcut-button");  // tapping again does nothing
  settle();
  EXPECT_EQ(recordCalls(), 1u);

  host.failPending("zendra/main_window", "recordShortcut", "invalid_shortcut",
                   "Use a modifier tap or a modifier + key.");
  ASSERT_TRUE(waitUntil([&] { return recordCalls() == 2; }));
  EXPECT_EQ(shownText("main-window-lookup-shortcut-error"),
            "Use a modifier tap or a modifier + key.");
  // The hint is cleared once an error takes its place.
  EXPECT_EQ(shownText("main-window-lookup-shortcut-hint"), "");
  EXPECT_EQ(chip()->text(), "Press keys...");

  host.failPending("zendra/main_window", "recordShortcut", "hotkey_unavailable",
                   "Shortcut is unavailable or already in use.");
  ASSERT_TRUE(waitUntil([&] { return recordCalls() == 3; }));
  EXPECT_EQ(shownText("main-window-lookup-shortcut-error"),
            "Shortcut is unavailable or already in use.");

  // For this keyCombo binding, the chip shows the label exactly as sent, with no sign appended.
  EncodableMap combo = ScriptedHost::binding("⇧⌥K", 40);
  combo["kind"] = "keyCombo";
  combo["modifiers"] = int64_t{2560};
  host.answerPending("zendra/main_window", "recordShortcut", combo);
  ASSERT_TRUE(waitUntil([&] { return chip()->text() == "⇧⌥K"; }));
  EXPECT_EQ(shownText("main-window-lookup-shortcut-error"), "");
  // After the save, settling confirms that no further recordShortcut request follows.
  settle();
  EXPECT_EQ(recordCalls(), 3u);
}

// Return on the focused chip starts recording the same way a click does.
TEST_F(MainWindowAccountTest, EnterOnTheFocusedChipStartsRecording) {
  host.hold("zendra/main_window", "recordShortcut");
  start();
  ASSERT_TRUE(waitUntil([&] { return chip()->isEnabled(); }));
  chip()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(chip(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return recordCalls() == 1; }));
  EXPECT_EQ(chip()->text(), "Press keys...");
}

// A cancelled failure ends the loop without sending a new request and restores the loaded
// binding's label. The earlier invalid_shortcut error stays on screen rather than being cleared.
TEST_F(MainWindowAccountTest, CancellingEndsRecordingAndLeavesBindingAndErrorAlone) {
  host.hold("zendra/main_window", "recordShortcut");
  host.reply("zendra/main_window", "getShortcutBinding", ScriptedHost::binding("Right Option", 61));
  start();
  ASSERT_TRUE(waitUntil([&] { return chip()->isEnabled(); }));
  click("main-window-lookup-shortcut-button");
  ASSERT_TRUE(waitUntil([&] { return recordCalls() == 1; }));
  host.failPending("zendra/main_window", "recordShortcut", "invalid_shortcut",
                   "Use a modifier tap or a modifier + key.");
  ASSERT_TRUE(waitUntil([&] { return recordCalls() == 2; }));
  host.failPending("zendra/main_window", "recordShortcut", "cancelled",
                   "Shortcut recording was cancelled.");
  ASSERT_TRUE(waitUntil([&] { return chip()->text() == "Right Option ⌥"; }));
  EXPECT_EQ(shownText("main-window-lookup-shortcut-error"),
            "Use a modifier tap or a modifier + key.");
  settle();
  EXPECT_EQ(recordCalls(), 2u);
}

// Unlike invalid_shortcut, recording_unavailable stops the loop: the 100 ms spin checks that no
// repeat request follows. A later tap still asks again.
TEST_F(MainWindowAccountTest, AHostThatCannotRecordEndsRecordingInsteadOfAskingForever) {
  host.fail("zendra/main_window", "recordShortcut", "recording_unavailable",
            "Shortcut recording is unavailable.");
  start();
  ASSERT_TRUE(waitUntil([&] { return chip()->isEnabled(); }));
  click("main-window-lookup-shortcut-button");
  ASSERT_TRUE(waitUntil([&] { return chip()->text() == "Left Option ⌥"; }));
  EXPECT_EQ(shownText("main-window-lookup-shortcut-error"), "Shortcut recording is unavailable.");
  spin(std::chrono::milliseconds(100));
  EXPECT_EQ(recordCalls(), 1u);

  // The user may try again; a fresh tap asks once more.
  click("main-window-lookup-shortcut-button");
  ASSERT_TRUE(waitUntil([&] { return recordCalls() == 2; }));
}

// notImplemented also ends recording, showing the generic "Shortcut update failed." instead of any
// host text and keeping the default label.
TEST_F(MainWindowAccountTest, AHostWithoutRecordingEndsRecordingWithAGeneralMessage) {
  host.on("zendra/main_window", "recordShortcut",
          [](const MethodCall&, MethodResult result) { result.notImplemented(); });
  start();
  ASSERT_TRUE(waitUntil([&] { return chip()->isEnabled(); }));
  click("main-window-lookup-shortcut-button");
  ASSERT_TRUE(waitUntil([&] { return isShown("main-window-lookup-shortcut-error"); }));
  EXPECT_EQ(shownText("main-window-lookup-shortcut-error"), "Shortcut update failed.");
  EXPECT_EQ(chip()->text(), "Left Option ⌥");
  spin(std::chrono::milliseconds(100));
  EXPECT_EQ(recordCalls(), 1u);
}

// The label is the version prefixed with "v", placed 8 px right of the title while the title stays
// centered within 1 px. QRect::right() is inclusive, hence the -1. The window is then rebuilt
// twice: a failed getCurrentVersion and an empty version string both leave the label hidden.
TEST_F(MainWindowAccountTest, VersionLabelShowsTheVersionOrStaysAway) {
  host.reply("zendra/updater", "getCurrentVersion",
             EncodableMap{{"version", "1.4.2"}, {"build", "9"}});
  start();
  ASSERT_TRUE(waitUntil([&] { return isShown("main-window-version-label"); }));
  EXPECT_EQ(shownText("main-window-version-label"), "v1.4.2");
  const QWidget* title = find("main-window-title");
  const QWidget* version = find("main-window-version-label");
  EXPECT_EQ(version->geometry().left() - title->geometry().right() - 1, 8);
  EXPECT_NEAR(title->geometry().center().x(), title->parentWidget()->width() / 2, 1);

  app.reset();
  host.fail("zendra/updater", "getCurrentVersion", "unavailable", "");
  start();
  settle();
  EXPECT_FALSE(isShown("main-window-version-label"));
  app.reset();
  host.reply("zendra/updater", "getCurrentVersion", EncodableMap{{"version", ""}});
  start();
  settle();
  EXPECT_FALSE(isShown("main-window-version-label"));
}

// Only map events with a known stage, matched case-sensitively, change the slot. A bare string and
// an empty list are ignored, and "Downloading" with a capital D does not bring the slot back. A
// progress of 0.456 shows as 46%, extracting without a version shows "Downloading update …" with
// no percentage, and upToDate hides the slot.
TEST_F(MainWindowAccountTest, UpdateSlotFollowsTheStagesAndIgnoresOtherEvents) {
  startListening();
  EXPECT_FALSE(isShown("main-window-update-slot"));
  sendStage({{"stage", "downloading"}, {"version", "2.0.0"}, {"progress", 0.456}});
  EXPECT_EQ(shownText("main-window-update-progress"), "Downloading update 2.0.0… 46%");
  host.sendUpdate("readyToInstall");
  host.sendUpdate(EncodableList{});
  settle();
  EXPECT_EQ(shownText("main-window-update-progress"), "Downloading update 2.0.0… 46%");
  sendStage({{"stage", "extracting"}});
  EXPECT_EQ(shownText("main-window-update-progress"), "Downloading update …");
  sendStage({{"stage", "upToDate"}, {"version", "2.0.0"}});
  EXPECT_FALSE(isShown("main-window-update-slot"));
  sendStage({{"stage", "Downloading"}, {"progress", 0.5}});
  EXPECT_FALSE(isShown("main-window-update-slot"));
  // unsupported with errorCode translocated shows the move-to-Applications message. The slot is at
  // most 300 px wide and sits 16 px from the window's right and top edges.
  sendStage({{"stage", "unsupported"}, {"errorCode", "translocated"}});
  EXPECT_EQ(shownText("main-window-update-unsupported"),
            "Auto-update unavailable — move Zendra to the Applications folder first.");
  const QWidget* slot = find("main-window-update-slot");
  EXPECT_LE(slot->width(), 300);
  EXPECT_EQ(app->width() - slot->geometry().right() - 1, 16);
  EXPECT_EQ(slot->geometry().top(), 16);
}

// Holding installAndRelaunch keeps the request pending so the disabled "Installing update…" state
// can be observed.
TEST_F(MainWindowAccountTest, InstallDisablesTheLinkUntilTheNextStateOrAFailure) {
  host.hold("zendra/updater", "installAndRelaunch");
  startListening();
  sendStage({{"stage", "readyToInstall"}, {"version", "2.0.0"}});
  QAbstractButton* install = button("main-window-update-install-button");
  EXPECT_TRUE(install->isEnabled());
  EXPECT_EQ(install->text(), "v2.0.0 ready Update");
  click("main-window-update-install-button");
  ASSERT_TRUE(
      waitUntil([&] { return host.pendingCount("zendra/updater", "installAndRelaunch") == 1; }));
  EXPECT_FALSE(install->isEnabled());
  EXPECT_EQ(install->text(), "Installing update…");

  // A new readyToInstall state resets the request: the link returns.
  sendStage({{"stage", "readyToInstall"}, {"version", "2.0.0"}});
  // A fresh readyToInstall re-enables the link even while the earlier install request is still
  // pending.
  EXPECT_TRUE(install->isEnabled());
  EXPECT_EQ(install->text(), "v2.0.0 ready Update");

  // Failing the pending install shows the host's message and hides the install button. A later
  // installing stage clears that error and leaves the button disabled.
  host.failPending("zendra/updater", "installAndRelaunch", "no_pending_update",
                   "No update is staged for installation.");
  ASSERT_TRUE(waitUntil([&] { return isShown("main-window-update-error"); }));
  EXPECT_EQ(shownText("main-window-update-error"), "No update is staged for installation.");
  EXPECT_FALSE(install->isVisibleTo(app.get()));
  sendStage({{"stage", "installing"}, {"version", "2.0.0"}});
  EXPECT_FALSE(isShown("main-window-update-error"));
  EXPECT_FALSE(install->isEnabled());
}

// Retry sends checkForUpdates. A successful check changes nothing on screen until a stage event
// arrives. A failure with an empty message shows "Update failed.", and a checking stage hides the
// slot entirely.
TEST_F(MainWindowAccountTest, RetryAsksForACheckAndShowsItsFailure) {
  startListening();
  sendStage({{"stage", "error"}, {"errorCode", "updater_error"}, {"errorMessage", "Feed down"}});
  EXPECT_EQ(shownText("main-window-update-failed"), "Update failed");
  click("main-window-update-retry-button");
  ASSERT_TRUE(
      waitUntil([&] { return host.calls("zendra/updater", "checkForUpdates").size() == 1; }));
  settle();
  EXPECT_EQ(shownText("main-window-update-failed"), "Update failed");

  host.fail("zendra/updater", "checkForUpdates", "check_failed", "");
  click("main-window-update-retry-button");
  ASSERT_TRUE(waitUntil([&] { return isShown("main-window-update-error"); }));
  EXPECT_EQ(shownText("main-window-update-error"), "Update failed.");
  sendStage({{"stage", "checking"}});
  EXPECT_FALSE(isShown("main-window-update-slot"));
}

// When restoreSession answers unauthenticated, update events still arrive but the slot never
// appears.
TEST_F(MainWindowAccountTest, TheSlotBelongsToTheSignedInWindowOnly) {
  host.reply("zendra/auth", "restoreSession", EncodableMap{{"authenticated", false}});
  startListening();
  sendStage({{"stage", "downloading"}, {"version", "2.0.0"}});
  EXPECT_FALSE(isShown("main-window-update-slot"));
}

}  // namespace
}  // namespace zendra::testing
