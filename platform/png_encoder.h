// PNG encoding of captured screen images; pure functions, safe on any thread.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "toolkit/result.h"

namespace zendra::platform {

enum class PngEncodeError {
  DestinationUnavailable,  // the encoder could not be set up (out of memory, bad image)
  EncodingFailed,          // the encoder failed while writing
};

// Encodes `image` as an 8-bit RGB PNG (alpha is dropped: screen pixels are opaque) with the
// fastest encoder that meets the size goal. Never touches shared state.
//
//   auto png = encodePng(image);
//   if (png) send(*png);
Result<std::vector<uint8_t>, PngEncodeError> encodePng(const QImage& image);

// The two candidate encoders, kept for the benchmark that chose between them.
// libpng at compression level 1 with no row filtering.
Result<std::vector<uint8_t>, PngEncodeError> encodePngWithLibpng(const QImage& image);
// A minimal PNG writer (IHDR, one IDAT, IEND) over libdeflate with "Sub"-filtered rows.
Result<std::vector<uint8_t>, PngEncodeError> encodePngWithLibdeflate(const QImage& image);

}  // namespace zendra::platform
