// A delegate on the fake platform with both engines run from test entry points; the test talks
// to the host through the App ends of the engines' channels, as the App would.
#pragma once

#include <gtest/gtest.h>

#include <QCoroTask>
#include <memory>
#include <vector>

#include "host/shell/app_delegate.h"
#include "host/shell/main_window.h"
#include "host/shell/translate_panel_window.h"
#include "platform/fake/audio_player_fake.h"
#include "platform/fake/compositing_fake.h"
#include "platform/fake/event_monitors_fake.h"
#include "platform/fake/event_tap_fake.h"
#include "platform/fake/hot_keys_fake.h"
#include "platform/fake/screen_capture_fake.h"
#include "platform/fake/screens_fake.h"
#include "platform/fake/settings_fake.h"
#include "platform/fake/timers_fake.h"
#include "platform/fake/workspace_fake.h"
#include "tests/support/coro.h"
#include "toolkit/method_channel.h"

namespace zendra::testing {

// What the test entry points saw of their engines.
struct TestEngines {
  static inline toolkit::EngineContext* main = nullptr;
  static inline toolkit::EngineContext* panel = nullptr;
  static inline int panelStatus = 0;  // the panel entry's answer; non-zero fails its start
};

inline int testMainEntry(toolkit::EngineContext* context) {
  TestEngines::main = context;
  return 0;
}

inline int testPanelEntry(toolkit::EngineContext* context) {
  TestEngines::panel = context;
  return TestEngines::panelStatus;
}

inline host::EngineStarter testEngineStarter() {
  return [](const std::string& name, const std::string& entryPoint) {
    return toolkit::Engine::start(entryPoint == "main" ? &testMainEntry : &testPanelEntry, name,
                                  entryPoint);
  };
}

// The 1440 x 900 primary display of the examples, with a 25-point menu bar at the top.
inline platform::ScreenInfo primaryDisplay() {
  return platform::FakeScreens::make({0, 0, 1440, 900}, {0, 0, 1440, 875}, 900, 1, 1, "Primary");
}

class DelegateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TestEngines::main = nullptr;
    TestEngines::panel = nullptr;
    TestEngines::panelStatus = 0;
    screens.setScreens({primaryDisplay()});
    delegate = std::make_unique<host::AppDelegate>(platform(), testEngineStarter());
    window = std::make_unique<host::MainWindow>(testEngineStarter(), delegate.get());
  }

  void TearDown() override {
    ocr.reset();
    delegate.reset();
    window.reset();
  }

  host::HostPlatform platform() {
    host::HostPlatform p;
    p.screens = &screens;
    p.eventMonitors = &monitors;
    p.timers = &timers;
    p.settings = &settings;
    p.compositing = &compositing;
    p.screenCapture = &screenCapture;
    p.audioPlayback = &audio;
    p.workspace = &workspace;
    p.hotKeys = &hotKeys;
    p.makeCommandEventTap = [this] {
      auto tap = std::make_unique<platform::FakeCommandEventTap>();
      eventTaps.push_back(tap.get());
      tap->setOnDestroyed(
          [this](platform::FakeCommandEventTap* gone) { std::erase(eventTaps, gone); });
      return tap;
    };
    p.makeAccessibilityPermission = [] {
      return std::make_unique<platform::FakeAccessibilityPermission>(true);
    };
    return p;
  }

  // Runs the start-up as the program does and listens on the App end of "zendra/ocr".
  void start() {
    auto awake = window->awakeFromNib();
    ASSERT_TRUE(awake.ok()) << awake.error();
    // The lookup trigger's local tap monitor would be counted with the card's monitors: keep
    // it off, as a focused text field of the main window does, unless a test wants it.
    if (suspendLookupTrigger) delegate->lookupTrigger().setMainWindowTextInputFocused(true);
    ASSERT_NE(TestEngines::panel, nullptr);
    ocr = std::make_unique<toolkit::MethodChannel>(*TestEngines::panel->messenger, "zendra/ocr");
    ocr->setMethodCallHandler([this](const toolkit::MethodCall& call, toolkit::MethodResult r) {
      appCalls.push_back(call);
      r.success();
    });
  }

  // One call from the panel engine, answered (the fake clock does not move meanwhile).
  toolkit::MethodResponse call(const std::string& method,
                               const toolkit::EncodableValue& args = {}) {
    auto task = [](toolkit::MethodChannel* channel, std::string m,
                   toolkit::EncodableValue a) -> QCoro::Task<toolkit::MethodResponse> {
      co_return co_await channel->call(m, a);
    }(ocr.get(), method, args);
    auto response = runTask(std::move(task));
    return response ? *response : toolkit::MethodResponse::notImplemented();
  }

  // A call whose answer comes later; the answer lands in the returned slot.
  std::shared_ptr<std::optional<toolkit::MethodResponse>> callLater(
      const std::string& method, const toolkit::EncodableValue& args = {}) {
    auto slot = std::make_shared<std::optional<toolkit::MethodResponse>>();
    ocr->invokeMethod(method, args, [slot](const toolkit::MethodResponse& r) { *slot = r; });
    spin(std::chrono::milliseconds(10));
    return slot;
  }

  static toolkit::EncodableMap showArguments(double x, double y, double height = 500) {
    return {{"mouseX", x},
            {"mouseY", y},
            {"width", 404.0},
            {"height", height},
            {"shadowPadding", 40.0}};
  }

  // The "overlayDidDismiss" reasons the panel engine received so far.
  std::vector<std::string> dismissals() {
    spin(std::chrono::milliseconds(10));
    std::vector<std::string> reasons;
    for (const auto& c : appCalls) {
      if (c.method != "overlayDidDismiss") continue;
      const auto* reason = c.arguments.find("reason");
      reasons.push_back(reason && reason->getIf<std::string>() ? *reason->getIf<std::string>()
                                                               : "<malformed>");
    }
    return reasons;
  }

  host::TranslatePanelWindow* panel() const { return delegate->overlayWindow.data(); }

  platform::FakeScreens screens;
  platform::FakeEventMonitors monitors;
  platform::FakeTimers timers;
  platform::FakeSettings settings;
  platform::FakeCompositing compositing;
  platform::FakeScreenCapture screenCapture;
  platform::FakeAudioPlayback audio;
  platform::FakeWorkspace workspace;
  platform::FakeHotKeys hotKeys;
  bool suspendLookupTrigger = true;                       // see start()
  std::vector<platform::FakeCommandEventTap*> eventTaps;  // every live session tap, in order
  std::unique_ptr<host::AppDelegate> delegate;
  std::unique_ptr<host::MainWindow> window;
  std::unique_ptr<toolkit::MethodChannel> ocr;
  std::vector<toolkit::MethodCall> appCalls;
};

}  // namespace zendra::testing
