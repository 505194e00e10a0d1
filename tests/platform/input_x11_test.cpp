// Global input on a real X server: key translation, the session tap over raw events, local
// monitors on Qt's events, and checked hot-key grabs.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>

#include "platform/input_event.h"
#include "platform/x11/event_monitors_x11.h"
#include "platform/x11/event_tap_x11.h"
#include "platform/x11/hot_keys_x11.h"
#include "platform/x11/key_translation_x11.h"
#include "tests/platform/x11_test_input.h"

// Xlib's constants last: its macros would break Qt's headers.
#include <X11/X.h>
#include <X11/keysym.h>

namespace zendra::platform {
namespace {

using namespace std::chrono_literals;
using testing::OtherClient;
using testing::spin;
using testing::waitUntil;
using testing::xdotool;

struct TapEvent {
  uint32_t type;
  uint16_t keyCode;
  uint64_t flags;
  bool operator==(const TapEvent&) const = default;
};

TEST(KeyTranslationX11Test, KeysymsToMacKeyCodes) {
  const std::pair<unsigned long, int> cases[] = {
      {XK_Alt_L, 58},     {XK_Alt_R, 61},     {XK_ISO_Level3_Shift, 61},
      {XK_Control_L, 59}, {XK_Control_R, 62}, {XK_Shift_L, 56},
      {XK_Shift_R, 60},   {XK_Super_L, 55},   {XK_Super_R, 54},
      {XK_Caps_Lock, 57}, {XK_BackSpace, 51}, {XK_Delete, 117},
      {XK_k, 40},         {XK_K, 40},         {XK_a, 0},
      {XK_1, 18},         {XK_exclam, 18},    {XK_6, 22},
      {XK_5, 23},         {XK_grave, 50},     {XK_F1, 122},
      {XK_F19, 80},       {XK_Left, 123},     {XK_Up, 126},
      {XK_Escape, 53},    {XK_Return, 36},    {XK_space, 49},
      {XK_slash, 44},
  };
  for (const auto& [sym, code] : cases)
    EXPECT_EQ(x11::macKeyCodeFromKeysym(sym), std::optional<uint16_t>(code)) << std::hex << sym;
  EXPECT_FALSE(x11::macKeyCodeFromKeysym(XK_Num_Lock));
  EXPECT_EQ(x11::keysymFromMacKeyCode(40), std::optional<unsigned long>(XK_k));
  EXPECT_EQ(x11::modifierFlagsFromXState(ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask |
                                         Mod4Mask),
            uint64_t(kShiftFlag | kCapsLockFlag | kControlFlag | kOptionFlag | kCommandFlag));
  EXPECT_EQ(x11::xModifiersFromCarbon(0x1B00),
            unsigned(Mod4Mask | ShiftMask | Mod1Mask | ControlMask));
}

class SessionTapX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(other.isOpen());
    other.focus();
    ASSERT_TRUE(permission.isTrusted()) << "Xvfb offers XInput 2.2";
    ASSERT_TRUE(tap.start([this](uint32_t type, uint16_t key, uint64_t flags) {
      events.push_back({type, key, flags});
    }));
  }
  // Waits until the events stop coming.
  void settle() {
    size_t n;
    do {
      n = events.size();
      spin(150ms);
    } while (events.size() != n);
  }

  OtherClient other;
  AccessibilityPermission permission;
  CGCommandEventTap tap;
  std::vector<TapEvent> events;
};

TEST_F(SessionTapX11Test, LeftAltTapIsOnePressAndOneRelease) {
  ASSERT_TRUE(xdotool({"key", "Alt_L"}));  // its release comes twice
  settle();
  EXPECT_EQ(events,
            (std::vector<TapEvent>{{kFlagsChanged, 58, kOptionFlag}, {kFlagsChanged, 58, 0}}));
}

TEST_F(SessionTapX11Test, LeftAndRightAreDistinguished) {
  // Alt_R may be ISO_Level3_Shift on some layouts; both are Right Option.
  const std::tuple<unsigned long, uint16_t, uint64_t> keys[] = {
      {XK_Alt_R, 61, kOptionFlag},      {XK_Alt_L, 58, kOptionFlag},
      {XK_Control_L, 59, kControlFlag}, {XK_Control_R, 62, kControlFlag},
      {XK_Shift_L, 56, kShiftFlag},     {XK_Shift_R, 60, kShiftFlag},
      {XK_Super_L, 55, kCommandFlag},   {XK_Super_R, 54, kCommandFlag}};
  for (const auto& [sym, code, flag] : keys) {
    events.clear();
    other.fakeKey(sym, true);
    other.fakeKey(sym, false);
    settle();
    EXPECT_EQ(events,
              (std::vector<TapEvent>{{kFlagsChanged, code, flag}, {kFlagsChanged, code, 0}}))
        << code;
  }
}

