// The card's channel "zendra/ocr": argument reading shared by its methods.
#pragma once

#include <optional>
#include <string_view>

#include "toolkit/encodable_value.h"

namespace zendra::host {

// The channel's name on the panel engine's messenger.
inline constexpr const char* kOverlayChannelName = "zendra/ocr";

// The number under `key` of a map argument: a double, or an integer converted to one. Absent
// keys, null, strings and every other kind give none, as does an argument that is not a map.
std::optional<double> number(const toolkit::EncodableValue& arguments, std::string_view key);

// Whether `url` is an absolute URL whose scheme, in any case, is http or https.
bool isPlayableAudioUrl(const std::string& url);

}  // namespace zendra::host
