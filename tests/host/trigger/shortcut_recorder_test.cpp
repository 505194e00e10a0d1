// Recording: the session's judgement of key actions and the recorder's routing of events.
#include "host/trigger/shortcut_recorder.h"

#include <gtest/gtest.h>

#include "platform/fake/event_monitors_fake.h"
#include "platform/input_event.h"

namespace zendra::host {
namespace {

using namespace platform;
using R = ShortcutRecordingResult;

constexpr uint64_t kOpt = kOptionFlag;
constexpr uint64_t kCtl = kControlFlag;
constexpr uint64_t kSh = kShiftFlag;
constexpr uint64_t kCmd = kCommandFlag;

struct Step {
  int type;
  uint16_t keyCode;
  uint64_t flags;
};
Step flags(uint16_t key, uint64_t f) {
  return {kFlagsChanged, key, f};
}
Step down(uint16_t key, uint64_t f = 0) {
  return {kKeyDown, key, f};
}
Step up(uint16_t key, uint64_t f = 0) {
  return {kKeyUp, key, f};
}

ShortcutBinding tap(uint16_t key) {
  return {"lookupTrigger", ShortcutBindingKind::modifierTap, key, 0};
}
ShortcutBinding combo(uint16_t key, uint32_t mask) {
  return {"lookupTrigger", ShortcutBindingKind::keyCombo, key, mask};
}

struct RecordCase {
  const char* name;
  std::vector<Step> steps;
  std::optional<R> result;  // the one result delivered, none when nothing is decided
  size_t deliveredAtStep;   // index of the step that delivers it
};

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
       {flags(55, kCmd), down(12, kCmd), up(12, kCmd)},
       R::invalid(kConflictsWithSystemMessage),
       2},
      {"Command-W",
       {flags(55, kCmd), down(13, kCmd), up(13, kCmd)},
       R::invalid(kConflictsWithSystemMessage),
       2},
      {"K alone", {down(40), up(40)}, R::invalid(kModifierTapOrComboMessage), 1},
      {"Option-Shift-K answered on K's release",
       {flags(58, kOpt), flags(56, kOpt | kSh), down(40, kOpt | kSh), flags(56, kOpt), flags(58, 0),
        up(40, 0)},
       R::completed(combo(40, 2560)),
       5},
      {"Option held, K pressed",
       {flags(58, kOpt), down(40, kOpt), up(40, kOpt)},
       R::completed(combo(40, 0x0800)),
       2},
      {"key outside the table with a modifier",
       {down(10, kCmd), up(10, kCmd)},
       R::invalid(kModifierTapOrComboMessage),
       1},
      {"Escape", {down(53), up(53)}, R::cancelled(), 1},
      {"Escape with Option is a combination",
       {down(53, kOpt), up(53, kOpt)},
       R::completed(combo(53, 0x0800)),
       1},
      {"Delete", {down(51), up(51)}, R::resetDefault(), 1},
      {"Forward Delete", {down(117), up(117)}, R::resetDefault(), 1},
      {"Caps Lock does not stop a reset",
       {down(51, kCapsLockFlag), up(51, kCapsLockFlag)},
       R::resetDefault(),
       1},
      {"another key's release does not deliver",
       {down(40, kCmd), up(41, kCmd), down(41, kCmd)},
       std::nullopt,
       0},
  };
}

TEST(ShortcutRecorderTest, RecordingTable) {
  for (const auto& c : recordCases()) {
    FakeEventMonitors monitors;
    std::vector<std::pair<size_t, R>> delivered;
    size_t step = 0;
    ShortcutRecorder recorder(monitors, [&](const R& r) { delivered.push_back({step, r}); });
    ASSERT_TRUE(recorder.start());
    for (step = 0; step < c.steps.size(); ++step) {
      InputEvent e;
      e.type = c.steps[step].type;
      e.keyCode = c.steps[step].keyCode;
      e.modifierFlags = c.steps[step].flags;
      EXPECT_TRUE(monitors.injectLocal(e)) << c.name << ": every key event is consumed";
      if (!delivered.empty()) break;  // the recording ends with its result
    }
    if (!c.result) {
      EXPECT_TRUE(delivered.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(delivered.size(), 1u) << c.name;
    EXPECT_EQ(delivered[0].second, *c.result) << c.name;
    EXPECT_EQ(delivered[0].first, c.deliveredAtStep) << c.name;
  }
}

TEST(ShortcutRecorderTest, StopRemovesTheMonitorAndDropsAHeldResult) {
  FakeEventMonitors monitors;
  int results = 0;
  ShortcutRecorder recorder(monitors, [&](const R&) { ++results; });
  ASSERT_TRUE(recorder.start());
  EXPECT_FALSE(recorder.handleEvent(kKeyDown, 53, 0));
  recorder.stop();
  EXPECT_EQ(monitors.localCount(), 0);
  EXPECT_FALSE(recorder.handleEvent(kKeyUp, 53, 0));  // the held Escape was dropped
  ASSERT_TRUE(recorder.start());
  EXPECT_EQ(monitors.localCount(), 1);
  EXPECT_EQ(results, 0);
}

TEST(ShortcutRecorderTest, DeclinedMonitorFailsToStart) {
  FakeEventMonitors monitors;
  monitors.setDeclineNext(true);
  ShortcutRecorder recorder(monitors, [](const R&) {});
  EXPECT_FALSE(recorder.start());
}

TEST(ShortcutRecorderTest, OtherEventTypesAreIgnored) {
  FakeEventMonitors monitors;
  ShortcutRecorder recorder(monitors, [](const R&) {});
  EXPECT_FALSE(recorder.handleEvent(kLeftMouseDown, 0, 0));
  EXPECT_FALSE(recorder.handleEvent(kKeyUp, 40, 0));
}

}  // namespace
}  // namespace zendra::host
