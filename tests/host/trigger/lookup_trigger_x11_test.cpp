// The lookup trigger on a real X server, driven with xdotool while another client's window has
// the keyboard focus: modifier taps through the session tap, and hot keys through grabs.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "host/trigger/lookup_trigger.h"
#include "platform/coordinates.h"
#include "platform/fake/settings_fake.h"
#include "platform/x11/event_monitors_x11.h"
#include "platform/x11/event_tap_x11.h"
#include "platform/x11/hot_keys_x11.h"
#include "tests/platform/x11_test_input.h"

// Xlib's constants last: its macros would break Qt's headers.
#include <X11/X.h>
#include <X11/keysym.h>

namespace zendra::host {
namespace {

using namespace std::chrono_literals;
using testing::spin;
using testing::waitUntil;
using testing::xdotool;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

// The pointer in global coordinates, read from the desktop when asked.
class DesktopPointer : public platform::Screens {
 public:
  std::vector<platform::ScreenInfo> screens() const override { return {}; }
  platform::Point mouseLocation() const override {
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QPoint p = QCursor::pos();
    return platform::desktopToGlobal(
        platform::Point{double(p.x()), double(p.y())},
        platform::PrimaryDisplay{double(primary.left()), double(primary.top()),
                                 double(primary.height())});
  }
};

class Sink : public toolkit::EventSink {
 public:
  explicit Sink(std::vector<EncodableValue>& events) : events_(events) {}
  void success(const EncodableValue& e) override { events_.push_back(e); }
  void error(const std::string&, const std::string&, const EncodableValue&) override {}
  void endOfStream() override {}

 private:
  std::vector<EncodableValue>& events_;
};

class LookupTriggerX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(other.isOpen());
    other.focus();
    ASSERT_TRUE(xdotool({"mousemove", "500", "300"}));
  }
  void TearDown() override { trigger.reset(); }

  void startUp() {
    LookupTriggerEnvironment env{settings, monitors, hotKeys, *timers, pointer};
    env.makeEventTap = [] { return std::make_unique<platform::CGCommandEventTap>(); };
    env.makePermission = [] { return std::make_unique<platform::AccessibilityPermission>(); };
    env.isApplicationActive = [] { return QGuiApplication::focusWindow() != nullptr; };
    env.bringMainWindowForward = [] {};
    env.canAttemptAuthenticatedRequest = []() -> QCoro::Task<bool> { co_return true; };
    env.log = [this](const std::string& line) { logs.push_back(line); };
    trigger = std::make_unique<LookupTrigger>(std::move(env));
    trigger->onListen({}, std::make_unique<Sink>(events));
    trigger->loadLookupShortcutBinding();
    trigger->rebuildLookupTriggerMonitors();
    trigger->refreshLookupTriggerMonitor();
  }
  // Stores Shift-Control-L as the lookup binding, for the next start-up.
  void bindShiftControlL() {
    settings.setValue(
        ShortcutBindingStore::storeKey("lookupTrigger"),
        ShortcutBinding{"lookupTrigger", ShortcutBindingKind::keyCombo, 37, 0x1200}.toMap());
  }
  // Waits until no more events come.
  void settle() {
    size_t n;
    do {
      n = events.size();
      spin(250ms);
    } while (events.size() != n);
  }

  testing::OtherClient other;
  platform::FakeSettings settings;
  platform::X11EventMonitors monitors;
  platform::X11HotKeys hotKeys;
  std::unique_ptr<platform::Timers> timers = platform::createQtTimers();
  DesktopPointer pointer;
  std::vector<EncodableValue> events;
  std::vector<std::string> logs;
  std::unique_ptr<LookupTrigger> trigger;
};

TEST_F(LookupTriggerX11Test, LeftAltTapInAnotherWindowFiresOnceWithThePointer) {
  startUp();
  ASSERT_TRUE(trigger->commandTapMonitor()->isRunning());
  ASSERT_TRUE(xdotool({"key", "Alt_L"}));
  ASSERT_TRUE(waitUntil([&] { return !events.empty(); }, 3s));
  settle();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], EncodableValue(EncodableMap{
                           {"source", "modifier_tap"}, {"mouseX", 500.0}, {"mouseY", 780.0}}));
}

