// In-memory settings for tests and headless runs.
#pragma once

#include <map>

#include "platform/settings.h"

namespace zendra::platform {

class FakeSettings : public Settings {
 public:
  std::optional<toolkit::EncodableValue> value(const std::string& key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void setValue(const std::string& key, const toolkit::EncodableValue& value) override {
    values_[key] = value;
    ++writes_;
  }
  void remove(const std::string& key) override {
    values_.erase(key);
    ++writes_;
  }

  // Test access: every stored value and how many writes were made.
  const std::map<std::string, toolkit::EncodableValue>& values() const { return values_; }
  int writes() const { return writes_; }

 private:
  std::map<std::string, toolkit::EncodableValue> values_;
  int writes_ = 0;
};

}  // namespace zendra::platform
