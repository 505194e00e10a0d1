// ShortcutBinding: reading and writing the binding map.
#include "host/trigger/shortcut_binding.h"

#include "host/trigger/shortcut_display.h"
#include "host/trigger/shortcut_validator.h"

namespace zendra::host {

using toolkit::EncodableMap;
using toolkit::EncodableValue;

// Any kind other than keyCombo maps to "modifierTap". The two strings are exactly the ones
// shortcutBindingKind accepts, so a kind written by toMap reads back unchanged.
std::string rawValue(ShortcutBindingKind kind) {
  return kind == ShortcutBindingKind::keyCombo ? "keyCombo" : "modifierTap";
}

// The comparison is case-sensitive, so "ModifierTap" or an empty string gives nothing, and fromMap
// then rejects the whole map.
std::optional<ShortcutBindingKind> shortcutBindingKind(const std::string& raw) {
  if (raw == "modifierTap") return ShortcutBindingKind::modifierTap;
  if (raw == "keyCombo") return ShortcutBindingKind::keyCombo;
  return std::nullopt;
}

ShortcutBinding ShortcutBinding::defaultBinding() {
  return ShortcutBinding{kLookupTriggerActionId, ShortcutBindingKind::modifierTap, 58, 0};
}

namespace {

// An integer entry within [0, max], or nothing. Doubles are not integers here: the map is
// written by this program, so another kind means a damaged value.
std::optional<int64_t> integerEntry(const EncodableValue& map, const char* key, int64_t max) {
  const EncodableValue* v = map.find(key);
  if (!v) return std::nullopt;
  const int64_t* n = v->getIf<int64_t>();
  // Both bounds are inclusive: with max 65535, the value 65535 passes, while 65536 or -1 give
  // nothing.
  if (!n || *n < 0 || *n > max) return std::nullopt;
  return *n;
}

// Null when the key is absent or its value is not a string. The caller cannot tell these two cases
// apart.
const std::string* stringEntry(const EncodableValue& map, const char* key) {
  const EncodableValue* v = map.find(key);
  return v ? v->getIf<std::string>() : nullptr;
}

}  // namespace

std::optional<ShortcutBinding> ShortcutBinding::fromMap(const EncodableValue& map) {
  const std::string* actionId = stringEntry(map, "actionId");
  if (!actionId) return std::nullopt;
  const std::string* kindRaw = stringEntry(map, "kind");
  if (!kindRaw) return std::nullopt;
  const auto kind = shortcutBindingKind(*kindRaw);
  if (!kind) return std::nullopt;
  // The upper bounds equal the field widths, so the casts below cannot truncate: keyCode fits
  // uint16_t and modifiers fits uint32_t.
  const auto keyCode = integerEntry(map, "keyCode", 65535);
  if (!keyCode) return std::nullopt;
  const auto modifiers = integerEntry(map, "modifiers", 4294967295LL);
  if (!modifiers) return std::nullopt;
  ShortcutBinding binding{*actionId, *kind, static_cast<uint16_t>(*keyCode),
                          static_cast<uint32_t>(*modifiers)};
  // Checked after the fields are built, so a well-formed but unusable map still gives nothing,
  // e.g. kind modifierTap with modifiers 768.
  if (!ShortcutValidator::isValid(binding)) return std::nullopt;
  return binding;
}

EncodableMap ShortcutBinding::toMap() const {
  // displayLabel is derived from the other fields and written with them. fromMap ignores it, so a
  // stale label never changes the loaded binding.
  return EncodableMap{
      {"actionId", actionId},           {"kind", rawValue(kind)},
      {"keyCode", int64_t{keyCode}},    {"modifiers", int64_t{modifiers}},
      {"displayLabel", displayLabel()},
  };
}

std::string ShortcutBinding::displayLabel() const {
  // Any kind other than keyCombo is labelled as a tap. A tap whose key code is not one of the four
  // tap keys shows as "Unknown Shortcut".
  if (kind == ShortcutBindingKind::keyCombo)
    return ShortcutDisplay::keyComboLabel(keyCode, modifiers);
  return ShortcutDisplay::modifierTapLabel(keyCode);
}

}  // namespace zendra::host
