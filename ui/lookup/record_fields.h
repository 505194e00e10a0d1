// Field readers shared by the App's records: lenient number coercion and strict text fields.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "toolkit/encodable_value.h"

namespace zendra::ui {

// A present record key whose value has the wrong kind (for example a number under a text key).
// Aborts the whole fromMap, and with it the event or reply being parsed.
class RecordTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace fields {

using toolkit::EncodableMap;
using toolkit::EncodableValue;

// A double as is, an integer converted; anything else (absent, null, text, bool, list, map) is
// `fallback`. Text is never parsed as a number.
double toDouble(const EncodableValue* value, double fallback);
double toDouble(const EncodableValue* value);  // fallback NaN

// An integer as is; another number rounded to the nearest integer, halves away from zero
// (NaN gives 0, out-of-range values saturate); anything else 0.
int64_t toInt(const EncodableValue* value);

// An integer as is; another number truncated toward zero (NaN 0, saturating); anything else 0.
int64_t streamInt(const EncodableValue* value);

// The text under `key`, or std::nullopt when the key is absent or null. Throws RecordTypeError
// when the value is present and not text.
std::optional<std::string> optionalText(const EncodableMap& map, std::string_view key);

// The text under `key`, or `fallback` when absent or null; throws RecordTypeError like above.
std::string text(const EncodableMap& map, std::string_view key, std::string_view fallback = {});

// The value under `key`, or nullptr when absent.
const EncodableValue* find(const EncodableMap& map, std::string_view key);

// True when `text` holds nothing but white space.
bool isBlank(std::string_view text);

// `text` without leading and trailing white space.
std::string trimmed(std::string_view text);

}  // namespace fields
}  // namespace zendra::ui
