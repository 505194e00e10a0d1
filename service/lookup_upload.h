// LookupUpload: the lookup request's multipart parts, collected within bounds and checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/result.h"

namespace zendra::service {

struct UploadLimits {
  size_t maxBodyBytes = 8 * 1024 * 1024;  // a 4K screen band as PNG stays far below this
  size_t maxParts = 8;
  size_t maxFieldBytes = 64;           // hotspot numbers and the language tag are short
  std::uint32_t maxImageSide = 16384;  // pixels, either side
  std::uint64_t maxImagePixels = 40'000'000;
};

// One part of a multipart body as received.
struct UploadPart {
  std::string name;
  std::string filename;
  std::string contentType;
  std::string content;
};

// A checked lookup request: the hotspot lies inside the PNG image.
struct LookupUpload {
  double hotspotX = 0;
  double hotspotY = 0;
  std::string targetLang;
  std::string png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Gathers parts from a streaming multipart parser and stops it as soon as a limit is passed.
// Feed it header() at the start of each part and data() for each piece of its content; a
// false answer means "stop reading", and failure() says why.
class UploadCollector {
 public:
  explicit UploadCollector(UploadLimits limits = {}) : limits_(limits) {}
  bool header(std::string name, std::string filename, std::string contentType);
  bool data(const char* bytes, size_t length);
  // Counts bytes of the body that are not inside a part (boundaries, part headers).
  bool framing(size_t length);
  const std::optional<std::string>& failure() const { return failure_; }
  std::vector<UploadPart> take() { return std::move(parts_); }

 private:
  bool refuse(std::string reason);
  UploadLimits limits_;
  std::vector<UploadPart> parts_;
  size_t total_ = 0;
  std::optional<std::string> failure_;  // set once; the detail text of the 400 reply
};

// PNG width and height from the signature and the IHDR chunk, or nothing when `bytes` is not
// a PNG image.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::string_view bytes);

// Checks the parts: "image" is a PNG within the limits, "hotspotX" and "hotspotY" are finite
// decimal numbers inside the image, "targetLang" (optional) is a short language tag. Unknown
// parts are ignored. The error is the detail text of the 400 reply.
Result<LookupUpload, std::string> validateUpload(std::vector<UploadPart> parts,
                                                 const UploadLimits& limits = {});

}  // namespace zendra::service
