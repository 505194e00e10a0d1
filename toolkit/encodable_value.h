// EncodableValue: the value kinds that cross a channel between the host and the App.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace zendra::toolkit {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<std::string, EncodableValue>;
using EncodableBytes = std::vector<uint8_t>;

// A variant of null, bool, int64, double, UTF-8 string, bytes, list and string-keyed map, in
// that kind order. Values compare by kind, then by content (a double never equals an int).
// Construction is implicit from the exact value types; pointers other than C strings are
// rejected at compile time so that a stray pointer cannot silently become a bool.
//
//   EncodableValue v = EncodableMap{{"source", "hotkey"}, {"mouseX", 12.5}};
//   if (const auto* x = v.find("mouseX")) ... x->getIf<double>() ...
class EncodableValue {
 public:
  enum class Kind { Null, Bool, Int, Double, String, Bytes, List, Map };

  EncodableValue() = default;
  EncodableValue(std::nullptr_t) {}
  EncodableValue(bool value) : data_(value) {}
  EncodableValue(int value) : data_(int64_t{value}) {}
  EncodableValue(int64_t value) : data_(value) {}
  EncodableValue(double value) : data_(value) {}
  EncodableValue(const char* value) : data_(std::string(value)) {}
  EncodableValue(std::string_view value) : data_(std::string(value)) {}
  EncodableValue(std::string value) : data_(std::move(value)) {}
  EncodableValue(EncodableBytes value) : data_(std::move(value)) {}
  EncodableValue(EncodableList value) : data_(std::move(value)) {}
  EncodableValue(EncodableMap value) : data_(std::move(value)) {}
  template <class T>
  EncodableValue(T*) = delete;
  // Other integer types convert explicitly, so that unsigned and long values are a choice.
  template <class T,
            class = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                     !std::is_same_v<T, int> && !std::is_same_v<T, int64_t>>>
  explicit EncodableValue(T value) : data_(static_cast<int64_t>(value)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // The stored value when it is of type T, else nullptr.
  // T is one of bool, int64_t, double, std::string, EncodableBytes, EncodableList, EncodableMap.
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&data_);
  }
  template <class T>
  T* getIf() {
    return std::get_if<T>(&data_);
  }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(data_);
  }

  // For a map, the value under key; nullptr when this is not a map or the key is absent.
  const EncodableValue* find(std::string_view key) const;

  // A short text for logs and test failures; bytes and long strings are summarised.
  std::string debugString() const;

  bool operator==(const EncodableValue& other) const;
  bool operator!=(const EncodableValue& other) const { return !(*this == other); }
  bool operator<(const EncodableValue& other) const;

 private:
  using Data = std::variant<std::monostate, bool, int64_t, double, std::string, EncodableBytes,
                            EncodableList, EncodableMap>;
  Data data_;
};

const char* kindName(EncodableValue::Kind kind);

}  // namespace zendra::toolkit
