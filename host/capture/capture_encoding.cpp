// Capture encoding: the capture map of a captured image.
#include "host/capture/capture_encoding.h"

#include <QPromise>
#include <QThreadPool>
#include <chrono>
#include <cmath>
#include <memory>

#include "platform/png_encoder.h"

namespace zendra::host::capture {

using toolkit::EncodableMap;

CaptureError captureError(std::string message) {
  CaptureError e;
  e.message = std::move(message);
  return e;
}

EncodableMap rectMap(const Rect& rect) {
  return {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

int64_t roundedMilliseconds(double milliseconds) {
  return std::llround(milliseconds);
}

Result<toolkit::EncodableBytes, CaptureError> pngData(const QImage& image) {
  auto png = platform::encodePng(image);
  if (png) return std::move(*png);
  // Each encoder failure maps to its own message. EncodingFailed breaks out to the shared message
  // below, so any other value ends there too.
  switch (png.error()) {
    case platform::PngEncodeError::DestinationUnavailable:
      return makeError(captureError("Unable to create PNG destination"));
    case platform::PngEncodeError::EncodingFailed: break;
  }
  return makeError(captureError("Unable to encode PNG screenshot"));
}

CaptureMapResult encodeCapture(const QImage& image, const CaptureGeometry& g, int64_t captureMs) {
  // The clock starts just before pngData() and stops right after it, so encodeMs covers only the
  // PNG encoding, not the map building.
  const auto start = std::chrono::steady_clock::now();
  const double w = image.width();
  const double h = image.height();
  const Rect& r = g.captureRectInAppKit;
  auto bytes = pngData(image);
  // A failed encoding returns pngData()'s error unchanged, and no map is built.
  if (!bytes) return makeError(bytes.error());
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;

  const double mx = g.mouseInAppKit.x;
  const double my = g.mouseInAppKit.y;
  // The pointer is scaled from rectangle units to image pixels. Example: with r = {100, 200, 400,
  // 300}, an 800×600 image and the mouse at (300, 350), hotspotX = (300 − 100) × (800 / 400) =
  // 400.
  const double hotspotX = (mx - r.minX()) * (w / r.width);
  // Image rows count down from the top while the rectangle's y counts up from minY, so the offset
  // is subtracted from h. In the same example, hotspotY = 600 − (350 − 200) × (600 / 300) = 300.
  const double hotspotY = h - (my - r.minY()) * (h / r.height);
  return EncodableMap{
      {"imageBytes", std::move(*bytes)},
      {"hotspotX", hotspotX},
      {"hotspotY", hotspotY},
      {"mouseX", mx},
      {"mouseY", my},
      {"imageWidth", w},
      {"imageHeight", h},
      {"rawImageWidth", w},
      {"rawImageHeight", h},
      {"captureMs", captureMs},
      {"encodeMs", roundedMilliseconds(elapsed.count())},
      {"baseCaptureSizePoints",
       EncodableMap{{"width", kBaseCaptureWidthPoints}, {"height", kBaseCaptureHeightPoints}}},
      {"rawHotspotInImagePixels", EncodableMap{{"x", hotspotX}, {"y", hotspotY}}},
      {"captureProvider", "screenCaptureKit"},
      {"captureRectInScreenPoints", rectMap(g.captureRectInAppKit)},
      {"captureRectInScreenCapture", rectMap(g.captureRectInScreenCapture)},
      {"screenName", g.screenName},
  };
}

QFuture<CaptureMapResult> encodeCaptureInBackground(QImage image, CaptureGeometry geometry,
                                                    int64_t captureMs) {
  // The promise is shared so the pool task keeps it alive after this function returns. start()
  // runs before the future is handed out, so the caller sees it as started.
  auto promise = std::make_shared<QPromise<CaptureMapResult>>();
  promise->start();
  QFuture<CaptureMapResult> future = promise->future();
  // The image, geometry and promise travel by value; nothing is shared with the caller.
  QThreadPool::globalInstance()->start(
      [promise, image = std::move(image), geometry = std::move(geometry), captureMs] {
        // The single result is added before finish(), so anyone watching the future finds the
        // result in place once it reports finished.
        promise->addResult(encodeCapture(image, geometry, captureMs));
        promise->finish();
      });
  return future;
}

}  // namespace zendra::host::capture
