// ShortcutBindingStore: the binding of each action in the user defaults.
#pragma once

#include <string>

#include "host/trigger/shortcut_binding.h"
#include "platform/settings.h"

namespace zendra::host {

// Keeps one binding map per action under "<application identifier>.shortcuts.<action>.v1".
// Used on the main thread only.
class ShortcutBindingStore {
 public:
  // `defaults` must outlive the store.
  explicit ShortcutBindingStore(platform::Settings& defaults) : defaults_(defaults) {}

  // The stored binding of `actionId`; never fails. For an action other than the lookup
  // trigger: the default binding, and nothing is read or written. A stored value that is
  // missing, malformed, invalid or filed under another action id is silently replaced by the
  // default binding, which is written back at once.
  ShortcutBinding binding(const std::string& actionId);

  // Stores the binding's map under the key of its own action id, replacing the previous one.
  void save(const ShortcutBinding& binding);

  // "com.zendra.Zendra.shortcuts.<actionId>.v1".
  static std::string storeKey(const std::string& actionId);

 private:
  platform::Settings& defaults_;
};

}  // namespace zendra::host