TEST_F(LookupTriggerX11Test, LeftAltHeldWhileClickingAndRightAltDoNotFire) {
  startUp();
  ASSERT_TRUE(xdotool({"keydown", "Alt_L", "click", "1", "keyup", "Alt_L"}));
  ASSERT_TRUE(xdotool({"key", "Alt_R"}));
  other.fakeKey(XK_Alt_R, true);
  other.fakeKey(XK_Alt_R, false);
  ASSERT_TRUE(xdotool({"keydown", "Alt_L", "key", "a", "keyup", "Alt_L"}));
  settle();
  EXPECT_TRUE(events.empty());
  // And a clean tap still works afterwards.
  ASSERT_TRUE(xdotool({"key", "Alt_L"}));
  ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }, 3s));
}

TEST_F(LookupTriggerX11Test, RightControlBindingIgnoresLeftControl) {
  settings.setValue(
      ShortcutBindingStore::storeKey("lookupTrigger"),
      ShortcutBinding{"lookupTrigger", ShortcutBindingKind::modifierTap, 62, 0}.toMap());
  startUp();
  other.fakeKey(XK_Control_L, true);
  other.fakeKey(XK_Control_L, false);
  settle();
  EXPECT_TRUE(events.empty());
  other.fakeKey(XK_Control_R, true);
  other.fakeKey(XK_Control_R, false);
  ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }, 3s));
}

TEST_F(LookupTriggerX11Test, ShiftControlLHotKeyFiresWithSourceHotkey) {
  bindShiftControlL();
  startUp();
  ASSERT_TRUE(trigger->isLookupHotKeyRegistered());
  EXPECT_EQ(trigger->commandTapMonitor(), nullptr);
  ASSERT_TRUE(xdotool({"key", "shift+ctrl+l"}));
  ASSERT_TRUE(waitUntil([&] { return !events.empty(); }, 3s));
  settle();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], EncodableValue(EncodableMap{
                           {"source", "hotkey"}, {"mouseX", 500.0}, {"mouseY", 780.0}}));
  EXPECT_TRUE(logs.empty());
}

TEST_F(LookupTriggerX11Test, CombinationGrabbedByAnotherClientFailsWithTheLogLine) {
  other.grabKey(XK_l, ShiftMask | ControlMask);
  bindShiftControlL();
  startUp();
  EXPECT_FALSE(trigger->isLookupHotKeyRegistered());
  EXPECT_EQ(logs, std::vector<std::string>{"Unable to register lookup shortcut: 10"});
  EXPECT_FALSE(trigger->canRegisterLookupHotKey(
      {"lookupTrigger", ShortcutBindingKind::keyCombo, 37, 0x1200}));
  ASSERT_TRUE(xdotool({"key", "shift+ctrl+l"}));
  settle();
  EXPECT_TRUE(events.empty());
}

TEST_F(LookupTriggerX11Test, SavingACombinationHeldByAnotherClientIsRefused) {
  other.grabKey(XK_k, ShiftMask | Mod1Mask);
  startUp();
  toolkit::BinaryMessenger messenger;
  std::optional<toolkit::MethodResponse> response;
  auto reply = std::make_shared<toolkit::MethodResult>(
      toolkit::BinaryReply(&messenger, "zendra/main_window", [&](const QByteArray& bytes) {
        response = toolkit::StandardMethodCodec::decodeEnvelope(bytes);
      }));
  // Option-Shift-K, as the recorder would hand it over.
  trigger->saveLookupShortcutBinding({"lookupTrigger", ShortcutBindingKind::keyCombo, 40, 0x0A00},
                                     reply);
  ASSERT_TRUE(waitUntil([&] { return response.has_value(); }, 3s));
  EXPECT_EQ(response->methodError(),
            (toolkit::MethodError{
                "hotkey_unavailable", "Shortcut is unavailable or already in use.", {}}));
  EXPECT_EQ(trigger->lookupShortcutBinding(), ShortcutBinding::defaultBinding());
  EXPECT_TRUE(trigger->commandTapMonitor()->isRunning()) << "the old binding still works";
}

// Recording through this application's own key events, while one of its windows has the focus.
class RecordingX11Test : public LookupTriggerX11Test {
 protected:
  void SetUp() override {
    LookupTriggerX11Test::SetUp();
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() != nullptr; }, 5s));
    startUp();
  }
  // Opens a recording; the reply lands in `response`.
  void record() {
    response.reset();
    auto reply = std::make_shared<toolkit::MethodResult>(
        toolkit::BinaryReply(&messenger, "zendra/main_window", [this](const QByteArray& bytes) {
          response = toolkit::StandardMethodCodec::decodeEnvelope(bytes);
        }));
    trigger->beginLookupShortcutRecording(std::move(*reply));
    ASSERT_TRUE(trigger->isRecording());
  }

  QWidget window;
  toolkit::BinaryMessenger messenger;
  std::optional<toolkit::MethodResponse> response;
};

