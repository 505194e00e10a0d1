// ShortcutBinding: what the user presses to fire an action, its kind, and its binding map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/encodable_value.h"

namespace zendra::host {

// The only action: the lookup trigger.
inline constexpr const char* kLookupTriggerActionId = "lookupTrigger";

// Carbon modifier mask bits, the form a binding keeps and hot-key registration takes.
enum CarbonModifier : uint32_t {
  kCmdKey = 0x0100,
  kShiftKey = 0x0200,
  kOptionKey = 0x0800,
  kControlKey = 0x1000,
};

enum class ShortcutBindingKind {
  modifierTap,  // a press and release of one modifier key with nothing else pressed
  keyCombo,     // one non-modifier key pressed with a non-empty set of modifiers
};

// "modifierTap" or "keyCombo".
std::string rawValue(ShortcutBindingKind kind);
// The kind whose raw value is `raw`, or nothing.
std::optional<ShortcutBindingKind> shortcutBindingKind(const std::string& raw);

// An immutable binding. Equal when all four fields are equal.
struct ShortcutBinding {
  std::string actionId;
  ShortcutBindingKind kind = ShortcutBindingKind::modifierTap;
  uint16_t keyCode = 0;    // macOS virtual key code: the modifier key of a tap, the main key
                           // of a combination
  uint32_t modifiers = 0;  // CarbonModifier bits; always 0 for a tap

  // Left Option tap for the lookup trigger: a fresh installation, a reset, and the replacement
  // of an unreadable stored binding.
  static ShortcutBinding defaultBinding();

  // The binding a map describes, or nothing when the map is malformed or the binding is not
  // valid by ShortcutValidator. "displayLabel" is not read.
  //   ShortcutBinding::fromMap(EncodableMap{{"actionId", "lookupTrigger"}, {"kind", "keyCombo"},
  //                                         {"keyCode", 40}, {"modifiers", 768}})  // ⌘⇧K
  static std::optional<ShortcutBinding> fromMap(const toolkit::EncodableValue& map);

  // The five-entry binding map: "actionId", "kind", "keyCode", "modifiers", "displayLabel".
  toolkit::EncodableMap toMap() const;

  // "Left Option", "⌘⇧K", ... (ShortcutDisplay).
  std::string displayLabel() const;

  bool operator==(const ShortcutBinding&) const = default;
};

}  // namespace zendra::host