TEST_F(SessionTapX11Test, BothSidesHeldKeepTheFlagUntilTheLastRelease) {
  other.fakeKey(XK_Alt_R, true);
  other.fakeKey(XK_Alt_L, true);
  other.fakeKey(XK_Alt_L, false);
  other.fakeKey(XK_Alt_R, false);
  settle();
  EXPECT_EQ(events, (std::vector<TapEvent>{{kFlagsChanged, 61, kOptionFlag},
                                           {kFlagsChanged, 58, kOptionFlag},
                                           {kFlagsChanged, 58, kOptionFlag},
                                           {kFlagsChanged, 61, 0}}));
}

TEST_F(SessionTapX11Test, CapsLockIsFollowed) {
  ASSERT_TRUE(xdotool({"key", "Caps_Lock", "key", "Alt_L", "key", "Caps_Lock"}));
  settle();
  EXPECT_EQ(events, (std::vector<TapEvent>{{kFlagsChanged, 57, kCapsLockFlag},
                                           {kFlagsChanged, 58, kCapsLockFlag | kOptionFlag},
                                           {kFlagsChanged, 58, kCapsLockFlag},
                                           {kFlagsChanged, 57, 0}}));
}

TEST_F(SessionTapX11Test, HeldModifiersShowInFlagsAndClicksAndKeysArrive) {
  ASSERT_TRUE(xdotool({"keydown", "Shift_L", "keydown", "Alt_L", "key", "k", "click", "1", "click",
                       "3", "keyup", "Alt_L", "keyup", "Shift_L"}));
  settle();
  const std::vector<TapEvent> expected = {
      {kFlagsChanged, 56, kShiftFlag},
      {kFlagsChanged, 58, kShiftFlag | kOptionFlag},
      {kKeyDown, 40, kShiftFlag | kOptionFlag},
      {kLeftMouseDown, 0, kShiftFlag | kOptionFlag},
      {kRightMouseDown, 0, kShiftFlag | kOptionFlag},
      {kFlagsChanged, 58, kShiftFlag},
      {kFlagsChanged, 56, 0},
  };
  EXPECT_EQ(events, expected);
}

TEST_F(SessionTapX11Test, StoppedTapHearsNothing) {
  tap.stop();
  ASSERT_TRUE(xdotool({"key", "Alt_L"}));
  spin(200ms);
  EXPECT_TRUE(events.empty());
}

class HotKeysX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(other.isOpen());
    other.focus();
    hotKeys.installHandler([this](std::optional<HotKeyId> id) { pressed.push_back(id); });
  }
  OtherClient other;
  X11HotKeys hotKeys;
  std::vector<std::optional<HotKeyId>> pressed;
};

TEST_F(HotKeysX11Test, RegisteredCombinationFiresWithItsIdWhateverTheLocks) {
  const HotKeyId id{fourCharCode("ZNDA"), 1};
  auto ref = hotKeys.registerHotKey(37, 0x1200, id);  // Shift-Control-L
  ASSERT_TRUE(ref) << ref.error();
  ASSERT_TRUE(xdotool({"key", "shift+ctrl+l"}));
  ASSERT_TRUE(waitUntil([&] { return pressed.size() == 1; }, 3s));
  EXPECT_EQ(pressed[0], id);
  ASSERT_TRUE(xdotool({"key", "Caps_Lock", "key", "shift+ctrl+l", "key", "Caps_Lock"}));
  ASSERT_TRUE(waitUntil([&] { return pressed.size() == 2; }, 3s));
  // Other modifiers are another combination.
  ASSERT_TRUE(xdotool({"key", "ctrl+l", "key", "shift+ctrl+alt+l"}));
  spin(200ms);
  EXPECT_EQ(pressed.size(), 2u);
  hotKeys.unregisterHotKey(*ref);
  ASSERT_TRUE(xdotool({"key", "shift+ctrl+l"}));
  spin(200ms);
  EXPECT_EQ(pressed.size(), 2u);
}

TEST_F(HotKeysX11Test, CombinationHeldByAnotherClientFailsAndLeavesNothingGrabbed) {
  other.grabKey(XK_k, ShiftMask | ControlMask);
  auto ref = hotKeys.registerHotKey(40, 0x1200, {fourCharCode("ZNDA"), 1});
  ASSERT_FALSE(ref);
  EXPECT_EQ(ref.error(), 10);  // BadAccess
  // The same key with other modifiers is free, and ours.
  auto free = hotKeys.registerHotKey(40, 0x0900, {fourCharCode("ZNDA"), 900});
  ASSERT_TRUE(free) << free.error();
  // Registering our own combination again fails as well.
  auto twice = hotKeys.registerHotKey(40, 0x0900, {fourCharCode("ZNDA"), 1});
  EXPECT_FALSE(twice);
  hotKeys.unregisterHotKey(*free);
  EXPECT_TRUE(hotKeys.registerHotKey(40, 0x0900, {fourCharCode("ZNDA"), 1}));
}

TEST_F(HotKeysX11Test, InvalidCombinationsAreRefused) {
  EXPECT_EQ(hotKeys.registerHotKey(40, 0, {}).error(), kHotKeyInvalidErr);
  EXPECT_EQ(hotKeys.registerHotKey(10, 0x0100, {}).error(), kHotKeyInvalidErr);
}

