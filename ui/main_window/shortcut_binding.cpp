// The main window's copy of the lookup trigger binding and the errors of the shortcut calls.
#include "ui/main_window/shortcut_binding.h"

#include <array>
#include <utility>

#include "ui/lookup/record_fields.h"

namespace zendra::ui {

// Each field starts from the struct's default. A missing text key therefore keeps "lookupTrigger",
// "modifierTap" or "Left Option", while keyCode and modifiers go through streamInt.
ShortcutBinding ShortcutBinding::fromMap(const toolkit::EncodableMap& map) {
  ShortcutBinding binding;
  binding.actionId = fields::text(map, "actionId", binding.actionId);
  binding.kind = fields::text(map, "kind", binding.kind);
  binding.keyCode = fields::streamInt(fields::find(map, "keyCode"));
  binding.modifiers = fields::streamInt(fields::find(map, "modifiers"));
  binding.displayLabel = fields::text(map, "displayLabel", binding.displayLabel);
  return binding;
}

ShortcutBinding ShortcutBinding::defaultBinding() {
  ShortcutBinding binding;
  // Only keyCode differs from a default-constructed binding, which has 0.
  binding.keyCode = 58;  // Left Option
  return binding;
}

toolkit::EncodableMap ShortcutBinding::toMap() const {
  return {{"actionId", actionId},
          {"kind", kind},
          {"keyCode", keyCode},
          {"modifiers", modifiers},
          {"displayLabel", displayLabel}};
}

std::string lookupShortcutChipLabel(const ShortcutBinding& binding, bool recording) {
  // Recording takes precedence over any label.
  if (recording) return "Press keys...";
  static const std::array<std::pair<const char*, const char*>, 4> kSigned = {{
      {"Left Option", "Left Option ⌥"},
      {"Right Option", "Right Option ⌥"},
      {"Left Control", "Left Control ⌃"},
      {"Right Control", "Right Control ⌃"},
  }};
  // The label must match exactly, including case. Any other label, for example "Left Shift", is
  // returned unchanged without a sign.
  for (const auto& [label, shown] : kSigned)
    if (binding.displayLabel == label) return shown;
  return binding.displayLabel;
}

}  // namespace zendra::ui
