// Settings: the user defaults, a persistent string-keyed store of channel values.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/encodable_value.h"

namespace zendra::platform {

// Values keep their kind (string, int, double, bool, list, map); a map is stored as a map.
class Settings {
 public:
  virtual ~Settings() = default;
  // The stored value, or nothing when the key is absent.
  virtual std::optional<toolkit::EncodableValue> value(const std::string& key) const = 0;
  virtual void setValue(const std::string& key, const toolkit::EncodableValue& value) = 0;
  virtual void remove(const std::string& key) = 0;
};

// The user's settings file (XDG config directory), or the in-memory fake for Backend::Fake.
std::unique_ptr<Settings> createSettings();

}  // namespace zendra::platform