TEST(LocalMonitorsX11Test, SeesAndConsumesThisApplicationsKeys) {
  QLineEdit edit;
  edit.show();
  edit.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return edit.hasFocus() && QGuiApplication::focusWindow(); }, 5s));
  X11EventMonitors monitors;
  std::vector<InputEvent> seen;
  bool consume = true;
  MonitorToken token = monitors.addLocalMonitor(
      eventMaskBit(kKeyDown) | eventMaskBit(kKeyUp) | eventMaskBit(kFlagsChanged),
      [&](const InputEvent& e) {
        seen.push_back(e);
        return consume;
      });
  ASSERT_NE(token, 0u);
  ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "shift+k"}));
  ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }, 3s));
  spin(100ms);
  EXPECT_EQ(edit.text(), "") << "consumed keys never reach the widget";
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].type, kFlagsChanged);
  EXPECT_EQ(seen[0].keyCode, 56);
  EXPECT_EQ(seen[0].modifierFlags, uint64_t(kShiftFlag));
  EXPECT_EQ(seen[1].type, kKeyDown);
  EXPECT_EQ(seen[1].keyCode, 40);
  EXPECT_EQ(seen[1].modifierFlags, uint64_t(kShiftFlag));
  // xdotool may release Shift before K.
  const bool kFirst = seen[2].type == kKeyUp;
  EXPECT_EQ(seen[kFirst ? 2 : 3].keyCode, 40);
  EXPECT_EQ(seen[kFirst ? 3 : 2].type, kFlagsChanged);
  EXPECT_EQ(seen[kFirst ? 3 : 2].modifierFlags, 0u);
  // Ctrl+Q would be a menu shortcut: the monitor still sees it first.
  seen.clear();
  ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
  ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }, 3s));
  EXPECT_EQ(seen[1].keyCode, 12);
  EXPECT_EQ(seen[1].modifierFlags, uint64_t(kControlFlag));
  consume = false;
  seen.clear();
  ASSERT_TRUE(xdotool({"key", "a"}));
  ASSERT_TRUE(waitUntil([&] { return edit.text() == "a"; }, 3s));
  EXPECT_EQ(seen.size(), 2u) << "each key event is seen once";
  monitors.removeMonitor(token);
}

// Recording Shift+Ctrl+L ends on L's release and removes its monitor before Ctrl comes up; a
// later Right Ctrl tap must still come up with no Control flag.
TEST(LocalMonitorsX11Test, ModifierReleasedUnwatchedDoesNotStayHeld) {
  QLineEdit edit;
  edit.show();
  edit.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return edit.hasFocus() && QGuiApplication::focusWindow(); }, 5s));
  OtherClient keys;
  ASSERT_TRUE(keys.isOpen());
  X11EventMonitors monitors;
  std::vector<InputEvent> seen;
  const uint64_t mask = eventMaskBit(kKeyDown) | eventMaskBit(kKeyUp) | eventMaskBit(kFlagsChanged);
  auto record = [&](const InputEvent& e) {
    seen.push_back(e);
    return true;
  };
  MonitorToken token = monitors.addLocalMonitor(mask, record);
  keys.fakeKey(XK_Control_L, true);
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }, 3s));
  monitors.removeMonitor(token);
  keys.fakeKey(XK_Control_L, false);
  spin(200ms);

  seen.clear();
  token = monitors.addLocalMonitor(mask, record);
  keys.fakeKey(XK_Control_R, true);
  keys.fakeKey(XK_Control_R, false);
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, 3s));
  EXPECT_EQ(seen[0].keyCode, 62);
  EXPECT_EQ(seen[0].modifierFlags, uint64_t(kControlFlag));
  EXPECT_EQ(seen[1].keyCode, 62);
  EXPECT_EQ(seen[1].modifierFlags, 0u) << "Left Ctrl came up long ago";
  monitors.removeMonitor(token);
}

TEST(GlobalMonitorsX11Test, SeesOtherApplicationsEventsOnly) {
  OtherClient other;
  ASSERT_TRUE(other.isOpen());
  other.focus();
  X11EventMonitors monitors;
  std::vector<InputEvent> seen;
  MonitorToken token =
      monitors.addGlobalMonitor(eventMaskBit(kKeyDown) | eventMaskBit(kLeftMouseDown),
                                [&](const InputEvent& e) { seen.push_back(e); });
  ASSERT_NE(token, 0u);
  ASSERT_TRUE(xdotool({"mousemove", "1300", "700", "key", "Escape", "click", "1"}));
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }, 3s));
  EXPECT_EQ(seen[0].keyCode, 53);
  EXPECT_EQ(seen[1].type, kLeftMouseDown);
  EXPECT_EQ(seen[1].x, 1300);
  EXPECT_EQ(seen[1].y, 1080 - 700);
  monitors.removeMonitor(token);
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  spin(200ms);
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace zendra::platform
