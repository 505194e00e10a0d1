// Field readers shared by the App's records.
#include "ui/lookup/record_fields.h"

#include <cmath>
#include <limits>

namespace zendra::ui::fields {
namespace {

// NaN gives 0. kMax as a double is exactly 2^63, one past int64's range, so values from there up
// clamp to max; -kMax is exactly int64's min. Anything strictly between casts without overflow,
// and 1e19 becomes INT64_MAX.
int64_t saturate(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMax = 9223372036854775807.0;  // rounds to 2^63
  if (value >= kMax) return std::numeric_limits<int64_t>::max();
  if (value <= -kMax) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// White space as the Unicode White_Space property lists it (plus U+FEFF), in UTF-8.
constexpr std::string_view kWideSpaces[] = {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001",
                                            "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
                                            "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                            "\u2029", "\u202F", "\u205F", "\u3000", "\uFEFF"};

// Length of the white-space character at the start of `text`, 0 when there is none.
size_t spaceAtStart(std::string_view text) {
  if (text.empty()) return 0;
  char c = text.front();
  // '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  // Multi-byte spaces are matched by their whole UTF-8 sequence, and the length returned lets the
  // caller drop the full sequence.
  for (std::string_view space : kWideSpaces)
    if (text.starts_with(space)) return space.size();
  return 0;
}

size_t spaceAtEnd(std::string_view text) {
  if (text.empty()) return 0;
  char c = text.back();
  // Bytes of a UTF-8 sequence are all at least 0x80, so the single-byte test cannot match part of
  // a wider character.
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (std::string_view space : kWideSpaces)
    if (text.ends_with(space)) return space.size();
  return 0;
}

}  // namespace

double toDouble(const EncodableValue* value, double fallback) {
  if (value == nullptr) return fallback;
  // Only double and int64 are numbers here; the text "3" or a boolean gives the fallback.
  if (const auto* d = value->getIf<double>()) return *d;
  if (const auto* i = value->getIf<int64_t>()) return static_cast<double>(*i);
  return fallback;
}

double toDouble(const EncodableValue* value) {
  // NaN lets callers tell a missing number from 0.
  return toDouble(value, std::numeric_limits<double>::quiet_NaN());
}

int64_t toInt(const EncodableValue* value) {
  if (value == nullptr) return 0;
  if (const auto* i = value->getIf<int64_t>()) return *i;
  // std::round takes halves away from zero (2.5 gives 3, -2.5 gives -3) before saturating.
  if (const auto* d = value->getIf<double>()) return saturate(std::round(*d));
  return 0;
}

int64_t streamInt(const EncodableValue* value) {
  if (value == nullptr) return 0;
  if (const auto* i = value->getIf<int64_t>()) return *i;
  // Unlike toInt this truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (const auto* d = value->getIf<double>()) return saturate(std::trunc(*d));
  return 0;
}

const EncodableValue* find(const EncodableMap& map, std::string_view key) {
  auto it = map.find(std::string(key));
  return it == map.end() ? nullptr : &it->second;
}

std::optional<std::string> optionalText(const EncodableMap& map, std::string_view key) {
  const EncodableValue* value = find(map, key);
  // Missing and null are alike; any other non-text value throws with the key and its kind in the
  // message.
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (const auto* s = value->getIf<std::string>()) return *s;
  throw RecordTypeError("type error: \"" + std::string(key) + "\" is " + kindName(value->kind()) +
                        ", expected text");
}

std::string text(const EncodableMap& map, std::string_view key, std::string_view fallback) {
  auto value = optionalText(map, key);
  // The fallback replaces only a missing or null value; a wrongly typed one still throws from
  // optionalText.
  return value ? std::move(*value) : std::string(fallback);
}

bool isBlank(std::string_view text) {
  return trimmed(text).empty();
}

std::string trimmed(std::string_view text) {
  while (size_t n = spaceAtStart(text)) text.remove_prefix(n);
  while (size_t n = spaceAtEnd(text)) text.remove_suffix(n);
  return std::string(text);
}

}  // namespace zendra::ui::fields
