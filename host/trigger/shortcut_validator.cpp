// ShortcutValidator: which bindings are usable.
#include "host/trigger/shortcut_validator.h"

#include "host/trigger/shortcut_display.h"
#include "platform/input_event.h"

namespace zendra::host {

const std::set<uint16_t>& ShortcutValidator::allowedComboKeyCodes() {
  // Computed once from ShortcutDisplay's table and cached. The two sets cannot drift apart,
  // because one is built from the other.
  static const std::set<uint16_t> codes = ShortcutDisplay::labelledKeyCodes();
  return codes;
}

const std::set<std::pair<uint16_t, uint32_t>>& ShortcutValidator::reservedSystemShortcuts() {
  // The two key equivalents the main window handles itself: quit and close.
  static const std::set<std::pair<uint16_t, uint32_t>> reserved{{12, kCmdKey}, {13, kCmdKey}};
  return reserved;
}

bool ShortcutValidator::isTapKeyCode(uint16_t keyCode) {
  return keyCode == 58 || keyCode == 59 || keyCode == 61 || keyCode == 62;
}

bool ShortcutValidator::isValid(const ShortcutBinding& binding) {
  // A tap rejects any non-zero mask, even the key's own bit: Left Option with modifiers 0x0800 is
  // invalid.
  if (binding.kind == ShortcutBindingKind::modifierTap)
    return binding.modifiers == 0 && isTapKeyCode(binding.keyCode);
  // A combination needs at least one of the four Carbon bits. For example, Command-K as {40,
  // 0x0100} passes all three tests.
  return binding.modifiers != 0 && allowedComboKeyCodes().count(binding.keyCode) > 0 &&
         reservedSystemShortcuts().count({binding.keyCode, binding.modifiers}) == 0;
}

uint32_t ShortcutValidator::carbonModifiers(uint64_t flags) {
  using namespace platform;
  uint32_t mask = 0;
  // Each AppKit flag maps to one Carbon bit independently. For example, Command plus Shift plus
  // Caps Lock gives 0x0300.
  if (flags & kCommandFlag) mask |= kCmdKey;
  if (flags & kShiftFlag) mask |= kShiftKey;
  if (flags & kOptionFlag) mask |= kOptionKey;
  if (flags & kControlFlag) mask |= kControlKey;
  return mask;
}

}  // namespace zendra::host
