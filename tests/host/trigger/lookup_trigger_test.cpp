// Which mechanism watches for the trigger, hot keys and trigger delivery, on the fake platform.
#include "tests/host/trigger/lookup_trigger_fixture.h"

namespace zendra::host {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

// Key code 37 with modifier mask 0x1200; the hot key registration is expected to carry both values
// unchanged.
const ShortcutBinding kShiftControlL{"lookupTrigger", ShortcutBindingKind::keyCombo, 37, 0x1200};

// Writes under the same key ShortcutBindingStore reads, so the next startUp() loads this binding
// instead of the default.
void storeBinding(FakeSettings& settings, const ShortcutBinding& b) {
  settings.setValue(ShortcutBindingStore::storeKey("lookupTrigger"), b.toMap());
}

// The refresh table, row by row.

TEST_F(LookupTriggerFixture, RowRecordingStopsEverything) {
  active = true;
  startUp();
  ASSERT_TRUE(trigger->localOptionTapMonitor()->isRunning());
  // The recordShortcut call stays unanswered while recording, which the empty reply slot at the
  // end confirms.
  auto reply = startCall("recordShortcut", lookupArgs());
  EXPECT_TRUE(trigger->isRecording());
  EXPECT_FALSE(trigger->localOptionTapMonitor()->isRunning());
  EXPECT_FALSE(sessionTapRunning());
  // Becoming inactive while recording starts nothing.
  active = false;
  // A refresh while recording must start neither the session tap nor a permission retry timer.
  trigger->refreshLookupTriggerMonitor();
  EXPECT_FALSE(sessionTapRunning());
  EXPECT_FALSE(trigger->hasCommandTapRetryTimer());
  EXPECT_FALSE(reply->has_value());
}

TEST_F(LookupTriggerFixture, RowRecordingUnregistersTheHotKey) {
  storeBinding(settings, kShiftControlL);
  startUp();
  ASSERT_TRUE(trigger->isLookupHotKeyRegistered());
  startCall("recordShortcut", lookupArgs());
  EXPECT_FALSE(trigger->isLookupHotKeyRegistered());
  EXPECT_TRUE(hotKeys.registrations().empty());
}

TEST_F(LookupTriggerFixture, RowFocusedTextFieldSuspendsOnlyWhileActive) {
  active = true;
  startUp();
  EXPECT_TRUE(call("setTextInputFocused", EncodableMap{{"focused", true}}).isSuccess());
  EXPECT_FALSE(trigger->localOptionTapMonitor()->isRunning());
  EXPECT_FALSE(sessionTapRunning());
  // The second report changes nothing.
  EXPECT_TRUE(call("setTextInputFocused", EncodableMap{{"focused", true}}).isSuccess());
  EXPECT_FALSE(trigger->localOptionTapMonitor()->isRunning());
  // Resigning active: the flag no longer matters, the session tap watches.
  active = false;
  trigger->refreshLookupTriggerMonitor();
  EXPECT_TRUE(sessionTapRunning());
  // Active again with the focus flag still set: both the session tap and the local monitor stay
  // off.
  active = true;
  trigger->refreshLookupTriggerMonitor();
  EXPECT_FALSE(sessionTapRunning());
  EXPECT_FALSE(trigger->localOptionTapMonitor()->isRunning());
  EXPECT_TRUE(call("setTextInputFocused", EncodableMap{{"focused", false}}).isSuccess());
  EXPECT_TRUE(trigger->localOptionTapMonitor()->isRunning());
}

TEST_F(LookupTriggerFixture, RowKeyCombinationRegistersTheHotKeyActiveOrNot) {
  storeBinding(settings, kShiftControlL);
  // startUp() runs twice on the same trigger, once inactive and once active. Afterwards there is
  // still one registration and one handler, not two.
  for (bool isActive : {false, true}) {
    active = isActive;
    startUp();
    EXPECT_TRUE(trigger->isLookupHotKeyRegistered());
    EXPECT_EQ(trigger->commandTapMonitor(), nullptr);
    EXPECT_EQ(trigger->localOptionTapMonitor(), nullptr);
    EXPECT_FALSE(trigger->hasCommandTapRetryTimer());
    ASSERT_EQ(hotKeys.registrations().size(), 1u);
    const auto& r = hotKeys.registrations().begin()->second;
    EXPECT_EQ(r.keyCode, 37);
    EXPECT_EQ(r.modifiers, 0x1200u);
    EXPECT_EQ(r.id, (HotKeyId{fourCharCode("ZNDA"), 1}));
  }
  EXPECT_EQ(hotKeys.handlerCount(), 1);
}

TEST_F(LookupTriggerFixture, RowActiveTapRunsTheLocalMonitor) {
  active = true;
  startUp();
  EXPECT_TRUE(trigger->localOptionTapMonitor()->isRunning());
  EXPECT_FALSE(sessionTapRunning());
  EXPECT_FALSE(trigger->hasCommandTapRetryTimer());
  EXPECT_TRUE(hotKeys.registrations().empty());
  listen();
  // The event carries the pointer location read from the screens fake, as doubles.
  screens.setMouseLocation({300, 200});
  localTap(58, kOptionFlag);
  ASSERT_TRUE(testing::waitUntil([&] { return events.size() == 1; }));
  EXPECT_EQ(events[0], EncodableValue(EncodableMap{
                           {"source", "modifier_tap"}, {"mouseX", 300.0}, {"mouseY", 200.0}}));
}

TEST_F(LookupTriggerFixture, RowInactiveTapRunsTheSessionTap) {
  startUp();
  EXPECT_TRUE(sessionTapRunning());
  EXPECT_FALSE(trigger->localOptionTapMonitor()->isRunning());
  EXPECT_FALSE(trigger->hasCommandTapRetryTimer());
  listen();
  sessionTap(58, kOptionFlag);
  ASSERT_TRUE(testing::waitUntil([&] { return events.size() == 1; }));
  EXPECT_EQ(*events[0].find("source"), EncodableValue("modifier_tap"));
  // Becoming active hands over to the local monitor.
  active = true;
  trigger->refreshLookupTriggerMonitor();
  EXPECT_FALSE(sessionTapRunning());
  EXPECT_TRUE(trigger->localOptionTapMonitor()->isRunning());
}

TEST_F(LookupTriggerFixture, MissingPermissionPromptsOnceAndRetriesEveryTwoSeconds) {
  trusted = false;
  startUp();
  EXPECT_FALSE(sessionTapRunning());
  EXPECT_TRUE(trigger->hasCommandTapRetryTimer());
  ASSERT_EQ(permissions.size(), 1u);
  EXPECT_EQ(permissions[0]->promptCount(), 1);
  // Retries come every 2 s, so 10 s gives five ticks, none of which prompts again. After trust is
  // granted at 10 s, the next tick is at 12 s: 1999 ms later no tap runs yet, and one more
  // millisecond starts it and drops the timer.
  timers.advance(10s);  // five silent ticks
  EXPECT_EQ(permissions[0]->promptCount(), 1);
  EXPECT_TRUE(trigger->hasCommandTapRetryTimer());
  permissions[0]->setTrusted(true);
  timers.advance(1999ms);
  EXPECT_FALSE(sessionTapRunning());
  timers.advance(1ms);
  EXPECT_TRUE(sessionTapRunning());
  EXPECT_FALSE(trigger->hasCommandTapRetryTimer());
}

TEST_F(LookupTriggerFixture, RetryStopsWhenTheApplicationBecomesActive) {
  trusted = false;
  startUp();
  ASSERT_TRUE(trigger->hasCommandTapRetryTimer());
  // At the next 2 s tick the trigger sees the application active. It drops the retry timer and
  // starts no session tap.
  active = true;
  timers.advance(2s);
  EXPECT_FALSE(trigger->hasCommandTapRetryTimer());
  EXPECT_FALSE(sessionTapRunning());
}

TEST_F(LookupTriggerFixture, NewBindingMayPromptAgain) {
  trusted = false;
  startUp();
  // Resetting the binding makes the trigger create a second permission object, and that one
  // prompts once more.
  ASSERT_TRUE(call("resetShortcutBinding", lookupArgs()).isSuccess());
  ASSERT_EQ(permissions.size(), 2u);
  EXPECT_EQ(permissions[1]->promptCount(), 1);
}

TEST_F(LookupTriggerFixture, HotKeyFiresWithItsSource) {
  storeBinding(settings, kShiftControlL);
  startUp();
  listen();
  screens.setMouseLocation({12.5, 900});
  EXPECT_TRUE(hotKeys.press(37, 0x1200));
  ASSERT_TRUE(testing::waitUntil([&] { return events.size() == 1; }));
  EXPECT_EQ(events[0], EncodableValue(EncodableMap{
                           {"source", "hotkey"}, {"mouseX", 12.5}, {"mouseY", 900.0}}));
  // Expected mapping: ID 2 under the same signature is reported as record_case, while a missing ID
  // and a foreign signature both come through as hotkey.
  hotKeys.deliver(HotKeyId{fourCharCode("ZNDA"), 2});
  hotKeys.deliver(std::nullopt);
  hotKeys.deliver(HotKeyId{fourCharCode("XXXX"), 7});
  ASSERT_TRUE(testing::waitUntil([&] { return events.size() == 4; }));
  EXPECT_EQ(*events[1].find("source"), EncodableValue("record_case"));
  EXPECT_EQ(*events[2].find("source"), EncodableValue("hotkey"));
  EXPECT_EQ(*events[3].find("source"), EncodableValue("hotkey"));
}

TEST_F(LookupTriggerFixture, TakenCombinationLogsOnceAndSendsNothing) {
  hotKeys.takeByOtherApplication(37, 0x1200);
  storeBinding(settings, kShiftControlL);
  startUp();
  EXPECT_FALSE(trigger->isLookupHotKeyRegistered());
  // The log line carries the code returned by the registration, and it is logged only once. The
  // binding loaded from settings stays in force even though it is not registered.
  EXPECT_EQ(logs, std::vector<std::string>{"Unable to register lookup shortcut: 10"});
  EXPECT_EQ(trigger->lookupShortcutBinding(), kShiftControlL);  // stays in force
}

TEST_F(LookupTriggerFixture, SignedOutBringsTheMainWindowForwardInstead) {
  signedIn = false;
  active = true;
  startUp();
  listen();
  localTap(58, kOptionFlag);
  // Signed out, a tap shows the main window instead of sending an event; the spin then gives any
  // stray event time to arrive before the empty check.
  ASSERT_TRUE(testing::waitUntil([&] { return mainWindowShown == 1; }));
  testing::spin();
  EXPECT_TRUE(events.empty());
}

TEST_F(LookupTriggerFixture, PointerIsReadWhenTheEventIsSent) {
  active = true;
  startUp();
  listen();
  screens.setMouseLocation({1, 1});
  trigger->emitHotKeyEvent("hotkey");
  // The location is read when the queued send runs, not when emitHotKeyEvent is called, so 640,
  // set afterwards, is what arrives.
  screens.setMouseLocation({640, 480});  // moved before the queued send runs
  ASSERT_TRUE(testing::waitUntil([&] { return events.size() == 1; }));
  EXPECT_EQ(*events[0].find("mouseX"), EncodableValue(640.0));
}

TEST_F(LookupTriggerFixture, WithoutListenerTriggersAreDropped) {
  active = true;
  startUp();
  // The first tap comes before anyone listens. The second comes after the subscription was
  // cancelled and the sink cleared. Neither yields an event or shows the main window, although the
  // user is signed in.
  localTap(58, kOptionFlag);
  testing::spin();
  listen();
  subscription.cancel();
  ASSERT_TRUE(testing::waitUntil([&] { return !trigger->hasEventSink(); }));
  localTap(58, kOptionFlag);
  testing::spin();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(mainWindowShown, 0);
}

TEST_F(LookupTriggerFixture, TerminationLeavesNothingRegistered) {
  storeBinding(settings, kShiftControlL);
  startUp();
  // Both termination steps are needed: stopping removes the tap monitors and local monitors, and
  // removing hot keys clears the registration and its handler.
  trigger->stopForTermination();
  trigger->removeHotKeysForTermination();
  EXPECT_TRUE(hotKeys.registrations().empty());
  EXPECT_EQ(hotKeys.handlerCount(), 0);
  EXPECT_EQ(trigger->commandTapMonitor(), nullptr);
  EXPECT_EQ(monitors.localCount(), 0);
}

TEST_F(LookupTriggerFixture, TerminationStopsTapMonitors) {
  startUp();
  ASSERT_TRUE(sessionTapRunning());
  // With a tap binding, termination stops the running session tap and drops the local monitor as
  // well.
  trigger->stopForTermination();
  EXPECT_FALSE(sessionTapRunning());
  EXPECT_EQ(trigger->localOptionTapMonitor(), nullptr);
}

}  // namespace
}  // namespace zendra::host
