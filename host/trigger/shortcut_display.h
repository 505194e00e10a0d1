// ShortcutDisplay: human-readable labels of keys, combinations and taps.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace zendra::host {

class ShortcutDisplay {
 public:
  // The label of a macOS virtual key code on a US keyboard: "K", "1", "/", "Return", "F13",
  // "←"...; "Key 10" for a code outside the 76-key table.
  static std::string keyLabel(uint16_t keyCode);
  // The symbols of the modifiers present, always in the order ⌘ ⇧ ⌥ ⌃, then the key's label,
  // without separators: keyComboLabel(40, 0x0300) == "⌘⇧K".
  static std::string keyComboLabel(uint16_t keyCode, uint32_t modifiers);
  // "Left Option", "Left Control", "Right Option", "Right Control", else "Unknown Shortcut".
  static std::string modifierTapLabel(uint16_t keyCode);
  // The 76 key codes that have a label in the table.
  static std::set<uint16_t> labelledKeyCodes();
};

}  // namespace zendra::host
