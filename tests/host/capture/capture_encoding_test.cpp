// Capture encoding: the 17-entry capture map, its hotspot and the PNG inside it.
#include "host/capture/capture_encoding.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <set>

#include "platform/fake/screens_fake.h"
#include "tests/support/coro.h"

namespace zendra::host::capture {
namespace {

using toolkit::EncodableBytes;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

// A 1440 x 900 screen whose visible frame loses 25 points, with the pointer at (700, 450); it
// yields the band (124, 337.5, 1152, 225) that the expectations below use. The optional is
// dereferenced unchecked, since one screen under the pointer always resolves.
CaptureGeometry workedExample() {
  auto screen = platform::FakeScreens::make({0, 0, 1440, 900}, {0, 0, 1440, 875}, 900, 2, 1,
                                            "Built-in Display");
  return *captureGeometry({screen}, {700, 450});
}

// A picture with structure, so that a decoding mistake shows in the pixels.
QImage pattern(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  // The blue left third and the centred text make the picture asymmetric both ways, so a flipped,
  // shifted or mirrored decode cannot compare equal.
  p.fillRect(0, 0, w / 3, h, QColor(20, 90, 200));
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, "lexicon");
  return image;
}

// Returns -1 after recording a non-fatal failure when the key is missing or holds another type, so
// a later comparison also fails without a crash.
double number(const EncodableMap& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->second.is<double>()) {
    ADD_FAILURE() << key << " is not a double";
    return -1;
  }
  return *it->second.getIf<double>();
}

TEST(EncodeCapture, WorkedExampleBuildsTheWholeMap) {
  const QImage image = pattern(2304, 452);
  // 2304 x 452 is the 1152 x 226 screen-capture band at scale 2; the 37 is passed through
  // untouched as captureMs.
  const auto result = encodeCapture(image, workedExample(), 37);
  ASSERT_TRUE(result.ok());
  const EncodableMap& map = *result;

  // Comparing key sets catches both a missing and an extra entry, whatever the map's order.
  std::set<std::string> keys;
  for (const auto& [key, value] : map) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{
                      "imageBytes", "hotspotX", "hotspotY", "mouseX", "mouseY", "imageWidth",
                      "imageHeight", "rawImageWidth", "rawImageHeight", "captureMs", "encodeMs",
                      "baseCaptureSizePoints", "rawHotspotInImagePixels", "captureProvider",
                      "captureRectInScreenPoints", "captureRectInScreenCapture", "screenName"}));

  // hotspotX = 576 * 2; hotspotY = 452 - 112.5 * (452 / 225).
  EXPECT_DOUBLE_EQ(number(map, "hotspotX"), 1152);
  EXPECT_DOUBLE_EQ(number(map, "hotspotY"), 226);
  // The raw hotspot must be the same pair as hotspotX and hotspotY, not a recomputation that could
  // drift.
  EXPECT_EQ(
      map.at("rawHotspotInImagePixels"),
      EncodableValue(EncodableMap{{"x", number(map, "hotspotX")}, {"y", number(map, "hotspotY")}}));
  EXPECT_EQ(number(map, "mouseX"), 700);
  EXPECT_EQ(number(map, "mouseY"), 450);
  EXPECT_EQ(number(map, "imageWidth"), 2304);
  EXPECT_EQ(number(map, "rawImageWidth"), 2304);
  EXPECT_EQ(number(map, "imageHeight"), 452);
  EXPECT_EQ(number(map, "rawImageHeight"), 452);
  EXPECT_EQ(map.at("captureMs"), EncodableValue(int64_t{37}));
  // Encoding time varies per run, so only its type and sign are checked.
  ASSERT_TRUE(map.at("encodeMs").is<int64_t>());
  EXPECT_GE(*map.at("encodeMs").getIf<int64_t>(), 0);
  // Expected as 960 x 220 even though the band here is 1152 x 225.
  EXPECT_EQ(map.at("baseCaptureSizePoints"),
            EncodableValue(EncodableMap{{"width", 960.0}, {"height", 220.0}}));
  EXPECT_EQ(map.at("captureProvider"), EncodableValue("screenCaptureKit"));
  // In points the band keeps its fractional y of 337.5; in screen-capture space its edges go
  // outwards: 900 - 562.5 = 337.5 is floored to 337, and the far edge ceil(562.5) = 563 gives a
  // height of 226.
  EXPECT_EQ(map.at("captureRectInScreenPoints"),
            EncodableValue(
                EncodableMap{{"x", 124.0}, {"y", 337.5}, {"width", 1152.0}, {"height", 225.0}}));
  EXPECT_EQ(map.at("captureRectInScreenCapture"),
            EncodableValue(
                EncodableMap{{"x", 124.0}, {"y", 337.0}, {"width", 1152.0}, {"height", 226.0}}));
  EXPECT_EQ(map.at("screenName"), EncodableValue("Built-in Display"));

  const auto* bytes = map.at("imageBytes").getIf<EncodableBytes>();
  ASSERT_NE(bytes, nullptr);
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(bytes->data(), int(bytes->size()), "PNG"));
  // Converting back to RGB32 and comparing every pixel shows the PNG round trip is lossless.
  EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), image);
}

TEST(EncodeCapture, HotspotIsNeitherRoundedNorClamped) {
  CaptureGeometry g = workedExample();
  // A pointer left of and above the band (the main-screen fallback can do this).
  g.mouseInAppKit = {100.25, 600};
  // A 1152 x 225 image matches the band one to one, so image pixels equal points: 100.25 - 124 =
  // -23.75 across, and 225 - (600 - 337.5) = -37.5 down; both lie outside the image and are kept
  // as is.
  const auto result = encodeCapture(pattern(1152, 225), g, 0);
  ASSERT_TRUE(result.ok());
  EXPECT_DOUBLE_EQ(number(*result, "hotspotX"), -23.75);
  EXPECT_DOUBLE_EQ(number(*result, "hotspotY"), 225 - 262.5);
}

TEST(EncodeCapture, ImageThatCannotBeEncodedIsACaptureError) {
  // A null image cannot be written as PNG, and the failure comes back as an error value rather
  // than an empty map.
  const auto result = encodeCapture(QImage(), workedExample(), 5);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().domain, "Zendra.Capture");
  EXPECT_EQ(result.error().code, 1);
  EXPECT_EQ(result.error().message, "Unable to create PNG destination");
}

TEST(EncodeCapture, InBackgroundGivesTheSameMapOnTheMainThread) {
  const QImage image = pattern(300, 80);
  auto future = encodeCaptureInBackground(image, workedExample(), 3);
  // The future is polled until done; comparing against a direct encode of the same image also
  // requires the PNG bytes to be identical from run to run.
  ASSERT_TRUE(zendra::testing::waitUntil([&] { return future.isFinished(); }));
  const CaptureMapResult result = future.result();
  ASSERT_TRUE(result.ok());
  const auto direct = encodeCapture(image, workedExample(), 3);
  EXPECT_EQ(result->at("imageBytes"), direct->at("imageBytes"));
  EXPECT_EQ(result->at("hotspotX"), direct->at("hotspotX"));
}

TEST(RoundedMilliseconds, HalvesGoAwayFromZero) {
  EXPECT_EQ(roundedMilliseconds(2.5), 3);
  EXPECT_EQ(roundedMilliseconds(2.49), 2);
  EXPECT_EQ(roundedMilliseconds(0.5), 1);
  // Negative halves round away from zero too, to -1 and not 0.
  EXPECT_EQ(roundedMilliseconds(-0.5), -1);
}

}  // namespace
}  // namespace zendra::host::capture
