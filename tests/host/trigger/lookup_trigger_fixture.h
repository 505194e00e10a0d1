// A LookupTrigger on the fake platform, with the App's ends of `zendra/hotkey` and
// `zendra/main_window`.
#pragma once

#include <gtest/gtest.h>

#include <QCoroTask>
#include <memory>
#include <string>
#include <vector>

#include "host/trigger/lookup_trigger.h"
#include "host/trigger/main_window_channel.h"
#include "platform/fake/event_monitors_fake.h"
#include "platform/fake/event_tap_fake.h"
#include "platform/fake/hot_keys_fake.h"
#include "platform/fake/screens_fake.h"
#include "platform/fake/settings_fake.h"
#include "platform/fake/timers_fake.h"
#include "platform/input_event.h"
#include "tests/support/coro.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

namespace zendra::host {

// Builds a LookupTrigger from fakes alone and links its two channels through in-process messenger
// links, so each test plays the App side of both "zendra/hotkey" and "zendra/main_window".
class LookupTriggerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LookupTriggerEnvironment env{settings, monitors, hotKeys, timers, screens};
    // Every tap the trigger creates is recorded and removes itself on destruction, so taps.back()
    // is the newest live session tap.
    env.makeEventTap = [this] {
      auto tap = std::make_unique<platform::FakeCommandEventTap>();
      taps.push_back(tap.get());
      tap->setOnDestroyed([this](platform::FakeCommandEventTap* gone) { std::erase(taps, gone); });
      return tap;
    };
    // Each permission takes the value of trusted at the moment it is created and stays in the
    // list. Tests can then count how often the trigger asked for one and flip its trust later.
    env.makePermission = [this] {
      auto permission = std::make_unique<platform::FakeAccessibilityPermission>(trusted);
      permissions.push_back(permission.get());
      return permission;
    };
    // These callbacks read the fixture's flags when called, so a test can change active or
    // signedIn between refreshes and the trigger sees the new values.
    env.isApplicationActive = [this] { return active; };
    env.bringMainWindowForward = [this] { ++mainWindowShown; };
    env.canAttemptAuthenticatedRequest = [this]() -> QCoro::Task<bool> { co_return signedIn; };
    env.log = [this](const std::string& line) { logs.push_back(line); };
    trigger = std::make_unique<LookupTrigger>(std::move(env));
    hotkeyHost = std::make_unique<toolkit::EventChannel>(hotkeyLink.host(), "zendra/hotkey");
    // The trigger handles the stream's subscriptions itself; listen() relies on this to see
    // hasEventSink() turn true.
    hotkeyHost->setStreamHandler(trigger.get());
    mainWindowHost = configureMainWindowChannel(mainLink.host(), trigger.get());
  }

  // Unwinds the wiring before the trigger goes: subscription, stream handler, then main window
  // channel. No channel is left pointing at a destroyed trigger.
  void TearDown() override {
    subscription.cancel();
    hotkeyHost->setStreamHandler(nullptr);
    mainWindowHost.reset();
    trigger.reset();
  }

  // Start-up: load, build, refresh.
  void startUp() {
    // Order matters: load the stored or default binding, build the monitors for it, then pick
    // which one runs under the current flags. Tests set active, trusted and the settings before
    // calling this.
    trigger->loadLookupShortcutBinding();
    trigger->rebuildLookupTriggerMonitors();
    trigger->refreshLookupTriggerMonitor();
  }

  // The panel engine listens to trigger events.
  void listen() {
    toolkit::EventChannel app(hotkeyLink.app(), "zendra/hotkey");
    subscription =
        app.listen({}, [this](const toolkit::EncodableValue& e) { events.push_back(e); });
    // Fails the test if the subscription never reaches the trigger, since later checks on events
    // would then be meaningless.
    ASSERT_TRUE(testing::waitUntil([this] { return trigger->hasEventSink(); }));
  }

  // A method call from the main window engine; answers the reply once it arrives.
  toolkit::MethodResponse call(const std::string& method,
                               const toolkit::EncodableValue& args = {}) {
    auto response = startCall(method, args);
    // startCall spins only 10 ms; this keeps waiting, and a reply that never comes fails with the
    // method name and is returned as not implemented.
    EXPECT_TRUE(testing::waitUntil([&] { return response->has_value(); })) << method;
    return response->value_or(toolkit::MethodResponse::notImplemented());
  }
  std::shared_ptr<std::optional<toolkit::MethodResponse>> startCall(
      const std::string& method, const toolkit::EncodableValue& args = {}) {
    auto response = std::make_shared<std::optional<toolkit::MethodResponse>>();
    toolkit::MethodChannel app(mainLink.app(), "zendra/main_window");
    // The reply callback captures the shared slot, not the short-lived channel, so tests can
    // inspect the slot after this function returns, and an unanswered call leaves it empty.
    app.invokeMethod(method, args, [response](const toolkit::MethodResponse& r) { *response = r; });
    testing::spin(std::chrono::milliseconds(10));
    return response;
  }

  // A key event inside the application (the local monitors see it).
  bool local(int type, uint16_t keyCode, uint64_t flags) {
    platform::InputEvent e;
    e.type = type;
    e.keyCode = keyCode;
    e.modifierFlags = flags;
    return monitors.injectLocal(e);
  }
  // A modifier tap is two flags-changed events for the same key: first with the flag set, then
  // with no flags.
  void localTap(uint16_t key, uint64_t flag) {
    local(platform::kFlagsChanged, key, flag);
    local(platform::kFlagsChanged, key, 0);
  }
  // A tap seen by the newest session tap.
  void sessionTap(uint16_t key, uint64_t flag) {
    ASSERT_FALSE(taps.empty());
    taps.back()->inject(platform::kFlagsChanged, key, flag);
    taps.back()->inject(platform::kFlagsChanged, key, 0);
  }
  // False before the trigger has created any tap, so tests may ask at any point.
  bool sessionTapRunning() const { return !taps.empty() && taps.back()->isRunning(); }

  static toolkit::EncodableMap lookupArgs() { return {{"actionId", "lookupTrigger"}}; }

  platform::FakeSettings settings;
  platform::FakeEventMonitors monitors;
  platform::FakeHotKeys hotKeys;
  platform::FakeTimers timers;
  platform::FakeScreens screens;
  std::vector<platform::FakeCommandEventTap*> taps;
  std::vector<platform::FakeAccessibilityPermission*> permissions;
  // Defaults: permission granted, application inactive, user signed in. Tests change them before
  // startUp().
  bool trusted = true;
  bool active = false;
  bool signedIn = true;
  int mainWindowShown = 0;
  std::vector<std::string> logs;
  std::vector<toolkit::EncodableValue> events;

  toolkit::MessengerLink hotkeyLink;
  toolkit::MessengerLink mainLink;
  std::unique_ptr<toolkit::EventChannel> hotkeyHost;
  std::unique_ptr<toolkit::MethodChannel> mainWindowHost;
  toolkit::EventSubscription subscription;
  std::unique_ptr<LookupTrigger> trigger;
};

}  // namespace zendra::host
