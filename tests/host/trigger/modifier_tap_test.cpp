// The tap rule, run through both monitors that feed it, and the tap monitor's permission.
#include <gtest/gtest.h>

#include "host/trigger/command_tap_monitor.h"
#include "platform/fake/event_monitors_fake.h"
#include "platform/fake/event_tap_fake.h"
#include "platform/input_event.h"
#include "tests/host/trigger/input_steps.h"

namespace zendra::host {
namespace {

using namespace platform;

using namespace steps;

// boundKey is the key code of a modifierTap binding with mask 0. triggers is how many lookups the
// steps must fire, and the same count is expected from both monitors.
struct TapCase {
  const char* name;
  uint16_t boundKey;
  std::vector<Step> steps;
  int triggers;
};

// A tap fires on the bound key's release only if nothing else happened while it was held: no key,
// no click of any button, no other modifier, no Function flag. The release must also carry no
// flags, not even Caps Lock. Key 60 is outside the table and never fires.
std::vector<TapCase> tapCases() {
  return {
      {"Left Option tap", 58, {flags(58, kOpt), flags(58, 0)}, 1},
      {"A pressed during the press", 58, {flags(58, kOpt), keyDown(0, kOpt), flags(58, 0)}, 0},
      {"left click during the press", 58, {flags(58, kOpt), mouseDown(), flags(58, 0)}, 0},
      {"right click during the press",
       58,
       {flags(58, kOpt), mouseDown(kRightMouseDown), flags(58, 0)},
       0},
      {"other click during the press",
       58,
       {flags(58, kOpt), mouseDown(kOtherMouseDown), flags(58, 0)},
       0},
      {"pressed while Shift held, Shift released first",
       58,
       {flags(56, kSh), flags(58, kSh | kOpt), flags(56, kOpt), flags(58, 0)},
       0},
      {"Shift around the whole tap",
       58,
       {flags(56, kSh), flags(58, kSh | kOpt), flags(58, kSh), flags(56, 0)},
       0},
      {"Shift pressed during the press",
       58,
       {flags(58, kOpt), flags(56, kOpt | kSh), flags(56, kOpt), flags(58, 0)},
       0},
      // Left Option's release keeps the Option flag while Right Option is held.
      {"Right Option held, Left Option tapped",
       58,
       {flags(61, kOpt), flags(58, kOpt), flags(58, kOpt)},
       0},
      {"Right Option held, Left tapped, Right released, then one clean tap",
       58,
       {flags(61, kOpt), flags(58, kOpt), flags(58, kOpt), flags(61, 0), flags(58, kOpt),
        flags(58, 0)},
       1},
      {"Right Option tap with a Left Option binding", 58, {flags(61, kOpt), flags(61, 0)}, 0},
      {"Caps Lock on",
       58,
       {flags(57, kCapsLockFlag), flags(58, kCapsLockFlag | kOpt), flags(58, kCapsLockFlag)},
       0},
      {"long hold: no time limit", 58, {flags(58, kOpt), flags(58, 0)}, 1},
      {"two taps, two triggers",
       58,
       {flags(58, kOpt), flags(58, 0), flags(58, kOpt), flags(58, 0)},
       2},
      {"a spoiled tap does not spoil the next",
       58,
       {flags(58, kOpt), keyDown(0, kOpt), flags(58, 0), flags(58, kOpt), flags(58, 0)},
       1},
      {"a key pressed between taps changes nothing",
       58,
       {keyDown(0), flags(58, kOpt), flags(58, 0)},
       1},
      {"release without press", 58, {flags(58, 0)}, 0},
      {"Function flag during the press", 58, {flags(58, kOpt | kFunctionFlag), flags(58, 0)}, 0},
      {"Left Control binding: Control tap", 59, {flags(59, kCtl), flags(59, 0)}, 1},
      {"Left Control binding: Option during the press",
       59,
       {flags(59, kCtl), flags(58, kCtl | kOpt), flags(58, kCtl), flags(59, 0)},
       0},
      {"Left Control binding: Option flag seen on the release",
       59,
       {flags(59, kCtl), flags(59, kOpt)},
       0},
      {"Right Control binding: Left Control tap", 62, {flags(59, kCtl), flags(59, 0)}, 0},
      {"Right Control binding: Right Control tap", 62, {flags(62, kCtl), flags(62, 0)}, 1},
      {"Right Option binding: Left Option held",
       61,
       {flags(58, kOpt), flags(61, kOpt), flags(61, kOpt), flags(58, 0)},
       0},
      {"binding on a key outside the table", 60, {flags(60, kSh), flags(60, 0)}, 0},
  };
}

// Feeds the steps through the local monitor.
int runLocal(const TapCase& c) {
  FakeEventMonitors monitors;
  int triggers = 0;
  // A modifierTap binding on the row's key with an empty mask; the callback counts the lookups.
  LocalOptionTapMonitor monitor({"lookupTrigger", ShortcutBindingKind::modifierTap, c.boundKey, 0},
                                monitors, [&] { ++triggers; });
  EXPECT_TRUE(monitor.start());
  for (const Step& s : c.steps)
    EXPECT_FALSE(monitors.injectLocal(s.toEvent())) << "the tap monitor never consumes events";
  return triggers;
}

// Feeds the steps through the session tap.
int runTap(const TapCase& c) {
  // A raw pointer is kept before ownership moves into the monitor, so the test can inject events
  // into the fake tap afterwards.
  auto tap = std::make_unique<FakeCommandEventTap>();
  FakeCommandEventTap* fake = tap.get();
  int triggers = 0;
  CommandTapMonitor monitor({"lookupTrigger", ShortcutBindingKind::modifierTap, c.boundKey, 0},
                            std::make_unique<FakeAccessibilityPermission>(true), std::move(tap),
                            [&] { ++triggers; });
  EXPECT_TRUE(monitor.start());
  // The session tap takes the raw type, key code and flags instead of a built event.
  for (const Step& s : c.steps) fake->inject(s.type, s.keyCode, s.flags);
  return triggers;
}

TEST(ModifierTapTest, LocalMonitorTable) {
  // Both tables run the same cases, so the two paths must agree on every row.
  for (const auto& c : tapCases()) EXPECT_EQ(runLocal(c), c.triggers) << c.name;
}

TEST(ModifierTapTest, SessionTapTable) {
  for (const auto& c : tapCases()) EXPECT_EQ(runTap(c), c.triggers) << c.name;
}

TEST(ModifierTapTest, EventMaskIsTheListedTypes) {
  // The mask is pinned as one exact value, so adding or dropping an event type shows up here.
  EXPECT_EQ(tapEventMask(), 0x200140Au);
}

TEST(ModifierTapTest, StopForgetsATapInProgressButNotThePairedKey) {
  // The default binding is a Left Option tap (58). Right Option (61) is pressed, then Left Option
  // while it is held.
  ModifierTapRecognizer r(ShortcutBinding::defaultBinding());
  r.handleFlagsChanged(61, kOpt);
  r.handleFlagsChanged(58, kOpt);
  r.reset();
  EXPECT_FALSE(r.isTrackingTap);
  EXPECT_FALSE(r.isCancelled);
  // After reset, the recognizer still knows Right Option is down, so a later Left Option release
  // that carries the Option flag is not taken for a clean tap.
  EXPECT_TRUE(r.isPairedModifierDown);
}

struct TapMonitorFixture : ::testing::Test {
  // Builds a monitor from fakes and keeps raw pointers to the permission and the tap, so tests can
  // change trust and inject events after ownership moves.
  void make(bool trusted) {
    auto p = std::make_unique<FakeAccessibilityPermission>(trusted);
    auto t = std::make_unique<FakeCommandEventTap>();
    permission = p.get();
    tap = t.get();
    monitor = std::make_unique<CommandTapMonitor>(ShortcutBinding::defaultBinding(), std::move(p),
                                                  std::move(t), [this] { ++triggers; });
  }
  FakeAccessibilityPermission* permission = nullptr;
  FakeCommandEventTap* tap = nullptr;
  std::unique_ptr<CommandTapMonitor> monitor;
  int triggers = 0;
};

TEST_F(TapMonitorFixture, StartedTwiceMakesOneTap) {
  make(true);
  EXPECT_TRUE(monitor->start());
  EXPECT_TRUE(monitor->start());
  // A second start while running makes no new tap, and a trusted permission never prompts.
  EXPECT_EQ(tap->startCount(), 1);
  EXPECT_EQ(permission->promptCount(), 0);
}

TEST_F(TapMonitorFixture, UntrustedPromptsOncePerMonitor) {
  make(false);
  EXPECT_FALSE(monitor->start());
  EXPECT_FALSE(monitor->start());
  EXPECT_FALSE(monitor->start());
  // An untrusted permission makes each start fail, but the prompt is shown only once per monitor.
  EXPECT_EQ(permission->promptCount(), 1);
  EXPECT_TRUE(monitor->didRequestPermission());
  permission->setTrusted(true);  // the user granted it
  // Once trust is granted, the next start succeeds without another prompt, and a clean tap fires
  // one lookup.
  EXPECT_TRUE(monitor->start());
  EXPECT_TRUE(tap->inject(kFlagsChanged, 58, kOpt));
  tap->inject(kFlagsChanged, 58, 0);
  EXPECT_EQ(triggers, 1);
}

TEST_F(TapMonitorFixture, TrustedButTapFailsDoesNotPrompt) {
  make(true);
  tap->setFailStart(true);
  EXPECT_FALSE(monitor->start());
  EXPECT_FALSE(monitor->isRunning());
  // A tap that fails while permission is granted is not a permission problem, so there is no
  // prompt.
  EXPECT_EQ(permission->promptCount(), 0);
}

TEST_F(TapMonitorFixture, StopClearsTrackingAndRunningButKeepsThePromptFlag) {
  make(false);
  monitor->start();
  permission->setTrusted(true);
  ASSERT_TRUE(monitor->start());
  tap->inject(kFlagsChanged, 58, kOpt);
  monitor->stop();
  EXPECT_FALSE(monitor->isRunning());
  EXPECT_FALSE(tap->isRunning());
  EXPECT_FALSE(monitor->recognizer().isTrackingTap);
  // stop resets the running state, the tap and a tap in progress. The prompt flag survives, so a
  // later start does not prompt again.
  EXPECT_TRUE(monitor->didRequestPermission());
  monitor->stop();  // harmless
}

TEST_F(TapMonitorFixture, DisabledTapIsReenabledWithoutLosingTheTap) {
  make(true);
  ASSERT_TRUE(monitor->start());
  tap->inject(kFlagsChanged, 58, kOpt);
  tap->inject(kTapDisabledByTimeout, 0, 0);
  tap->inject(kTapDisabledByUserInput, 0, 0);
  // Each disable notice re-enables the tap, twice here.
  EXPECT_EQ(tap->reenableCount(), 2);
  tap->inject(kFlagsChanged, 58, 0);
  // The press from before the disables still completes, so the release fires.
  EXPECT_EQ(triggers, 1);
}

TEST(LocalOptionTapMonitorTest, StartStopAndDeclinedMonitor) {
  FakeEventMonitors monitors;
  LocalOptionTapMonitor monitor(ShortcutBinding::defaultBinding(), monitors, [] {});
  EXPECT_TRUE(monitor.start());
  EXPECT_TRUE(monitor.start());
  // Starting twice installs one local monitor, and stop removes it.
  EXPECT_EQ(monitors.localCount(), 1);
  monitor.stop();
  EXPECT_EQ(monitors.localCount(), 0);
  monitors.setDeclineNext(true);
  // When the monitors refuse the request, start reports false.
  EXPECT_FALSE(monitor.start());
}

}  // namespace
}  // namespace zendra::host
