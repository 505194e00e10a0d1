// The main window's channel: focus reports, reading, recording and resetting the shortcut.
#include "tests/host/trigger/lookup_trigger_fixture.h"

namespace zendra::host {
namespace {

using namespace platform;
using toolkit::EncodableMap;
using toolkit::EncodableValue;
using toolkit::MethodError;
using toolkit::MethodResponse;

// The reply getShortcutBinding gives for the default binding: a Left Option tap, key code 58 with
// an empty modifier mask. Tests compare against it after a reset, and after recording Delete or
// Forward Delete.
const EncodableMap kDefaultMap{{"actionId", "lookupTrigger"},
                               {"kind", "modifierTap"},
                               {"keyCode", 58},
                               {"modifiers", 0},
                               {"displayLabel", "Left Option"}};

// Checks for an error with this exact code and message and empty details. The ASSERT streams the
// expected code, so a failing call shows which error it should have been. It returns only from
// this helper, so the calling test goes on.
void expectError(const MethodResponse& r, const std::string& code, const std::string& message) {
  ASSERT_TRUE(r.isError()) << code;
  EXPECT_EQ(r.methodError(), (MethodError{code, message, {}}));
}

// setTextInputFocused takes only a map with a boolean "focused". The three shortcut methods take
// only a map whose "actionId" is the string "lookupTrigger". Each bad shape gets bad_arguments,
// with a message built from the method name.
TEST_F(LookupTriggerFixture, MalformedArgumentsAreRefused) {
  startUp();
  const std::string focusMessage = "setTextInputFocused requires a focused boolean";
  for (const EncodableValue& args :
       {EncodableValue(), EncodableValue(EncodableMap{{"focused", "yes"}}),
        EncodableValue(EncodableMap{{"other", true}}), EncodableValue(true)})
    expectError(call("setTextInputFocused", args), "bad_arguments", focusMessage);
  // None of the refused calls changed the focus flag.
  EXPECT_FALSE(trigger->isMainWindowTextInputFocused());
  for (const char* method : {"getShortcutBinding", "recordShortcut", "resetShortcutBinding"})
    for (const EncodableValue& args :
         {EncodableValue(), EncodableValue("lookupTrigger"), EncodableValue(EncodableMap{}),
          EncodableValue(EncodableMap{{"actionId", 1}}),
          EncodableValue(EncodableMap{{"actionId", "otherAction"}})})
      expectError(call(method, args), "bad_arguments",
                  std::string(method) + " requires a supported actionId");
  // A refused recordShortcut leaves no recording open, so a later valid call is not answered
  // recording_in_progress.
  EXPECT_FALSE(trigger->isRecording());
}

TEST_F(LookupTriggerFixture, UnknownMethodIsNotImplemented) {
  // There is no startUp here, so the unknown method is answered without the trigger being started.
  EXPECT_TRUE(call("openPreferences").isNotImplemented());
}

TEST_F(LookupTriggerFixture, GoneDelegateAnswersAppUnavailable) {
  // Once the trigger is destroyed, the channel still answers, with app_unavailable, instead of
  // reaching the trigger.
  trigger.reset();
  expectError(call("getShortcutBinding", lookupArgs()), "app_unavailable",
              "Application delegate is unavailable");
  trigger = nullptr;
}

TEST_F(LookupTriggerFixture, FreshInstallationReadsTheDefault) {
  startUp();
  // With empty settings, loading falls back to the default, which is a Left Option tap.
  EXPECT_EQ(call("getShortcutBinding", lookupArgs()).value(), EncodableValue(kDefaultMap));
}

TEST_F(LookupTriggerFixture, GetAnswersTheBindingInMemory) {
  startUp();
  // A change in the store behind the delegate's back is not read again.
  settings.setValue(
      ShortcutBindingStore::storeKey("lookupTrigger"),
      ShortcutBinding{"lookupTrigger", ShortcutBindingKind::modifierTap, 62, 0}.toMap());
  // The binding is read once at startUp. A Right Control tap written to settings afterwards is not
  // seen until the next load.
  EXPECT_EQ(call("getShortcutBinding", lookupArgs()).value(), EncodableValue(kDefaultMap));
}

// The stored Shift-Control combination (0x1000 + 0x0200) on key 37 makes startUp register a hot
// key. Reset must release it and rebuild the session tap on key 58. It must also restart that tap
// and write the default back to settings.
TEST_F(LookupTriggerFixture, ResetAfterCombinationRebuildsTapMonitors) {
  settings.setValue(
      ShortcutBindingStore::storeKey("lookupTrigger"),
      ShortcutBinding{"lookupTrigger", ShortcutBindingKind::keyCombo, 37, 0x1200}.toMap());
  startUp();
  ASSERT_TRUE(trigger->isLookupHotKeyRegistered());
  EXPECT_EQ(call("resetShortcutBinding", lookupArgs()).value(), EncodableValue(kDefaultMap));
  EXPECT_TRUE(hotKeys.registrations().empty());
  ASSERT_NE(trigger->commandTapMonitor(), nullptr);
  EXPECT_EQ(trigger->commandTapMonitor()->recognizer().binding.keyCode, 58);
  EXPECT_TRUE(sessionTapRunning());
  EXPECT_EQ(*settings.value(ShortcutBindingStore::storeKey("lookupTrigger")),
            EncodableValue(ShortcutBinding::defaultBinding().toMap()));
}

// Recording through the channel: the reply arrives when the user's keys decide.
struct RecordingCase {
  // Printed with every expectation, so a failure names its row.
  const char* name;
  // Each tuple is (event type, key code, flags), fed in order through the local monitor.
  std::vector<std::tuple<int, uint16_t, uint64_t>> events;
  // When set, the recording succeeds, and this map must be the reply, the stored value and what
  // getShortcutBinding answers.
  std::optional<EncodableMap> success;
  // Set when success is not: the exact error, and the binding must still be Right Option (61)
  // afterwards.
  std::optional<MethodError> error;
};

// Escape cancels, while Delete and Forward Delete succeed by resetting to the default. A modifier
// on its own, a bare key or a Command combination that clashes is refused as invalid_shortcut.
TEST_F(LookupTriggerFixture, RecordingTable) {
  const std::vector<RecordingCase> cases = {
      {"Right Control tap",
       {{kFlagsChanged, 62, kControlFlag}, {kFlagsChanged, 62, 0}},
       EncodableMap{{"actionId", "lookupTrigger"},
                    {"kind", "modifierTap"},
                    {"keyCode", 62},
                    {"modifiers", 0},
                    {"displayLabel", "Right Control"}},
       {}},
      {"Option held with Shift",
       {{kFlagsChanged, 58, kOptionFlag},
        {kFlagsChanged, 56, kOptionFlag | kShiftFlag},
        {kFlagsChanged, 58, kShiftFlag}},
       {},
       MethodError{"invalid_shortcut", "Use a supported shortcut.", {}}},
      {"Left Shift alone",
       {{kFlagsChanged, 56, kShiftFlag}, {kFlagsChanged, 56, 0}},
       {},
       MethodError{
           "invalid_shortcut", "Use Left/Right Option or Control, or a modifier + key.", {}}},
      {"Command-Q",
       {{kFlagsChanged, 55, kCommandFlag},
        {kKeyDown, 12, kCommandFlag},
        {kKeyUp, 12, kCommandFlag}},
       {},
       MethodError{
           "invalid_shortcut", "Use a shortcut that does not conflict with macOS commands.", {}}},
      {"K alone",
       {{kKeyDown, 40, 0}, {kKeyUp, 40, 0}},
       {},
       MethodError{"invalid_shortcut", "Use a modifier tap or a modifier + key.", {}}},
      {"Option-Shift-K",
       {{kFlagsChanged, 58, kOptionFlag},
        {kFlagsChanged, 56, kOptionFlag | kShiftFlag},
        {kKeyDown, 40, kOptionFlag | kShiftFlag},
        {kKeyUp, 40, kOptionFlag | kShiftFlag}},
       EncodableMap{{"actionId", "lookupTrigger"},
                    {"kind", "keyCombo"},
                    {"keyCode", 40},
                    {"modifiers", 2560},
                    {"displayLabel", "⇧⌥K"}},
       {}},
      {"Escape",
       {{kKeyDown, 53, 0}, {kKeyUp, 53, 0}},
       {},
       MethodError{"cancelled", "Shortcut recording was cancelled.", {}}},
      {"Delete", {{kKeyDown, 51, 0}, {kKeyUp, 51, 0}}, kDefaultMap, {}},
      {"Forward Delete", {{kKeyDown, 117, 0}, {kKeyUp, 117, 0}}, kDefaultMap, {}},
  };
  for (const auto& c : cases) {
    // Each case starts again, with the application active, the stored binding and a fresh startUp,
    // so no state carries over from the case before.
    active = true;
    // Start each case from a Right Option binding, so a reset is visible.
    settings.setValue(
        ShortcutBindingStore::storeKey("lookupTrigger"),
        ShortcutBinding{"lookupTrigger", ShortcutBindingKind::modifierTap, 61, 0}.toMap());
    startUp();
    auto reply = startCall("recordShortcut", lookupArgs());
    ASSERT_TRUE(trigger->isRecording()) << c.name;
    for (const auto& [type, key, flags] : c.events) {
      // The reply comes only on the event that decides it, such as the tapped modifier's release
      // or K's key-up. An answer before the last event fails here.
      EXPECT_FALSE(reply->has_value()) << c.name << ": answered early";
      // The recorder's local monitor must swallow every key while recording.
      EXPECT_TRUE(local(type, key, flags)) << c.name << ": consumed";
      // A short spin lets queued work run between events, as it would between real key events.
      testing::spin(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(testing::waitUntil([&] { return reply->has_value(); })) << c.name;
    const MethodResponse& r = **reply;
    if (c.success) {
      ASSERT_TRUE(r.isSuccess()) << c.name << " " << r.methodError().message;
      EXPECT_EQ(r.value(), EncodableValue(*c.success)) << c.name;
      EXPECT_EQ(*settings.value(ShortcutBindingStore::storeKey("lookupTrigger")),
                EncodableValue(*c.success))
          << c.name;
      EXPECT_EQ(call("getShortcutBinding", lookupArgs()).value(), EncodableValue(*c.success));
    } else {
      EXPECT_EQ(r.methodError(), *c.error) << c.name;
      // A refused or cancelled recording keeps the Right Option binding the case started from.
      EXPECT_EQ(trigger->lookupShortcutBinding().keyCode, 61) << c.name;
    }
    EXPECT_FALSE(trigger->isRecording()) << c.name;
    // Once answered, the only local monitor left may be the tap monitor, and only while it runs.
    // For example, 1 if it runs, else 0.
    EXPECT_EQ(
        monitors.localCount(),
        trigger->localOptionTapMonitor() && trigger->localOptionTapMonitor()->isRunning() ? 1 : 0)
        << c.name << ": the recorder's monitor is gone";
  }
}

TEST_F(LookupTriggerFixture, EscapeBringsThePreviousBindingBack) {
  active = true;
  startUp();
  auto reply = startCall("recordShortcut", lookupArgs());
  // Recording stops the local tap monitor, so the keys being recorded cannot fire a lookup.
  EXPECT_FALSE(trigger->localOptionTapMonitor()->isRunning());
  local(kKeyDown, 53, 0);
  local(kKeyUp, 53, 0);
  ASSERT_TRUE(testing::waitUntil([&] { return reply->has_value(); }));
  // Cancelling restarts the tap monitor for the binding that was kept.
  EXPECT_TRUE(trigger->localOptionTapMonitor()->isRunning());
}

TEST_F(LookupTriggerFixture, SecondRecordingIsRefusedAndTheFirstStaysOpen) {
  active = true;
  startUp();
  auto first = startCall("recordShortcut", lookupArgs());
  // The second call fails at once, and the first reply stays pending.
  expectError(call("recordShortcut", lookupArgs()), "recording_in_progress",
              "Shortcut recording is already active.");
  EXPECT_TRUE(trigger->isRecording());
  EXPECT_FALSE(first->has_value());
  local(kFlagsChanged, 59, kControlFlag);
  local(kFlagsChanged, 59, 0);
  ASSERT_TRUE(testing::waitUntil([&] { return first->has_value(); }));
  // Key 59 with the Control flag, pressed and released, finishes the first recording as a tap
  // binding.
  EXPECT_EQ(*(*first)->value().find("keyCode"), EncodableValue(59));
}

TEST_F(LookupTriggerFixture, UnavailableMonitorAnswersRecordingUnavailable) {
  active = true;
  startUp();
  // The tap monitor is stopped so that the next local monitor asked for is the recorder's, and
  // setDeclineNext makes that request fail.
  trigger->localOptionTapMonitor()->stop();
  monitors.setDeclineNext(true);
  expectError(call("recordShortcut", lookupArgs()), "recording_unavailable",
              "Shortcut recording is unavailable.");
  EXPECT_FALSE(trigger->isRecording());
  // The failed recording still brings the tap monitor back.
  EXPECT_TRUE(trigger->localOptionTapMonitor()->isRunning());  // refreshed again
}

TEST_F(LookupTriggerFixture, CombinationHeldElsewhereIsUnavailableAndTheOldBindingStays) {
  active = true;
  startUp();
  // Another application now owns Shift-Control on key 37, so registering it fails.
  hotKeys.takeByOtherApplication(37, 0x1200);
  auto reply = startCall("recordShortcut", lookupArgs());
  local(kKeyDown, 37, kShiftFlag | kControlFlag);
  local(kKeyUp, 37, kShiftFlag | kControlFlag);
  ASSERT_TRUE(testing::waitUntil([&] { return reply->has_value(); }));
  EXPECT_EQ((*reply)->methodError(),
            (MethodError{"hotkey_unavailable", "Shortcut is unavailable or already in use.", {}}));
  // The refused combination leaves both the binding in memory and the stored value at the default.
  EXPECT_EQ(trigger->lookupShortcutBinding(), ShortcutBinding::defaultBinding());
  EXPECT_EQ(*settings.value(ShortcutBindingStore::storeKey("lookupTrigger")),
            EncodableValue(ShortcutBinding::defaultBinding().toMap()));
}

// The current binding's own hot key must not count as a clash, so re-recording it succeeds.
TEST_F(LookupTriggerFixture, RerecordingTheCurrentCombinationSucceeds) {
  const ShortcutBinding combo{"lookupTrigger", ShortcutBindingKind::keyCombo, 37, 0x1200};
  settings.setValue(ShortcutBindingStore::storeKey("lookupTrigger"), combo.toMap());
  active = true;
  startUp();
  ASSERT_TRUE(trigger->isLookupHotKeyRegistered());
  auto reply = startCall("recordShortcut", lookupArgs());
  local(kKeyDown, 37, kShiftFlag | kControlFlag);
  local(kKeyUp, 37, kShiftFlag | kControlFlag);
  ASSERT_TRUE(testing::waitUntil([&] { return reply->has_value(); }));
  EXPECT_TRUE((*reply)->isSuccess());
  EXPECT_TRUE(trigger->isLookupHotKeyRegistered());
  ASSERT_EQ(hotKeys.registrations().size(), 1u);  // the probe is gone again
  // That single registration has id 1.
  EXPECT_EQ(hotKeys.registrations().begin()->second.id.id, 1u);
}

}  // namespace
}  // namespace zendra::host
