// Reading JSON into channel values with nlohmann-json, with a nesting limit.
#include "ui/lookup/json_value.h"

#include <nlohmann/json.hpp>

namespace zendra::ui {

using toolkit::EncodableList;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

namespace {

// Deep JSON would make the recursive conversion below (and the value's destructor) exhaust the
// stack; the service never nests beyond a few levels. A bracket count outside strings is much
// cheaper than a parser callback per value.
bool nestsTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

EncodableValue convert(const nlohmann::json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::null: return {};
    case nlohmann::json::value_t::boolean: return json.get<bool>();
    case nlohmann::json::value_t::number_integer: return json.get<int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
      uint64_t value = json.get<uint64_t>();
      if (value <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(value);
      return static_cast<double>(value);
    }
    case nlohmann::json::value_t::number_float: return json.get<double>();
    case nlohmann::json::value_t::string: return json.get_ref<const std::string&>();
    case nlohmann::json::value_t::array: {
      EncodableList list;
      list.reserve(json.size());
      for (const auto& element : json) list.push_back(convert(element));
      return list;
    }
    case nlohmann::json::value_t::object: {
      EncodableMap map;
      for (const auto& [key, value] : json.items()) map.insert_or_assign(key, convert(value));
      return map;
    }
    default: return {};
  }
}

}  // namespace

EncodableValue decodeJson(std::string_view text) {
  if (nestsTooDeep(text))
    throw JsonSyntaxError("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& error) {
    // Syntax errors, and numbers too large for a double ("1e400"), which the parser reports
    // as out of range.
    throw JsonSyntaxError(error.what());
  }
  return convert(json);
}

}  // namespace zendra::ui