TEST_F(RecordingX11Test, KeysOfThisApplicationMakeTheBinding) {
  record();
  // Command-Q (Super+Q): refused.
  ASSERT_TRUE(xdotool({"key", "super+q"}));
  ASSERT_TRUE(waitUntil([&] { return response.has_value(); }, 3s));
  EXPECT_EQ(response->methodError().code, "invalid_shortcut");
  EXPECT_EQ(response->methodError().message,
            "Use a shortcut that does not conflict with macOS commands.");
  // Option-Shift-K, answered on K's release.
  record();
  ASSERT_TRUE(xdotool({"keydown", "Alt_L", "keydown", "Shift_L", "keydown", "k"}));
  spin(200ms);
  EXPECT_FALSE(response.has_value()) << "held back until K comes up";
  ASSERT_TRUE(xdotool({"keyup", "k", "keyup", "Shift_L", "keyup", "Alt_L"}));
  ASSERT_TRUE(waitUntil([&] { return response.has_value(); }, 3s));
  ASSERT_TRUE(response->isSuccess()) << response->methodError().message;
  EXPECT_EQ(response->value(), EncodableValue(EncodableMap{{"actionId", "lookupTrigger"},
                                                           {"kind", "keyCombo"},
                                                           {"keyCode", 40},
                                                           {"modifiers", 2560},
                                                           {"displayLabel", "⇧⌥K"}}));
  EXPECT_TRUE(trigger->isLookupHotKeyRegistered());
  // Right Control tap: back to a tap binding, the hot key is released.
  record();
  EXPECT_FALSE(trigger->isLookupHotKeyRegistered());
  other.fakeKey(XK_Control_R, true);
  other.fakeKey(XK_Control_R, false);
  ASSERT_TRUE(waitUntil([&] { return response.has_value(); }, 3s));
  ASSERT_TRUE(response->isSuccess()) << response->methodError().message;
  EXPECT_EQ(*response->value().find("displayLabel"), EncodableValue("Right Control"));
  EXPECT_FALSE(trigger->isLookupHotKeyRegistered());
  EXPECT_TRUE(trigger->localOptionTapMonitor()->isRunning());
}

// Without global input: the X server offers this client no XInput2 (and no XKB, MIT-SHM or
// XTEST), as for a program forwarded through `ssh -X`. Run by ctest on such a display
// (trigger_without_global_input_test); skipped elsewhere.
class WithoutGlobalInputX11Test : public LookupTriggerX11Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet("ZENDRA_TRUSTED_XAUTHORITY"))
      GTEST_SKIP() << "runs as an untrusted X client (tests/support/x11_fault_display.sh)";
    LookupTriggerX11Test::SetUp();
  }
};

TEST_F(WithoutGlobalInputX11Test, TapsElsewhereAreUnseenTapsHereFireAndCombinationsSaySo) {
  startUp();
  // The session tap needs XInput2: it does not start, and its retries stay silent.
  ASSERT_NE(trigger->commandTapMonitor(), nullptr);
  EXPECT_FALSE(trigger->commandTapMonitor()->isRunning());
  EXPECT_FALSE(platform::AccessibilityPermission().isTrusted());
  ASSERT_TRUE(xdotool({"key", "Alt_L"}));
  spin(2500ms);  // past one retry
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(trigger->commandTapMonitor()->isRunning());

  // A tap in a window of this application still fires, through the local monitor.
  QWidget window;
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Such a client may not take the focus from another client: the user gives it.
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(window.winId())}));
  ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() != nullptr; }, 5s));
  trigger->refreshLookupTriggerMonitor();
  ASSERT_TRUE(xdotool({"key", "Alt_L"}));
  ASSERT_TRUE(waitUntil([&] { return !events.empty(); }, 3s));
  settle();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(*events[0].find("source"), EncodableValue("modifier_tap"));

  // A key combination cannot be grabbed by such a client: the log says so, nothing fires.
  trigger.reset();
  events.clear();
  bindShiftControlL();
  startUp();
  EXPECT_FALSE(trigger->isLookupHotKeyRegistered());
  EXPECT_EQ(logs, std::vector<std::string>{"Unable to register lookup shortcut: 10"});
}

}  // namespace
}  // namespace zendra::host
