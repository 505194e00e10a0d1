// Capture encoding: a captured image and its geometry become the capture map, the reply of a
// capture at the pointer (PNG bytes, hotspot, geometry and timings).
#pragma once

#include <QFuture>
#include <QImage>
#include <cstdint>
#include <string>

#include "host/capture/capture_geometry.h"
#include "toolkit/encodable_value.h"
#include "toolkit/result.h"

namespace zendra::host::capture {

// The capture error: domain "Zendra.Capture", code 1; `message` is its localized description
// and becomes the channel error's message.
struct CaptureError {
  std::string domain = "Zendra.Capture";
  int code = 1;
  std::string message;
  bool operator==(const CaptureError&) const = default;
};

using CaptureMapResult = Result<toolkit::EncodableMap, CaptureError>;

CaptureError captureError(std::string message);

// {"x", "y", "width", "height"} as doubles, in the rectangle's own space.
toolkit::EncodableMap rectMap(const Rect& rect);

// Milliseconds rounded to the nearest integer, halves away from zero.
int64_t roundedMilliseconds(double milliseconds);

// The complete PNG file of `image`; the errors "Unable to create PNG destination" and
// "Unable to encode PNG screenshot". Any thread.
Result<toolkit::EncodableBytes, CaptureError> pngData(const QImage& image);

// The 17-entry capture map for `image` captured with `geometry` in `captureMs` milliseconds:
// the PNG, the pointer in image pixels (neither rounded nor clamped), the geometry and the
// timings. Errors of pngData() pass through unchanged. Any thread.
//
//   hotspotX = (mx - R.minX) * (W / R.width);  hotspotY = H - (my - R.minY) * (H / R.height)
CaptureMapResult encodeCapture(const QImage& image, const CaptureGeometry& geometry,
                               int64_t captureMs);

// encodeCapture() on a background thread of the global pool (the encoding never runs on the
// main thread). Watch or co_await the future from the main thread.
QFuture<CaptureMapResult> encodeCaptureInBackground(QImage image, CaptureGeometry geometry,
                                                    int64_t captureMs);

}  // namespace zendra::host::capture
