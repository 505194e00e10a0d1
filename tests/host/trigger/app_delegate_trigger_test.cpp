// The lookup trigger wired into the delegate: the main window's channel and the panel's
// trigger stream on the engines' real messengers, start-up, activation and termination.
#include "host/trigger/lookup_trigger.h"
#include "platform/input_event.h"
#include "tests/host/shell/delegate_fixture.h"

namespace zendra::testing {
namespace {

using namespace platform;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

// Runs the whole delegate with the lookup trigger live. The test reaches the main window engine
// over "zendra/main_window" and listens to the "zendra/hotkey" stream from the panel engine's
// messenger.
class AppDelegateTriggerTest : public DelegateFixture {
 protected:
  // The subscription and the main window channel are released first, while the delegate that
  // serves them still exists; the base tear-down destroys the delegate afterwards.
  void TearDown() override {
    hotkey.cancel();
    mainChannel.reset();
    DelegateFixture::TearDown();
  }
  void startAll() {
    // Unlike the base fixture's default, the local tap monitor is left running, because these
    // tests check which tap mechanism watches.
    suspendLookupTrigger = false;
    start();
    // Must come after start(): TestEngines::main is set only once the main engine's test entry
    // point has run.
    mainChannel = std::make_unique<toolkit::MethodChannel>(*TestEngines::main->messenger,
                                                           "zendra/main_window");
  }
  // Same coroutine pattern as the fixture's call(), but on the main window channel; if runTask
  // yields no response, the call counts as not implemented.
  toolkit::MethodResponse mainCall(const std::string& method, const EncodableValue& args) {
    auto task = [](toolkit::MethodChannel* channel, std::string m,
                   EncodableValue a) -> QCoro::Task<toolkit::MethodResponse> {
      co_return co_await channel->call(m, a);
    }(mainChannel.get(), method, args);
    auto response = runTask(std::move(task));
    return response ? *response : toolkit::MethodResponse::notImplemented();
  }
  void listen() {
    toolkit::EventChannel channel(*TestEngines::panel->messenger, "zendra/hotkey");
    hotkey = channel.listen({}, [this](const EncodableValue& e) { events.push_back(e); });
    // Waits until the subscription has reached the trigger as its event sink, since triggers fired
    // before that have nowhere to go.
    ASSERT_TRUE(waitUntil([&] { return delegate->lookupTrigger().hasEventSink(); }));
  }

  std::unique_ptr<toolkit::MethodChannel> mainChannel;
  toolkit::EventSubscription hotkey;
  std::vector<EncodableValue> events;
};

TEST_F(AppDelegateTriggerTest, StartUpLoadsTheBindingAndServesTheMainWindowChannel) {
  startAll();
  const EncodableMap args{{"actionId", "lookupTrigger"}};
  EXPECT_EQ(mainCall("getShortcutBinding", args).value(),
            EncodableValue(EncodableMap{{"actionId", "lookupTrigger"},
                                        {"kind", "modifierTap"},
                                        {"keyCode", 58},
                                        {"modifiers", 0},
                                        {"displayLabel", "Left Option"}}));
  // The default was written back at start-up.
  EXPECT_TRUE(settings.value("com.zendra.Zendra.shortcuts.lookupTrigger.v1"));
  // A tap binding: exactly one tap mechanism watches after start-up.
  auto& trigger = delegate->lookupTrigger();
  ASSERT_NE(trigger.commandTapMonitor(), nullptr);
  // Exactly one of the session tap and the local option-tap monitor runs. Which one depends on
  // whether the application counts as active, and this test does not fix that.
  EXPECT_NE(trigger.commandTapMonitor()->isRunning(), trigger.localOptionTapMonitor()->isRunning());
  EXPECT_TRUE(mainCall("noSuchMethod", {}).isNotImplemented());
}

TEST_F(AppDelegateTriggerTest, RecordingACombinationRegistersItAsAHotKey) {
  startAll();
  auto& trigger = delegate->lookupTrigger();
  auto reply = std::make_shared<std::optional<toolkit::MethodResponse>>();
  mainChannel->invokeMethod("recordShortcut", EncodableMap{{"actionId", "lookupTrigger"}},
                            [reply](const toolkit::MethodResponse& r) { *reply = r; });
  ASSERT_TRUE(waitUntil([&] { return trigger.isRecording(); }));
  InputEvent down;
  down.type = kKeyDown;
  down.keyCode = 37;  // L
  down.modifierFlags = kShiftFlag | kControlFlag;
  EXPECT_TRUE(monitors.injectLocal(down));
  InputEvent up = down;
  up.type = kKeyUp;
  EXPECT_TRUE(monitors.injectLocal(up));
  ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
  ASSERT_TRUE((*reply)->isSuccess());
  EXPECT_EQ(*(*reply)->value().find("displayLabel"), EncodableValue("⇧⌃L"));
  ASSERT_EQ(hotKeys.registrations().size(), 1u);
  // A key combination is served by the registered hot key, so the session tap monitor is gone.
  EXPECT_EQ(trigger.commandTapMonitor(), nullptr);
  // Termination leaves no hot key and no handler behind.
  delegate->applicationWillTerminate();
  EXPECT_TRUE(hotKeys.registrations().empty());
  EXPECT_EQ(hotKeys.handlerCount(), 0);
}

TEST_F(AppDelegateTriggerTest, TriggerWithoutSessionBringsTheMainWindowForward) {
  startAll();
  listen();
  window->hide();
  ASSERT_FALSE(window->isVisible());
  // Nobody is signed in: no access token, no stored refresh token.
  delegate->lookupTrigger().handleLookupTrigger("hotkey");
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  // The extra spin gives any queued trigger event time to arrive, so the empty check shows that
  // nothing was sent, not merely that it was not delivered yet.
  spin();
  EXPECT_TRUE(events.empty());
}

TEST_F(AppDelegateTriggerTest, TerminationStopsBothTapMonitors) {
  startAll();
  delegate->applicationWillTerminate();
  EXPECT_EQ(delegate->lookupTrigger().commandTapMonitor(), nullptr);
  EXPECT_EQ(delegate->lookupTrigger().localOptionTapMonitor(), nullptr);
  // eventTaps holds only taps still alive, because each removes itself when destroyed; every
  // survivor must be stopped.
  for (auto* tap : eventTaps) EXPECT_FALSE(tap->isRunning());
}

}  // namespace
}  // namespace zendra::testing
