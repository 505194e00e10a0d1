// ShortcutValidator: which bindings are usable, and AppKit flags to the Carbon modifier mask.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "host/trigger/shortcut_binding.h"

namespace zendra::host {

class ShortcutValidator {
 public:
  // The key codes that may be the main key of a combination: exactly those with a label in
  // ShortcutDisplay's table (letters, digits, punctuation, Return, Tab, Space, Delete, Esc,
  // Forward Delete, F1-F19, arrows).
  static const std::set<uint16_t>& allowedComboKeyCodes();
  // Combinations (key code, exact mask) a binding may not take: Command-Q and Command-W.
  static const std::set<std::pair<uint16_t, uint32_t>>& reservedSystemShortcuts();

  // A tap: mask 0 and key 58, 59, 61 or 62. A combination: a non-zero mask, an allowed key,
  // and not a reserved pair (the whole mask is compared: Shift-Command-Q is allowed).
  static bool isValid(const ShortcutBinding& binding);

  // Command, Shift, Option and Control of AppKit `flags` as Carbon bits; every other flag
  // (Caps Lock, Function, numeric pad, help) is dropped.
  static uint32_t carbonModifiers(uint64_t flags);

  // Whether `keyCode` may be bound as a tap: 58, 59, 61 or 62.
  static bool isTapKeyCode(uint16_t keyCode);
};

}  // namespace zendra::host
