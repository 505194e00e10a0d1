// Keyboard and mouse events as the host sees them: AppKit type numbers, macOS virtual key
// codes and AppKit modifier flags, whatever the desktop reports underneath.
#pragma once

#include <cstdint>
#include <string>

namespace zendra::platform {

// AppKit event type numbers.
enum EventType : int {
  kLeftMouseDown = 1,
  kLeftMouseUp = 2,
  kRightMouseDown = 3,
  kRightMouseUp = 4,
  kMouseMoved = 5,
  kLeftMouseDragged = 6,
  kRightMouseDragged = 7,
  kKeyDown = 10,
  kKeyUp = 11,
  kFlagsChanged = 12,
  kOtherMouseDown = 25,
  kOtherMouseUp = 26,
  kOtherMouseDragged = 27,
};

// The mask bit of an event type, as in AppKit event masks (1 << type).
constexpr uint64_t eventMaskBit(int type) {
  return uint64_t{1} << type;
}

// AppKit modifier flags (the same bits as Core Graphics event flags).
enum ModifierFlag : uint64_t {
  kCapsLockFlag = 0x10000,
  kShiftFlag = 0x20000,
  kControlFlag = 0x40000,
  kOptionFlag = 0x80000,
  kCommandFlag = 0x100000,
  kNumericPadFlag = 0x200000,
  kHelpFlag = 0x400000,
  kFunctionFlag = 0x800000,
  kDeviceIndependentFlagsMask = 0xFFFF0000,
};

// One event. Key codes are macOS virtual key codes (Left Option 58, Escape 53, ...); the
// location is the pointer in global coordinates (points, origin at the bottom-left of the
// primary display, y up) when the event happened.
struct InputEvent {
  int type = 0;
  uint16_t keyCode = 0;                     // 0 for mouse events
  uint64_t modifierFlags = 0;               // ModifierFlag bits
  std::string characters;                   // key events: the text typed, UTF-8
  std::string charactersIgnoringModifiers;  // key events: the text without modifiers
  bool isRepeat = false;                    // key-down auto-repeat
  double x = 0;
  double y = 0;
};

}  // namespace zendra::platform
