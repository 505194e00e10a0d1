// trimmed: text without the white space around it, shared by the service's input checks.
#pragma once

#include <cctype>
#include <string_view>

namespace zendra::service {

// `text` without leading and trailing ASCII white space (spaces, tabs, line breaks).
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

}  // namespace zendra::service
