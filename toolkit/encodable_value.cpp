// EncodableValue: comparison and debug text.
#include "toolkit/encodable_value.h"

#include <cmath>
#include <cstdio>

namespace zendra::toolkit {

const EncodableValue* EncodableValue::find(std::string_view key) const {
  // Only a map has keys. For any other kind the lookup finds nothing, as it does for an absent
  // key.
  const auto* map = getIf<EncodableMap>();
  if (!map) return nullptr;
  // The key is copied because the map's plain std::less<std::string> has no lookup by string_view.
  auto it = map->find(std::string(key));
  return it == map->end() ? nullptr : &it->second;
}

bool EncodableValue::operator==(const EncodableValue& other) const {
  // Comparing the kinds first guarantees that other holds a double in the branch below, and that
  // int 1 and double 1.0 compare unequal.
  if (data_.index() != other.data_.index()) return false;
  if (const auto* a = getIf<double>()) {
    const double b = *other.getIf<double>();
    // NaN equals NaN here: values compare by what a receiver can observe.
    return *a == b || (std::isnan(*a) && std::isnan(b));
  }
  return data_ == other.data_;
}

bool EncodableValue::operator<(const EncodableValue& other) const {
  // Values order by kind first (null < bool < int < double < string < bytes < list < map), then by
  // content within a kind.
  if (data_.index() != other.data_.index()) return data_.index() < other.data_.index();
  return data_ < other.data_;
}

// "?" covers a value outside the enumerators.
const char* kindName(EncodableValue::Kind kind) {
  switch (kind) {
    case EncodableValue::Kind::Null: return "null";
    case EncodableValue::Kind::Bool: return "bool";
    case EncodableValue::Kind::Int: return "int";
    case EncodableValue::Kind::Double: return "double";
    case EncodableValue::Kind::String: return "string";
    case EncodableValue::Kind::Bytes: return "bytes";
    case EncodableValue::Kind::List: return "list";
    case EncodableValue::Kind::Map: return "map";
  }
  return "?";
}

std::string EncodableValue::debugString() const {
  switch (kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return *getIf<bool>() ? "true" : "false";
    case Kind::Int: return std::to_string(*getIf<int64_t>());
    case Kind::Double: {
      char buf[64];
      // %.17g prints enough digits to tell any two doubles apart; 0.1, for example, prints as
      // 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", *getIf<double>());
      return buf;
    }
    case Kind::String: {
      const auto& s = *getIf<std::string>();
      // Strings longer than 80 bytes are cut at byte 80 and marked with "..."; quotes inside are
      // not escaped.
      return "\"" + (s.size() > 80 ? s.substr(0, 80) + "..." : s) + "\"";
    }
    case Kind::Bytes: return "<" + std::to_string(getIf<EncodableBytes>()->size()) + " bytes>";
    case Kind::List: {
      std::string out = "[";
      for (const auto& item : *getIf<EncodableList>()) {
        // A length above 1 means an item is already written, so the separator goes only between
        // items. Map items come out in key order.
        if (out.size() > 1) out += ", ";
        out += item.debugString();
      }
      return out + "]";
    }
    case Kind::Map: {
      std::string out = "{";
      for (const auto& [key, item] : *getIf<EncodableMap>()) {
        if (out.size() > 1) out += ", ";
        out += "\"" + key + "\": " + item.debugString();
      }
      return out + "}";
    }
  }
  return "?";
}

}  // namespace zendra::toolkit
