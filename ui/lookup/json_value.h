// Reading JSON from the lookup service into the channel value kinds the records read.
#pragma once

#include <stdexcept>
#include <string_view>

#include "toolkit/encodable_value.h"

namespace zendra::ui {

// A JSON text that is not valid JSON, holds a number beyond the range of a double, or nests
// deeper than kMaxJsonDepth.
class JsonSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kMaxJsonDepth = 128;

// Decodes `text` (whole UTF-8 JSON). Integers become int64 (larger ones double), other numbers
// double, objects maps, arrays lists. Throws JsonSyntaxError.
toolkit::EncodableValue decodeJson(std::string_view text);

}  // namespace zendra::ui
