// HotKeys: system-wide key combinations that reach this application whatever has the focus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "toolkit/result.h"

namespace zendra::platform {

// Identifies a hot key: a four-character signature and a number.
struct HotKeyId {
  uint32_t signature = 0;
  uint32_t id = 0;
  bool operator==(const HotKeyId&) const = default;
};

// The four-character code of "ZNDA" and the like, first character in the high byte.
constexpr uint32_t fourCharCode(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Registration statuses. 0 is success; the desktop reports its own error numbers (an X11
// BadAccess, another client holding the combination, is 10).
inline constexpr int32_t kHotKeyNoErr = 0;
// The key has no place on the current keyboard, or the mask is empty or malformed.
inline constexpr int32_t kHotKeyInvalidErr = -9879;

// A registered hot key; 0 is never a valid reference.
using HotKeyRef = uint64_t;
using HotKeyHandlerRef = uint64_t;

class HotKeys {
 public:
  // Called on the main thread for each press of a registered hot key with its id; nothing
  // when the event carries no readable id.
  using PressedHandler = std::function<void(std::optional<HotKeyId> id)>;

  virtual ~HotKeys() = default;

  // Installs a handler for hot-key presses; answers its reference (0 when it cannot).
  virtual HotKeyHandlerRef installHandler(PressedHandler handler) = 0;
  virtual void removeHandler(HotKeyHandlerRef handler) = 0;

  // Registers the macOS key code with the Carbon modifier mask (Command 0x100, Shift 0x200,
  // Option 0x800, Control 0x1000) under `id`. Caps Lock and Num Lock do not matter for the
  // press. A failure (status != 0) leaves nothing registered.
  virtual Result<HotKeyRef, int32_t> registerHotKey(uint16_t keyCode, uint32_t carbonModifiers,
                                                    HotKeyId id) = 0;
  // Unregistering an unknown or already unregistered reference is harmless.
  virtual void unregisterHotKey(HotKeyRef ref) = 0;
};

// The desktop's hot keys, or the fake for Backend::Fake.
std::unique_ptr<HotKeys> createHotKeys();

}  // namespace zendra::platform
