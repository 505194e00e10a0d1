// ShortcutBindingStore: loading with fallback and write-back, and saving.
#include "host/trigger/shortcut_binding_store.h"

#include "host/bundle_info.h"

namespace zendra::host {

std::string ShortcutBindingStore::storeKey(const std::string& actionId) {
  // For example, storeKey("lookupTrigger") is the bundle identifier followed by
  // ".shortcuts.lookupTrigger.v1".
  return std::string(kBundleIdentifier) + ".shortcuts." + actionId + ".v1";
}

ShortcutBinding ShortcutBindingStore::binding(const std::string& actionId) {
  if (actionId != kLookupTriggerActionId) return ShortcutBinding::defaultBinding();
  if (const auto stored = defaults_.value(storeKey(actionId))) {
    if (stored->is<toolkit::EncodableMap>()) {
      const auto binding = ShortcutBinding::fromMap(*stored);
      // A map under this key that names another action is treated as damaged, because save always
      // files a binding under its own id.
      if (binding && binding->actionId == actionId) return *binding;
    }
  }
  const ShortcutBinding fallback = ShortcutBinding::defaultBinding();
  // Writing the fallback back means the next call finds a valid map. The damaged value is
  // overwritten, not kept.
  save(fallback);
  return fallback;
}

void ShortcutBindingStore::save(const ShortcutBinding& binding) {
  defaults_.setValue(storeKey(binding.actionId), binding.toMap());
}

}  // namespace zendra::host
