// Scripted key and mouse steps for the trigger tests, and their events.
#pragma once

#include <cstdint>

#include "platform/input_event.h"

namespace zendra::host::steps {

constexpr uint64_t kOpt = platform::kOptionFlag;
constexpr uint64_t kCtl = platform::kControlFlag;
constexpr uint64_t kSh = platform::kShiftFlag;
constexpr uint64_t kCmd = platform::kCommandFlag;

// One event: a flags change (key code, flags after it), a key press or release, or a click.
struct Step {
  int type;
  uint16_t keyCode;
  uint64_t flags;

  platform::InputEvent toEvent() const {
    platform::InputEvent e;
    e.type = type;
    e.keyCode = keyCode;
    e.modifierFlags = flags;
    return e;
  }
};

inline Step flags(uint16_t key, uint64_t f) {
  return {platform::kFlagsChanged, key, f};
}
inline Step keyDown(uint16_t key, uint64_t f = 0) {
  return {platform::kKeyDown, key, f};
}
inline Step keyUp(uint16_t key, uint64_t f = 0) {
  return {platform::kKeyUp, key, f};
}
inline Step mouseDown(int type = platform::kLeftMouseDown) {
  return {type, 0, 0};
}

}  // namespace zendra::host::steps
