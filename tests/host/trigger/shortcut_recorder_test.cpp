// Recording: the session's judgement of key actions and the recorder's routing of events.
#include "host/trigger/shortcut_recorder.h"

#include <gtest/gtest.h>

#include "platform/fake/event_monitors_fake.h"
#include "platform/input_event.h"
#include "tests/host/trigger/input_steps.h"

namespace zendra::host {
namespace {

using namespace platform;
using R = ShortcutRecordingResult;

using namespace steps;

// Builds the expected result for a modifier tap: the binding name is always "lookupTrigger" and
// the mask is 0, so a tap is compared by key code alone.
ShortcutBinding tap(uint16_t key) {
  return {"lookupTrigger", ShortcutBindingKind::modifierTap, key, 0};
}
// Builds the expected key-combination binding. The mask is the modifier set the recorder must
// report, written in the table as a number rather than as step flags.
ShortcutBinding combo(uint16_t key, uint32_t mask) {
  return {"lookupTrigger", ShortcutBindingKind::keyCombo, key, mask};
}

// One table row: a scripted sequence of input steps, and at most one outcome that the recorder
// must deliver at a given step.
struct RecordCase {
  const char* name;
  std::vector<Step> steps;
  std::optional<R> result;  // the one result delivered, none when nothing is decided
  // Rows without a result set this to 0, and the loop below never reads it for them.
  size_t deliveredAtStep;   // index of the step that delivers it
};

// The table covers completions, rejections carrying a message constant, cancellation and reset.
// deliveredAtStep is the index of the event that produces the outcome. In "Option-Shift-K answered
// on K's release", the flag changes at indices 3 and 4 deliver nothing and the keyUp at index 5
// does. "Caps Lock alone" is rejected on its first flags event, index 0, with no release.
std::vector<RecordCase> recordCases() {
  return {
      {"Right Control tap", {flags(62, kCtl), flags(62, 0)}, R::completed(tap(62)), 1},
      {"Left Option tap", {flags(58, kOpt), flags(58, 0)}, R::completed(tap(58)), 1},
      {"Option held with Shift",
       {flags(58, kOpt), flags(56, kOpt | kSh), flags(58, kSh)},
       R::invalid(kSupportedShortcutMessage),
       2},
      {"Option pressed with Shift already held",
       {flags(56, kSh), flags(58, kSh | kOpt), flags(58, kSh), flags(56, 0)},
       R::invalid(kTapKeysMessage),
       3},
      {"Option flags change with another modifier seen on K",
       {flags(58, kOpt), flags(58, kOpt | kCmd), flags(58, kCmd)},
       R::invalid(kSupportedShortcutMessage),
       2},
      {"Left Shift alone", {flags(56, kSh), flags(56, 0)}, R::invalid(kTapKeysMessage), 1},
      {"Right Command alone", {flags(54, kCmd), flags(54, 0)}, R::invalid(kTapKeysMessage), 1},
      {"Caps Lock alone", {flags(57, kCapsLockFlag)}, R::invalid(kTapKeysMessage), 0},
      {"Function alone", {flags(63, kFunctionFlag)}, R::invalid(kTapKeysMessage), 0},
      {"Command-Q",
       {flags(55, kCmd), keyDown(12, kCmd), keyUp(12, kCmd)},
       R::invalid(kConflictsWithSystemMessage),
       2},
      {"Command-W",
       {flags(55, kCmd), keyDown(13, kCmd), keyUp(13, kCmd)},
       R::invalid(kConflictsWithSystemMessage),
       2},
      {"K alone", {keyDown(40), keyUp(40)}, R::invalid(kModifierTapOrComboMessage), 1},
      {"Option-Shift-K answered on K's release",
       {flags(58, kOpt), flags(56, kOpt | kSh), keyDown(40, kOpt | kSh), flags(56, kOpt),
        flags(58, 0), keyUp(40, 0)},
       R::completed(combo(40, 2560)),
       5},
      {"Option held, K pressed",
       {flags(58, kOpt), keyDown(40, kOpt), keyUp(40, kOpt)},
       R::completed(combo(40, 0x0800)),
       2},
      {"key outside the table with a modifier",
       {keyDown(10, kCmd), keyUp(10, kCmd)},
       R::invalid(kModifierTapOrComboMessage),
       1},
      {"Escape", {keyDown(53), keyUp(53)}, R::cancelled(), 1},
      {"Escape with Option is a combination",
       {keyDown(53, kOpt), keyUp(53, kOpt)},
       R::completed(combo(53, 0x0800)),
       1},
      {"Delete", {keyDown(51), keyUp(51)}, R::resetDefault(), 1},
      {"Forward Delete", {keyDown(117), keyUp(117)}, R::resetDefault(), 1},
      {"Caps Lock does not stop a reset",
       {keyDown(51, kCapsLockFlag), keyUp(51, kCapsLockFlag)},
       R::resetDefault(),
       1},
      {"another key's release does not deliver",
       {keyDown(40, kCmd), keyUp(41, kCmd), keyDown(41, kCmd)},
       std::nullopt,
       0},
  };
}

TEST(ShortcutRecorderTest, RecordingTable) {
  // Each row builds its own fake monitors and recorder, so no held press or state carries from one
  // row into the next.
  for (const auto& c : recordCases()) {
    FakeEventMonitors monitors;
    // Stores the step index together with each result, so the test can check both what was
    // delivered and when.
    std::vector<std::pair<size_t, R>> delivered;
    // The callback captures step by reference, so it records the loop index at the moment of
    // delivery.
    size_t step = 0;
    ShortcutRecorder recorder(monitors, [&](const R& r) { delivered.push_back({step, r}); });
    // start installs the local monitor on the fake. Without it, injectLocal would have no handler
    // to feed.
    ASSERT_TRUE(recorder.start());
    for (step = 0; step < c.steps.size(); ++step) {
      // injectLocal returns the handler's consumed flag. Every step of every row must be swallowed
      // while recording, including releases of other keys.
      EXPECT_TRUE(monitors.injectLocal(c.steps[step].toEvent()))
          << c.name << ": every key event is consumed";
      // Once a result arrives, later steps are never injected. A count above 1 could therefore
      // only come from a single step delivering twice.
      if (!delivered.empty()) break;  // the recording ends with its result
    }
    // Rows with no result, such as the release of a different key, must run all their steps
    // without any delivery.
    if (!c.result) {
      EXPECT_TRUE(delivered.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(delivered.size(), 1u) << c.name;
    EXPECT_EQ(delivered[0].second, *c.result) << c.name;
    // Matching the step index pins down whether the recorder answers on the press, the release or
    // a flag change.
    EXPECT_EQ(delivered[0].first, c.deliveredAtStep) << c.name;
  }
}

TEST(ShortcutRecorderTest, StopRemovesTheMonitorAndDropsAHeldResult) {
  FakeEventMonitors monitors;
  int results = 0;
  ShortcutRecorder recorder(monitors, [&](const R&) { ++results; });
  ASSERT_TRUE(recorder.start());
  // Feeds the recorder directly rather than through the monitor. The Escape press only arms a
  // pending cancel, which the table shows being delivered on the keyUp.
  EXPECT_FALSE(recorder.handleEvent(kKeyDown, 53, 0));
  recorder.stop();
  EXPECT_EQ(monitors.localCount(), 0);
  // After stop, the matching release returns false and delivers no cancellation, showing that stop
  // cleared the held press.
  EXPECT_FALSE(recorder.handleEvent(kKeyUp, 53, 0));  // the held Escape was dropped
  // Restarting after stop leaves exactly one monitor installed, not a new one beside a leftover.
  ASSERT_TRUE(recorder.start());
  EXPECT_EQ(monitors.localCount(), 1);
  // No result was delivered at any point.
  EXPECT_EQ(results, 0);
}

TEST(ShortcutRecorderTest, DeclinedMonitorFailsToStart) {
  FakeEventMonitors monitors;
  // The fake refuses the next monitor installation, and start reports the refusal by returning
  // false.
  monitors.setDeclineNext(true);
  ShortcutRecorder recorder(monitors, [](const R&) {});
  EXPECT_FALSE(recorder.start());
}

TEST(ShortcutRecorderTest, OtherEventTypesAreIgnored) {
  FakeEventMonitors monitors;
  ShortcutRecorder recorder(monitors, [](const R&) {});
  // start was never called here. A mouse event and a keyUp with no prior press both return false.
  EXPECT_FALSE(recorder.handleEvent(kLeftMouseDown, 0, 0));
  EXPECT_FALSE(recorder.handleEvent(kKeyUp, 40, 0));
}

}  // namespace
}  // namespace zendra::host
